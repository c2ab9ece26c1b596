#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    One piece of work on a thread of its own, whose yes-or-no result goes to a completion
    function on the message thread. The login window keeps one, so the window stays responsive
    while the login's REST call blocks.

    One object serves any number of runs, one at a time: a run asked for while the work still
    runs is ignored, and its completion is never called.

    The work's REST calls are abandoned as soon as the thread is told to exit (cancel, or the
    task's destruction), so neither waits for the server. Destroying the task asks the thread
    to exit and waits for the work to return (a thread is never killed: a killed thread leaves
    its locks and its memory behind); a completion that has not been delivered by then is
    dropped.
*/
class AsyncTask : private juce::Thread,
                  private juce::AsyncUpdater
{
public:
    AsyncTask();
    ~AsyncTask() override;

    /** Stores both functions and starts the thread, unless the thread still runs. Both must be
        callable. Meant for the message thread. */
    void runTask (std::function<bool()> work, std::function<void (bool)> completion);

    /** Whether a run's work is still running (the completion may still be pending after it). */
    bool isRunning() const { return isThreadRunning(); }

    /** Asks the running work to give up: its REST call ends at its next progress report. The
        completion still comes, with what the abandoned work answered. Meant for the message
        thread; nothing when no work runs. */
    void cancel();

private:
    void run() override;
    void handleAsyncUpdate() override;

    std::function<bool()> work;
    bool result = false;
    std::function<void (bool)> completion;

    JUCE_DECLARE_NON_COPYABLE (AsyncTask)
};
