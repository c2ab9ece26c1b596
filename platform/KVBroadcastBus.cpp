/*
 * Carries a text from the sending thread to the message thread, where deliver() calls the
 * listeners in order of registration. The mutex guards the list only and is not held during a
 * callback, so listeners may use the bus from inside one.
 */
#include "platform/KVBroadcastBus.h"

#include <algorithm>

KVBroadcastBus& KVBroadcastBus::getInstance()
{
    static KVBroadcastBus bus;
    return bus;
}

void KVBroadcastBus::registerBroadcastListener (juce::ActionListener* listener)
{
    if (listener == nullptr)
        return;

    std::lock_guard<std::mutex> guard (lock);
    // A listener registered twice is held once, so it gets each text once and one deregistration
    // removes it.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void KVBroadcastBus::deregisterBroadcastListener (juce::ActionListener* listener)
{
    std::lock_guard<std::mutex> guard (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

bool KVBroadcastBus::isRegistered (juce::ActionListener* listener) const
{
    std::lock_guard<std::mutex> guard (lock);
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

void KVBroadcastBus::broadcastMessage (const juce::String& message)
{
    // The text is captured by value, as the caller's string may be gone when the message thread
    // runs this.
    juce::MessageManager::callAsync ([message] { KVBroadcastBus::getInstance().deliver (message); });
}

void KVBroadcastBus::deliver (const juce::String& message)
{
    // Callbacks may change the list, so the loop walks a copy; a listener added meanwhile first
    // hears the next text.
    std::vector<juce::ActionListener*> snapshot;
    {
        std::lock_guard<std::mutex> guard (lock);
        snapshot = listeners;
    }

    // A listener may deregister itself or another one from inside its callback: each one is
    // checked again just before it is called.
    for (auto* listener : snapshot)
        if (isRegistered (listener))
            listener->actionListenerCallback (message);
}
