/*
 * Runs a project search on two workers: one sends the request, the other hands the found projects
 * over one at a time. Both reach the message thread through callAsync, with lambdas that hold
 * copies of the callback, the search number and the shared records, so a queued call never touches
 * its worker. Destroying either worker blocks until its run() has ended.
 */
#include "client/ui/projects/browse/BrowseLoadThreads.h"

#include "client/projects/IProjectManager.h"

#include <juce_events/juce_events.h>

#include <algorithm>

bool CProjectsDateSortOperator::operator() (const KorvanthellProject& first, const KorvanthellProject& second) const
{
    // Strictly greater, as std::sort requires: equal times must compare false both ways.
    return first.getChangeTime() > second.getChangeTime();
}

//==============================================================================
BrowseBaseLoadThread::BrowseBaseLoadThread (IProjectManager& projectService, const IGetProjectsArg& arguments,
                                            int number, Delivery deliveryToTab)
    : juce::Thread ("BrowseLoadThread"),
      service (projectService),
      query (copyOf (projectService, arguments)),
      loadNumber (number),
      delivery (std::move (deliveryToTab))
{
}

BrowseBaseLoadThread::~BrowseBaseLoadThread()
{
    // Joined, never killed: the request ends by its own time-out at the latest.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

std::unique_ptr<IGetProjectsArg> BrowseBaseLoadThread::copyOf (IProjectManager& projectService, const IGetProjectsArg& source)
{
    // A new query field has to be copied here too, otherwise the request goes out with whatever
    // the service's fresh object holds for it.
    auto copy = projectService.CreateGetProjectsArg();
    copy->SetProjectType (source.GetProjectType());
    copy->SetLimit (source.GetLimit());
    copy->SetOffset (source.GetOffset());
    copy->SetTempoFrom (source.GetTempoFrom());
    copy->SetTempoTo (source.GetTempoTo());
    copy->SetQuery (source.GetQuery());
    copy->SetRating (source.GetRating());
    copy->SetShowOnly (source.GetShowOnly());
    copy->SetTagIDs (source.GetTagIDs());
    copy->SetSoftwareIDs (source.GetSoftwareIDs());
    return copy;
}

void BrowseBaseLoadThread::run()
{
    // Stays null if the worker was stopped before the request or the request failed; a successful
    // search without matches delivers an empty list.
    std::shared_ptr<const BrowseProjects> projects;

    if (! threadShouldExit())
    {
        if (auto result = service.GetProjects (*query))
        {
            auto list = std::make_shared<BrowseProjects>();
            for (auto& project : result->GetProjects())
                list->push_back (std::make_shared<KorvanthellProject> (std::move (project)));
            projects = std::move (list);
        }
    }

    // Always answered, so that the tab learns that this worker has ended; the tab drops the
    // projects of a search it has abandoned.
    juce::MessageManager::callAsync ([deliver = delivery, number = loadNumber, projects]
    {
        deliver (number, projects);
    });
}

//==============================================================================
BrowseProjectLoadThread::BrowseProjectLoadThread (std::shared_ptr<const BrowseProjects> list, bool sortNewestFirst,
                                                  int number, Handover handoverToTab, Done doneToTab)
    : juce::Thread ("BrowseProjectLoadThread"),
      projects (std::move (list)),
      newestFirst (sortNewestFirst),
      loadNumber (number),
      handover (std::move (handoverToTab)),
      done (std::move (doneToTab))
{
}

BrowseProjectLoadThread::~BrowseProjectLoadThread()
{
    signalThreadShouldExit();
    // The wait belongs in this destructor: run() uses the members declared here, which are gone by
    // the time the base class is destroyed.
    waitForThreadToExit (-1);
}

BrowseProjects BrowseProjectLoadThread::ordered (const BrowseProjects& projects, bool newestFirst)
{
    // Copies the pointers, not the records: sorting leaves the shared list's order alone, while
    // both lists refer to the same projects.
    BrowseProjects copy (projects);
    if (newestFirst)
    {
        const CProjectsDateSortOperator newer;
        // The comparison dereferences both pointers, so a list to be sorted must hold no null;
        // BrowseBaseLoadThread adds none.
        std::sort (copy.begin(), copy.end(), [&newer] (const auto& a, const auto& b) { return newer (*a, *b); });
    }
    return copy;
}

void BrowseProjectLoadThread::run()
{
    if (projects != nullptr)
    {
        for (auto& project : ordered (*projects, newestFirst))
        {
            if (threadShouldExit())
                break;

            // The server's search leaves the contributors out, and only a contributor's tile
            // offers the project's conversation: they are asked for here, off the message
            // thread, before the tile is made (a failed request shows no comment button).
            if (project != nullptr)
                project->getContributors (true);

            // Asked again because a stop may have arrived during the contributors request; the
            // project is then not handed over.
            if (threadShouldExit())
                break;

            juce::MessageManager::callAsync ([give = handover, number = loadNumber, project]
            {
                give (number, project);
            });
        }
    }

    // Posted even after a stop or for a null list. Messages keep their order, so it arrives after
    // the projects posted before it.
    juce::MessageManager::callAsync ([finish = done, number = loadNumber] { finish (number); });
}
