/*
 * Keeps one weak reference to the launch window, which reads as null once the window is deleted,
 * and the callback that shows it.
 */
#include "client/app/KVMainWindows.h"

namespace
{
    juce::Component::SafePointer<juce::Component> window;
    std::function<void (bool)> showWithDock;
}

void KVMainWindows::setLaunchWindow (juce::Component* newWindow, std::function<void (bool)> setVisibleWithDock)
{
    window = newWindow;
    // Clearing the window also drops the callback and its captures.
    showWithDock = newWindow != nullptr ? std::move (setVisibleWithDock) : nullptr;
}

juce::Component* KVMainWindows::launchWindow()
{
    return window.getComponent();
}

void KVMainWindows::setLaunchWindowVisibleWithDock (bool visible)
{
    if (window != nullptr && showWithDock != nullptr)
        showWithDock (visible);
}
