#pragma once

#include <juce_core/juce_core.h>

/**
    The notifications poller: every second it either reports the pending read marks or, when
    none are pending, fetches the user's notifications. Owned by the application object,
    started after the login and stopped (told to exit and joined) before the reference-data
    manager goes.
*/
class KVNotificationsThread : public juce::Thread
{
public:
    KVNotificationsThread();
    ~KVNotificationsThread() override;

    /** Asks the thread to exit and waits for the pass in progress to end. */
    void stop();

    /** The pause between two passes (1000 ms). */
    static void setIntervalMs (int milliseconds);

private:
    void run() override;
};
