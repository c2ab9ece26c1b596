// The push of a revision: hash the folder, ask whether the server has the revision, and post
// its description (ProjectManagerPostRevision.cpp), which starts the uploads. The registration
// follows the last upload (ProjectManagerRegistration.cpp).

#include "client/projects/ProjectManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"

void ProjectManager::failPush (ProjectPushPullTask* task, const juce::String& reason)
{
    task->setFailed (reason.isEmpty() ? juce::String ("Failed") : "Failed: " + reason);
    sendActionMessage ("Failed to push revision");
}

void ProjectManager::recordExistingRevision (const GenericProject& existing, const juce::String& metadata, bool autoPush)
{
    db->trackRev (existing, metadata, autoPush);
    db->addHistoryTrack (existing);
}

void ProjectManager::scanWorkingCopyOfLocalProject (GenericProject* given, ProjectPushPullTask* task, juce::var fileList)
{
    if (given == nullptr || task == nullptr)
        return;

    // A push cancelled before its work began does nothing.
    if (! addTask (task))
        return;

    task->resetProgress();

    // The worker is the only one that writes the revision it was given.
    GenericProject revision (*given);

    if (task->software.GetName().isNotEmpty())
    {
        task->setMessage ("Creating new DT...");

        // A program the server cannot register stops the push; the row keeps its status.
        if (! createNewDT (task->software, task) || ! doesTaskNeedAbortion (task))
            return;

        revision.setSoftwareID ((int) task->software.GetId());
    }

    task->setMessage ("Scanning revision files...");
    task->setRevision (revision);

    if (fileList.size() == 0)
        fileList = hashDirectoryVar (revision.getDirectory(), revision.getSoftwareID(), task);

    if (task->failure.isNotEmpty())
    {
        failPush (task, task->failure);
        return;
    }

    if (! doesTaskNeedAbortion (task))
    {
        failPush (task, {});
        return;
    }

    task->setMessage ("Sending revision info...");
    auto hash = RevisionFileList::revisionHash (fileList);
    const auto existing = checkPathForBeingRevision (revision.getDirectory(), revision.getSoftwareID(), hash);

    // Cancelled while the server was asked: nothing more is recorded or sent.
    if (! doesTaskNeedAbortion (task))
        return;

    if (existing.getID() != 0)
    {
        task->setMessage ("Success");
        recordExistingRevision (existing, task->revisionInfo, task->autoPush);
        task->registered = false;
        FileSystemWatcher::getInstance()->update();
        KVNotificationCenter::displayMessage ("Revision Exists!",
                                              "Such revision exists on server, please, make some changes and try again.", {}, 0);
        sendActionMessage ("Uploaded and registered " + juce::String (task->getTaskNumber()));
        return;
    }

    postRevisionInfo (&revision, fileList, task);
}

void ProjectManager::postRevisionInfo (GenericProject* revision, const juce::var& fileList, ProjectPushPullTask* task)
{
    if (revision != nullptr && task != nullptr)
        postRevision (*revision, fileList, task, false);
}

int ProjectManager::createBranch (const juce::String& name, juce::int64 projectId)
{
    try
    {
        Api::set_url (URL_BASE());
        const auto reply = WEB::POST (URL_BASE() + "/projects/" + std::to_string (projectId) + "/branches",
                                      "name=" + Api::escape (name), Api::username(), Api::password(), 30);

        const int branchId = KVJson::integer (KVJson::parse (reply), "branch_id");
        if (branchId > 0)
        {
            KVBranch branch (branchId, name);
            branch.setProjectID (projectId);
            addNewBranchToList (branch);
        }

        return branchId;
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        sendActionMessage ("Failed to push revision");
    }
    catch (...)
    {
    }

    return 0;
}
