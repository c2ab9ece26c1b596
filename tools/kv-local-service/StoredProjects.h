#pragma once

// Projects, their branches and revisions with their files, as the local service keeps them:
//     GET    /api/projects/?full_info=1        the person's projects (own, and those joined),
//                                              with branches and revisions
//     GET    /api/projects/{p}                 a project with its branches; DELETE removes it
//     POST   /api/projects                     a new project (form) with its first branch "master"
//                                              and the invitations of the users it names
//     GET    /api/new-projects[?query], /api/projects/os   the public projects (paged with a query)
//     PUT    /api/projects/{p}/rate            {"rate": "N"}
//     GET    /api/projects/checkrevision?hash=H   [{"pr_id","rev_id","ver_id"}] or {"pr_id":0}
//     GET    /api/projects/{p}/branches        the branches; POST (form name=..) adds one
//     GET    /api/projects/{p}/branches/{b}    the branch's revisions
//     POST   /api/projects/{p}/branches/{b}    a revision description: the files the storage lacks
//     PUT    /api/projects/{p}/branches/{b}    the revision's registration (or the duplicate reply)
//     GET    /api/projects/{p}/branches/{b}/{r}   a revision with its files ("?stems=1": its sounds)
//     POST   /api/projects/branches/revisions/{r}/viewer
// A project, branch or revision the store does not have gets the not-found reply. The files
// of revisions lie in the storage under "files/<hash>".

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
        int tempo = 0, rating = 0, createdDaysAgo = 0, changedDaysAgo = 0;
        bool openSounds = false, isPublic = false;
        std::string thumbnail, mixdown, mixdownName;   // storage names
        juce::int64 roomId = 0;
    };

    /** Writes a project (with its owner as "master"); returns its id. */
    static juce::int64 addProject (LocalStore& store, const NewProject& project, juce::int64 created, juce::int64 changed);
    static juce::int64 addBranch (LocalStore& store, juce::int64 id, juce::int64 project, juce::int64 owner, const juce::String& name);

    struct File { std::string path, bytes; };
    /** A revision whose files are put into the storage; returns its id. */
    static juce::int64 addRevision (LocalStore& store, StoredFiles& files, juce::int64 id, juce::int64 project, juce::int64 branch,
                                    juce::int64 software, juce::int64 user, const juce::String& title, const juce::String& comment,
                                    juce::int64 committed, const std::vector<File>& content);

    /** The revision hash the client computes for a folder holding exactly these files. */
    static std::string revisionHash (const std::vector<File>& files);

private:
    LocalStore& store;
    StoredFiles& files;

    juce::var projectJson (const LocalStore::Row& project, bool withBranches);
    juce::var revisionJson (const LocalStore::Row& revision, bool withFiles);
    bool hasBranch (juce::int64 project, juce::int64 branch);
};
