#pragma once

#include "client/model/records/GenericProject.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/net/IDownloader.h"
#include "client/net/ServerTask.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DownloadThread;
class PullPlan;

/**
    The task of the three project operations: push a local folder as a new revision, pull a
    revision into a folder, and create a cloud project from a folder and push its first
    revision.

    The work belongs to the project service and runs on the task's worker thread; the task
    carries what that work needs and produces, keeps the number of running transfers steady
    by starting one waiting transfer whenever one ends, has the revision registered after the
    last upload, and records a pulled revision after the last download. It ends by abort(),
    which hands it to the service.

    A finished transfer is handled on a short-lived thread of its own. The service's end of
    the task waits for the task's threads (its worker and the short-lived ones) without
    blocking anybody: the task is deleted only once none of them runs, and always on the
    message thread, so no thread ever works on a deleted task and a cancel never waits for
    the network. A cancel tells those threads to stop, and their REST calls are abandoned.
*/
class ProjectPushPullTask : public IDownloader,
                            public ServerTask
{
public:
    /** Makes a push task; the project service deletes it when it ends. */
    static ProjectPushPullTask* RunProjectPushPullTask (GenericProject& revision, bool autoPush, KVSoftware& software);

    /** Push: the folder of the revision goes to the cloud. */
    ProjectPushPullTask (GenericProject& revision, bool autoPush, KVSoftware& software);

    /** Pull: the revision comes into the folder. */
    ProjectPushPullTask (GenericProject& revision, const juce::String& folder, bool useTrackedFolder, bool stemsOnly,
                         ChatRowReference chatItem, int attachmentId);

    /** Create and push: the folder becomes a new cloud project. */
    ProjectPushPullTask (const KorvanthellProject& project, juce::String recipientsMessage, const juce::String& audioPreview,
                         const juce::String& folder, KVSoftware& software, bool autoPush);

    ~ProjectPushPullTask() override;

    void actionListenerCallback (const juce::String& message) override;
    void handleDownload (DownloadThread* transfer) override;
    void handleProgress (double) override {}

    /** Cancels the transfers and has the service end the task; nothing of the task may be
        touched after it. Calling it again while the task ends does nothing. */
    void abort() override;

    /** Once every download has arrived: moves the staged files into place (all or nothing),
        records the pulled revision, tells the views and ends the task. A commit that cannot
        finish fails the task and leaves the folder as it was. */
    void finalizePull();

    /** The staging of a pull, owned by the task from now on: removed when the pull fails,
        after its commit, and at the latest when the task goes (a cancel). */
    void setStagedPull (std::shared_ptr<PullPlan> plan);
    std::shared_ptr<PullPlan> getStagedPull() const;

    /** A pull stops the watch of the folder it writes, so that no backup pushes it meanwhile;
        the watch resumes when the pull ends, whatever its outcome. */
    void stopWatching (const juce::String& pulledFolder);

    /** The backup push this pull waits for. */
    void waitForPush (ProjectPushPullTask* push)  { pushToWaitFor = push; }

    /** The task's address as the service's messages name it: signed 64-bit decimal. */
    juce::String getAddressText() const;

    /** A transfer created for this task, not started yet; the task owns it from now on. */
    void addPendingTransfer (DownloadThread* transfer);

    /** Starts waiting transfers from the front of the list until `limit` of them run. */
    int startPendingTransfers (int limit);

    int getNumPendingTransfers() const;
    int getNumActiveTransfers() const;

    /** The revision record, read and replaced whole (the worker changes it while other
        threads ask which folder the task works on). */
    GenericProject getRevision() const;
    void setRevision (const GenericProject& newRevision);

    /** The folder the task works on: a pull's target folder, else its revision's folder. */
    juce::String getWorkFolder() const;

    /** A pull's target folder, or the folder a project is created from. */
    juce::String getFolder() const;
    void setFolder (const juce::String& newFolder);

    /** Zeroes the progress the row shows and the byte total it is taken from. */
    void resetProgress();
    void addToByteTotal (double bytes);

    /** The service's end of the task: it stops hearing messages and is deleted as soon as
        no thread of it runs any more. */
    void release();

    /** Lists the task among the ended ones ahead of its release(), which must follow: the
        service takes it out of its own list next, and a task is always in one of the two
        lists until its threads have ended, so the service's end never misses it. */
    void markEnded();

    /** Waits until no thread of an ended task runs any more, then deletes the ended tasks
        still waiting for the message thread; on the message thread, at the service's end. */
    static void finishEndedTasks();

    /** Cancels every task of the process that has not ended yet, listed or not (one whose
        worker has not begun, for one); at the program's end. */
    static void abortAll();

    /** "push" for push and create-and-push, "pull" for pull. */
    juce::String mode;
    /** The revision description the push sends, and sends again when it registers. */
    juce::String revisionInfo;
    /** The server's description of the pulled revision (JSON text). */
    juce::String pulledRevision;
    /** The audio preview given to create-and-push. */
    juce::String audioPreview;
    /** The music program of the revision (an empty record for a pull); one with a name is
        registered with the server before the push. */
    KVSoftware software;
    /** The project given to create-and-push. */
    KorvanthellProject remoteProject { 0, juce::String() };
    /** Why the push failed before anything was sent (the file that could not be read, for
        one); empty while nothing failed. */
    juce::String failure;

    std::atomic<bool> aborted { false };
    std::atomic<bool> autoPush { false };
    std::atomic<ProjectPushPullTask*> pushToWaitFor { nullptr };
    std::atomic<bool> waitedPushRegistered { false };
    std::atomic<bool> registered { false };

private:
    void setUpWorkerAndRow (std::function<void()> work, const juce::String& threadName);

    /** Runs the function on a short-lived thread that keeps the task alive meanwhile. */
    void runOnShortLivedThread (const juce::String& name, std::function<void()> function);
    /** A thread of the task begins its work; false when the task has ended already. */
    bool enterTaskThread();
    void leaveTaskThread();
    void destroy();
    /** The ended tasks none of whose threads runs; `working` tells whether others remain. */
    static std::vector<ProjectPushPullTask*> idleEndedTasks (bool& working);

    /** After the last transfer: register the push or record the pull, unless a transfer
        failed, which fails the task instead (`lost` of them because the service could not be
        reached or went away meanwhile). */
    void allTransfersEnded (bool uploads, int failed, int lost);

    /** A pull's work has ended as failed: its staging goes, the row says why, and the folder
        is watched again at once (the row stays until the person closes it). */
    void endPullAsFailed (const juce::String& text, bool unreachable);
    /** The folder of a pull whose work has ended is free again: it is watched again, if the
        pull stopped its watch (else nothing changed, and the watched folders are not walked
        again for nothing). */
    void resumeWatching();
    /** Which files of a pull could not be downloaded: the first in the revision's order by
        name, and how many more. */
    juce::String failedDownloadsText() const;

    GenericProject revision;
    juce::String folder;
    std::shared_ptr<PullPlan> stagedPull;
    mutable std::mutex revisionLock;    // guards revision, folder and stagedPull

    juce::Array<DownloadThread*> activeTransfers;   // owned
    int failedTransfers = 0;
    int lostTransfers = 0;                           // failed ones that lost the service
    juce::StringArray queuedNames;                   // every transfer's shown name, in the order queued
    juce::StringArray failedNames;                   // those of the transfers that failed
    juce::CriticalSection lock;                      // guards the transfer lists and their names

    std::atomic<bool> watchingStopped { false };

    std::mutex lifeLock;
    juce::Array<juce::Thread*> runningThreads;   // the worker and short-lived threads at work
    bool ending = false;
    bool released = false;

    JUCE_DECLARE_NON_COPYABLE (ProjectPushPullTask)
};
