#include "client/projects/ProjectManager.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/net/KVShutdown.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/projects/FileSystemWatcher.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVUtf8.h"

#include <algorithm>

ProjectManager* ProjectManager::instance = nullptr;
std::recursive_mutex ProjectManager::singletonLock;
bool ProjectManager::constructing = false;

IProjectManager* IProjectManager::GetManager()
{
    return ProjectManager::getInstance();
}

IProjectManager* IProjectManager::GetManagerIfExists()
{
    return ProjectManager::getInstanceWithoutCreating();
}

ProjectManager* ProjectManager::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);

    if (instance == nullptr && ! constructing && ! KVShutdown::isUnderway())
    {
        constructing = true;
        auto* made = new ProjectManager();
        constructing = false;
        instance = made;
    }

    return instance;
}

ProjectManager* ProjectManager::getInstanceWithoutCreating()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    return instance;
}

void ProjectManager::deleteInstance()
{
    ProjectManager* going = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard (singletonLock);
        going = instance;
    }

    // The instance stays reachable while its tasks end, since they hand themselves to it.
    delete going;
}

ProjectManager::ProjectManager()
    : projects (std::make_shared<const ProjectList>())
{
    // The framework makes a broadcaster's weak-reference anchor on first use, unguarded: made
    // here, before any worker sends a message, it is only ever read afterwards.
    const juce::WeakReference<juce::ActionBroadcaster> anchor (this);

    // Before anybody has logged in there is no database, and the wrapper works on none.
    db = std::make_unique<DBWrapper> (userDatabaseConnection());

    // The records load their contributors through the service while it exists.
    KorvanthellProject::setContributorsSource (this);
}

ProjectManager::~ProjectManager()
{
    KorvanthellProject::setContributorsSource (nullptr);

    publish (std::make_shared<const ProjectList>());
    stopTasks();
    removeAllActionListeners();

    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    if (instance == this)
        instance = nullptr;
}

void ProjectManager::stopTasks()
{
    // Tasks not listed yet too (a worker that has not begun); then the listed ones, each
    // abort taking its task out of the list.
    if (juce::MessageManager::existsAndIsCurrentThread())
        ProjectPushPullTask::abortAll();

    for (;;)
    {
        ProjectPushPullTask* task = nullptr;
        {
            std::lock_guard<std::mutex> guard (tasksLock);
            if (tasks.empty())
                break;
            task = tasks.front();
        }

        task->abort();

        // A task that was ending already is no longer the service's to end.
        std::lock_guard<std::mutex> guard (tasksLock);
        tasks.erase (std::remove (tasks.begin(), tasks.end(), task), tasks.end());
    }

    // The cancelled tasks' threads still call the service: it goes only after them.
    if (juce::MessageManager::existsAndIsCurrentThread())
        ProjectPushPullTask::finishEndedTasks();
}

//==============================================================================
std::shared_ptr<const ProjectManager::ProjectList> ProjectManager::snapshot() const
{
    std::lock_guard<std::mutex> guard (projectsLock);
    return projects;
}

void ProjectManager::publish (std::shared_ptr<const ProjectList> list)
{
    std::lock_guard<std::mutex> guard (projectsLock);
    projects = std::move (list);
}

bool ProjectManager::publishRefresh (std::shared_ptr<const ProjectList> list, juce::uint64 refreshNumber)
{
    std::lock_guard<std::mutex> guard (projectsLock);
    if (refreshNumber < newestRefreshPublished)
        return false;
    newestRefreshPublished = refreshNumber;
    projects = std::move (list);
    return true;
}

void ProjectManager::changeList (const std::function<void (ProjectList&)>& change)
{
    std::lock_guard<std::mutex> guard (projectsLock);
    auto copy = std::make_shared<ProjectList> (*projects);
    change (*copy);
    projects = std::move (copy);
}

IProjectManager::ProjectPtr ProjectManager::getProjectByID (juce::int64 id)
{
    const auto list = snapshot();
    for (const auto& project : *list)
        if (project->getUuid() == id)
            return project;

    return nullptr;
}

IProjectManager::ProjectPtr ProjectManager::getProjectByRoomId (juce::int64 roomId)
{
    const auto list = snapshot();
    for (const auto& project : *list)
        if (project->getChatRoomID() == roomId)
            return project;

    return nullptr;
}

juce::String ProjectManager::getNameOfProjectByID (juce::int64 id)
{
    const auto project = getProjectByID (id);
    return project != nullptr ? project->getTitle() : juce::String();
}

KorvanthellProject ProjectManager::getProjectByName (juce::String name)
{
    const auto list = snapshot();
    for (const auto& project : *list)
        if (project->getTitle() == name)
            return *project;

    return KorvanthellProject (0, juce::String());
}

KVBranch ProjectManager::getBranchById (juce::int64 branchId, juce::int64 projectId)
{
    const auto list = snapshot();
    for (const auto& project : *list)
    {
        if (projectId != 0 && project->getUuid() != projectId)
            continue;

        for (const auto& branch : project->getBranches())
            if (branch.getID() == branchId)
                return branch;
    }

    return KVBranch (0, "Not exists");
}

GenericProject ProjectManager::getRevisionByIdAndBranchID (juce::int64 revisionId, juce::int64 branchId, juce::int64 projectId)
{
    const auto branch = getBranchById (branchId, projectId);

    for (const auto& revision : branch.getRevisions())
        if (revision.getID() == revisionId)
            return revision;

    return {};
}

