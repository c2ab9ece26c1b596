#include <gtest/gtest.h>

#include "plugin/dsp/LinearRamp.h"
#include "plugin/dsp/Panner.h"
#include "plugin/dsp/VAFilter.h"
#include "support/CountingAllocator.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FilterAndPannerTestFile
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** The steady-state gain of a filter for a sine of frequency f. */
    double measureGain (DSP::VAFilter& filter, float sampleRate, double f)
    {
        const int total = (int) sampleRate;          // one second
        const int settle = total / 2;
        double inPower = 0.0, outPower = 0.0;

        filter.reset();

        for (int i = 0; i < total; ++i)
        {
            const auto x = (float) std::sin (2.0 * pi * f * i / sampleRate);
            const auto y = filter.tick (x, 0);

            if (i >= settle)
            {
                inPower += (double) x * x;
                outPower += (double) y * y;
            }
        }

        return std::sqrt (outPower / inPower);
    }
}

//==============================================================================
struct FilterLawCase
{
    DSP::VAFilter::FilterType type;
    double frequency;           // of the test tone, Hz
    double expectedGain;
    double tolerance;
};

class VAFilterLaw : public ::testing::TestWithParam<FilterLawCase> {};

TEST_P (VAFilterLaw, HasTheOnePoleMagnitudeResponse)
{
    const auto& c = GetParam();
    const float rate = 48000.0f;
    DSP::VAFilter filter (rate, 1, c.type);
    filter.setFc_Hz (1000.0f);

    EXPECT_NEAR (measureGain (filter, rate, c.frequency), c.expectedGain, c.tolerance)
        << "type " << c.type << " at " << c.frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P (CutOffAt1kHz, VAFilterLaw, ::testing::Values (
    // The bilinear transform with pre-warping puts -3 dB exactly at the cut-off.
    FilterLawCase { DSP::VAFilter::lowPass,  1000.0,  std::sqrt (0.5), 0.003 },
    FilterLawCase { DSP::VAFilter::highPass, 1000.0,  std::sqrt (0.5), 0.003 },
    FilterLawCase { DSP::VAFilter::lowPass,  50.0,    1.0,             0.01 },
    FilterLawCase { DSP::VAFilter::highPass, 50.0,    0.05,            0.01 },
    FilterLawCase { DSP::VAFilter::lowPass,  10000.0, 0.09,            0.02 },
    FilterLawCase { DSP::VAFilter::highPass, 10000.0, 1.0,             0.01 },
    FilterLawCase { DSP::VAFilter::allPass,  50.0,    1.0,             0.003 },
    FilterLawCase { DSP::VAFilter::allPass,  1000.0,  1.0,             0.003 },
    FilterLawCase { DSP::VAFilter::allPass,  15000.0, 1.0,             0.003 }));

TEST (VAFilter, LowAndHighPassSumToTheInputAndTheAllPassKeepsAConstant)
{
    const float rate = 44100.0f;
    DSP::VAFilter low (rate, 2, DSP::VAFilter::lowPass), high (rate, 2, DSP::VAFilter::highPass),
                  all (rate, 2, DSP::VAFilter::allPass);

    for (auto* f : { &low, &high, &all })
        f->setFc_Hz (300.0f);

    juce::Random random (1);
    float settled = 0.0f;

    for (int i = 0; i < 20000; ++i)
    {
        const float x = random.nextFloat() - 0.5f;
        EXPECT_NEAR (low.tick (x, 1) + high.tick (x, 1), x, 1e-6f);
        settled = all.tick (0.75f, 0);
    }

    EXPECT_NEAR (settled, 0.75f, 1e-5f);
}

TEST (VAFilter, ChannelsKeepSeparateStatesAndAnUnknownTypeIsSilent)
{
    DSP::VAFilter filter (48000.0f, 2, DSP::VAFilter::lowPass);

    for (int i = 0; i < 1000; ++i)
        filter.tick (1.0f, 0);

    EXPECT_NEAR (filter.tick (1.0f, 0), 1.0f, 1e-4f);
    EXPECT_LT (filter.tick (1.0f, 1), 0.1f);        // channel 1 starts from rest
    EXPECT_GT (filter.tick (1.0f, 5), 0.0f);        // a channel it was not built for gets a state

    // 3 is the one value the type holds (its values span two bits) that names no filter.
    DSP::VAFilter silent (48000.0f, 1, (DSP::VAFilter::FilterType) 3);
    EXPECT_EQ (silent.tick (1.0f, 0), 0.0f);
}

//==============================================================================
TEST (LinearRamp, ReachesItsTargetExactlyAfterItsLength)
{
    LinearRamp ramp;
    ramp.setValue (1.0f, 3);
    EXPECT_FLOAT_EQ (ramp.advance(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (ramp.advance(), 2.0f / 3.0f);
    EXPECT_EQ (ramp.advance(), 1.0f);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.advance(), 1.0f);

    ramp.setValue (0.3f, 0);    // no length: at once
    EXPECT_EQ (ramp.current, 0.3f);
    ramp.setValue (0.3f, 100);  // already there: no ramp
    EXPECT_FALSE (ramp.isRamping());

    // Set again to the target it runs to, a ramp keeps its course: it arrives when it would
    // have, whenever the value is set again.
    ramp.setValue (1.3f, 4);
    ramp.advance();
    ramp.setValue (1.3f, 4);
    EXPECT_FLOAT_EQ (ramp.advance(), 0.8f);
    ramp.advance();
    EXPECT_EQ (ramp.advance(), 1.3f);
    EXPECT_FALSE (ramp.isRamping());
}

TEST (Panner, PanGlidesToItsTargetInTenMilliseconds)
{
    DSP::Panner panner (44100.0f);
    ASSERT_EQ (panner.getRampLength(), 441u);

    panner.setPan (1.0f);
    float p = 0.0f;

    for (int i = 0; i < 440; ++i)
        p = panner.getNextPan();

    EXPECT_NEAR (p, 440.0f / 441.0f, 1e-4f);
    EXPECT_EQ (panner.getNextPan(), 1.0f);
    EXPECT_NEAR (panner.getNextPan(), 1.0f, 0.0f);
}

struct SpreadCase
{
    float pan;
    float leftFromLeft, leftFromRight, rightFromLeft, rightFromRight;
};

class PannerSpreadLaw : public ::testing::TestWithParam<SpreadCase> {};

TEST_P (PannerSpreadLaw, PlacesBothChannelsByTheQuadraticLaw)
{
    const auto& c = GetParam();
    DSP::Panner panner (0.0f);     // a ramp of no length: the pan applies at once
    panner.setPan (c.pan);

    float left[2] = { 1.0f, 0.0f };
    float right[2] = { 0.0f, 1.0f };
    panner.processStereo (left, right, 2);

    EXPECT_NEAR (left[0], c.leftFromLeft, 1e-6f) << "pan " << c.pan;
    EXPECT_NEAR (left[1], c.leftFromRight, 1e-6f) << "pan " << c.pan;
    EXPECT_NEAR (right[0], c.rightFromLeft, 1e-6f) << "pan " << c.pan;
    EXPECT_NEAR (right[1], c.rightFromRight, 1e-6f) << "pan " << c.pan;
}

INSTANTIATE_TEST_SUITE_P (Pans, PannerSpreadLaw, ::testing::Values (
    SpreadCase { 0.0f,  1.0f, 0.0f, 0.0f, 1.0f },       // image unchanged
    SpreadCase { 0.5f,  0.75f, 0.0f, 0.75f, 1.0f },     // left input in the middle, right stays right
    SpreadCase { -0.5f, 1.0f, 0.75f, 0.0f, 0.75f },
    SpreadCase { 1.0f,  0.0f, 0.0f, 1.0f, 1.0f },       // both on the right
    SpreadCase { 3.0f,  0.0f, 0.0f, 1.0f, 1.0f },
    SpreadCase { -1.0f, 1.0f, 1.0f, 0.0f, 0.0f }));     // both on the left

TEST (Panner, UnitsAllocateNothingWhileProcessing)
{
    DSP::Panner panner (48000.0f);
    DSP::VAFilter filter (48000.0f, 2, DSP::VAFilter::highPass);
    std::vector<float> left (512, 0.5f), right (512, -0.5f);

    kvtest::AllocationCounter counter;
    panner.setPan (0.3f);
    panner.processStereo (left.data(), right.data(), 512);
    filter.setFc_Hz (2000.0f);

    for (int i = 0; i < 512; ++i)
        left[(size_t) i] = filter.tick (left[(size_t) i], 0) + filter.tick (right[(size_t) i], 1);

    EXPECT_EQ (counter.count(), 0u);
}

} // namespace FilterAndPannerTestFile
