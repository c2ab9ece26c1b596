#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The one way the client's views and dialogs start work in the background.

    Each piece of work runs once on a thread of its own, registered with the thread reaper,
    which deletes it once it has ended. Its REST calls are abandoned as soon as the thread is
    told to stop, so stopping it never waits for the server.

    The application's quit calls stopAll() before it deletes the first service: every worker
    still running is told to stop and joined there, so no work goes on into a deleted service.
    From then on nothing starts until open() (a new application object).

    A worker never waits for the message thread (it posts its news there), since the quit
    joins it on the message thread.
*/
class WorkerLauncher
{
public:
    /** Runs the work on a thread with this name. False, and nothing runs, once stopAll() has
        begun. Any thread may start work. */
    static bool start (const juce::String& name, std::function<void()> work);

    /** Whether the calling thread is a worker that has been told to stop: what it would do
        after an abandoned call (a warning, a list refresh) is then left out. */
    static bool stopRequested();

    /** Tells every running worker to stop, waits for each one and deletes it. Message thread. */
    static void stopAll();

    /** Lets work start again (a new application object after an earlier one quit). */
    static void open();

    /** The workers started and not yet deleted. */
    static int numLive();
};
