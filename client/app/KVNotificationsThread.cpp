/*
 * Runs a loop on its own thread that asks the manager for one of two requests, then sleeps for the
 * shared atomic interval. A changed interval counts from the next sleep on.
 */
#include "client/app/KVNotificationsThread.h"

#include "client/model/UtilsManager.h"
#include "client/net/Web.h"

#include <atomic>

namespace
{
    std::atomic<int> intervalMs { 1000 };
}

void KVNotificationsThread::setIntervalMs (int milliseconds) { intervalMs = milliseconds; }

KVNotificationsThread::KVNotificationsThread() : juce::Thread ("NotificationsThread") {}

KVNotificationsThread::~KVNotificationsThread()
{
    stop();
}

void KVNotificationsThread::stop()
{
    // The flag is set before the wake-up, so a sleeping loop finds it on waking and ends instead
    // of starting another pass.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void KVNotificationsThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    while (! threadShouldExit())
    {
        auto* manager = IUtilsManager::getManager();

        if (manager->isMarkingRead())
            manager->markAllRead();
        else
            manager->getNotifications();

        wait (intervalMs.load());
    }
}
