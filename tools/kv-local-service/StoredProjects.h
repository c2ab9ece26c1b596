#pragma once

// Projects as the local service keeps them, with their members (StoredMembers answers for
// those) and their branches (StoredRevisions):
//     GET    /api/projects/?full_info=1        the person's projects (own, and those joined),
//                                              with branches and revisions
//     GET    /api/projects/{p}                 a project with its branches; DELETE removes it
//     POST   /api/projects                     a new project (form) with its first branch "master"
//                                              and the invitations of the users it names
//     GET    /api/new-projects[?query], /api/projects/os   the public projects (paged with a query)
//     PUT    /api/projects/{p}/rate            {"rate": "N"}
// A project the store does not have gets the not-found reply.

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredProjects
{
public:
    StoredProjects (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    struct NewProject
    {
        juce::int64 id = 0, owner = 0, software = 0;
        juce::String title, description, key;
        int tempo = 0, rating = 0;
        bool openSounds = false, isPublic = false;
        std::string thumbnail, mixdown, mixdownName;   // storage names
        juce::int64 roomId = 0;
    };

    /** Writes a project (with its owner as "master"); returns its id. */
    static juce::int64 addProject (LocalStore& store, const NewProject& project, juce::int64 created, juce::int64 changed);

private:
    LocalStore& store;
    StoredFiles& files;

    juce::var projectJson (const LocalStore::Row& project, bool withBranches);
};
