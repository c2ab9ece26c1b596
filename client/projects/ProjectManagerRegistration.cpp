// The registration of a pushed revision, after its last upload (or at once when the server
// wanted no file).

#include "client/projects/ProjectManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectScanner.h"

// Sends the description to the branch with a PUT and sorts the outcome into new, already known,
// out of space or failed. A false from doesTaskNeedAbortion means the push must not go on,
// whatever its name suggests. The revision is a copy, so its new id and hash reach the task only
// through setRevision. True is returned only for a newly registered revision.
bool ProjectManager::registerRevision (GenericProject revision, const juce::String& description, ProjectPushPullTask* task)
{
    // A cancelled push registers nothing.
    if (task == nullptr || ! doesTaskNeedAbortion (task))
        return false;

    task->setMessage ("Registering revision...");

    const auto taskNumber = juce::String (task->getTaskNumber());
    juce::String reply;
    bool requestFailed = false;
    bool unreachable = false;

    try
    {
        reply = WEB::PUT (URL_BASE() + "/projects/" + std::to_string (revision.getProjectID()) + "/branches/"
                              + std::to_string (revision.getBranchID()),
                          description.toStdString(), Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        requestFailed = true;
        // The exception is gone after this block, so the kind of failure is kept here for the
        // ending, which treats the two kinds differently.
        unreachable = e.isUnreachable();
    }
    catch (...)
    {
        return false;
    }

    if (! requestFailed && reply.contains ("success") && reply.contains ("true"))
    {
        // The id comes from the server's reply, the hash from the description that was sent. Both
        // are set before the database, the list and the task receive the revision, so none of them
        // gets it without its id.
        revision.setID (KVJson::integer (KVJson::parse (reply), "id"));
        revision.setHash (KVJson::text (KVJson::parse (description), "hash"));

        db->trackRev (revision, description, false);
        db->addHistoryTrack (revision);
        addRevisionToList (revision);
        task->setRevision (revision);

        task->setMessage ("Successfully finished");
        if (task->autoPush)
            db->addToAutoPush (revision);

        KVNotificationCenter::displayMessage ("Success!", "New revision is registered", {}, 0);
        task->registered = true;
        ProjectScanner::getInstance()->canScanning();
        FileSystemWatcher::getInstance()->update();
        sendActionMessage ("Uploaded and registered " + taskNumber);
        return true;
    }

    if (! requestFailed && reply.contains ("Duplicate entry") && reply.contains ("'hash_UNIQUE'"))
    {
        // The server has this revision already: the folder is tracked as that revision.
        auto hash = KVJson::text (KVJson::parse (description), "hash");
        // An id of 0 means the lookup found no such revision, and then nothing is recorded. The
        // false returned below says that nothing new was registered; the task is not marked as
        // failed.
        const auto existing = checkPathForBeingRevision (revision.getDirectory(), revision.getSoftwareID(), hash);
        if (existing.getID() != 0)
            recordExistingRevision (existing, description, task->autoPush);

        KVNotificationCenter::displayMessage ("Info!", "This revision is tracked, no need to push!", {}, 0);
        sendActionMessage ("Uploaded and registered " + taskNumber);
        return false;
    }

    const auto error = KVJson::text (KVJson::parse (reply), "errorDescription");
    if (! requestFailed && error.contains ("You have no enough space"))
    {
        if (askAboutFullCloud())
        {
            // The pricing page is open; the row stays, marked as failed, until the user closes it.
            task->setFailed ("Failed");
            return false;
        }
    }

    sendActionMessage ("Failed to push revision");
    if (unreachable)
    {
        // An unreachable server has its own mark on the task and skips the general notice below.
        task->setFailedAsUnreachable();
        return false;
    }

    KVNotificationCenter::displayMessage ("Oops!", "Something went wrong creating your revision, please try again, it'll work for sure :)", {}, 0);
    task->setFailed ("Failed");
    return false;
}
