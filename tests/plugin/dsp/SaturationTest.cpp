#include <gtest/gtest.h>

#include "plugin/dsp/Saturation.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SaturationTestFile
{

TEST (Saturation, KeepsSmallSignalsAndBendsLargeOnesOver)
{
    struct Case { float in, out; };
    const Case cases[] = {
        { 0.0f,   0.0f },
        { 0.01f,  0.0099997037f },        // almost unchanged
        { 1.0f,   28.0f / 36.0f },
        { 3.0f,   1.0f },
        { 9.0f,   9.0f * 108.0f / 756.0f },
        { 1.0e6f, 111111.1f },          // towards v / 9
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (DSP::saturate (c.in), c.out) << c.in;
        EXPECT_FLOAT_EQ (DSP::saturate (-c.in), -c.out) << -c.in;     // odd: both halves alike
    }
}

} // namespace SaturationTestFile
