/*
 * Runs one attachment download on a DownloadThread and passes progress and outcome to the task
 * panel, to added handlers and to the row that asked for it. The constructor starts the transfer;
 * actionListenerCallback() later takes its end message and either calls abort(), which removes the
 * task, or marks the task failed and keeps the thread object until abort() or the destructor.
 */
#include "client/comm/ChatFileDownloaderTask.h"

#include "client/comm/ChatManager.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

ChatFileDownloaderTask::ChatFileDownloaderTask (const KVAttachment& source, const juce::String& path,
                                                const juce::Image& taskIcon, KVChatDownloadRow* row)
    : ServerTask ("Downloading '" + KVUtf8::text (source.getNiceName()) + "'", ownProgress,
                  nullptr, taskIcon, -1),
      attachment (source),
      localPath (path),
      listItem (row)
{
    downloadThread = std::make_unique<DownloadThread> (attachment.getURL(), localPath.toStdString(), nullptr, "down", this);
    // Handler, bound and listener are set before startThread(), so that no report of the transfer
    // is missed.
    downloadThread->progressHandler = this;
    downloadThread->progressData = this;
    // Nobody declares an attachment's size: its bound is that of a chat attachment.
    DownloadThread::Expectation expected;
    expected.carries = DownloadThread::Carries::chatAttachment;
    downloadThread->setExpectation (expected);
    downloadThread->addActionListener (this);
    downloadThread->startThread();

    taskType = chatDownloadType;
    this->row = new TaskComponent (this);
    TaskPanel::getInstance()->addTask (this->row);
}

ChatFileDownloaderTask::~ChatFileDownloaderTask()
{
    endDownloadThread();
}

juce::File ChatFileDownloaderTask::targetIn (const juce::File& folder, const KVAttachment& source)
{
    // A name that is no UTF-8 names no file here (see the text door's rule).
    const auto name = KVUtf8::strict (source.getFileName());
    return name.has_value() ? childOf (folder, *name) : juce::File();
}

void ChatFileDownloaderTask::endDownloadThread()
{
    if (downloadThread == nullptr)
        return;

    // The listener goes first, so stopping the transfer cannot call back into this task. The
    // thread is then cancelled, woken and joined, without a time limit, before it is destroyed.
    downloadThread->removeActionListener (this);
    downloadThread->cancelCurlOperation();
    downloadThread->signalThreadShouldExit();
    downloadThread->notify();
    downloadThread->waitForThreadToExit (-1);
    downloadThread.reset();
}

void ChatFileDownloaderTask::addHandler (DownloadThreadHandler* handler)
{
    std::lock_guard<std::mutex> guard (handlersLock);
    handlers.addIfNotAlreadyThere (handler);
}

void ChatFileDownloaderTask::eraseHandler (DownloadThreadHandler* handler)
{
    // handleProgress() calls the handlers under this lock, so once this returns the handler is no
    // longer being called. A handler must not add or erase handlers from inside its
    // handleProgress(), as the mutex is not recursive.
    std::lock_guard<std::mutex> guard (handlersLock);
    handlers.removeFirstMatchingValue (handler);
}

void ChatFileDownloaderTask::handleProgress (void* sender, double value)
{
    {
        // A report that meets a change of the list is dropped rather than waiting for it.
        std::unique_lock<std::mutex> guard (handlersLock, std::try_to_lock);
        if (guard.owns_lock())
            for (auto* handler : handlers)
                handler->handleProgress (sender, value);
    }

    writeValue (ownProgress, value);
}

void ChatFileDownloaderTask::actionListenerCallback (const juce::String& message)
{
    if (downloadThread == nullptr)
        return;

    const auto name = downloadThread->getThreadName();

    if (message == "ThreadDownloadEnd " + name)
    {
        abort();   // the task is gone afterwards
        return;
    }

    if (message == "ThreadDownloadFail " + name)
    {
        failed = true;
        setFailed ("Download failed");
        if (listItem != nullptr)
            listItem->downloadFailed();
    }
}

void ChatFileDownloaderTask::abort()
{
    // A repeated or nested call does nothing. The row hears downloadFinished() for a cancelled
    // download as well as for a complete one.
    if (ending)
        return;
    ending = true;

    endDownloadThread();

    if (listItem != nullptr)
        listItem->downloadFinished();

    ChatManager::getInstance()->eraseTask (this);
}
