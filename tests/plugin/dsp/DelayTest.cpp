/*
 * Drives the delay unit with noise, single impulses and silence and compares what comes out with
 * values worked out by hand. The tests of the sound set the parameters, call reset so that the
 * targets hold from the first sample, and then process in blocks. Where a parameter is set after
 * the reset, the gradual way to its target is what is being tested. Many comparisons are exact, so
 * even a rounding difference in the unit would fail them.
 */
#include <gtest/gtest.h>

#include "plugin/dsp/Delay.h"
#include "support/CountingAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DelayTestFile
{

namespace
{
    /** Runs a buffer through the unit in blocks as a host would. */
    void processInBlocks (DSP::Delay& delay, juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        // Works in place, and the last block may be shorter: 1100 samples in blocks of 512 run as
        // 512, 512 and 76.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            // Room for eight channel pointers, so a buffer may have no more channels than that.
            float* channels[8];

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                channels[c] = buffer.getWritePointer (c, start);

            delay.processBuffer (channels, buffer.getNumChannels(), n);
        }
    }

    // Values from -1 up to, but not including, 1. The same seed gives the same buffer, so a
    // failure can be repeated.
    juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }
}

// The expected length is the rate times the time in seconds: 96000 * 2.7 gives 259200 samples.
struct DelayLengthCase
{
    float sampleRate;
    float delay_mS;
    int expectedSamples;
};

class DelayLength : public ::testing::TestWithParam<DelayLengthCase> {};

TEST_P (DelayLength, DelaysByExactlyItsLengthAndAddsNothingElse)
{
    const auto& c = GetParam();
    DSP::Delay delay (c.sampleRate, 2, false, false);
    // Full mix leaves only the echo and no feedback leaves only one of it, so the output should be
    // the input moved by the delay and nothing more.
    delay.setMix (1.0f);
    delay.setFeedback (0.0f);
    delay.setDelayTime_mS (c.delay_mS);
    delay.reset();

    const int inputLength = 3000;
    const auto input = noise (2, inputLength, 7);
    // The 500 samples after the echo show whether anything is left sounding behind it.
    juce::AudioBuffer<float> buffer (2, c.expectedSamples + inputLength + 500);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, input, ch, 0, inputLength);

    processInBlocks (delay, buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        int mismatches = 0;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Negative until the echo begins, and past the input's end after it; silence is
            // expected in both places.
            const int source = i - c.expectedSamples;
            const float expected = (source >= 0 && source < inputLength) ? input.getSample (ch, source) : 0.0f;

            // Each mismatch is counted but only the first four are printed, so a wrong length does
            // not flood the log with thousands of lines.
            if (buffer.getSample (ch, i) != expected && ++mismatches < 5)
                ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << buffer.getSample (ch, i) << " != " << expected;
        }

        EXPECT_EQ (mismatches, 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, DelayLength, ::testing::Values (
    DelayLengthCase { 48000.0f, 1000.0f, 48000 },
    DelayLengthCase { 44100.0f, 500.0f, 22050 },
    DelayLengthCase { 96000.0f, 2700.0f, 259200 },      // the longest time, at 96 kHz still inside the ring
    DelayLengthCase { 44100.0f, 1000.0f, 44100 }));

TEST (Delay, MixZeroPassesTheInputUnchanged)
{
    // Both switches, strong feedback and full saturation are on, so an exact match shows that none
    // of them reaches the dry signal.
    DSP::Delay delay (44100.0f, 2, true, true);
    delay.setMix (0.0f);
    delay.setFeedback (0.9f);
    delay.setSaturation (1.0f);
    delay.setDelayTime_mS (10.0f);
    delay.reset();

    const auto input = noise (2, 20000, 3);
    auto buffer = input;
    processInBlocks (delay, buffer, 333);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << ":" << i;
}

TEST (Delay, FeedbackRepeatsTheEchoScaledEachTime)
{
    DSP::Delay delay (48000.0f, 1, false, false);
    delay.setMix (1.0f);
    delay.setFeedback (0.5f);
    delay.setDelayTime_mS (1000.0f);
    delay.reset();

    // Ten samples longer than four delay times, so that the fourth echo, at 192000, is still
    // inside.
    juce::AudioBuffer<float> buffer (1, 4 * 48000 + 10);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    processInBlocks (delay, buffer);

    // Powers of two are held exactly in a float, which is why the halved echoes can be compared
    // without a tolerance.
    EXPECT_EQ (buffer.getSample (0, 48000), 1.0f);
    EXPECT_EQ (buffer.getSample (0, 96000), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 144000), 0.25f);
    EXPECT_EQ (buffer.getSample (0, 192000), 0.125f);
    EXPECT_NEAR (buffer.getMagnitude (0, 1, 47999), 0.0f, 0.0f);
}

TEST (Delay, RampsReachTheirTargetsInFiftyMilliseconds)
{
    DSP::Delay delay (44100.0f, 1, false, false);
    // 50 ms at 44100 Hz is 2205 samples.
    ASSERT_EQ (delay.getRampLength(), 2205);
    delay.setMix (0.0f);
    delay.setFeedback (0.0f);
    delay.reset();
    ASSERT_EQ (delay.getMix().current, 0.0f);

    delay.setMix (1.0f);
    delay.setFeedback (0.8f);
    delay.setSaturation (0.5f);

    // One sample short of the full ramp, so the values must be just below their targets: the
    // feedback is at 0.8 * 2204 / 2205, about 0.7996.
    juce::AudioBuffer<float> buffer (1, 2204);
    buffer.clear();
    processInBlocks (delay, buffer, 100);

    EXPECT_LT (delay.getMix().current, 1.0f);
    EXPECT_NEAR (delay.getMix().current, 2204.0f / 2205.0f, 1e-4f);
    EXPECT_NEAR (delay.getFeedback().current, 0.8f * 2204.0f / 2205.0f, 1e-4f);

    juce::AudioBuffer<float> oneMore (1, 1);
    oneMore.clear();
    processInBlocks (delay, oneMore);

    // The last step has to land on the target itself, not merely close to it, hence the exact
    // comparison.
    EXPECT_EQ (delay.getMix().current, 1.0f);
    EXPECT_EQ (delay.getFeedback().current, 0.8f);
    EXPECT_EQ (delay.getSaturation().current, 0.5f);
}

