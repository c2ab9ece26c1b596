// Built on its own (no shared header, no batch): it asks the framework's headers for its X11
// window system, which they leave out unless asked.
#include "client/app/KVWindowEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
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
