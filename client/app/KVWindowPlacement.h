#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where a window manager puts a window it is about to frame. */
namespace KVWindowPlacement
{
    /** Asks the window manager to put the native window of a component on the desktop, not yet
        shown, with its frame's top-left corner at a point of the screen, rather than where its
        own rules would (a window manager places a new window by them unless the program named
        a place). The size hints the window has keep the rest of what they say. Does nothing
        for a component without a native window or without a window system. Message thread. */
    void askToBeFramedAt (juce::Component& onDesktop, juce::Point<int> frameTopLeft);
}
