#include "client/net/ProjectPushPullTask.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/net/DownloadThread.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/Web.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/PullPlan.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    juce::Image iconOfSoftware (long long softwareId, const KVSoftware& given)
    {
        return softwareId != 0 ? KVSoftware::getSoftwareById ((long) softwareId).getLoadedThumbnail()
                                : given.getLoadedThumbnail();
    }

    /** A transfer whose thread has ended is deleted behind the messages it has posted. The
        call holds the only owner: if the message loop has ended, the transfer goes with the
        queue's last messages. */
    void deleteOnMessageThread (DownloadThread* transfer)
    {
        std::shared_ptr<DownloadThread> owner (transfer);
        juce::MessageManager::callAsync ([owner] {});
    }

    juce::String workerName (const juce::String& name, const juce::String& folder)
    {
        return "ProjectPushPullTask Thread - \"" + name + folder + "\"";
    }

    // Tasks the service has ended and that are not deleted yet: some still wait for their
    // threads, the others for the message thread. And every task that exists.
    std::mutex endedLock;
    std::vector<ProjectPushPullTask*> endedTasks;
    std::vector<ProjectPushPullTask*> liveTasks;
}

ProjectPushPullTask* ProjectPushPullTask::RunProjectPushPullTask (GenericProject& revision, bool autoPush, KVSoftware& software)
{
    return new ProjectPushPullTask (revision, autoPush, software);
}

ProjectPushPullTask::ProjectPushPullTask (GenericProject& pushed, bool push, KVSoftware& program)
    : ServerTask (pushDefString, uploadProgress, nullptr, iconOfSoftware (pushed.getSoftwareID(), program), -1),
      mode ("push"),
      software (program),
      revision (pushed)
{
    autoPush = push;
    revision.setAutoPush (push);

    setUpWorkerAndRow ([this] { IProjectManager::GetManager()->scanWorkingCopyOfLocalProject (&revision, this, juce::var()); },
                       workerName (pushed.getName(), pushed.getDirectory()));
}

ProjectPushPullTask::ProjectPushPullTask (GenericProject& pulled, const juce::String& target, bool useTrackedFolder,
                                          bool stems, ChatRowReference chatRow, int attachment)
    : ServerTask (pullDefString, downloadProgress, chatRow,
                  KVSoftware::getSoftwareById (pulled.getSoftwareID()).getLoadedThumbnail(), attachment),
      mode ("pull"),
      revision (pulled),
      folder (target)
{
    stemsOnly = stems;

    // The bound call keeps copies of its own: the service may change the task's record
    // while it works.
    setUpWorkerAndRow ([this, pulledCopy = pulled, folderCopy = target, useTrackedFolder, stems]() mutable
                       {
                           IProjectManager::GetManager()->pullRevision (pulledCopy, folderCopy, this, useTrackedFolder, stems);

                           // A pull that failed on its way holds its folder no more, although its
                           // row stays until the person closes it.
                           if (isFailed())
                               resumeWatching();
                       },
                       "PULL" + juce::Uuid().toString());
}

ProjectPushPullTask::ProjectPushPullTask (const KorvanthellProject& project, juce::String recipientsMessage,
                                          const juce::String& preview, const juce::String& source, KVSoftware& program,
                                          bool push)
    : ServerTask (pushDefString, uploadProgress, nullptr, iconOfSoftware (project.softwareId, program), -1),
      mode ("push"),
      audioPreview (preview),
      software (program),
      remoteProject (project),
      folder (source)
{
    autoPush = push;

    setUpWorkerAndRow ([this, projectCopy = project, recipientsMessage, preview]
                       {
                           IProjectManager::GetManager()->createRemoteProject (projectCopy, recipientsMessage, preview, this);
                       },
                       workerName (project.getName(), source));
}

