#pragma once

#include <functional>

/**
    How a worker has something done on the message thread and waits for it, when it needs the
    outcome before it goes on (it reads what the views hold, or a step must be complete before
    its next one).

    The framework's message-thread lock does the same, but a worker that is told to stop while
    it waits for that lock ends its wait in the middle of the framework's own hand-over, so a
    worker of this program never takes it. Here a worker that is told to stop while the call
    still waits its turn gives the call up, and the call never runs: the message thread may be
    joining that worker (a cancel, the program's end). Once the call has begun, the worker
    waits for its end, which is short.

    A worker that only hands news to the window posts it instead and does not wait.
*/
class MessageThreadCall
{
public:
    /** Runs the call on the message thread and waits until it has run: true. False, and the
        call never runs, when the calling thread is told to stop first or there is no message
        thread to run it. On the message thread the call runs at once. */
    static bool runAndWait (std::function<void()> call);

    /** Runs the call on the message thread and waits until it has run, also when the calling
        thread is told to stop meanwhile: for a step that must not be left half done. When no
        message loop will run it any more (the program is ending), it runs on the calling
        thread. A worker uses it only where nothing joins it while it waits. */
    static void runToTheEnd (std::function<void()> call);
};
