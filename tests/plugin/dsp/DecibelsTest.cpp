#include <gtest/gtest.h>

#include "plugin/dsp/Decibels.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DecibelsTestFile
{

TEST (Decibels, ConvertLevelsAndGainsBothWays)
{
    struct Case { float decibels, gain; };
    const Case cases[] = {
        { -64.0f,     0.00063095734f },     // the bottom of the sampler's filter gain
        { -20.0f,     0.1f },
        { -6.0206f,   0.5f },
        { 0.0f,       1.0f },
        { 12.0f,      3.9810717f },
        { 26.0206f,   20.0f },              // the delay's lowest cut-off, in its log form
        { 86.0206f,   20000.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (DSP::decibelsToGain (c.decibels), c.gain, c.gain * 1.0e-5f) << c.decibels;
        EXPECT_NEAR (DSP::gainToDecibels (c.gain), c.decibels, 1.0e-3f) << c.gain;
    }

    // Silence has no level above minus infinity (and no cut-off at -100 dB here).
    EXPECT_TRUE (std::isinf (DSP::gainToDecibels (0.0f)));
    EXPECT_GT (DSP::decibelsToGain (-120.0f), 0.0f);
}

} // namespace DecibelsTestFile
