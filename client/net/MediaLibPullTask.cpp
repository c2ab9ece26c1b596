#include "client/net/MediaLibPullTask.h"

#include "client/comm/KVIpcServer.h"
#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/StagingFolder.h"
#include "client/net/DownloadThread.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/Web.h"

#include <algorithm>

namespace
{
    /** 17 x 17: a pair of quavers, the icon of every media-library task. */
    juce::Image melodyIcon()
    {
        static const juce::Image image = []
        {
            juce::Image picture (juce::Image::ARGB, 17, 17, true);
            juce::Graphics g (picture);
            g.setColour (juce::Colour (0xff5b6b78));
            g.fillEllipse (1.0f, 11.0f, 5.0f, 4.0f);
            g.fillEllipse (10.0f, 9.0f, 5.0f, 4.0f);
            g.fillRect (5, 3, 1, 10);
            g.fillRect (14, 1, 1, 10);
            g.drawLine (5.5f, 3.5f, 14.5f, 1.5f, 2.0f);
            return picture;
        }();
        return image;
    }
}

MediaLibPullTask::MediaLibPullTask (juce::Array<KVMediaLibFile*>& selection, bool notifyOnEnd, int number)
    : ServerTask (pullDefString, downloadProgress, nullptr, {}, -1)
{
    files = selection;
    notifyPluginsOnEnd = notifyOnEnd;

    // The plug-ins know a download by the number they asked under, or by its first item.
    pluginItemId = number != 0 ? number
                               : (! files.isEmpty() && files.getFirst() != nullptr ? files.getFirst()->getID() : 0);

    const auto selectionCopy = files;
    worker = new ThreadPassingAnyFunction ([this, selectionCopy]
                                           {
                                               const WEB::AbortScope stopsWithTheThread;
                                               if (auto* service = IMediaLibManager::GetManager())
                                                   service->downloadFileSelection (selectionCopy, this);
                                           },
                                           "MediaLibDownLoadThread" + juce::Uuid().toString(), false);

    registerTask();
}

void MediaLibPullTask::registerTask()
{
    icon = melodyIcon();

    row = new TaskComponent (this);
    row->setName (worker->getThreadName());

    if (auto* service = MediaLibManager::getInstance())
        service->addTask (this);

    TaskPanel::getInstance()->addTask (row);
}

MediaLibPullTask::MediaLibPullTask (juce::StringArray& paths, KVMediaLibFile* folder,
                                    const IpcCommon::AddPresetData& plugins)
    : ServerTask (pushDefString, uploadProgress, nullptr, {}, -1)
{
    presetData = plugins;
    failedCount = 0;
    fileCount = paths.size();

    const auto pathsCopy = paths;
    worker = new ThreadPassingAnyFunction ([this, pathsCopy, folder]
                                           {
                                               const WEB::AbortScope stopsWithTheThread;
                                               auto list = pathsCopy;
                                               const auto plugins = presetData;
                                               if (auto* service = IMediaLibManager::GetManager())
                                                   service->addFileToMediaLib (list, folder, this, plugins);
                                           },
                                           "addFilesThread" + juce::Uuid().toString(), false);
    registerTask();
}

MediaLibPullTask::MediaLibPullTask (KVMediaLibFile* item, const juce::String& newName, KVMediaLibFile* target,
                                    bool reupload, bool force, const IpcCommon::AddPresetData& plugins)
    : ServerTask (pushDefString, uploadProgress, nullptr, {}, -1)
{
    item->setFileState (KVMediaLibFile::busy);
    files.add (item);
    files.add (target);
    presetData = plugins;
    failedCount = 0;
    fileCount = reupload ? 1 : 0;

    worker = new ThreadPassingAnyFunction ([this, item, newName, target, reupload, force]
                                           {
                                               const WEB::AbortScope stopsWithTheThread;
                                               if (auto* service = IMediaLibManager::GetManager())
                                                   service->editMediaLibFile (item, newName, target, reupload, this, force);
                                           },
                                           "editFilesThread" + juce::Uuid().toString(), false);
    registerTask();
}

MediaLibPullTask* MediaLibPullTask::startAdding (juce::StringArray& paths, KVMediaLibFile* folder,
                                                 const IpcCommon::AddPresetData& plugins)
{
    auto* service = MediaLibManager::getInstance();
    if (service == nullptr || folder == nullptr || ! service->checkCreatorFilePermissions (folder))
        return nullptr;

    return new MediaLibPullTask (paths, folder, plugins);
}

