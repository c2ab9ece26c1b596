#pragma once

// A click as a person's hand makes it, through the X server of the test's display: xdotool
// moves the pointer there, presses the first button, and releases it 100 ms later. The window
// under the pointer gets both as from a mouse, whichever program or plug-in bundle made it.

#include "support/KVTestUtils.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace kvtest
{
    /** Clicks at a point of the screen while the message loop runs (as a host's does); false
        when xdotool could not run or failed. The move is sent without --sync: the server takes
        it before the press, both coming in order from one connection, and --sync would wait for
        a move away from a place where the pointer already is. */
    inline bool handClickAt (juce::Point<int> at)
    {
        juce::ChildProcess xdotool;
        if (! xdotool.start (juce::StringArray { "xdotool", "mousemove", juce::String (at.x), juce::String (at.y),
                                                 "mousedown", "1", "sleep", "0.1", "mouseup", "1" }, 0))
            return false;

        return pumpUntil ([&] { return ! xdotool.isRunning(); }, 20000) && xdotool.getExitCode() == 0;
    }
}
