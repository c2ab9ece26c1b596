#pragma once

#include <juce_events/juce_events.h>

#include <mutex>
#include <vector>

/**
    In-process delivery of text messages to every registered listener.

    The framework's own broadcast of text messages between applications does nothing on
    Linux, and this program only ever meant it for its own listeners anyway. Every broadcast
    goes through this bus: a text sent from any thread is delivered on the message thread to
    each listener that is still registered when the delivery runs.
*/
class KVBroadcastBus
{
public:
    static KVBroadcastBus& getInstance();

    void registerBroadcastListener (juce::ActionListener* listener);
    void deregisterBroadcastListener (juce::ActionListener* listener);

    /** Queues the text for delivery on the message thread; callable from any thread. */
    void broadcastMessage (const juce::String& message);

    bool isRegistered (juce::ActionListener* listener) const;

private:
    KVBroadcastBus() = default;
    void deliver (const juce::String& message);

    mutable std::mutex lock;
    std::vector<juce::ActionListener*> listeners;
};
