#pragma once

#include <functional>
#include <memory>

/**
    A GLib main loop on a thread of its own, for the desktop services that talk D-Bus through
    GLib (the notification service): their replies and signals arrive there, never on the
    framework's message thread. Work is handed to the loop as functions.
*/
class KVGLibLoop
{
public:
    KVGLibLoop();
    /** Stops the loop and joins its thread. */
    ~KVGLibLoop();

    /** Runs the function on the loop's thread, in order; callable from any thread. */
    void post (std::function<void()> work);
    /** Runs the function on the loop's thread and waits for it to finish. */
    void call (std::function<void()> work);

    /** Whether the calling thread is the loop's thread. */
    bool isLoopThread() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
