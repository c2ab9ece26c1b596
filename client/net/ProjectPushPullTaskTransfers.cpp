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
#include "client/projects/PullPlan.h"

void ProjectPushPullTask::addPendingTransfer (DownloadThread* transfer)
{
    const juce::ScopedLock guard (lock);
    pendingTransfers.add (transfer);
    queuedNames.add (transfer->getShownName());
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
    int failed = 0, lost = 0;

    {
        const juce::ScopedLock guard (lock);

        // The transfer may have been ended by abort() since its message was sent.
        if (aborted || ! activeTransfers.contains (transfer))
            return;

        activeTransfers.removeFirstMatchingValue (transfer);
        uploads = transfer->getMode() == "up";

        if (! transfer->hasSucceeded())
        {
            ++failedTransfers;
            failedNames.add (transfer->getShownName());
            if (transfer->lostTheService())
                ++lostTransfers;
        }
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
        lost = lostTransfers;
    }

    // It has sent its end message: it is finishing, if not finished already.
    transfer->signalThreadShouldExit();
    transfer->waitForThreadToExit (500);
    delete transfer;

    if (allEnded)
        allTransfersEnded (uploads, failed, lost);
}

void ProjectPushPullTask::allTransfersEnded (bool uploads, int failed, int lost)
{
    // Outside the transfer lock: registering waits for the server and for the message thread,
    // and the message thread takes that lock when the user cancels.
    if (failed > 0)
    {
        failure = uploads ? juce::String (failed) + (failed == 1 ? " file" : " files") + " could not be uploaded"
                          : failedDownloadsText();

        // Nothing that lacks files is registered or recorded; the row stays until the user
        // closes it.
        if (uploads)
        {
            setFailed ("Failed: " + failure);
            IProjectManager::GetManager()->sendActionMessage ("Failed to push revision");
            return;
        }

        // A service that went away in the middle of a download is told as one that refused
        // the connection: the other failures are its consequence.
        if (lost > 0)
            failure = "the service cannot be reached";

        endPullAsFailed ("Failed: " + failure, lost > 0);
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

    if (const auto plan = getStagedPull())
    {
        // A cancel that came first keeps the folder as it was; the staging goes with the task.
        if (aborted)
            return;

        if (! plan->commit (juce::Time::getCurrentTime()))
        {
            failure = plan->failure;
            endPullAsFailed ("Failed: " + failure, false);
            return;
        }

        plan->discard();
    }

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

juce::String ProjectPushPullTask::failedDownloadsText() const
{
    juce::String first;
    int more = 0;
    {
        const juce::ScopedLock guard (lock);

        // Named in the order the files were queued (the revision's), whichever failed first.
        for (const auto& name : queuedNames)
        {
            if (failedNames.contains (name))
            {
                first = name;
                break;
            }
        }

        if (first.isEmpty())
            first = failedNames[0];
        more = juce::jmax (0, failedNames.size() - 1);
    }

    const auto named = "\"" + first + "\"";
    if (more == 0)
        return named + " could not be downloaded";
    return named + " and " + juce::String (more) + (more == 1 ? " more file" : " more files") + " could not be downloaded";
}

void ProjectPushPullTask::endPullAsFailed (const juce::String& text, bool unreachable)
{
    // Every transfer has ended: nothing writes into the staging folder any more.
    if (const auto plan = getStagedPull())
        plan->discard();

    if (unreachable)
        setFailedAsUnreachable();
    else
        setFailed (text);

    resumeWatching();
}

void ProjectPushPullTask::stopWatching (const juce::String& pulledFolder)
{
    watchingStopped = true;
    FileSystemWatcher::getInstance()->stopWatchingDir (pulledFolder);
}

void ProjectPushPullTask::resumeWatching()
{
    // Rebuilding the watch walks every watched tree again: only a pull that stopped the watch
    // of its folder has anything to resume. The service's end of the task updates the watch
    // once more, so a pull that is cancelled instead is watched again as well.
    if (! watchingStopped.exchange (false))
        return;

    // A failed task holds no folder (the service's isBeingPulledToDir passes it over), so the
    // recomputed folders include its own again.
    if (auto* watcher = FileSystemWatcher::getInstanceWithoutCreating())
        watcher->update();
}