MediaLibPullTask* MediaLibPullTask::startEditing (KVMediaLibFile* item, const juce::String& newName, KVMediaLibFile* target,
                                                  bool reupload, bool force, const IpcCommon::AddPresetData& plugins)
{
    auto* service = MediaLibManager::getInstance();
    if (service == nullptr || item == nullptr || (! force && ! service->checkCreatorFilePermissions (item)))
        return nullptr;

    return new MediaLibPullTask (item, newName, target, reupload, force, plugins);
}

MediaLibPullTask::~MediaLibPullTask()
{
    cancelPendingUpdate();

    // "Finished" only for a download that brought every file; a failed one has told the
    // plug-ins progress 0 instead.
    if (notifyPluginsOnEnd && failedCount.load() == 0)
        if (auto* link = KVIpcServer::getInstance(); link != nullptr && link->hasPeers())
            link->sendLoadMessage (pluginItemId);

    // Normally abort() has emptied the lists already; whatever is left is stopped and joined.
    juce::Array<DownloadThread*> left;
    {
        const juce::ScopedLock guard (listsLock);
        left.addArray (pendingTransfers);
        left.addArray (activeUploads);
        left.addArray (activeDownloads);
        pendingTransfers.clear();
        activeUploads.clear();
        activeDownloads.clear();
    }
    stopAndRelease (left, this);
    finishedTransfers.clear();
}

void MediaLibPullTask::actionListenerCallback (const juce::String& message)
{
    juce::Array<DownloadThread*> candidates;
    {
        const juce::ScopedLock guard (listsLock);

        // Only the first word found counts, in this order.
        if (message.contains ("ThreadDownloadEnd"))
            candidates = activeDownloads;
        else if (message.contains ("ThreadUploadEnd") || message.contains ("ThreadUploadFail"))
            candidates = activeUploads;
        else if (message.contains ("ThreadDownloadFail"))
            candidates = activeDownloads;
    }

    // A failed transfer frees its place like a finished one; handleDownload counts it.
    for (auto* transfer : candidates)
        if (message.contains (transfer->getThreadName()))
            handleDownload (transfer);
}

void MediaLibPullTask::handleDownload (DownloadThread* transfer)
{
    if (transfer == nullptr)
        return;

    const bool download = transfer->getMode() == "down";

    {
        const juce::ScopedLock guard (listsLock);
        auto& running = download ? activeDownloads : activeUploads;
        if (! running.contains (transfer))
            return;
        running.removeAllInstancesOf (transfer);

        // Counted before the transfer leaves the lists: the work, which waits for them to
        // empty, then finds every failure.
        if (download && ! transfer->hasSucceeded())
            ++failedCount;
        if (! download && ! transfer->hasSucceeded())
            failedUploads.add (transfer->getFile().getFullPathName());
    }

    if (download)
        setMessage ("Downloading " + transfer->getFile().getFileName());

    // The transfer has sent its end message and is leaving its run: a short wait lets it go;
    // if it has not gone by then, it is joined when the task is deleted.
    transfer->signalThreadShouldExit();
    transfer->notify();
    transfer->waitForThreadToExit (200);

    if (! download)
        setMessage ("Uploading " + transfer->getFile().getFileName());

    {
        const juce::ScopedLock guard (listsLock);
        finishedTransfers.add (transfer);

        // The packed copy an upload read has served its turn.
        if (! download)
            stagingFolders.erase (std::remove_if (stagingFolders.begin(), stagingFolders.end(),
                                                  [&] (const auto& folder)
                                                  { return transfer->getFile().isAChildOf (folder->getFolder()); }),
                                  stagingFolders.end());

        // One ended, the oldest waiting one takes its place.
        if (! pendingTransfers.isEmpty() && activeDownloads.size() + activeUploads.size() < maxRunningTransfers)
        {
            auto* next = pendingTransfers.removeAndReturn (0);
            (next->getMode() == "down" ? activeDownloads : activeUploads).add (next);
            next->startThread();
        }
    }

    if (worker != nullptr)
        worker->notify();
}

void MediaLibPullTask::handleProgress (double value)
{
    // The transfer threads report under the process-wide transfer lock, one at a time.
    // Additions and edits have no number the plug-ins know: their progress is not reported.
    if (pluginItemId == 0 || value == 0.0 || value - lastReportedProgress.load() <= 0.05)
        return;

    lastReportedProgress.store (value);

    if (auto* link = KVIpcServer::getInstance())
        link->sendLoadProgressMessage (pluginItemId, value);
}

void MediaLibPullTask::handleAsyncUpdate()
{
    abort();
}

