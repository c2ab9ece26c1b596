#include "client/net/AsyncTask.h"

#include "client/net/Web.h"

AsyncTask::AsyncTask() : juce::Thread ("VirorovMainEditor::Task") {}

AsyncTask::~AsyncTask()
{
    // The work is a blocking call; told to exit, it abandons its REST call, and it is waited
    // for rather than killed.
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

void AsyncTask::cancel()
{
    if (isThreadRunning())
        signalThreadShouldExit();
}

void AsyncTask::run()
{
    // Told to exit, the work abandons its REST call rather than wait for the server.
    const WEB::AbortScope stopsWithTheThread;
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
