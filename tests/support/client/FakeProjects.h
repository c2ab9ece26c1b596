#pragma once

// The project paths of the fake service, behaving like a small project server:
//     GET  /api/projects/checkrevision?hash=H      [{"pr_id","rev_id","ver_id"}] of a known revision, else {"pr_id":0}
//     POST /api/projects/{p}/branches/{b}          a revision description: asks for the mix-down and
//                                                  for every listed file whose content it lacks
//     PUT  /api/projects/{p}/branches/{b}          registration: {"success":true,"id":N}, or the
//                                                  "Duplicate entry ... 'hash_UNIQUE'" reply
//     POST /api/projects/{p}/branches              a new branch (form name=...): {"branch_id":N}
//     GET  /api/projects/{p}/branches              the project's branches
//     POST /api/projects                           a new project (form): {"success":true,"id":N};
//                                                  its first branch shows after a set number of asks
//     GET  /api/projects/?full_info=1, /api/new-projects, /api/projects/os, /api/projects/{p}
//     GET  /api/projects/{p}/contributors          the list set for the project, else 404
//     PUT  /api/projects/{p}/rate
//     POST /api/software, POST /api/files, PUT /api/files
//     POST /api/projects/branches/revisions/{id}/viewer
// File content goes to the service's storage under "files/<hash>"; what arrives is checked
// against its hash. Replies can be replaced per path to script failures.

#include "support/client/FakeService.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FakeProjects
{
public:
    explicit FakeProjects (FakeService& service);

    /** A revision the server has: checkrevision answers it, registration calls it a duplicate. */
    void addRevision (const std::string& hash, long long projectId, long long revisionId, long long branchId);

    /** A project of the server with a branch (for branch lists and creation). */
    void addBranch (long long projectId, long long branchId, const std::string& name);

    /** The revision post on this branch answers with this "errorDescription". */
    void setPostError (long long branchId, const std::string& errorDescription);
    /** The registration answers with this text instead. */
    void setRegistrationReply (const std::string& reply);
    /** The creation of a project answers with this text instead. */
    void setCreationReply (const std::string& reply);
    /** A new project's first branch appears after this many branch requests (0: at once; -1:
        never). */
    void setFirstBranchAfter (int requests);

    /** Content the server has already: a revision post does not ask for it. */
    void addStoredContent (const std::string& hash);

    /** Uploads of this content hash are refused by the storage (status 500). */
    void failUploadsOf (const std::string& hash);
    /** The mix-down upload is refused by the storage. */
    void failMixdownUpload();
    /** Every storage upload takes this long, so overlapping ones can be seen. */
    void setUploadDelayMs (int ms);

    void setProjectList (const std::string& json);
    void setNewProjects (const std::string& json);
    void setOpenSourceProjects (const std::string& json);
    void setProjectDetail (long long projectId, const std::string& json);
    void setRateReply (const std::string& json);
    /** The reply text of the project's contributor list ([{"id": user, "type": role}, ...]). */
    void setContributors (long long projectId, const std::string& json);

    struct Post
    {
        long long projectId = 0, branchId = 0;
        juce::var description;
        std::string body;
    };

    struct Registration
    {
        long long projectId = 0, branchId = 0;
        juce::var description;
        bool allFilesStored = false;
    };

    std::vector<Post> posts() const;
    std::vector<Registration> registrations() const;
    std::vector<std::string> creationForms() const;

    /** Storage uploads in the order they started: "mixdown/<name>" or "files/<hash>". */
    std::vector<std::string> uploadsStarted() const;
    int maxUploadsAtOnce() const;
    /** Whether the mix-down's upload had ended before any file upload began. */
    bool mixdownEndedBeforeFiles() const;
    /** The content hashes whose bytes arrived and matched. */
    std::set<std::string> storedHashes() const;

    /** The text of a server reply when a revision hash is already registered. */
    static std::string duplicateReply (const std::string& hash);

private:
    struct State;
    std::shared_ptr<State> state;
};
