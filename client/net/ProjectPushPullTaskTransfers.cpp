// The end of a task's work: the transfers it keeps running, what follows the last of them,
// and the record of a pulled revision.

#include "client/net/ProjectPushPullTask.h"

#include "client/comm/KVNotificationCenter.h"
#include "common/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/DownloadThread.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/IProjectManager.h"

void ProjectPushPullTask::addPendingTransfer (DownloadThread* transfer)
{
    const juce::ScopedLock guard (lock);
    pendingTransfers.add (transfer);
}

int ProjectPushPullTask::startPendingTransfers (int limit)
{
    const juce::ScopedLock guard (lock);

    int started = 0;
    while (! aborted && activeTransfers.size() < limit && ! pendingTransfers.isEmpty())
    {
        auto* transfer = pendingTransfers.removeAndReturn (0);
        activeTransfers.add (transfer);
        transfer->startThread();
        ++started;
    }

    return started;
}

int ProjectPushPullTask::getNumPendingTransfers() const
{
    const juce::ScopedLock guard (lock);
    return pendingTransfers.size();
}

int ProjectPushPullTask::getNumActiveTransfers() const
{
    const juce::ScopedLock guard (lock);
    return activeTransfers.size();
}

void ProjectPushPullTask::handleDownload (DownloadThread* transfer)
{
    if (transfer == nullptr || aborted)
        return;

    bool uploads = false, allEnded = false;
    int failed = 0;

    {
        const juce::ScopedLock guard (lock);

        // The transfer may have been ended by abort() since its message was sent.
        if (aborted || ! activeTransfers.contains (transfer))
            return;

        activeTransfers.removeFirstMatchingValue (transfer);
        uploads = transfer->getMode() == "up";

        if (! transfer->hasSucceeded())
            ++failedTransfers;
        else if (transfer->getMode() == "down")
            if (auto* watcher = FileSystemWatcher::getInstanceWithoutCreating())
                watcher->setPathToSkip (transfer->getFile().getFullPathName());

        if (pendingTransfers.isEmpty())
        {
            allEnded = activeTransfers.isEmpty();
        }
        else
        {
            // The service started its transfers from the front; the task refills from the back.
            auto* next = pendingTransfers.removeAndReturn (pendingTransfers.size() - 1);
            activeTransfers.add (next);
            next->startThread();
        }

        failed = failedTransfers;
    }

    // It has sent its end message: it is finishing, if not finished already.
    transfer->signalThreadShouldExit();
    transfer->waitForThreadToExit (500);
    delete transfer;

    if (allEnded)
        allTransfersEnded (uploads, failed);
}

void ProjectPushPullTask::allTransfersEnded (bool uploads, int failed)
{
    // Outside the transfer lock: registering waits for the server and for the message thread,
    // and the message thread takes that lock when the user cancels.
    if (failed > 0)
    {
        const auto what = uploads ? " could not be uploaded" : " could not be downloaded";
        failure = juce::String (failed) + (failed == 1 ? " file" : " files") + what;

        setFailed ("Failed: " + failure);

        // Nothing that lacks files is registered or recorded; the row stays until the user
        // closes it.
        if (uploads)
            IProjectManager::GetManager()->sendActionMessage ("Failed to push revision");
        return;
    }

    if (uploads)
        IProjectManager::GetManager()->registerRevision (getRevision(), revisionInfo, this);
    else
        finalizePull();
}

void ProjectPushPullTask::finalizePull()
{
    if (stemsOnly)
    {
        abort();
        return;
    }

    setMessage ("Finalizing...");

    auto* users = IUserDataManager::getManager();
    const auto file = juce::File (users->GetMiscDirectory()).getChildFile ("korvanthell.sqlite");
    DBWrapper db (DBConnector::getInstance()->add_connection (file.getFullPathName().toStdString()));

    GenericProject record (KVJson::parse (pulledRevision), 0);
    record.setDirectory (getFolder());

    db.trackRev (record, pulledRevision, false);
    db.addHistoryTrack (record);

    try
    {
        Api::set_url (URL_BASE());
        WEB::POST (URL_BASE() + "/projects/branches/revisions/" + std::to_string (record.getID()) + "/viewer", " ",
                   Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    IProjectManager::GetManager()->updateProjectsInfo();

    KVNotificationCenter::displayMessage ("Success!", "Revision pulled", {}, 0);
    IProjectManager::GetManager()->sendActionMessage ("RevisionJustPulled");

    abort();
}
