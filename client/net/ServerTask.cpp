#include "client/net/ServerTask.h"

#include "client/net/MessageThreadCall.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/ThreadsManager.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "platform/KVNotificationCenter.h"

#include <atomic>

const juce::String pushDefString ("Push");
const juce::String pullDefString ("Pull");

namespace
{
    // Tasks are made on the message thread and on workers alike, so each number is taken and
    // the counter advanced in one step: no two tasks of the process share a number.
    std::atomic<std::int32_t> taskCounter { 0 };
}

ServerTask::ServerTask (const juce::String& name, double& progressValue, ChatRowReference chatRow,
                        const juce::Image& taskIcon, int attachment)
    : progress (&progressValue), chatItem (std::move (chatRow)), attachmentId (attachment)
{
    icon = taskIcon.isValid() ? taskIcon : KVBuiltInImages::taskIcon();
    taskNumber = (juce::uint32) taskCounter.fetch_add (1);
    statusText = name;
}

ServerTask::~ServerTask()
{
    // The row must leave the panel before it goes, whichever thread ends the task, so a worker
    // that ends its own task waits for this step even when it has been asked to stop (nothing
    // joins a worker while it deletes its own task). Tasks the services end are deleted on the
    // message thread, where this runs at once.
    MessageThreadCall::runToTheEnd ([this]
    {
        // The row's last word is the one the work handed over last (often why it ended), shown
        // before the row goes.
        showNews();
        *self = nullptr;
        if (row != nullptr)
            row->handleUpdateNowIfNeeded();

        if (auto* panel = TaskPanel::getInstanceWithoutCreating(); panel != nullptr && row != nullptr)
            panel->taskEnded (row);

        if (worker != nullptr)
        {
            worker->signalThreadShouldExit();
            worker->notify();
        }

        delete row;
        row = nullptr;
    });

    if (worker == nullptr)
        return;

    if (juce::Thread::getCurrentThread() == worker)
    {
        // The work itself ended its task: it cannot join itself, so the reaper joins and
        // deletes it on the message thread once the function has returned.
        worker->sendActionMessage (ThreadsManager::endAnnouncement (worker));
    }
    else
    {
        // A worker waiting for the message thread gives up that wait once it has been asked
        // to stop, so the join ends when the work's current call returns. It is joined before
        // its destructors begin: a worker class of its own must not change under the thread.
        worker->waitForThreadToExit (-1);
        delete worker;
    }

    worker = nullptr;
}

void ServerTask::buttonClicked (juce::Button*)
{
    abort();
}

juce::uint8 ServerTask::getTaskType() const
{
    return taskType;
}

void ServerTask::start()
{
    if (worker == nullptr || worker->isThreadRunning())
        return;

    worker->startThread();
    setMessage ("Starting...");
}

void ServerTask::setMessage (juce::String text)
{
    // A worker only hands the news over: it never waits for the message thread, which may be
    // waiting for it.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        {
            const std::lock_guard<std::mutex> guard (newsLock);
            news = std::move (text);
        }
        callOnMessageThread ([] (ServerTask& task) { task.showNews(); });
        return;
    }

    // A text a worker handed over meanwhile still follows, when the message thread is next free
    // (as a worker that waited for the message thread's lock would have set it).
    showMessage (text);
}

void ServerTask::setFailed (juce::String text)
{
    failedMark = true;

    // The failure follows its text, on the message thread: a worker's text is shown there first.
    setMessage (std::move (text));
    if (juce::MessageManager::existsAndIsCurrentThread())
        showFailure();
    else
        callOnMessageThread ([] (ServerTask& task) { task.showFailure(); });
}

void ServerTask::setFailedAsUnreachable()
{
    setFailed ("Failed: the service cannot be reached");
    KVNotificationCenter::displayMessage ("No connection!",
                                          "The Korvanthell service cannot be reached. Check the connection and try again.", {}, 0);
}

void ServerTask::showFailure()
{
    if (row == nullptr)
        return;

    row->showAsFailed();

    // A row the panel has not taken yet is listed as failed when it takes it.
    if (auto* panel = TaskPanel::getInstanceWithoutCreating())
        panel->taskFailed (row);
}

void ServerTask::callOnMessageThread (std::function<void (ServerTask&)> call)
{
    juce::MessageManager::callAsync ([task = self, call = std::move (call)]
    {
        if (auto* alive = *task)
            call (*alive);
    });
}

void ServerTask::showNews()
{
    std::optional<juce::String> latest;
    {
        const std::lock_guard<std::mutex> guard (newsLock);
        latest.swap (news);
    }

    if (latest.has_value())
        showMessage (*latest);
}

void ServerTask::showMessage (const juce::String& text)
{
    statusText = text;
    if (row != nullptr)
        row->setStatusLabelText (statusText);
}

double ServerTask::readValue (const double& value)
{
    double out;
    __atomic_load (&value, &out, __ATOMIC_RELAXED);
    return out;
}

void ServerTask::writeValue (double& value, double newValue)
{
    __atomic_store (&value, &newValue, __ATOMIC_RELAXED);
}
