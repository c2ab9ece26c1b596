#pragma once

#include <cmath>

namespace DSP
{
    // The level conversions of the presets' gain and of the effects. They divide by 20 (the
    // framework's Decibels class multiplies by 0.05 and cuts off at -100 dB): stored values and
    // the sound depend on the last bit of these results, so the form stays as it was.

    /** The linear gain of a level in decibels: 10^(dB / 20). */
    inline float decibelsToGain (float decibels) noexcept
    {
        return std::pow (10.0f, decibels / 20.0f);
    }

    /** The level in decibels of a linear gain: 20 log10 (gain); minus infinity for 0. */
    inline float gainToDecibels (float gain) noexcept
    {
        return 20.0f * std::log10 (gain);
    }
}