KVBranch ProjectManager::getBranchByName (juce::String name, int projectId)
{
    const auto list = snapshot();
    for (const auto& project : *list)
    {
        if (project->getUuid() != projectId)
            continue;

        for (const auto& branch : project->getBranches())
            if (branch.getName() == name)
                return branch;
    }

    return KVBranch (0, juce::String());
}

std::vector<KorvanthellProject> ProjectManager::accessProjectList()
{
    std::vector<KorvanthellProject> copy;
    const auto list = snapshot();
    for (const auto& project : *list)
        copy.push_back (*project);
    return copy;
}

void ProjectManager::addNewProjectToList (KorvanthellProject& project)
{
    auto added = std::make_shared<KorvanthellProject> (project);
    changeList ([&added] (ProjectList& list) { list.push_back (added); });
}

void ProjectManager::addNewBranchToList (KVBranch& branch)
{
    changeList ([&branch] (ProjectList& list)
    {
        for (auto& project : list)
        {
            if (project->getUuid() != branch.getProjectID())
                continue;

            // Published records are never changed: the project is replaced by a changed copy.
            auto changed = std::make_shared<KorvanthellProject> (*project);
            changed->addBranch (branch);
            project = std::move (changed);
        }
    });
}

void ProjectManager::addRevisionToList (const GenericProject& revision)
{
    changeList ([&revision] (ProjectList& list)
    {
        for (auto& project : list)
        {
            if (project->getUuid() != revision.getProjectID())
                continue;

            const auto& branches = project->getBranches();
            const auto found = std::find_if (branches.begin(), branches.end(),
                                             [&revision] (const KVBranch& b) { return b.getID() == revision.getBranchID(); });
            if (found == branches.end())
                continue;

            auto changed = std::make_shared<KorvanthellProject> (*project);
            changed->getBranches()[(size_t) (found - branches.begin())].addRevision (revision);
            project = std::move (changed);
            return;
        }
    });
}

juce::int64 ProjectManager::getNewestRevIDForSoftware (long projectId, long branchId, long softwareId)
{
    juce::int64 newest = 0;

    const auto list = snapshot();
    for (const auto& project : *list)
    {
        if (project->getUuid() != (int) projectId)
            continue;

        for (const auto& branch : project->getBranches())
        {
            if (branch.getID() != (int) branchId)
                continue;

            for (const auto& revision : branch.getRevisions())
                if (revision.getSoftwareID() == (int) softwareId)
                    newest = juce::jmax (newest, (juce::int64) revision.getID());
        }
    }

    return newest;
}

//==============================================================================
bool ProjectManager::addTask (ProjectPushPullTask* task)
{
    if (task == nullptr)
        return false;

    // Only the task's own threads list it, and the task lives while they run; abortTask marks
    // it under the same lock, so a cancel that came first is never undone here.
    std::lock_guard<std::mutex> guard (tasksLock);
    if (task->aborted)
        return false;

    if (std::find (tasks.begin(), tasks.end(), task) == tasks.end())
        tasks.push_back (task);

    return true;
}

bool ProjectManager::doesTaskNeedAbortion (ProjectPushPullTask* task)
{
    std::lock_guard<std::mutex> guard (tasksLock);
    return std::find (tasks.begin(), tasks.end(), task) != tasks.end();
}

bool ProjectManager::isBeingPulledToDir (const juce::String& folder)
{
    std::lock_guard<std::mutex> guard (tasksLock);

    // A failed task's work is over: its row stays for the person to read, and its folder is
    // watched and pushed again meanwhile.
    for (auto* task : tasks)
        if (! task->isFailed() && task->getWorkFolder() == folder)
            return true;

    return false;
}

void ProjectManager::abortTask (ProjectPushPullTask* task)
{
    {
        std::lock_guard<std::mutex> guard (tasksLock);

        for (auto* waiting : tasks)
        {
            if (waiting->pushToWaitFor.load() == task)
            {
                waiting->waitedPushRegistered = task->registered.load();
                waiting->pushToWaitFor = nullptr;
                break;
            }
        }
    }

    // Among the ended tasks before it leaves the running ones: the service's end waits for the
    // task's threads in either list, and this thread may be one of them.
    task->markEnded();

    {
        std::lock_guard<std::mutex> guard (tasksLock);
        task->aborted = true;
        tasks.erase (std::remove (tasks.begin(), tasks.end(), task), tasks.end());
        autoPushTasks.erase (task);
    }

    // The folders the task held are watched again (after the task left the list).
    if (auto* watcher = FileSystemWatcher::getInstanceWithoutCreating())
        watcher->update();

    task->release();
}

//==============================================================================
juce::File ProjectManager::getDefaultPullDirectory()
{
    return juce::File (IUserDataManager::getManager()->GetUserDirrectory()).getChildFile ("Projects");
}

juce::File ProjectManager::getDefaultPushDirectory()
{
    return juce::File (IUserDataManager::getManager()->GetUserDirrectory()).getChildFile ("default_push");
}

juce::OwnedArray<GenericProject> ProjectManager::GetLocalProjectList() const
{
    juce::OwnedArray<GenericProject> found;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    for (const auto& folder : KVFolderWalk::childrenOf (documents, juce::File::findDirectories))
        found.add (new GenericProject (folder));

    return found;
}

std::unique_ptr<GenericProject> ProjectManager::GetProjectByLocalPath (const std::string& path) const
{
    const auto wanted = KVUtf8::text (path);

    for (auto* project : GetLocalProjectList())
        if (project->getDirectory() == wanted)
            return std::make_unique<GenericProject> (*project);

    return nullptr;
}

std::unique_ptr<GenericProject> ProjectManager::CreateNewLocalProject() const
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("NewProject");
    folder.createDirectory();
    return std::make_unique<GenericProject> (folder);
}
