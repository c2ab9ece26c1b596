#pragma once

#include "common/link/IpcCommon.h"
#include "client/net/IDownloader.h"
#include "client/net/ServerTask.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class DownloadThread;
class KVMediaLibFile;
class StagingFolder;

/**
    The server task of the media library's transfers, of three kinds: a selection of library
    items fetched from the cloud into the local library folder (download), local files
    uploaded into a library folder (add), or one item renamed, moved, given a new tempo or
    uploaded again (edit).

    The work belongs to the media-library service and runs on the task's worker: it creates
    the transfers, hands them to the task as waiting ones and starts the first few. The task
    starts the next waiting transfer whenever one ends, so no more than maxRunningTransfers
    run at once; it reports its progress to the connected plug-ins, and ends itself on the
    message thread when the service triggers its asynchronous update.

    Every task is registered with the service for its whole life; the service deletes it
    when abort() hands it back.
*/
class MediaLibPullTask : public IDownloader,
                         public ServerTask,
                         public juce::AsyncUpdater
{
public:
    /** Downloads the selection. Progress and end are reported to the plug-ins under
        pluginItemId, or the first item's id when it is 0; the end only with notifyPluginsOnEnd. */
    MediaLibPullTask (juce::Array<KVMediaLibFile*>& files, bool notifyPluginsOnEnd, int pluginItemId);

    /** Starts adding the files into the folder, when the user may change it: the task, or
        null when refused (no task, no row). The task ends and frees itself. */
    static MediaLibPullTask* startAdding (juce::StringArray& paths, KVMediaLibFile* folder,
                                          const IpcCommon::AddPresetData& presetData);

    /** Starts an edit of the item: a new name (empty keeps it), a new parent (null keeps it),
        the file uploaded again. Refused (null) unless force is set or the user may change
        the item. The item is "busy" until the edit ends. */
    static MediaLibPullTask* startEditing (KVMediaLibFile* item, const juce::String& newName, KVMediaLibFile* target,
                                           bool reupload, bool force, const IpcCommon::AddPresetData& presetData);

    ~MediaLibPullTask() override;

    /** The end messages of the task's transfers, on the message thread. */
    void actionListenerCallback (const juce::String& message) override;
    /** A transfer has ended, well or not: it is retired (a failed download counted) and the
        next waiting one starts. */
    void handleDownload (DownloadThread* transfer) override;
    /** The task's progress, from the transfer threads: the plug-ins hear of steps above 0.05. */
    void handleProgress (double value) override;
    /** The service's work is over: the task ends. */
    void handleAsyncUpdate() override;
    /** Stops the worker and every transfer and has the service delete the task. */
    void abort() override;

    /** Most transfers of one task that run at once. */
    static constexpr int maxRunningTransfers = 7;

    // What the service's work uses. Every change of the lists is made under the task's lock.
    /** Files a transfer the service made for this task; the task owns it from now on. */
    void addPendingTransfer (DownloadThread* transfer);
    /** Starts waiting transfers, oldest first, until maxRunning run; how many it started. */
    int startPendingTransfers (int maxRunning = maxRunningTransfers);
    /** Whether any transfer is still running or waiting. */
    bool hasTransfers() const;
    int getNumRunningTransfers() const;
    int getNumPendingTransfers() const;
    /** Notes a library item whose files the task brings (download) or adds (add). */
    void addFile (KVMediaLibFile* item);
    juce::Array<KVMediaLibFile*> getFiles() const;
    void setFiles (const juce::Array<KVMediaLibFile*>& items);
    /** Whether a transfer of the task, running or waiting, writes or reads the file. */
    bool hasTransferFor (const juce::String& path) const;
    /** Starts the transfer at once as a running upload (an edit's single re-upload). */
    void startUploadNow (DownloadThread* transfer);

    /** Keeps a private folder that a transfer of the task reads or writes: it is removed when
        the upload of a file in it has ended (done, failed or cancelled), or with the task. */
    void keepStaging (std::unique_ptr<StagingFolder> folder);

    /** The local paths of uploads that ended without success. */
    juce::StringArray getFailedUploads() const;

    /** The add work's list of upload items (void at first). */
    juce::var getRegistration() const;
    void setRegistration (const juce::var& items);
    const IpcCommon::AddPresetData& getPresetData() const  { return presetData; }

    int getPluginItemId() const           { return pluginItemId; }
    bool getNotifyPluginsOnEnd() const    { return notifyPluginsOnEnd; }
    double getLastReportedProgress() const { return lastReportedProgress.load(); }

    /** Files that failed, and files to add: the service's work counts what it failed to
        add, the task each download that failed. A download task with failures ends "Failed"
        and does not tell the plug-ins it finished. */
    std::atomic<int> failedCount { 0 };
    std::atomic<int> fileCount { 0 };

private:
    MediaLibPullTask (juce::StringArray& paths, KVMediaLibFile* folder, const IpcCommon::AddPresetData& presetData);
    MediaLibPullTask (KVMediaLibFile* item, const juce::String& newName, KVMediaLibFile* target, bool reupload,
                      bool force, const IpcCommon::AddPresetData& presetData);

    /** The icon, the row, and the registrations with the service and the panel. */
    void registerTask();

    static void stopAndRelease (juce::Array<DownloadThread*>& transfers, IDownloader* listener);

    mutable juce::CriticalSection listsLock;
    juce::Array<DownloadThread*> activeDownloads;      // owned
    juce::Array<DownloadThread*> activeUploads;        // owned
    juce::OwnedArray<DownloadThread> finishedTransfers;
    bool notifyPluginsOnEnd = false;
    int pluginItemId = 0;
    juce::Array<KVMediaLibFile*> files;                // not owned
    juce::var registration;
    juce::StringArray failedUploads;
    std::vector<std::unique_ptr<StagingFolder>> stagingFolders;   // removed after the transfers are joined
    IpcCommon::AddPresetData presetData;
    std::atomic<double> lastReportedProgress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (MediaLibPullTask)
};
