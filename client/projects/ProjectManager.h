#pragma once

#include "client/net/IDownloader.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/RevisionFileList.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class DBWrapper;
class KVSoftware;

/** The first entry of the file list whose "hash" is the given text; the text " " when none. */
juce::var FileWithHashAndFilesJSON (juce::String hash, juce::var fileList);

/** A branch access level as the server writes it: "2" is "write", "1" is "read", anything
    else empty. */
juce::String getAccess (const juce::String& level);

/**
    The project service: the user's cloud projects with their branches and revisions, the
    running push and pull tasks, and every project operation of the client.

    The project list is replaced as a whole by a refresh and grows by copy: each change
    publishes a new list, and the records of a published list are never changed again. The
    task list is guarded by a lock of its own. A task stands in the task list while it is
    wanted; the long operations look their task up there between steps and stop when it is
    gone.
*/
class ProjectManager : public IProjectManager,
                       public IDownloader,
                       public KorvanthellProject::ContributorsSource
{
public:
    /** The service, created on first use; the user's folders must be known by then. */
    static ProjectManager* getInstance();
    /** The service if it exists, without making one. */
    static ProjectManager* getInstanceWithoutCreating();
    static void deleteInstance();

    ~ProjectManager() override;

    // The project list (lookups, additions and queries)
    void updateProjectsInfo() override;
    void addNewProjectToList (KorvanthellProject& project) override;
    void addNewBranchToList (KVBranch& branch) override;
    std::vector<KorvanthellProject> accessProjectList() override;
    std::vector<KorvanthellProject> getProjectList() override;
    KorvanthellProject getProjectByName (juce::String name) override;
    ProjectPtr getProjectByID (juce::int64 id) override;
    KVBranch getBranchById (juce::int64 branchId, juce::int64 projectId) override;
    GenericProject getRevisionByIdAndBranchID (juce::int64 revisionId, juce::int64 branchId, juce::int64 projectId) override;
    juce::String getNameOfProjectByID (juce::int64 id) override;
    void getProjectDetail (KorvanthellProject& project) override;
    void getProjectBranches (KorvanthellProject& project) override;
    void getBranchProjects (KVBranch& branch) override;
    KVBranch getBranchByName (juce::String name, int projectId) override;
    ProjectPtr getProjectByRoomId (juce::int64 roomId) override;

    /** Whether the list in use came from a successful fetch of all the user's projects (and
        not, say, from the public list): only then can a missing branch mean a deleted one. */
    bool isProjectListFromFullRefresh() const   { return listFromFullRefresh.load(); }

    /** Appends the revision to its branch in the list, when the list has that branch. */
    void addRevisionToList (const GenericProject& revision);

    // Folders in the user's Documents folder
    juce::OwnedArray<GenericProject> GetLocalProjectList() const override;
    std::unique_ptr<GenericProject> GetProjectByLocalPath (const std::string& path) const override;
    bool IsServerProject (GenericProject) const override { return false; }
    juce::Array<GenericProject*> GetLocalProjects() const override { return {}; }
    std::unique_ptr<GenericProject> CreateNewLocalProject() const override;
    void CreateNewProjectVersionForProjectStartingFromVersion (GenericProject*, const std::string&) const override {}
    void MutateLocalProjectToServer (GenericProject) const override {}

    // Push and registration
    void scanWorkingCopyOfLocalProject (GenericProject* revision, ProjectPushPullTask* task, juce::var fileList) override;
    int createBranch (const juce::String& name, juce::int64 projectId) override;

    /** Posts the revision description and starts the uploads of the files the server wants
        (the mix-down first, alone). */
    void postRevisionInfo (GenericProject* revision, const juce::var& fileList, ProjectPushPullTask* task);

    /** Registers the pushed revision; true when a new revision was registered. */
    bool registerRevision (GenericProject revision, const juce::String& description, ProjectPushPullTask* task) override;

    // Pull (ProjectManagerPull.cpp)
    void pullRevision (GenericProject& revision, juce::String& folder, ProjectPushPullTask* task,
                       bool useTrackedFolder, bool stemsOnly) override;
    /** The paths of a revision's files, in the server's order, and its software id; empty (the
        id unchanged) when the server does not answer with success. A failed request throws
        WEB::Exception. */
    juce::StringArray getRevisionFiles (juce::int64 projectId, juce::int64 branchId, juce::int64 revisionId,
                                        juce::int64& softwareId);
    /** How long a pull waits for a first project list before it goes on without one. */
    static void setProjectListWaitMs (int milliseconds);
    /** Where pulls set aside the local files a revision does not hold (in the misc folder). */
    juce::File getPullBackupRoot();
    /** The time as backup titles show it: "5 Mar 2016 9:07:03pm". */
    static juce::String backupTimeText (juce::Time time);
    /** Removes what pulls that never ended (a crash, a kill) left of their staging folders at
        the logged-in user's tracked folders and where the pulls recorded them (first pulls
        into folders nothing tracks); at the client's start. */
    static void removeLeftPullStaging();

    // Automatic push and backups (ProjectManagerBackup.cpp)
    void autoPushRevisionAtPath (const juce::String& folder) override;
    void backUpProjectFile (const juce::String& path, bool autoPush) override;
    void backUpProjectFile (GenericProject& revision, bool autoPush) override;
    void backUpHistoryRev (GenericProject& revision, bool autoPush) override;
    bool backUpRevision (GenericProject& revision, bool on) override;
    bool isFullBackUp() override;
    bool isFullBackUpNew() override;
    bool setFullBackUp (bool full, bool newOnly) override;
    void untrackRevision (GenericProject& revision) override;
    void deleteHistoryRev (GenericProject& revision) override;

    // Music programs the server does not know yet
    bool createNewDT (KVSoftware& software, ProjectPushPullTask* task);
    juce::String uploadIconForDT (const juce::String& iconFile, ProjectPushPullTask* task);

    // The people of a project
    /** Asks the server for the project's contributors and stores them in the record (under
        the message-thread lock when asked to); false when the request failed or the reply was
        no list, and the record stays as it was. */
    bool updateProjectContributors (KorvanthellProject* project, bool lockMessageThread) override;

    // Invitations (ProjectManagerInvitations.cpp)
    bool getInvites() override;
    std::vector<InvitePtr> accessInvites() override;
    std::optional<std::vector<KVInvite>> inviteUserToProject (const std::vector<KVUser*>& users,
                                                              const KorvanthellProject& project,
                                                              const juce::String& message,
                                                              const juce::String& type) override;
    bool acceptInvite (const InvitePtr& invite) override;
    bool rejectInvite (const InvitePtr& invite) override;
    void removeInvite (const InvitePtr& invite) override;

    // Members, rights and pull requests (ProjectManagerMembers.cpp)
    /** One entry of a branch's access list. */
    struct RigthsStruct
    {
        juce::int64 id = 0;
        KVUser* user = nullptr;   // the user-data manager's, not owned
        juce::String access;      // "write", "read" or empty
    };

    /** Sets a member's role ("editor", "collaborator" or "viewer", any case); false without a
        request for any other role. */
    bool manageRightsOnProject (juce::uint64 userId, juce::uint64 projectId, juce::String role);
    bool sendPullRequest (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId);
    /** Deletes the project on the server and, when it went, from the list. */
    bool deleteProject (juce::uint64 projectId, bool alsoAnnounceUpdate);
    bool deleteRightsOnBranch (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId);
    /** Gives a user read or write access to a branch; any other level is refused without a
        request. */
    bool addRightsOnBranch (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId, AccessRights access);
    void manageRightsOnBranch (juce::uint64 userId, const KVBranch& branch, AccessRights access) override;
    /** The branch's access list; a failed request throws WEB::Exception to the caller. */
    std::vector<RigthsStruct> getUsersRightsOfBranch (juce::uint64 projectId, juce::uint64 branchId);

    // Creation, queries
    juce::int64 createRemoteProject (const KorvanthellProject& project, juce::String inviteMessage,
                                     const juce::String& previewFile, ProjectPushPullTask* task) override;
    std::unique_ptr<IGetProjectsArg> CreateGetProjectsArg() const override;
    std::unique_ptr<IGetProjectsResult> GetProjects (const IGetProjectsArg& arguments) override;
    std::vector<KorvanthellProject> getOpenSoundsProjects() override;
    juce::int64 getNewestRevIDForSoftware (long projectId, long branchId, long softwareId) override;
    bool rateOpenSourceProject (juce::uint64 projectId, unsigned rate);

    // Hashing and small lists
    GenericProject checkPathInDB (juce::String& path) override;
    juce::String hashDirectory (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task) override;
    juce::var hashDirectoryVar (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task) override;
    GenericProject checkPathForBeingRevision (const juce::String& folder, juce::int64 softwareId, juce::String& hash) override;
    void serializeStringArray (juce::StringArray& texts, const juce::String& fileName) override;
    juce::StringArray getLastUsedPaths (const juce::String& fileName) override;

    // Default folders (not created here)
    juce::File getDefaultPullDirectory() override;
    juce::File getDefaultPushDirectory() override;

    // Tasks
    /** Lists the task as wanted, once; a task that has been cancelled is never listed again.
        False when the task is not wanted (any more): its work stops there. */
    bool addTask (ProjectPushPullTask* task);
    bool doesTaskNeedAbortion (ProjectPushPullTask* task) override;
    /** Whether a task at work pushes or pulls that folder; a failed one holds it no more. */
    bool isBeingPulledToDir (const juce::String& folder) override;
    /** Ends a task: a pull waiting for it learns whether it registered, the folder watcher
        recomputes its folders, and the task leaves the list and is deleted. */
    void abortTask (ProjectPushPullTask* task) override;
    /** Cancels every task and waits until none of their threads runs any more (the tasks'
        REST calls are abandoned); at the program's end, before any service goes. */
    void stopTasks();

    // The transfer listener part: the transfers report to their tasks, not here.
    void handleDownload (DownloadThread*) override {}
    void handleProgress (double) override {}
    void actionListenerCallback (const juce::String&) override {}

    DBWrapper* getDatabase() const  { return db.get(); }

    /** How a new project's first branch is awaited: this many requests at most, with this
        pause between two of them. */
    struct BranchPollPolicy
    {
        int maxTries = 30;
        int pauseMs = 1000;
    };
    static void setBranchPollPolicy (BranchPollPolicy policy);
    static BranchPollPolicy getBranchPollPolicy();

    /** Opens a web page in the user's browser; replaceable so that tests see the address
        instead. Null restores the desktop's opener. */
    using WebPageOpener = std::function<void (const juce::String& address)>;
    static void setWebPageOpener (WebPageOpener opener);
    /** Opens the address with the opener in use (xdg-open, started without a shell); when the
        desktop's opener fails, the person is told so and shown the address. */
    static void openWebPage (const juce::String& address);

private:
    ProjectManager();

    using ProjectList = std::vector<ProjectPtr>;

    /** The published list. A walk keeps the returned pointer in a variable for its whole
        length: iterating *snapshot() directly would let the list go after the first step. */
    std::shared_ptr<const ProjectList> snapshot() const;
    void publish (std::shared_ptr<const ProjectList> list);
    /** Copies the list, lets the function change the copy and publishes it. */
    void changeList (const std::function<void (ProjectList&)>& change);

    /** The folder's file list, or why there is none; the task's status follows the hashing. */
    RevisionFileList::Result hashFolder (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task,
                                         RevisionFileList::DeadLinks deadLinks = RevisionFileList::DeadLinks::failTheList);

    /** A local copy of the pulled branch exists: asks the user, and pushes that copy first
        when asked to; false when the pull goes no further. */
    bool settleLocalCopy (const GenericProject& history, const juce::String& trackedFolder, juce::String& targetFolder,
                          bool intoExistingCopy, ProjectPushPullTask* task);
    /** The stems of a revision into a folder, without comparing or recording. */
    void pullStems (const GenericProject& revision, const juce::String& folder, ProjectPushPullTask* task);

    /** Ends a push as failed: status "Failed" (with the reason), and the broadcast. */
    void failPush (ProjectPushPullTask* task, const juce::String& reason);

    /** Asks, with this title and text, whether to upgrade the storage ("Upgrade" or
        "Cancel"); true when the user chose "Upgrade" (the pricing page is then opened). */
    bool askAboutStorage (const juce::String& title, const juce::String& text);
    /** The question every refusal for want of space asks: the cloud is full, "Upgrade" or
        "Cancel"; true for "Upgrade". */
    bool askAboutFullCloud();

    /** Records a revision the server has already: tracked locally and in the history. */
    void recordExistingRevision (const GenericProject& existing, const juce::String& metadata, bool autoPush);

    /** Posts the revision's description to its branch and acts on the answer; `retried` after
        the move to the user's own branch. */
    void postRevision (GenericProject revision, const juce::var& fileList, ProjectPushPullTask* task, bool retried);

    /** Sends the description text to the revision's branch; false (and the push failed) when
        the request failed. */
    bool postDescription (const GenericProject& revision, const juce::String& text, juce::String& reply,
                          ProjectPushPullTask* task);

    /** After the server took the description: the mix-down first and alone, then the files the
        server asked for, and the registration (at once when it asked for none). */
    void uploadRequestedFiles (const GenericProject& revision, const juce::DynamicObject::Ptr& description,
                               juce::String text, const juce::var& answer, const juce::var& files,
                               const juce::File& mixdown, ProjectPushPullTask* task);

    /** Uploads the mix-down alone and waits for it; true when the storage took it. */
    bool uploadAndWait (const std::string& address, const juce::File& file, ProjectPushPullTask* task);

    /** The server refused the branch: the revision goes to the user's own branch (found or
        made), once. */
    void retryOnOwnBranch (GenericProject revision, const juce::var& fileList, ProjectPushPullTask* task, bool retried);

    /** Publishes the list of a full refresh unless a refresh started later has published
        already (two refreshes can end in either order); false when it was too old. */
    bool publishRefresh (std::shared_ptr<const ProjectList> list, juce::uint64 refreshNumber);

    mutable std::mutex projectsLock;
    std::shared_ptr<const ProjectList> projects;
    std::atomic<bool> listFromFullRefresh { false };
    std::atomic<juce::uint64> refreshesStarted { 0 };
    juce::uint64 newestRefreshPublished = 0;   // under projectsLock

    std::mutex tasksLock;
    std::vector<ProjectPushPullTask*> tasks;
    /** Automatic pushes started and not ended yet, with their folders (under tasksLock). */
    std::map<ProjectPushPullTask*, juce::String> autoPushTasks;

    std::mutex invitesLock;
    std::vector<InvitePtr> invites;
    juce::String lastInvitesReply;

    std::unique_ptr<DBWrapper> db;

    static ProjectManager* instance;
    static std::recursive_mutex singletonLock;
    static bool constructing;

    JUCE_DECLARE_NON_COPYABLE (ProjectManager)
};
