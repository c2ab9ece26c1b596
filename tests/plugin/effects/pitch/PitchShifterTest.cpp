// The pitch shifter: transposed tones land at their frequency, the reported latency is the
// delay the output has (and 0 without a shifter), the dry path is aligned with it, nothing is
// allocated while playing, and the texts and factors of its settings.

#include <gtest/gtest.h>

#include "../EffectTestSupport.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "platform/ZtxFx.h"
#include "support/CountingAllocator.h"
#include "support/plugin/HostChecks.h"
#include "support/plugin/ToneMeasure.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PitchShifterTestFile
{

namespace
{
    using Shifter = PitchShifterAudioProcessor;

    /** The stored semitone setting of a whole number of semitones. */
    float semitones (int k)
    {
        return (float) (k + 12) / 24.0f;
    }

    struct ShiftCase
    {
        int semitones;
        double sampleRate;
        int blockSize;
    };

    class PitchShift : public testing::TestWithParam<ShiftCase> {};
}

TEST_P (PitchShift, ASineLandsAtItsTransposedFrequency)
{
    const auto& c = GetParam();
    Shifter shifter (2);
    shifter.setParameter (Shifter::semitoneParam, semitones (c.semitones));
    kvtest::prepareEffect (shifter, c.sampleRate, c.blockSize);
    ASSERT_TRUE (shifter.hasShifter());

    const int length = (int) (1.2 * c.sampleRate);
    auto audio = tone::sine (440.0, c.sampleRate, length);
    kvtest::processInBlocks (shifter, audio, c.blockSize);

    const double expected = 440.0 * std::pow (2.0, c.semitones / 12.0);
    const int from = shifter.getLatencySamples() + (int) (0.2 * c.sampleRate);

    for (int ch = 0; ch < 2; ++ch)
    {
        const double measured = tone::frequencyOf (audio, ch, from, length, c.sampleRate);
        EXPECT_NEAR (tone::semitones (measured, expected), 0.0, 0.05) << "measured " << measured << " Hz";
        EXPECT_NEAR (tone::rms (audio, ch, from, length), 0.5 / std::sqrt (2.0), 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (PitchShifter, PitchShift,
                          testing::Values (ShiftCase { 12, 44100.0, 512 }, ShiftCase { -7, 44100.0, 512 },
                                           ShiftCase { 12, 48000.0, 64 }, ShiftCase { -7, 96000.0, 1024 }),
                          [] (const auto& info)
                          {
                              return (info.param.semitones < 0 ? "Down" : "Up") + std::to_string (std::abs (info.param.semitones))
                                   + "At" + std::to_string ((int) info.param.sampleRate);
                          });

namespace
{
    /** The lag (0..maxLag) at which the output best matches the input. */
    int bestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int maxLag)
    {
        int best = -1;
        double bestScore = -1.0;

        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double score = 0.0;

            for (int i = 0; i + lag < output.getNumSamples(); ++i)
                score += (double) input.getSample (0, i) * output.getSample (0, i + lag);

            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }

        return best;
    }

    /** Noise bursts between silences: a signal whose delay can be read off unambiguously. */
    juce::AudioBuffer<float> bursts (int length, double sampleRate)
    {
        auto audio = kvtest::makeNoise (2, length, 5, 0.4f);

        for (int i = 0; i < length; ++i)
            if (std::fmod (i / sampleRate, 0.25) > 0.1)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, 0.0f);

        return audio;
    }
}

TEST (PitchShifter, TheReportedLatencyIsTheMeasuredDelayAndZeroWithoutAShifter)
{
    Shifter shifter (2);
    EXPECT_EQ (shifter.getLatencySamples(), 0);
    EXPECT_FALSE (shifter.hasShifter());

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        kvtest::prepareEffect (shifter, rate, 256);
        const int latency = shifter.getLatencySamples();
        EXPECT_EQ (latency, (int) ZtxFxLatencyFrames ((float) rate));
        EXPECT_GT (latency, 0);

        // The transposed path, at a factor of 1, is the input delayed by the latency.
        const int length = (int) (1.0 * rate);
        const auto input = bursts (length, rate);
        auto wet = input;
        kvtest::processInBlocks (shifter, wet, 256);
        EXPECT_NEAR (bestLag (input, wet, 2 * latency), latency, 2) << rate;

        // The dry path: mix 0 gives the input delayed by exactly the latency.
        shifter.setParameter (Shifter::mixParam, 0.0f);
        kvtest::prepareEffect (shifter, rate, 256);
        auto dry = input;
        kvtest::processInBlocks (shifter, dry, 100);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (dry.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency)) << i;

        shifter.setParameter (Shifter::mixParam, 1.0f);
    }

    shifter.releaseResources();
    EXPECT_EQ (shifter.getLatencySamples(), 0);
    EXPECT_FALSE (shifter.hasShifter());

    // A rate the kit takes no shifter for: audio passes untouched, no latency.
    kvtest::prepareEffect (shifter, 500.0, 64);
    EXPECT_FALSE (shifter.hasShifter());
    EXPECT_EQ (shifter.getLatencySamples(), 0);
    auto audio = kvtest::makeNoise (2, 300, 9);
    const auto original = audio;
    kvtest::processInBlocks (shifter, audio, 64);

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (audio.getSample (1, i), original.getSample (1, i));
}

