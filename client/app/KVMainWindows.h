#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Where views reach the launch window without depending on the application object: the
    application registers the window (and how to bring it back with the dock icon) after the
    login; views ask here. Message thread only.
*/
namespace KVMainWindows
{
    void setLaunchWindow (juce::Component* window, std::function<void (bool)> setVisibleWithDock);

    /** The launch window, or null before the login and after shutdown. */
    juce::Component* launchWindow();

    /** Shows (or hides) the launch window together with the dock icon; nothing without one. */
    void setLaunchWindowVisibleWithDock (bool visible);
}