void MediaLibPullTask::abort()
{
    // The worker first: it may still be creating and starting transfers. It leaves its
    // waiting as soon as it is asked to stop; a REST call it is inside of ends with its
    // time-out, and the join waits for that rather than leaving a thread behind that uses
    // the deleted task.
    if (worker != nullptr && juce::Thread::getCurrentThread() != worker)
    {
        worker->signalThreadShouldExit();
        worker->notify();
        worker->waitForThreadToExit (1000);
        delete worker;
        worker = nullptr;
    }

    juce::Array<DownloadThread*> waiting, uploads, downloads;
    {
        const juce::ScopedLock guard (listsLock);
        waiting.swapWith (pendingTransfers);
        uploads.swapWith (activeUploads);
        downloads.swapWith (activeDownloads);
    }

    stopAndRelease (waiting, this);
    stopAndRelease (uploads, this);
    stopAndRelease (downloads, this);

    if (auto* service = MediaLibManager::getInstance())
        service->abortTask (this);   // deletes this task
    else
        delete this;
}

void MediaLibPullTask::stopAndRelease (juce::Array<DownloadThread*>& transfers, IDownloader* listener)
{
    // Every transfer is asked to stop first, so they wind down together; then each is
    // joined (a cancelled transfer leaves libcurl at its next progress report, within about
    // a second) and deleted.
    for (auto* transfer : transfers)
    {
        transfer->removeActionListener (listener);
        transfer->cancelCurlOperation();
        transfer->signalThreadShouldExit();
    }

    for (auto* transfer : transfers)
    {
        transfer->waitForThreadToExit (2000);
        delete transfer;
    }

    transfers.clear();
}

void MediaLibPullTask::addPendingTransfer (DownloadThread* transfer)
{
    if (transfer == nullptr)
        return;

    const juce::ScopedLock guard (listsLock);
    pendingTransfers.add (transfer);
}

int MediaLibPullTask::startPendingTransfers (int maxRunning)
{
    const juce::ScopedLock guard (listsLock);

    int started = 0;
    while (! pendingTransfers.isEmpty() && activeDownloads.size() + activeUploads.size() < maxRunning)
    {
        auto* next = pendingTransfers.removeAndReturn (0);
        (next->getMode() == "down" ? activeDownloads : activeUploads).add (next);
        next->startThread();
        ++started;
    }

    return started;
}

bool MediaLibPullTask::hasTransfers() const
{
    const juce::ScopedLock guard (listsLock);
    return ! (pendingTransfers.isEmpty() && activeDownloads.isEmpty() && activeUploads.isEmpty());
}

int MediaLibPullTask::getNumRunningTransfers() const
{
    const juce::ScopedLock guard (listsLock);
    return activeDownloads.size() + activeUploads.size();
}

int MediaLibPullTask::getNumPendingTransfers() const
{
    const juce::ScopedLock guard (listsLock);
    return pendingTransfers.size();
}

void MediaLibPullTask::addFile (KVMediaLibFile* item)
{
    const juce::ScopedLock guard (listsLock);
    files.add (item);
}

juce::Array<KVMediaLibFile*> MediaLibPullTask::getFiles() const
{
    const juce::ScopedLock guard (listsLock);
    return files;
}

void MediaLibPullTask::setFiles (const juce::Array<KVMediaLibFile*>& items)
{
    const juce::ScopedLock guard (listsLock);
    files = items;
}

bool MediaLibPullTask::hasTransferFor (const juce::String& path) const
{
    const juce::ScopedLock guard (listsLock);

    for (const auto* list : { &activeDownloads, &activeUploads })
        for (auto* transfer : *list)
            if (transfer->getFile().getFullPathName() == path)
                return true;

    for (auto* transfer : pendingTransfers)
        if (transfer->getFile().getFullPathName() == path)
            return true;

    return false;
}

void MediaLibPullTask::startUploadNow (DownloadThread* transfer)
{
    if (transfer == nullptr)
        return;

    const juce::ScopedLock guard (listsLock);
    activeUploads.add (transfer);
    transfer->startThread();
}

juce::var MediaLibPullTask::getRegistration() const
{
    const juce::ScopedLock guard (listsLock);
    return registration;
}

void MediaLibPullTask::keepStaging (std::unique_ptr<StagingFolder> folder)
{
    if (folder == nullptr)
        return;

    const juce::ScopedLock guard (listsLock);
    stagingFolders.push_back (std::move (folder));
}

juce::StringArray MediaLibPullTask::getFailedUploads() const
{
    const juce::ScopedLock guard (listsLock);
    return failedUploads;
}

void MediaLibPullTask::setRegistration (const juce::var& items)
{
    const juce::ScopedLock guard (listsLock);
    registration = items;
}