TEST (PitchShifter, PlayingAllocatesNothingWhateverTheSettingsAndBlockSizesDo)
{
    struct Preparation { double rate; int blockSize; };

    for (const auto p : { Preparation { 48000.0, 256 }, Preparation { 44100.0, 1 }, Preparation { 96000.0, 4096 } })
    {
        Shifter shifter (2);
        kvtest::prepareEffect (shifter, p.rate, p.blockSize);
        auto audio = kvtest::makeNoise (2, 2048, 4);
        juce::AudioBuffer<float> mono (1, 700);
        mono.clear();
        juce::MidiBuffer midi;

        kvtest::AllocationCounter counter;

        for (int block = 0; block < 80; ++block)
        {
            shifter.setParameter (Shifter::semitoneParam, (float) (block % 25) / 24.0f);
            shifter.setParameter (Shifter::centParam, (float) (block % 7) / 6.0f);
            shifter.setParameter (Shifter::mixParam, (float) (block % 3) / 2.0f);

            // Host blocks shorter and longer than prepared, and a buffer of one channel.
            const int n = 1 + (block * 37) % 2000;
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, 0, n);
            shifter.processBlock (block % 10 == 9 ? mono : part, midi);
        }

        EXPECT_EQ (counter.count(), 0u) << p.rate;
        EXPECT_TRUE (kvtest::allFinite (audio));
        EXPECT_GT (audio.getMagnitude (0, 2048), 0.01f);
    }
}

TEST (PitchShifter, SettingsGiveTheirFactorsAndTexts)
{
    Shifter shifter (2);
    EXPECT_EQ (shifter.getName(), "Pitch Shifter");
    EXPECT_EQ (Shifter::getPitchFactor (0.5f, 0.5f), 1.0);
    EXPECT_EQ (shifter.getParameter (Shifter::mixParam), 1.0f);

    for (int k = -12; k <= 12; ++k)
    {
        EXPECT_NEAR (Shifter::getPitchFactor (semitones (k), 0.5f), std::pow (2.0, k / 12.0), 1.0e-6) << k;
        EXPECT_EQ (shifter.getTextForValue (Shifter::semitoneParam, semitones (k)), juce::String (k) + " Semitones") << k;
    }

    EXPECT_NEAR (Shifter::getPitchFactor (0.5f, 1.0f), std::pow (2.0, 0.1), 1.0e-6);
    EXPECT_EQ (shifter.getTextForValue (Shifter::centParam, 1.0f), "100 Cent");
    EXPECT_EQ (shifter.getTextForValue (Shifter::centParam, 0.256f), "-48 Cent");
    EXPECT_EQ (shifter.getTextForValue (Shifter::mixParam, 0.29f), "29 %");
    EXPECT_EQ (shifter.getTextForValue (Shifter::mixParam, 0.555f), "55 %");

    const auto d = Shifter::getPluginDescription();
    EXPECT_EQ (d.name, "PitchShifter");
    EXPECT_EQ (d.descriptiveName, "Standard Tarvo pitch shifter fx");
    EXPECT_EQ (d.fileOrIdentifier, "IntPtchShft");
    EXPECT_EQ (d.uniqueId, 11);
}

TEST (PitchShifter, PassesTheValidatorsChecks)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    kvtest::HostCheckOptions options;
    options.isInstrument = false;
    options.repetitions = 3;
    options.settleMs = 20;
    kvtest::HostChecks checks ([] { return std::make_unique<Shifter> (2); }, options);
    // (The check of every rate and block size listens for 0.12 s, less than the shifter's
    // latency; the allocation test above covers those preparations.)
    checks.createAndReleaseRepeatedly();
    checks.automateEveryParameter();
    checks.stateRoundTrip();
    checks.parameterChangesFromAnotherThread();
}

} // namespace PitchShifterTestFile
