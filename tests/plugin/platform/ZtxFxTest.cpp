// The kit's effect calls over the Ztx stream: unusable arguments are refused, the latency
// depends on the sample rate only, and separate input and output buffers of one channel work
// as well as the shifter's in-place stereo.

#include <gtest/gtest.h>

#include "platform/ZtxFx.h"
#include "support/plugin/ToneMeasure.h"

#include <limits>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ZtxFxTestFile
{

TEST (ZtxFx, RefusesUnusableArgumentsAndKeepsTheLastGoodFactor)
{
    EXPECT_EQ (ZtxFxCreate (Ztx::ZtxFxPitchShifter + 1, 2, 44100.0f), nullptr);
    EXPECT_EQ (ZtxFxCreate (Ztx::ZtxFxPitchShifter, 0, 44100.0f), nullptr);
    EXPECT_EQ (ZtxFxCreate (Ztx::ZtxFxPitchShifter, 9, 44100.0f), nullptr);
    EXPECT_EQ (ZtxFxCreate (Ztx::ZtxFxPitchShifter, 2, 500.0f), nullptr);
    EXPECT_EQ (ZtxFxLatencyFrames (500.0f), 0);
    EXPECT_EQ (ZtxFxLatencyFrames (std::numeric_limits<float>::quiet_NaN()), 0);

    // The latency follows the stream's window, which doubles above 32, 64 and 128 kHz.
    EXPECT_EQ (ZtxFxLatencyFrames (32000.0f), ZtxFxLatencyFrames (22050.0f));
    EXPECT_EQ (ZtxFxLatencyFrames (44100.0f), 2 * ZtxFxLatencyFrames (32000.0f));
    EXPECT_EQ (ZtxFxLatencyFrames (48000.0f), ZtxFxLatencyFrames (44100.0f));
    EXPECT_EQ (ZtxFxLatencyFrames (96000.0f), 2 * ZtxFxLatencyFrames (48000.0f));
    EXPECT_EQ (ZtxFxLatencyFrames (192000.0f), 4 * ZtxFxLatencyFrames (48000.0f));

    std::vector<float> data (64, 0.0f);
    float* channels[] = { data.data() };
    EXPECT_EQ (ZtxFxProcessFloat (channels, channels, 64, nullptr, 1.0L, 1.0L), 0);
    ZtxFxDestroy (nullptr);

    // A mono effect, separate input and output: NaN and zero factors keep the octave up.
    constexpr double rate = 48000.0;
    auto effect = ZtxFxCreate (Ztx::ZtxFxPitchShifter, 1, (float) rate);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (ZtxFxProcessFloat (channels, channels, 0, effect, 1.0L, 2.0L), 0);

    const int latency = (int) ZtxFxLatencyFrames ((float) rate);
    const int length = latency + (int) (0.6 * rate);
    const auto input = tone::sine (300.0, rate, length, 1);
    juce::AudioBuffer<float> output (1, length);
    output.clear();

    for (int start = 0, block = 0; start < length; start += 300, ++block)
    {
        const int n = std::min (300, length - start);
        const float* in[] = { input.getReadPointer (0, start) };
        float* out[] = { output.getWritePointer (0, start) };
        const long double factor = block == 0 ? 2.0L : (block % 2 == 0 ? 0.0L : std::numeric_limits<long double>::quiet_NaN());
        ASSERT_EQ (ZtxFxProcessFloat (in, out, n, effect, 1.0L, factor), n);
    }

    ZtxFxDestroy (effect);

    // Silence for the latency, but for the lead of the analysis window (longer when the
    // stream stretches) just before it.
    EXPECT_GT (tone::firstAbove (output, 0, 1.0e-4f), latency - 4096);
    EXPECT_GT (output.getMagnitude (0, latency + 2048, 2048), 0.3f);
    const double measured = tone::frequencyOf (output, 0, latency + (int) (0.2 * rate), length, rate);
    EXPECT_NEAR (tone::semitones (measured, 600.0), 0.0, 0.05) << measured << " Hz";
}

} // namespace ZtxFxTestFile
