/*
 * Holds the arguments of a project search and one page of its results behind their interfaces.
 * Arguments cross the interface as unique_ptr, where null means unset, and are kept inside as
 * optionals; copyOf() and assign() convert between the two. A caller sets what it needs and then
 * asks toQuery() for the text. The result object keeps the page's figures beside the projects,
 * which can be changed and sorted in place.
 */
#pragma once

#include "client/projects/IGetProjectsArg.h"

#include <optional>

/** The project search's arguments as the project service makes them: every member unset. */
class CGetProjectsArg : public IGetProjectsArg
{
public:
    /* The getters return a fresh copy that the caller owns, or null when the member is unset.
       Changing that copy does not change the search; only a setter does. */
    std::unique_ptr<ProjectType> GetProjectType() const override             { return copyOf (projectType); }
    void SetProjectType (const std::unique_ptr<ProjectType>& v) override     { assign (projectType, v); }
    std::unique_ptr<juce::int64> GetLimit() const override                   { return copyOf (limit); }
    void SetLimit (const std::unique_ptr<juce::int64>& v) override           { assign (limit, v); }
    std::unique_ptr<juce::int64> GetOffset() const override                  { return copyOf (offset); }
    void SetOffset (const std::unique_ptr<juce::int64>& v) override          { assign (offset, v); }
    std::unique_ptr<int> GetTempoFrom() const override                       { return copyOf (tempoFrom); }
    void SetTempoFrom (const std::unique_ptr<int>& v) override               { assign (tempoFrom, v); }
    std::unique_ptr<int> GetTempoTo() const override                         { return copyOf (tempoTo); }
    void SetTempoTo (const std::unique_ptr<int>& v) override                 { assign (tempoTo, v); }
    std::unique_ptr<juce::String> GetQuery() const override                  { return copyOf (query); }
    void SetQuery (const std::unique_ptr<juce::String>& v) override          { assign (query, v); }
    std::unique_ptr<int> GetRating() const override                          { return copyOf (rating); }
    void SetRating (const std::unique_ptr<int>& v) override                  { assign (rating, v); }
    std::unique_ptr<bool> GetShowOnly() const override                       { return copyOf (showOnly); }
    void SetShowOnly (const std::unique_ptr<bool>& v) override               { assign (showOnly, v); }
    std::unique_ptr<std::vector<int>> GetTagIDs() const override             { return copyOf (tagIds); }
    void SetTagIDs (const std::unique_ptr<std::vector<int>>& v) override     { assign (tagIds, v); }
    std::unique_ptr<std::vector<juce::int64>> GetSoftwareIDs() const override { return copyOf (softwareIds); }
    void SetSoftwareIDs (const std::unique_ptr<std::vector<juce::int64>>& v) override { assign (softwareIds, v); }

    /** The query text of the search: the set members in their fixed order, joined by "&". */
    juce::String toQuery() const;

private:
    /* Null stands for unset only, so a stored 0, false or empty string still comes back as a real
       value. */
    template <typename T>
    static std::unique_ptr<T> copyOf (const std::optional<T>& member)
    {
        return member.has_value() ? std::make_unique<T> (*member) : nullptr;
    }

    /* Copies the value and leaves the pointer with the caller. Passing null clears the member, so
       toQuery() leaves its parameter out again. */
    template <typename T>
    static void assign (std::optional<T>& member, const std::unique_ptr<T>& value)
    {
        if (value != nullptr)
            member = *value;
        else
            member.reset();
    }

    /* Optionals keep "unset" apart from zero: an offset of 0 is sent as "offset=0", an unset one
       not at all. */
    std::optional<ProjectType> projectType;
    std::optional<juce::int64> limit, offset;
    std::optional<int> tempoFrom, tempoTo;
    /* An exception to that rule: toQuery() leaves out a text that is set but empty. */
    std::optional<juce::String> query;
    std::optional<int> rating;
    std::optional<bool> showOnly;
    std::optional<std::vector<int>> tagIds;
    std::optional<std::vector<juce::int64>> softwareIds;
};

/** One page of the search as the service builds it from the reply. */
class CGetProjectsResult : public IGetProjectsResult
{
public:
    /* Stores the figures as given and does not compare the count with the size of the list. */
    CGetProjectsResult (juce::int64 limit, juce::int64 offset, juce::int64 all, juce::int64 count,
                        std::vector<KorvanthellProject> projects);

    juce::int64 GetLimit() const override  { return limit; }
    juce::int64 GetOffset() const override { return offset; }
    juce::int64 GetAll() const override    { return all; }
    juce::int64 GetCount() const override  { return count; }
    /* Gives access to the stored list itself, not a copy, so edits change this page. The reference
       is valid only while the result object lives. */
    std::vector<KorvanthellProject>& GetProjects() override { return projects; }
    void Sort (const SortComparator& comparator) override;

private:
    /* Fixed at construction: adding or removing projects through GetProjects() does not update
       them. */
    juce::int64 limit, offset, all, count;
    std::vector<KorvanthellProject> projects;
};
