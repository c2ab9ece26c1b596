/*
 * Checks the reverb by itself: how it mixes dry and wet, how it restores its state, what it does
 * with one input channel, how its tail dies away and which fixed answers it gives. Most tests
 * compare two runs sample by sample, which works because each run has a fresh effect and noise
 * made from the same seed, so that only the setting under test differs. Parameters are set first,
 * then the effect is prepared, then the buffer is processed in place. One test leaves out the
 * prepare step on purpose.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/ReverbAudioProcessor.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ReverbAudioProcessorTestFile
{

namespace
{
    /** The input run once through a freshly prepared reverb at the given mix. */
    juce::AudioBuffer<float> runAtMix (const juce::AudioBuffer<float>& input, float mix)
    {
        ReverbAudioProcessor effect;
        // Set before the prepare step: the tests compare from sample 0 on, so the mix has to hold
        // from the first block and must not glide there from its default of 0.51.
        effect.setParameter (ReverbAudioProcessor::mixParam, mix);
        effect.setParameter (ReverbAudioProcessor::preDelayParam, 0.1f);
        kvtest::prepareEffect (effect, 44100.0);

        // Processing overwrites its buffer, so a copy is used and the caller keeps the input for
        // the dry part of its sum.
        auto output = input;
        kvtest::processInBlocks (effect, output);
        return output;
    }
}

class ReverbMixLaw : public ::testing::TestWithParam<float> {};

TEST_P (ReverbMixLaw, CrossfadesWetAndDryWithTheQuadraticLaw)
{
    const float m = GetParam();
    const auto input = kvtest::makeNoise (2, 20000, 5);
    // At a mix of 1 the dry gain is 0, so this run is the reverb alone. The second run differs
    // only in its mix, so each of its samples can be predicted from this one and the input.
    const auto wet = runAtMix (input, 1.0f);
    const auto mixed = runAtMix (input, m);

    // At 0.25 the gains are 1.75 * 0.25 = 0.4375 wet and 1.25 * 0.75 = 0.9375 dry; at 0.5 both are
    // 0.75. They add up to more than one between the ends, and the ends give pure dry or pure wet.
    const float wetGain = (2.0f - m) * m;
    const float dryGain = (1.0f + m) * (1.0f - m);

    // The wet signal must be a real reverb, not the input again.
    EXPECT_GT (wet.getRMSLevel (0, 10000, 10000), 0.01f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (mixed.getSample (c, i), wetGain * wet.getSample (c, i) + dryGain * input.getSample (c, i), 2.0e-5f)
                << "mix " << m << " channel " << c << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Mixes, ReverbMixLaw, ::testing::Values (0.25f, 0.5f, 0.9f));

// Here the wet gain is 0 and the dry gain is 1, so the samples must match exactly, with no
// tolerance.
TEST (ReverbAudioProcessor, MixZeroPassesTheDrySignalUnchanged)
{
    const auto input = kvtest::makeNoise (2, 8000, 6);
    const auto output = runAtMix (input, 0.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i));
}

TEST (ReverbAudioProcessor, StateRoundTripRestoresEveryParameter)
{
    ReverbAudioProcessor source;
    // Each value differs from its parameter's default, so a parameter that the load leaves out
    // cannot pass unnoticed.
    const float values[] = { 0.1f, 0.25f, 0.9f, 0.33f, 0.0f, 0.77f, 0.6f };

    for (int i = 0; i < 7; ++i)
        source.setParameter (i, values[i]);

    const auto xml = kvtest::savedState (source);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Reverb-Settings");

    // In the order of the parameter indices, because the loop pairs each name with the value of
    // the same index.
    const char* attributes[] = { "LowDecay", "HighDecay", "Size", "PreDelay", "Width", "Feedback", "Mix" };

    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute (attributes[i], -1.0), values[i]) << attributes[i];

    juce::MemoryBlock block;
    source.getStateInformation (block);

    ReverbAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (restored.getParameter (i), values[i]) << i;

    // Restored and original sound the same.
    kvtest::prepareEffect (source, 44100.0);
    // Neither effect has processed anything yet and both are prepared alike, so a difference in
    // sound could only come from the restored state.
    kvtest::prepareEffect (restored, 44100.0);
    auto a = kvtest::makeNoise (2, 4096, 8);
    auto b = a;
    kvtest::processInBlocks (source, a);
    kvtest::processInBlocks (restored, b);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));
}