TEST (Delay, ADelayTimeChangeGlidesWithTheSmoothingCoefficient)
{
    const float rate = 48000.0f;
    DSP::Delay delay (rate, 1, false, false);
    // Called before the time is set, so the glide starts from 0.
    delay.reset();

    const double c = (double) 0.37f / (0.1 * rate);
    EXPECT_FLOAT_EQ (delay.getDelayTimeCoefficient(), (float) c);

    // Changes only the target; the current time moves when samples are processed.
    delay.setDelayTime_mS (100.0f);
    EXPECT_EQ (delay.getCurrentDelayTime_mS(), 0.0f);

    // 4800 samples at a coefficient of about 0.000077 bring the time to roughly 30.9 ms of the
    // 100.
    juce::AudioBuffer<float> buffer (1, 4800);
    buffer.clear();
    processInBlocks (delay, buffer);

    // After k samples the time is 100 (1 - (1 - c)^k): no jump, a glide.
    EXPECT_NEAR (delay.getCurrentDelayTime_mS(), 100.0 * (1.0 - std::pow (1.0 - c, 4800.0)), 0.05);
    EXPECT_LT (delay.getCurrentDelayTime_mS(), 100.0f);

    delay.reset();
    EXPECT_EQ (delay.getCurrentDelayTime_mS(), 100.0f);
}

TEST (Delay, ResetJumpsToTargetsAndSilencesTheRings)
{
    DSP::Delay delay (48000.0f, 2, true, true);
    delay.setMix (1.0f);
    delay.setDelayTime_mS (10.0f);
    delay.reset();

    // Fills the rings with sound, so that the reset has something to silence.
    auto buffer = noise (2, 2000, 11);
    processInBlocks (delay, buffer);

    delay.setMix (0.25f);
    delay.reset();
    EXPECT_EQ (delay.getMix().current, 0.25f);
    EXPECT_FALSE (delay.getMix().isRamping());

    // 2000 samples are more than four times the delay of 480, and the mix of 0.25 lets the echo
    // through, so any remains would be heard.
    juce::AudioBuffer<float> silence (2, 2000);
    silence.clear();
    processInBlocks (delay, silence);
    EXPECT_EQ (silence.getMagnitude (0, 2000), 0.0f);
}

TEST (Delay, SaturationShapesTheEchoWithTheRationalTanh)
{
    DSP::Delay delay (48000.0f, 1, false, true);
    delay.setMix (1.0f);
    delay.setSaturation (1.0f);
    delay.setDelayTime_mS (1000.0f);
    delay.reset();

    // One sample longer than the delay, so the echo of the impulse is the last sample.
    juce::AudioBuffer<float> buffer (1, 48001);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    processInBlocks (delay, buffer);

    // Full saturation: u = 0.5 * 2.6 = 1.3, echo = u (u^2 + 27) / (9 u^2 + 27).
    const double u = 0.5 * (1.0 + 1.5999999 * 1.0);
    // With u = 1.3 this is 37.297 / 42.21, about 0.8836.
    EXPECT_NEAR (buffer.getSample (0, 48000), u * (u * u + 27.0) / (9.0 * u * u + 27.0), 1e-5);
}

TEST (Delay, TempoAndNoteValueSetTheTargetTime)
{
    DSP::Delay delay (48000.0f, 1, false, false);
    delay.setNoteValue (0.5f);
    // The time is 60000 / tempo * note value. Before a tempo is set the results fit 120 beats a
    // minute: 500 ms for 1 and 250 ms for 0.5.
    EXPECT_FLOAT_EQ (delay.getTargetDelayTime_mS(), 250.0f);

    // A note value of 0 would give no delay at all; it is taken as 1.
    delay.setNoteValue (0.0f);
    EXPECT_EQ (delay.getNoteValue(), 1.0f);
    EXPECT_FLOAT_EQ (delay.getTargetDelayTime_mS(), 500.0f);

    delay.setShouldBeTempoSynced (true);
    delay.setTempo (60.0);
    EXPECT_FLOAT_EQ (delay.getTargetDelayTime_mS(), 1000.0f);
}

TEST (Delay, ProcessingAllocatesNothing)
{
    DSP::Delay delay (48000.0f, 2, true, true);
    delay.setMix (0.7f);
    delay.setFeedback (0.6f);
    delay.setSaturation (0.3f);
    delay.setLowCut_Hz (100.0f);
    delay.setHighCut_Hz (8000.0f);
    delay.setDelayTime_mS (123.0f);
    // Made before the counter starts, so the buffer's own memory is not counted.
    auto buffer = noise (2, 4096, 5);

    kvtest::AllocationCounter counter;
    processInBlocks (delay, buffer);
    // Changed while counting: setting new targets, and the ramp and glide that follow, must not
    // allocate either.
    delay.setMix (0.2f);
    delay.setDelayTime_mS (300.0f);
    processInBlocks (delay, buffer);

    EXPECT_EQ (counter.count(), 0u);
}

} // namespace DelayTestFile
