#pragma once

// Whether one of the framework's progress bars runs its own 30 ms timer. The bar keeps the timer
// as a private base, and a C-style cast is the one conversion the language allows to such a base.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    inline bool progressBarTicks (const juce::ProgressBar& bar)
    {
        return ((const juce::Timer*) &bar)->isTimerRunning();
    }
}