TEST (ReverbAudioProcessor, MonoInputFeedsTheReverbFromTheFirstChannelOnly)
{
    auto run = [] (float secondChannelLevel)
    {
        ReverbAudioProcessor effect;
        effect.setParameter (ReverbAudioProcessor::mixParam, 0.7f);
        // Prepared with one input and two outputs, which the next line confirms on the reverb
        // itself.
        kvtest::prepareEffect (effect, 44100.0, 512, 1, 2);
        EXPECT_EQ (effect.getReverb()->getNumInputChannels(), 1);

        auto buffer = kvtest::makeNoise (2, 6000, 4);
        // The noise is the same in both runs; only the second channel is scaled, to silence in one
        // run and left as it is in the other.
        buffer.applyGain (1, 0, buffer.getNumSamples(), secondChannelLevel);
        kvtest::processInBlocks (effect, buffer);
        return buffer;
    };

    const auto quiet = run (0.0f);
    const auto loud = run (1.0f);

    // Only channel 0 is compared, as the second channel already differs at the input. Any leak of
    // that channel into the reverb would show here.
    for (int i = 0; i < quiet.getNumSamples(); ++i)
        ASSERT_EQ (quiet.getSample (0, i), loud.getSample (0, i));
}

struct ReverbExtremeCase
{
    double sampleRate;
    float size, feedback;
};

void PrintTo (const ReverbExtremeCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, size " << c.size << ", feedback " << c.feedback;
}

class ReverbExtremes : public ::testing::TestWithParam<ReverbExtremeCase> {};

TEST_P (ReverbExtremes, TailStaysFiniteAndDecays)
{
    const auto& c = GetParam();
    ReverbAudioProcessor effect;
    effect.setParameter (ReverbAudioProcessor::sizeParam, c.size);
    effect.setParameter (ReverbAudioProcessor::feedbackParam, c.feedback);
    // Fully wet, so the dry impulse is not in the output and the levels measured below belong to
    // the tail.
    effect.setParameter (ReverbAudioProcessor::mixParam, 1.0f);
    effect.setParameter (ReverbAudioProcessor::lowDecayParam, 1.0f);
    effect.setParameter (ReverbAudioProcessor::highDecayParam, 1.0f);
    kvtest::prepareEffect (effect, c.sampleRate);

    // Four seconds. At 44100 Hz that is 176400 samples: the early peak is taken from the first
    // 44100 and the late one from sample 132300 on.
    const int length = (int) (c.sampleRate * 4.0);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    kvtest::processInBlocks (effect, buffer);

    ASSERT_TRUE (kvtest::allFinite (buffer));
    const float early = buffer.getMagnitude (0, 0, length / 4);
    const float late = buffer.getMagnitude (0, 3 * length / 4, length / 4);
    EXPECT_GT (early, 0.001f);
    // A strict comparison of peaks, so a tail that merely holds its level fails as well as one
    // that grows, even with size and feedback at their maximum.
    EXPECT_LT (late, early);
}

INSTANTIATE_TEST_SUITE_P (Settings, ReverbExtremes, ::testing::Values (
    ReverbExtremeCase { 44100.0, 1.0f, 1.0f },
    ReverbExtremeCase { 96000.0, 1.0f, 1.0f },
    ReverbExtremeCase { 192000.0, 1.0f, 1.0f },
    ReverbExtremeCase { 22050.0, 0.0f, 0.0f }));

TEST (ReverbAudioProcessor, AnswersTheFixedQuestionsOfTheEffect)
{
    ReverbAudioProcessor effect;
    EXPECT_EQ (effect.getName(), "Reverb");
    EXPECT_EQ (effect.getNumParameters(), 7);
    EXPECT_EQ (effect.getParameterName (0), "Low Decay");
    EXPECT_EQ (effect.getParameterName (3), "PreDelay");
    // The valid indices are 0 to 6. One past the end must give an empty name rather than a
    // failure.
    EXPECT_EQ (effect.getParameterName (7), juce::String());
    EXPECT_EQ (effect.getParameterText (2), juce::String());
    EXPECT_EQ (effect.getInputChannelName (0), "1");
    EXPECT_EQ (effect.getOutputChannelName (1), "2");
    EXPECT_FALSE (effect.acceptsMidi());
    EXPECT_EQ (effect.getNumPrograms(), 0);

    const float defaults[] = { 0.84f, 0.764f, 0.54f, 0.0f, 1.0f, 0.35f, 0.51f };

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (effect.getParameter (i), defaults[i]) << i;

    const auto d = ReverbAudioProcessor::getPluginDescription();
    EXPECT_EQ (d.name, "Reverb");
    EXPECT_EQ (d.descriptiveName, "Standard Korvanthell Reverb FX");
    EXPECT_EQ (d.fileOrIdentifier, "IntRv");
    EXPECT_EQ (d.uniqueId, 5);
    EXPECT_EQ (d.version, "V1");
    EXPECT_EQ (d.pluginFormatName, "BuiltIn");
}

TEST (ReverbAudioProcessor, BlocksBeforePrepareAreLeftAlone)
{
    // The effect is never prepared. Its default mix of 0.51 would alter the signal, so equal
    // samples mean that the block was passed over altogether.
    ReverbAudioProcessor effect;
    auto buffer = kvtest::makeNoise (2, 256, 2);
    const auto original = buffer;
    kvtest::processInBlocks (effect, buffer);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (1, i), original.getSample (1, i));
}

} // namespace ReverbAudioProcessorTestFile
