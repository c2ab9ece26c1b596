#include <gtest/gtest.h>

#include "plugin/dsp/PanLaw.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PanLawTestFile
{

TEST (PanLaw, GivesBothSidesTheirShareOfAPlacedSignal)
{
    struct Case { float pan, left, right; };
    const Case cases[] = {
        { -1.0f, 1.0f,    0.0f },       // hard left: the other side is silent
        { -0.5f, 0.9375f, 0.4375f },
        {  0.0f, 0.75f,   0.75f },      // centre: about -2.5 dB on each side
        {  0.5f, 0.4375f, 0.9375f },
        {  1.0f, 0.0f,    1.0f },
    };

    for (const auto& c : cases)
    {
        const auto gains = DSP::panLaw (c.pan);
        EXPECT_FLOAT_EQ (gains.left, c.left) << c.pan;
        EXPECT_FLOAT_EQ (gains.right, c.right) << c.pan;
    }
}

} // namespace PanLawTestFile
