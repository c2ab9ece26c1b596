#pragma once

#include "client/projects/IGetProjectsArg.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class IProjectManager;

/** The projects of one search. The tiles and the information panel share the records, so a
    newer search that drops the list never frees a record that is still shown. */
using BrowseProjects = std::vector<std::shared_ptr<KorvanthellProject>>;

/** Newest modification first. Equal times have no defined order. */
class CProjectsDateSortOperator : public IGetProjectsResult::SortComparator::SortOperator
{
public:
    bool operator() (const KorvanthellProject& first, const KorvanthellProject& second) const override;
};

/**
    The first step of a browse search, on a worker ("BrowseLoadThread"): one request of all
    matching public projects. Its own copy of the query goes to the project service; the
    projects, or none when the request failed, reach the message thread by an asynchronous
    call that carries the search's number, so the tab can drop the result of a search it has
    abandoned.
*/
class BrowseBaseLoadThread : public juce::Thread
{
public:
    /** Message thread: the search's number and its projects (null when the request failed). */
    using Delivery = std::function<void (int loadNumber, std::shared_ptr<const BrowseProjects> projects)>;

    BrowseBaseLoadThread (IProjectManager& service, const IGetProjectsArg& query, int loadNumber, Delivery delivery);
    ~BrowseBaseLoadThread() override;

    int getLoadNumber() const  { return loadNumber; }
    void run() override;

    /** A copy of every field of a query, made by the service. */
    static std::unique_ptr<IGetProjectsArg> copyOf (IProjectManager& service, const IGetProjectsArg& query);

private:
    IProjectManager& service;
    std::unique_ptr<IGetProjectsArg> query;
    const int loadNumber;
    Delivery delivery;

    JUCE_DECLARE_NON_COPYABLE (BrowseBaseLoadThread)
};

/**
    The second step of a browse search, on a worker ("BrowseProjectLoadThread"): sorts its own
    copy of the search's list when asked (newest first), asks for each project's contributors
    and hands the projects one by one to the message thread, in order, then tells that it is
    done. Every hand-over carries the search's number.
*/
class BrowseProjectLoadThread : public juce::Thread
{
public:
    using Handover = std::function<void (int loadNumber, std::shared_ptr<KorvanthellProject> project)>;
    using Done = std::function<void (int loadNumber)>;

    BrowseProjectLoadThread (std::shared_ptr<const BrowseProjects> projects, bool newestFirst, int loadNumber,
                             Handover handover, Done done);
    ~BrowseProjectLoadThread() override;

    int getLoadNumber() const  { return loadNumber; }
    void run() override;

    /** The order in which the projects are handed over. */
    static BrowseProjects ordered (const BrowseProjects& projects, bool newestFirst);

private:
    std::shared_ptr<const BrowseProjects> projects;
    const bool newestFirst;
    const int loadNumber;
    Handover handover;
    Done done;

    JUCE_DECLARE_NON_COPYABLE (BrowseProjectLoadThread)
};
