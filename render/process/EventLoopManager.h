#pragma once

// The render process's message loop: it runs until the link to the plug-in is gone.

#include <atomic>

class EventLoopManager
{
public:
    /** Message thread: runs the framework's message loop until stopEventLoop. */
    static void runEventLoop();

    /** Any thread: ends the loop after the message being dispatched. */
    static void stopEventLoop();

    static bool isStopped() noexcept        { return stopFlag.load(); }

private:
    static std::atomic<bool> stopFlag;
};
