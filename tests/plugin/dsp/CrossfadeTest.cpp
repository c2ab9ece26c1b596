#include <gtest/gtest.h>

#include "plugin/dsp/Crossfade.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CrossfadeTestFile
{

TEST (Crossfade, MixesDryAndWetWithoutADipInTheMiddle)
{
    struct Case { float mix, wet, dry; };
    const Case cases[] = {
        { 0.0f,  0.0f,    1.0f },       // dry only
        { 0.25f, 0.4375f, 0.9375f },
        { 0.5f,  0.75f,   0.75f },      // both at 0.75, not 0.5
        { 0.75f, 0.9375f, 0.4375f },
        { 1.0f,  1.0f,    0.0f },       // wet only
    };

    for (const auto& c : cases)
    {
        const auto gains = DSP::crossfadeGains (c.mix);
        EXPECT_FLOAT_EQ (gains.wet, c.wet) << c.mix;
        EXPECT_FLOAT_EQ (gains.dry, c.dry) << c.mix;

        // One sample: the dry 2 and the wet -1, each by its share.
        EXPECT_FLOAT_EQ (DSP::crossfade (2.0f, -1.0f, c.mix), 2.0f * c.dry - c.wet) << c.mix;
    }
}

} // namespace CrossfadeTestFile