void ProjectPushPullTask::setUpWorkerAndRow (std::function<void()> work, const juce::String& threadName)
{

    IProjectManager::GetManager()->addActionListener (this);

    // The work keeps the task alive while it runs; a task cancelled before its worker began
    // does nothing, and every REST call of the work is abandoned once the task is cancelled.
    worker = new ThreadPassingAnyFunction ([this, work = std::move (work)]
                                           {
                                               if (! enterTaskThread())
                                                   return;

                                               {
                                                   const WEB::AbortScope stopsWithTheTask (aborted);
                                                   work();
                                               }

                                               leaveTaskThread();
                                           },
                                           threadName, false);

    row = new TaskComponent (this);
    row->setName (threadName);

    {
        // Listed once it is complete: a cancel at the program's end finds it here.
        const std::lock_guard<std::mutex> guard (endedLock);
        liveTasks.push_back (this);
    }

    // Last: the panel may start the worker at once, and everything it reads is in place.
    TaskPanel::getInstance()->addTask (row);
}

ProjectPushPullTask::~ProjectPushPullTask()
{
    {
        const std::lock_guard<std::mutex> guard (endedLock);
        liveTasks.erase (std::remove (liveTasks.begin(), liveTasks.end(), this), liveTasks.end());
    }

    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);

    // The task is deleted only once its work is over or never began, so this wait is short.
    if (worker != nullptr && juce::Thread::getCurrentThread() != worker)
    {
        worker->signalThreadShouldExit();
        worker->notify();
        worker->waitForThreadToExit (-1);
    }

    juce::Array<DownloadThread*> waiting, running;
    {
        const juce::ScopedLock guard (lock);
        waiting.swapWith (pendingTransfers);
        running.swapWith (activeTransfers);
    }

    for (auto* transfer : waiting)
        delete transfer;
    for (auto* transfer : running)
        delete transfer;

    // No transfer writes into the staging folder any more: what a cancel left there goes.
    if (stagedPull != nullptr)
        stagedPull->discard();
}

juce::String ProjectPushPullTask::getAddressText() const
{
    return juce::String ((juce::int64) reinterpret_cast<std::intptr_t> (this));
}

//==============================================================================
void ProjectPushPullTask::actionListenerCallback (const juce::String& message)
{
    {
        const std::lock_guard<std::mutex> guard (lifeLock);
        if (ending)
            return;
    }

    auto handleActive = [this] (std::function<bool (DownloadThread*)> matches, bool firstOnly)
    {
        juce::Array<DownloadThread*> ended;
        {
            const juce::ScopedLock guard (lock);
            for (auto* transfer : activeTransfers)
            {
                if (matches (transfer))
                {
                    ended.add (transfer);
                    if (firstOnly)
                        break;
                }
            }
        }

        for (auto* transfer : ended)
            runOnShortLivedThread ("handleUpload", [this, transfer] { handleDownload (transfer); });
    };

    if (message.contains ("ThreadUploadEnd"))
    {
        const auto rest = message.replace ("ThreadUploadEnd ", "");
        handleActive ([rest] (DownloadThread* t) { return t->getThreadName() == rest; }, false);
    }
    else if (message.contains ("ThreadUploadFail"))
    {
        // A failed upload ends like a finished one; its failure is counted when it is handled.
        handleActive ([message] (DownloadThread* t) { return message.contains (t->getThreadName()); }, true);
    }
    else if (message.contains ("ThreadDownloadEnd"))
    {
        const auto rest = message.replace ("ThreadDownloadEnd ", "");
        handleActive ([rest] (DownloadThread* t) { return t->getThreadName() == rest; }, false);
    }
    else if (message.contains ("ThreadDownloadFail"))
    {
        // A failed download is handled too, so that the pull ends as failed instead of waiting
        // for it for ever.
        const auto rest = message.replace ("ThreadDownloadFail ", "");
        handleActive ([rest] (DownloadThread* t) { return t->getThreadName() == rest; }, false);
    }
    else if (message.contains ("CancelledPull "))
    {
        if (message.fromFirstOccurrenceOf (" ", false, false) == getAddressText())
        {
            KVNotificationCenter::displayMessage ("Cancelled!", "Pull cancelled since local revision push failed", {}, 0);
            abort();
        }
    }
    else if (message.contains ("CancelledPush ") || message.contains ("PullExistLocal "))
    {
        if (message.fromFirstOccurrenceOf (" ", false, false) == getAddressText())
            abort();
    }
    else if (message.contains ("Uploaded and registered"))
    {
        if (message.replace ("Uploaded and registered ", "") == juce::String (taskNumber))
            abort();
    }
    else if (message.contains ("TaskFinished"))
    {
        if (message.substring (12).getLargeIntValue() == (juce::int64) taskNumber)
            runOnShortLivedThread ("finalizePull", [this] { finalizePull(); });
    }
}

