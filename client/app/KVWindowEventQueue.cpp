// Built on its own (no shared header, no batch): it asks the framework's headers for its X11
// window system, which they leave out unless asked.
#include "client/app/KVWindowEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlibint.h>

#include <atomic>

namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

    std::atomic<int> handOvers { 0 };          // HandOver objects alive
    std::atomic<bool> wakeUpPosted { false };  // one message hands on every event read before it runs
    std::atomic<int> wakeUps { 0 };
    // The library's own converters of the core events, which the one below calls first. They
    // are the same for every connection, so a connection made anew is hooked with the same.
    std::atomic<WireToEvent> converters[LASTEvent] {};

    void wakeUp()
    {
        wakeUpPosted = false;
        ++wakeUps;
        KVWindowEventQueue::handleWaitingEvents();
    }

    /** The library calls it for each core event it takes off the connection into its queue,
        with the connection locked, on whichever thread reads. */
    Bool eventRead (Display* display, XEvent* event, xEvent* wire)
    {
        const auto type = wire->u.u.type & 0x7f;
        const auto convert = type < GenericEvent ? converters[type].load() : nullptr;
        const Bool queued = convert != nullptr ? convert (display, event, wire) : False;

        if (queued && handOvers.load() > 0 && ! wakeUpPosted.exchange (true))
            juce::MessageManager::callAsync (wakeUp);
        return queued;
    }

    /** Puts eventRead between the connection and its queue, once for each connection. */
    void hookTheConnection()
    {
        // The window system is opened here if no window has opened it yet, so that the first
        // window's events are handed on too.
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr)
            return;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // The core events, from the first (a key press) to the last before the generic ones,
        // which the library converts by other means.
        for (int type = 2; type < GenericEvent; ++type)
        {
            const auto before = XESetWireToEvent (display, type, eventRead);
            if (before != eventRead)
                converters[type] = before;
        }
    }
}

int KVWindowEventQueue::numWaitingEvents()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return 0;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return XEventsQueued (display, QueuedAlready);
}

void KVWindowEventQueue::handleWaitingEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The framework's own callback for the connection: it takes every event the library holds
    // (and what the socket has by now) and routes each as it would on a wake-up.
    if (numWaitingEvents() > 0)
        if (auto* display = frameworkDisplay())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}

KVWindowEventQueue::HandOver::HandOver()
{
    JUCE_ASSERT_MESSAGE_THREAD
    hookTheConnection();
    ++handOvers;
    // What was read before it came is handed on too.
    if (! wakeUpPosted.exchange (true))
        juce::MessageManager::callAsync (wakeUp);
}

KVWindowEventQueue::HandOver::~HandOver()
{
    --handOvers;
}

int KVWindowEventQueue::numWakeUps()
{
    return wakeUps.load();
}
