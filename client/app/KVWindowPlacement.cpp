// Built on its own (no shared header, no batch): it asks the framework's headers for its X11
// window system, which they leave out unless asked.
#include "client/app/KVWindowPlacement.h"

#include "client/app/KVWindowEventQueue.h"

#include <X11/Xutil.h>

namespace
{
    /** The longest the message thread waits for the window manager's answer. */
    constexpr juce::uint32 maxWaitMs = 250;
}

void KVWindowPlacement::askToBeFramedAt (juce::Component& onDesktop, juce::Point<int> frameTopLeft)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* peer = onDesktop.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto place = juce::Desktop::getInstance().getDisplays().logicalToPhysical (frameTopLeft);

    // The framework writes the size hints anew, without a place, as each change of the
    // window's bounds comes back. The window manager takes the framework's sizing of the new
    // window as a request and carries it out when it gets to it, so its news may come only
    // after the window was mapped, and the framework's hints would then replace these before
    // the window manager reads them. The news is waited for (briefly: without a window manager
    // it is there at once) and handed to the framework before these hints are written.
    const auto waitedSince = juce::Time::getMillisecondCounter();
    for (;;)
    {
        bool configured = false;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (display, False);
            XEvent event;
            if (XCheckTypedWindowEvent (display, window, ConfigureNotify, &event))
            {
                XPutBackEvent (display, &event);
                configured = true;
            }
        }
        if (configured || juce::Time::getMillisecondCounter() - waitedSince > maxWaitMs)
            break;
        juce::Thread::sleep (2);
    }
    KVWindowEventQueue::handleWaitingEvents();

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;

    long supplied = 0;
    if (XGetWMNormalHints (display, window, hints, &supplied) == 0)
        hints->flags = 0;

    // With the window's gravity left as it is (north-west), the frame's corner goes there.
    hints->flags |= USPosition;
    hints->x = place.x;
    hints->y = place.y;
    XSetWMNormalHints (display, window, hints);
    XFree (hints);
}
