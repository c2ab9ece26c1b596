#include "client/net/AsyncTask.h"

AsyncTask::AsyncTask() : juce::Thread ("VirorovMainEditor::Task") {}

AsyncTask::~AsyncTask()
{
    // The work is a blocking call (a login takes up to the REST layer's time-outs); it is
    // waited for rather than killed.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void AsyncTask::runTask (std::function<bool()> newWork, std::function<void (bool)> newCompletion)
{
    if (isThreadRunning())
        return;

    // A completion of the previous run that has not been delivered yet belongs to that run.
    handleUpdateNowIfNeeded();

    work = std::move (newWork);
    completion = std::move (newCompletion);
    startThread();
}

void AsyncTask::run()
{
    result = work();
    triggerAsyncUpdate();
}

void AsyncTask::handleAsyncUpdate()
{
    // Called from the message loop: the completion may start the next run, so it works on
    // its own copy.
    auto done = completion;
    done (result);
}
