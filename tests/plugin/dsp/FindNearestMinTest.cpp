#include <gtest/gtest.h>

#include "plugin/dsp/FindNearestMin.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FindNearestMinTestFile
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** A sine with a period of 100 samples: it rises through zero at 0, 100, 200, ... */
    juce::AudioBuffer<float> sine (int numChannels, int numSamples, int offset = 0)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) std::sin (2.0 * pi * (i - (c == 0 ? 0 : offset)) / 100.0));

        return buffer;
    }
}

TEST (FindNearestMin, FindsTheNearestRisingZeroSearchingOutwardsFromThePosition)
{
    const auto buffer = sine (1, 1000);
    const std::pair<int, int> cases[] = {
        { 130, 100 },
        { 170, 200 },
        { 150, 200 },   // equally near: the forward candidate is one step ahead
        { 149, 100 },
        { 200, 200 },   // the position itself first
        { 3, 100 },     // 0 is not a candidate: it has no sample before it
        { 990, 900 },
    };

    for (const auto& [position, expected] : cases)
        EXPECT_EQ (DSP::findNearestMin (buffer, position, false), expected) << "from " << position;
}

TEST (FindNearestMin, AnswersMinusOneWithoutARisingZero)
{
    juce::AudioBuffer<float> falling (1, 500);
    for (int i = 0; i < 500; ++i)
        falling.setSample (0, i, 1.0f - (float) i / 250.0f);          // passes zero, but falling

    EXPECT_EQ (DSP::findNearestMin (falling, 250, false), -1);

    juce::AudioBuffer<float> silent (2, 500);
    silent.clear();
    EXPECT_EQ (DSP::findNearestMin (silent, 250, true), -1);
    EXPECT_EQ (DSP::findFirstNonZeroSample (silent.getArrayOfReadPointers(), 2, 500), -1);
    EXPECT_EQ (DSP::findLastNonZeroSample (silent.getArrayOfReadPointers(), 2, 500), -1);
}

TEST (FindNearestMin, StereoWithoutACommonPointFallsBackToTheFirstChannel)
{
    const auto inPhase = sine (2, 1000, 0);
    EXPECT_EQ (DSP::findNearestMin (inPhase, 330, false), 300);

    const auto shifted = sine (2, 1000, 25);    // the second channel crosses 25 samples later
    EXPECT_EQ (DSP::findNearestMin (shifted, 330, false), 300);
}

TEST (FindNearestMin, SkipsSilentEdgesAndFindsThem)
{
    juce::AudioBuffer<float> buffer (1, 1000);
    buffer.clear();
    for (int i = 300; i < 700; ++i)
        buffer.setSample (0, i, (float) std::sin (2.0 * pi * (i - 300) / 100.0));

    const auto* const* data = buffer.getArrayOfReadPointers();
    EXPECT_EQ (DSP::findFirstNonZeroSample (data, 1, 1000), 301);
    EXPECT_EQ (DSP::findLastNonZeroSample (data, 1, 1000), 699);

    EXPECT_EQ (DSP::findNearestMin (buffer, 360, true), 400);
    EXPECT_EQ (DSP::findNearestMin (buffer, 0, true), 400);     // 300 starts from silence: it does not rise

    buffer.setSample (0, 900, std::nanf (""));
    EXPECT_EQ (DSP::findLastNonZeroSample (data, 1, 1000), 900);
}

} // namespace FindNearestMinTestFile
