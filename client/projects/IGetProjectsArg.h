#pragma once

#include "client/model/records/KorvanthellProject.h"

#include <memory>
#include <vector>

/**
    The arguments of the public project search. Every member is optional: a getter returns an
    owned copy, empty while the member is unset; a setter copies the value it is given, or
    unsets the member when given an empty pointer.
*/
class IGetProjectsArg
{
public:
    enum class ProjectType { NotOpenSource = 0, OpenSource = 1 };

    virtual ~IGetProjectsArg() = default;

    virtual std::unique_ptr<ProjectType> GetProjectType() const = 0;
    virtual void SetProjectType (const std::unique_ptr<ProjectType>& value) = 0;
    virtual std::unique_ptr<juce::int64> GetLimit() const = 0;
    virtual void SetLimit (const std::unique_ptr<juce::int64>& value) = 0;
    virtual std::unique_ptr<juce::int64> GetOffset() const = 0;
    virtual void SetOffset (const std::unique_ptr<juce::int64>& value) = 0;
    virtual std::unique_ptr<int> GetTempoFrom() const = 0;
    virtual void SetTempoFrom (const std::unique_ptr<int>& value) = 0;
    virtual std::unique_ptr<int> GetTempoTo() const = 0;
    virtual void SetTempoTo (const std::unique_ptr<int>& value) = 0;
    virtual std::unique_ptr<juce::String> GetQuery() const = 0;
    virtual void SetQuery (const std::unique_ptr<juce::String>& value) = 0;
    virtual std::unique_ptr<int> GetRating() const = 0;
    virtual void SetRating (const std::unique_ptr<int>& value) = 0;
    virtual std::unique_ptr<bool> GetShowOnly() const = 0;
    virtual void SetShowOnly (const std::unique_ptr<bool>& value) = 0;
    virtual std::unique_ptr<std::vector<int>> GetTagIDs() const = 0;
    virtual void SetTagIDs (const std::unique_ptr<std::vector<int>>& value) = 0;
    virtual std::unique_ptr<std::vector<juce::int64>> GetSoftwareIDs() const = 0;
    virtual void SetSoftwareIDs (const std::unique_ptr<std::vector<juce::int64>>& value) = 0;
};

/** One page of the public project search. */
class IGetProjectsResult
{
public:
    /** Orders two projects for Sort: true when the first goes before the second. */
    struct SortComparator
    {
        struct SortOperator
        {
            virtual ~SortOperator() = default;
            virtual bool operator() (const KorvanthellProject& first, const KorvanthellProject& second) const = 0;
        };

        explicit SortComparator (SortOperator* op) : sortOperator (op) {}
        bool operator() (const KorvanthellProject& a, const KorvanthellProject& b) const { return (*sortOperator) (a, b); }

        SortOperator* sortOperator;
    };

    virtual ~IGetProjectsResult() = default;

    virtual juce::int64 GetLimit() const = 0;
    virtual juce::int64 GetOffset() const = 0;
    virtual juce::int64 GetAll() const = 0;
    virtual juce::int64 GetCount() const = 0;
    virtual std::vector<KorvanthellProject>& GetProjects() = 0;
    virtual void Sort (const SortComparator& comparator) = 0;
};