void ProjectPushPullTask::runOnShortLivedThread (const juce::String& name, std::function<void()> function)
{
    auto* thread = new ThreadPassingAnyFunction ([this, function]
                                                 {
                                                     {
                                                         const WEB::AbortScope stopsWithTheTask (aborted);
                                                         function();
                                                     }
                                                     leaveTaskThread();
                                                 },
                                                 name, true);
    {
        // Counted before it starts, so that the task cannot go before the thread begins.
        const std::lock_guard<std::mutex> guard (lifeLock);
        if (ending)
        {
            delete thread;
            return;
        }
        runningThreads.add (thread);
    }

    thread->startThread();
}

bool ProjectPushPullTask::enterTaskThread()
{
    const std::lock_guard<std::mutex> guard (lifeLock);
    if (ending)
        return false;

    runningThreads.addIfNotAlreadyThere (juce::Thread::getCurrentThread());
    return true;
}

void ProjectPushPullTask::leaveTaskThread()
{
    bool deleteNow = false;
    {
        const std::lock_guard<std::mutex> guard (lifeLock);
        runningThreads.removeFirstMatchingValue (juce::Thread::getCurrentThread());
        deleteNow = released && runningThreads.isEmpty();
    }

    // Nothing of the task is touched after this.
    if (deleteNow)
        destroy();
}

void ProjectPushPullTask::destroy()
{
    // Deleted on the message thread only: the row's button and the messages are handled there,
    // so none of them can meet a task half way through its destruction. The message carries
    // no address: the tasks are found again among the ended ones.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        {
            const std::lock_guard<std::mutex> guard (endedLock);
            const auto found = std::find (endedTasks.begin(), endedTasks.end(), this);
            if (found == endedTasks.end())
                return;
            endedTasks.erase (found);
        }

        delete this;
        return;
    }

    juce::MessageManager::callAsync ([]
                                     {
                                         bool working = false;
                                         for (auto* task : idleEndedTasks (working))
                                             task->destroy();
                                     });
}

std::vector<ProjectPushPullTask*> ProjectPushPullTask::idleEndedTasks (bool& working)
{
    std::vector<ProjectPushPullTask*> idle;
    working = false;

    const std::lock_guard<std::mutex> guard (endedLock);
    for (auto* task : endedTasks)
    {
        const std::lock_guard<std::mutex> life (task->lifeLock);
        // One listed ahead of its release is still on its way there.
        if (task->runningThreads.isEmpty() && task->released)
            idle.push_back (task);
        else
            working = true;
    }

    return idle;
}

void ProjectPushPullTask::abortAll()
{
    for (;;)
    {
        ProjectPushPullTask* going = nullptr;
        {
            const std::lock_guard<std::mutex> guard (endedLock);
            for (auto* task : liveTasks)
            {
                const std::lock_guard<std::mutex> life (task->lifeLock);
                if (! task->ending)
                {
                    going = task;
                    break;
                }
            }
        }

        if (going == nullptr)
            return;

        // On the message thread, where tasks are deleted: the task is still there.
        going->abort();
    }
}

void ProjectPushPullTask::finishEndedTasks()
{
    for (;;)
    {
        bool working = false;
        const auto idle = idleEndedTasks (working);

        if (! working)
        {
            for (auto* task : idle)
                task->destroy();
            return;
        }

        // The threads were told to stop and their REST calls abandoned: they end soon. They
        // are told again, so that a thread made since (the one that ends cancelled transfers)
        // gives up its wait for this message thread, which is busy here.
        {
            const std::lock_guard<std::mutex> guard (endedLock);
            for (auto* task : endedTasks)
            {
                const std::lock_guard<std::mutex> life (task->lifeLock);
                for (auto* thread : task->runningThreads)
                    thread->signalThreadShouldExit();
            }
        }

        juce::Thread::sleep (5);
    }
}

