#pragma once

#include "client/model/records/GenericProject.h"
#include "client/model/records/KVBranch.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/projects/IGetProjectsArg.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <vector>

class KVInvite;
class KVUser;
class ProjectPushPullTask;

/**
    How the rest of the desktop client reaches the project service: the user's cloud projects
    with their branches and revisions, the running push and pull tasks, and the project
    operations (queries, push, creation, hashing).

    The service is also the broadcaster through which the project engine tells the views and
    the tasks what happened; its listeners hear the messages on the message thread.

    The project list is published as an immutable snapshot: a lookup that returns a project
    hands out shared ownership of a record the service never changes again, so a record stays
    valid for its holder after the list has been refreshed.
*/
class IProjectManager : public juce::ActionBroadcaster
{
public:
    using ProjectPtr = std::shared_ptr<KorvanthellProject>;

    ~IProjectManager() override = default;

    /** The project service, created on first use; call it after the login. */
    static IProjectManager* GetManager();
    /** The project service if it exists, without making one (for those that end after it). */
    static IProjectManager* GetManagerIfExists();

    /** The share token of a project id, for web pages and "korvan://" links; empty text when
        it cannot be made. */
    static juce::String cryptProjectId (int projectId);
    /** The project id a share token names; -1 for a token that names none, which callers
        drop. */
    static int decryptProjectId (const juce::String& token);

    // The project list
    virtual void updateProjectsInfo() = 0;
    virtual void addNewProjectToList (KorvanthellProject& project) = 0;
    virtual void addNewBranchToList (KVBranch& branch) = 0;
    /** A copy of the whole list. */
    virtual std::vector<KorvanthellProject> accessProjectList() = 0;
    virtual std::vector<KorvanthellProject> getProjectList() = 0;
    virtual KorvanthellProject getProjectByName (juce::String name) = 0;
    virtual ProjectPtr getProjectByID (juce::int64 id) = 0;
    virtual KVBranch getBranchById (juce::int64 branchId, juce::int64 projectId) = 0;
    virtual GenericProject getRevisionByIdAndBranchID (juce::int64 revisionId, juce::int64 branchId, juce::int64 projectId) = 0;
    virtual juce::String getNameOfProjectByID (juce::int64 id) = 0;
    virtual void getProjectDetail (KorvanthellProject& project) = 0;
    virtual void getProjectBranches (KorvanthellProject& project) = 0;
    virtual void getBranchProjects (KVBranch& branch) = 0;
    virtual KVBranch getBranchByName (juce::String name, int projectId) = 0;
    virtual ProjectPtr getProjectByRoomId (juce::int64 roomId) = 0;

    // Folders in the user's Documents folder
    virtual juce::OwnedArray<GenericProject> GetLocalProjectList() const = 0;
    virtual std::unique_ptr<GenericProject> GetProjectByLocalPath (const std::string& path) const = 0;
    virtual bool IsServerProject (GenericProject project) const = 0;
    virtual juce::Array<GenericProject*> GetLocalProjects() const = 0;
    virtual std::unique_ptr<GenericProject> CreateNewLocalProject() const = 0;
    virtual void CreateNewProjectVersionForProjectStartingFromVersion (GenericProject* project, const std::string& version) const = 0;
    virtual void MutateLocalProjectToServer (GenericProject project) const = 0;

