#pragma once

// The branches of projects and their revisions with their files, as the local service keeps
// them:
//     GET    /api/projects/checkrevision?hash=H   [{"pr_id","rev_id","ver_id"}] or {"pr_id":0}
//     GET    /api/projects/{p}/branches        the branches; POST (form name=..) adds one
//     GET    /api/projects/{p}/branches/{b}    the branch's revisions
//     POST   /api/projects/{p}/branches/{b}    a revision description: the files the storage lacks
//     PUT    /api/projects/{p}/branches/{b}    the revision's registration (or the duplicate reply)
//     GET    /api/projects/{p}/branches/{b}/{r}   a revision with its files ("?stems=1": its sounds)
//     POST   /api/projects/branches/revisions/{r}/viewer
// A project, branch or revision the store does not have gets the not-found reply. The files
// of revisions lie in the storage under "files/<hash>", mix-downs under "mixdowns/".

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredRevisions
{
public:
    StoredRevisions (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    static juce::int64 addBranch (LocalStore& store, juce::int64 id, juce::int64 project, juce::int64 owner, const juce::String& name);

    struct File { std::string path, bytes; };
    /** A revision whose files are put into the storage; returns its id. */
    static juce::int64 addRevision (LocalStore& store, StoredFiles& files, juce::int64 id, juce::int64 project, juce::int64 branch,
                                    juce::int64 software, juce::int64 user, const juce::String& title, const juce::String& comment,
                                    juce::int64 committed, const std::vector<File>& content);

    /** A project's branches, each with its revisions, as the project list gives them. */
    static juce::Array<juce::var> branchesJson (LocalStore& store, StoredFiles& files, juce::int64 project);

private:
    LocalStore& store;
    StoredFiles& files;

    static juce::var revisionJson (LocalStore& store, StoredFiles& files, const LocalStore::Row& revision, bool withFiles);
    static bool hasBranch (LocalStore& store, juce::int64 project, juce::int64 branch);
    /** The revision hash the client computes for a folder holding exactly these files. */
    static std::string revisionHash (const std::vector<File>& files);
};
