#pragma once

#include "client/model/records/GenericProject.h"

#include <juce_core/juce_core.h>

/** One row of the scanned project files table: a copy of its revision and which list it
    came from. */
struct KVDisplayProject
{
    KVDisplayProject() = default;
    KVDisplayProject (const GenericProject& revision, bool tracked, bool known)
        : project (revision), isTracked (tracked), isKnown (known) {}

    GenericProject project;
    bool isTracked = false;
    bool isKnown = false;
};

/**
    The rows of the scanned project files table, in three lists read as one sequence: the
    folders new to the user, the tracked folders (read from the last to the first) and the
    known ones. A store is filled and read by one thread at a time; its owners share it by
    reference count.
*/
class KVDisplayedProjects : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KVDisplayedProjects>;

    KVDisplayedProjects() = default;
    ~KVDisplayedProjects() override;

    void clear();

    /** Tracked records go after the last tracked record of the same program (or at the end),
        known ones to the known list, the others to the new list. */
    void Add (const GenericProject& project, bool tracked, bool known);
    /** A record of a folder found on disk; registered nowhere yet (id -10 once the program
        list is loaded, 0 before). */
    void Add (const juce::String& path, bool known, int softwareId);

    /** The row at the index, by value; the empty row past the end. */
    KVDisplayProject operator[] (unsigned int index) const;

    int size() const { return count; }

    int count = 0;
    juce::Array<GenericProject> newProjects, trackedProjects, knownProjects;
};