    // Push, branches, last-used lists, default folders, tasks
    virtual void scanWorkingCopyOfLocalProject (GenericProject* revision, ProjectPushPullTask* task, juce::var fileList) = 0;
    virtual int createBranch (const juce::String& name, juce::int64 projectId) = 0;
    virtual void serializeStringArray (juce::StringArray& texts, const juce::String& fileName) = 0;
    virtual juce::StringArray getLastUsedPaths (const juce::String& fileName) = 0;
    virtual juce::File getDefaultPullDirectory() = 0;
    virtual juce::File getDefaultPushDirectory() = 0;
    virtual bool doesTaskNeedAbortion (ProjectPushPullTask* task) = 0;
    virtual bool isBeingPulledToDir (const juce::String& folder) = 0;
    /** Ends a task: it leaves the list and is deleted; nothing of it may be touched after. */
    virtual void abortTask (ProjectPushPullTask* task) = 0;
    /** Registers a pushed revision after its last upload; true when a new revision was
        registered. */
    virtual bool registerRevision (GenericProject revision, const juce::String& description, ProjectPushPullTask* task) = 0;
    /** The pull work of a pull task, run on the task's worker. */
    virtual void pullRevision (GenericProject& revision, juce::String& folder, ProjectPushPullTask* task,
                               bool useTrackedFolder, bool stemsOnly) = 0;
    virtual juce::int64 getNewestRevIDForSoftware (long projectId, long branchId, long softwareId) = 0;
    virtual juce::int64 createRemoteProject (const KorvanthellProject& project, juce::String inviteMessage,
                                             const juce::String& previewFile, ProjectPushPullTask* task) = 0;
    virtual std::unique_ptr<IGetProjectsArg> CreateGetProjectsArg() const = 0;
    virtual std::unique_ptr<IGetProjectsResult> GetProjects (const IGetProjectsArg& arguments) = 0;
    virtual std::vector<KorvanthellProject> getOpenSoundsProjects() = 0;

    // Automatic push and backups
    /** Starts a push of the tracked folder's revision; nothing when the folder is not tracked. */
    virtual void autoPushRevisionAtPath (const juce::String& folder) = 0;
    /** Creates a cloud project from a project file or folder that is not tracked yet. */
    virtual void backUpProjectFile (const juce::String& path, bool autoPush) = 0;
    virtual void backUpProjectFile (GenericProject& revision, bool autoPush) = 0;
    virtual void backUpHistoryRev (GenericProject& revision, bool autoPush) = 0;
    /** Switches automatic push of a tracked folder; returns `on`. */
    virtual bool backUpRevision (GenericProject& revision, bool on) = 0;
    virtual bool isFullBackUp() = 0;
    virtual bool isFullBackUpNew() = 0;
    virtual bool setFullBackUp (bool full, bool newOnly) = 0;
    virtual void untrackRevision (GenericProject& revision) = 0;
    virtual void deleteHistoryRev (GenericProject& revision) = 0;

    // Invitations, sent and received; the records are shared and never change once listed.
    using InvitePtr = std::shared_ptr<KVInvite>;
    /** Refreshes the list from the server; true when an invitation came or went. */
    virtual bool getInvites() = 0;
    virtual std::vector<InvitePtr> accessInvites() = 0;
    /** Invites the users to the project in the role `type`; the new invitations, or nothing
        when the server refused (the user was told why). */
    virtual std::optional<std::vector<KVInvite>> inviteUserToProject (const std::vector<KVUser*>& users,
                                                                      const KorvanthellProject& project,
                                                                      const juce::String& message,
                                                                      const juce::String& type) = 0;
    /** Answers a received invitation; true when the server reported success. */
    virtual bool acceptInvite (const InvitePtr& invite) = 0;
    virtual bool rejectInvite (const InvitePtr& invite) = 0;
    virtual void removeInvite (const InvitePtr& invite) = 0;

    /** A user's access to a branch. */
    enum AccessRights { noAccess = 0, readAccess = 1, writeAccess = 2 };
    virtual void manageRightsOnBranch (juce::uint64 userId, const KVBranch& branch, AccessRights access) = 0;

    // Revision hashing
    virtual GenericProject checkPathInDB (juce::String& path) = 0;
    virtual juce::String hashDirectory (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task) = 0;
    virtual juce::var hashDirectoryVar (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task) = 0;
    virtual GenericProject checkPathForBeingRevision (const juce::String& folder, juce::int64 softwareId, juce::String& hash) = 0;
};
