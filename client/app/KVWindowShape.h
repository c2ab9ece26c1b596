#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What shows through the transparent parts of a window on the desktop. */
namespace KVWindowShape
{
    /** Whether a compositing manager draws the screen of the program's display (it owns the
        selection "_NET_WM_CM_S<n>" of the default screen). Only then does what lies beneath a
        window show through its transparent pixels: without one they show black. False without
        a window system. Message thread. */
    bool screenIsComposited();

    /** Cuts the native window of a component on the desktop to the pixels the path covers:
        outside it the window is no part of the screen (what lies beneath shows, and takes the
        pointer), composited or not. Does nothing for a component without a native window or
        without a window system. Message thread. */
    void cutTo (juce::Component& onDesktop, const juce::Path& shape);
}
