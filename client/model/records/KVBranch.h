#pragma once

#include "common/preview/KVPrelistenEntity.h"
#include "client/model/records/GenericProject.h"

/** One line of development of a cloud project, with its revisions in the order added. */
class KVBranch : public KVPrelistenEntity
{
public:
    explicit KVBranch (juce::var object);
    KVBranch (int id, const juce::String& name);
    KVBranch (const KVBranch&) = default;
    KVBranch& operator= (const KVBranch&) = default;
    ~KVBranch() override = default;

    int getID() const                                   { return id; }
    int getProjectID() const                            { return projectId; }
    void setProjectID (long long value)                 { projectId = (int) value; }
    const juce::String& getName() const                 { return name; }
    juce::int64 getUserID() const                       { return userId; }

    /** Appends a copy; no check for a revision already there. */
    void addRevision (GenericProject revision)          { revisions.add (revision); }
    juce::Array<GenericProject>& getRevisions()         { return revisions; }
    juce::Array<GenericProject> getRevisions() const    { return revisions; }

private:
    int id = 0;
    int projectId = 0;
    juce::String name;
    juce::Array<GenericProject> revisions;
    juce::int64 userId = 0;
};