void ProjectPushPullTask::markEnded()
{
    const std::lock_guard<std::mutex> guard (endedLock);
    if (std::find (endedTasks.begin(), endedTasks.end(), this) == endedTasks.end())
        endedTasks.push_back (this);
}

void ProjectPushPullTask::release()
{
    // The framework delivers broadcasts on the message thread by looking the listener up
    // without the broadcaster's lock, so the listener list changes only there. From a worker
    // the destructor (always on the message thread) takes the task off; until then the
    // callback sees the task ending and ignores the messages.
    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* service = IProjectManager::GetManagerIfExists())
            service->removeActionListener (this);

    markEnded();

    bool deleteNow = false;
    {
        const std::lock_guard<std::mutex> guard (lifeLock);
        ending = true;
        released = true;
        deleteNow = runningThreads.isEmpty();
    }

    if (deleteNow)
        destroy();
}

//==============================================================================
void ProjectPushPullTask::abort()
{
    {
        // The task's threads stop at their next step; their waits for the message thread or
        // for an answer end, and their REST calls are abandoned (the flag below).
        const std::lock_guard<std::mutex> guard (lifeLock);
        if (ending)
            return;
        ending = true;

        for (auto* thread : runningThreads)
        {
            thread->signalThreadShouldExit();
            thread->notify();
        }
    }

    juce::Array<DownloadThread*> waiting, running;
    {
        const juce::ScopedLock guard (lock);
        aborted = true;
        waiting.swapWith (pendingTransfers);
        running.swapWith (activeTransfers);
    }

    // Waiting transfers never ran.
    for (auto* transfer : waiting)
        delete transfer;

    for (auto* transfer : running)
    {
        transfer->removeActionListener (this);
        transfer->cancelCurlOperation();
        transfer->signalThreadShouldExit();
        transfer->notify();
    }

    // The cancelled transfers end on a thread of the task, which keeps the task alive for
    // them, so that no cancel waits for the network.
    if (! running.isEmpty())
    {
        auto* stopper = new ThreadPassingAnyFunction ([this, running]
                                                      {
                                                          for (auto* transfer : running)
                                                          {
                                                              // The wait for the network happens here, off the
                                                              // message thread; the transfer's messages still
                                                              // queued there refer to it, so the object itself
                                                              // goes there, after them.
                                                              transfer->signalThreadShouldExit();
                                                              transfer->waitForThreadToExit (-1);
                                                              deleteOnMessageThread (transfer);
                                                          }
                                                          leaveTaskThread();
                                                      },
                                                      "stopTransfers", true);
        {
            const std::lock_guard<std::mutex> guard (lifeLock);
            runningThreads.add (stopper);
        }
        stopper->startThread();
    }

    // The service ends the task: nothing of it may be touched after this.
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->abortTask (this);
    else
        release();
}

//==============================================================================
GenericProject ProjectPushPullTask::getRevision() const
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    return revision;
}

void ProjectPushPullTask::setRevision (const GenericProject& newRevision)
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    revision = newRevision;
}

juce::String ProjectPushPullTask::getWorkFolder() const
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    return mode == "pull" ? folder : revision.getDirectory();
}

juce::String ProjectPushPullTask::getFolder() const
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    return folder;
}

void ProjectPushPullTask::setFolder (const juce::String& newFolder)
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    folder = newFolder;
}

void ProjectPushPullTask::setStagedPull (std::shared_ptr<PullPlan> plan)
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    stagedPull = std::move (plan);
}

std::shared_ptr<PullPlan> ProjectPushPullTask::getStagedPull() const
{
    const std::lock_guard<std::mutex> guard (revisionLock);
    return stagedPull;
}

void ProjectPushPullTask::resetProgress()
{
    if (mode == "pull")
    {
        ServerTask::writeValue (downloadTotal, 0);
        ServerTask::writeValue (downloadProgress, 0);
    }
    else
    {
        ServerTask::writeValue (uploadTotal, 0);
        ServerTask::writeValue (uploadProgress, 0);
    }
}

void ProjectPushPullTask::addToByteTotal (double bytes)
{
    auto& total = mode == "pull" ? downloadTotal : uploadTotal;
    ServerTask::writeValue (total, ServerTask::readValue (total) + bytes);
}
