/*
 * Runs the analogue filter effect from outside, through its parameters, and judges the samples,
 * texts and state that come back. The audio tests share one path: set the parameters, prepare the
 * effect at 48 kHz, send a whole buffer through it in blocks, then look at the same buffer, which
 * now holds the output. One parameterised test compares the settled level of a constant input with
 * a formula, and the others cover bypass, frequency response, channel count, host parameter
 * values, texts and identity. Each test builds its own effect, so no filter state passes between
 * them.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AnalogueLpAudioProcessorTestFile
{

namespace
{
    constexpr double rate = 48000.0;
    constexpr double pi = 3.14159265358979323846;

    juce::AudioBuffer<float> constant (int numChannels, int numSamples, float level)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, numSamples);

        return buffer;
    }

    // Both channels carry the same sine of peak 0.5, starting at phase 0, so one reference level
    // serves for either.
    juce::AudioBuffer<float> sine (double frequency, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = (float) (0.5 * std::sin (2.0 * pi * frequency * i / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }

        return buffer;
    }

    // Inverse of the logarithmic frequency range 20 Hz to 20 kHz: three decades map onto 0..1. For
    // example 2000 Hz gives log10 (100) / 3 = 0.667, and 20 Hz gives 0. A frequency outside the
    // range gives a value outside 0..1, as nothing is clamped here.
    float normalisedFrequencyFor (float hz)
    {
        return std::log10 (hz / 20.0f) / 3.0f;
    }
}

//==============================================================================
struct SettledCase
{
    // Mode 0 is off, 1 low-pass and 2 high-pass; it is a float so that values in between can be
    // tried. The input is the constant sample level fed to both channels.
    float mode, resonance, saturation, gain_dB, input;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettledCase; otherwise a failing case is printed as raw bytes.
void PrintTo (const SettledCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", resonance " << c.resonance << ", saturation " << c.saturation
        << ", gain " << c.gain_dB << " dB, input " << c.input;
}

class AnalogueFilterSettles : public ::testing::TestWithParam<SettledCase> {};

TEST_P (AnalogueFilterSettles, ConstantInputSettlesAtTheLadderLevel)
{
    const auto& c = GetParam();
    AnalogueLpAudioProcessor effect (2);
    effect.setParameter (AnalogueLpAudioProcessor::frequencyParam, normalisedFrequencyFor (2000.0f));
    effect.setParameter (AnalogueLpAudioProcessor::modeParam, c.mode);
    effect.setParameter (AnalogueLpAudioProcessor::resonanceParam, c.resonance);
    effect.setParameter (AnalogueLpAudioProcessor::saturationParam, c.saturation);
    effect.setParameter (AnalogueLpAudioProcessor::gainParam, c.gain_dB);
    kvtest::prepareEffect (effect, rate);

    // Half a second of input, of which only the last sample is judged, so that the filter and the
    // parameter ramps have time to settle.
    auto buffer = constant (2, 24000, c.input);
    kvtest::processInBlocks (effect, buffer);

    // Both responses settle at the input times the gain over (1 + k): the feedback of the
    // last stage takes k of it away, whatever the drive.
    const float expected = c.mode == 0.0f ? c.input
                                          : c.input * std::pow (10.0f, c.gain_dB / 20.0f) / (1.0f + 4.0f * c.resonance);

    // With resonance 0.25 and input 0.3 at 0 dB, k is 4 * 0.25 = 1 and the expected level 0.3 / 2
    // = 0.15. The tolerance scales with the input, here about 0.0003, and its small fixed part
    // keeps it above zero for a silent input.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (buffer.getSample (ch, buffer.getNumSamples() - 1), expected, 1.0e-3f * std::abs (c.input) + 1.0e-6f)
            << "mode " << c.mode << " resonance " << c.resonance << " saturation " << c.saturation;
}

// The off row sets 6 dB and still expects 0.4 back, so gain must not apply there. The high-pass
// row at 3 dB expects 0.2 * 1.413 = 0.283: the gain counts even where the ladder is bypassed.
INSTANTIATE_TEST_SUITE_P (Modes, AnalogueFilterSettles, ::testing::Values (
    SettledCase { 0.0f, 0.5f, 0.8f,  6.0f, 0.4f },    // off
    SettledCase { 1.0f, 0.0f, 0.0f,  0.0f, 0.5f },    // low-pass at its own level
    SettledCase { 1.0f, 0.0f, 1.0f,  0.0f, 0.5f },    // whatever the saturation
    SettledCase { 1.0f, 0.0f, 0.5f, -6.0f, -0.8f },
    SettledCase { 1.0f, 0.25f, 0.3f, 0.0f, 0.3f },
    SettledCase { 2.0f, 0.0f, 0.0f,  0.0f, 0.5f },    // high-pass without resonance bypasses the ladder
    SettledCase { 2.0f, 0.0f, 0.7f,  3.0f, 0.2f },
    SettledCase { 2.0f, 0.5f, 0.0f,  0.0f, 0.6f },
    SettledCase { 1.7f, 0.0f, 0.0f,  0.0f, 0.5f }));  // 1.7 acts as low-pass

TEST (AnalogueLpAudioProcessor, ModeOffLeavesTheBufferUntouched)
{
    AnalogueLpAudioProcessor effect (2);
    effect.setParameter (AnalogueLpAudioProcessor::modeParam, 0.0f);
    // Far from unity, so that any gain leaking into the bypassed signal shows at once. It is also
    // the 0.1 the ramp must have reached at the end: 10^(-20 / 20).
    effect.setParameter (AnalogueLpAudioProcessor::gainParam, -20.0f);
    kvtest::prepareEffect (effect, rate);

    auto buffer = kvtest::makeNoise (2, 4000, 1);
    // Copied first, because the effect writes its output over its input.
    const auto original = buffer;
    kvtest::processInBlocks (effect, buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    // The ramps went on meanwhile: the gain is already at its target.
    EXPECT_FLOAT_EQ (effect.getFilter().outputGain.current, 0.1f);
}

TEST (AnalogueLpAudioProcessor, LowPassPassesLowNotesAndCutsHighOnes)
{
    // Returns output level over input level, 1 meaning unchanged. The mode is not set, so this
    // relies on low-pass being the default.
    auto level = [] (double frequency)
    {
        AnalogueLpAudioProcessor effect (2);
        effect.setParameter (AnalogueLpAudioProcessor::frequencyParam, normalisedFrequencyFor (200.0f));
        kvtest::prepareEffect (effect, rate);

        auto buffer = sine (frequency, 48000);
        kvtest::processInBlocks (effect, buffer);
        // Measures the second half only, leaving out the settling. Both test frequencies fit whole
        // cycles into those 24000 samples (15 at 30 Hz), so the RMS of the input is exactly peak /
        // sqrt (2).
        return buffer.getRMSLevel (0, 24000, 24000) / (0.5f / std::sqrt (2.0f));
    };

    EXPECT_GT (level (30.0), 0.9f);
    // 5 kHz is 25 times the cutoff. One pole would leave about 1/25 = 0.04 and two about 0.0016,
    // so this bound asks for a steeper slope.
    EXPECT_LT (level (5000.0), 0.001f);
}

TEST (AnalogueLpAudioProcessor, OneChannelProcessorFiltersOnlyTheFirstChannel)
{
    // Built for one channel but given a buffer of two: the second must come back bit for bit.
    AnalogueLpAudioProcessor effect (1);
    effect.setParameter (AnalogueLpAudioProcessor::frequencyParam, normalisedFrequencyFor (100.0f));
    kvtest::prepareEffect (effect, rate);

    auto buffer = sine (8000.0, 4800);
    const auto original = buffer;
    kvtest::processInBlocks (effect, buffer);

    EXPECT_LT (buffer.getRMSLevel (0, 2400, 2400), 0.01f);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (buffer.getSample (1, i), original.getSample (1, i));
}

TEST (AnalogueLpAudioProcessor, ReportsGainToTheHostNormalisedButKeepsDecibels)
{
    AnalogueLpAudioProcessor effect;
    auto* gain = effect.getParameters()[AnalogueLpAudioProcessor::gainParam];
    ASSERT_NE (gain, nullptr);

    EXPECT_EQ (gain->getName (100), "Gain");
    // The host's 0..1 spans -96..12 dB, 108 dB in all, so the default of 0 dB sits at 96 / 108.
    EXPECT_NEAR (gain->getDefaultValue(), 96.0f / 108.0f, 1.0e-6f);
    EXPECT_NEAR (gain->getValue(), 96.0f / 108.0f, 1.0e-6f);
    EXPECT_EQ (gain->getText (gain->getValue(), 100), "0.0 dB");

    // 0.5 gives -96 + 54 = -42 dB; 2.0 lies outside the host's range and must be held to the top,
    // 12 dB.
    struct { float normalised, decibels; } cases[] = { { 0.0f, -96.0f }, { 1.0f, 12.0f }, { 0.5f, -42.0f }, { 2.0f, 12.0f } };

    for (auto c : cases)
    {
        gain->setValue (c.normalised);
        EXPECT_NEAR (effect.getParameter (AnalogueLpAudioProcessor::gainParam), c.decibels, 1.0e-4f);
        EXPECT_GE (gain->getValue(), 0.0f);
        EXPECT_LE (gain->getValue(), 1.0f);
    }

    // The effect's own setter and its state keep decibels.
    effect.setParameter (AnalogueLpAudioProcessor::gainParam, -6.0f);
    EXPECT_NEAR (gain->getValue(), 90.0f / 108.0f, 1.0e-6f);
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::gainParam), "-6.0 dB");
    EXPECT_FLOAT_EQ ((float) kvtest::savedState (effect)->getDoubleAttribute ("Gain"), -6.0f);

    // Every other parameter is already 0..1 for the host, except the mode selector.
    auto* mode = effect.getParameters()[AnalogueLpAudioProcessor::modeParam];
    EXPECT_EQ (mode->getNumSteps(), 3);
    // The three modes lie evenly over the host's range: 0 is off, 0.5 low-pass and 1 high-pass,
    // which the effect stores as 0, 1 and 2.
    mode->setValueNotifyingHost (1.0f);
    EXPECT_EQ (effect.getParameter (AnalogueLpAudioProcessor::modeParam), 2.0f);
    EXPECT_EQ (mode->getText (0.5f, 10), "LP");
    EXPECT_NEAR (mode->getValueForText ("Off"), 0.0f, 1.0e-6f);
}

TEST (AnalogueLpAudioProcessor, TextsFollowTheirUnits)
{
    AnalogueLpAudioProcessor effect;
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::frequencyParam), "20.00 kHz");

    // This and the next frequency lie just either side of 1000 Hz, where the text changes unit.
    effect.setParameter (AnalogueLpAudioProcessor::frequencyParam, normalisedFrequencyFor (999.99f));
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::frequencyParam), "999.99 Hz");

    effect.setParameter (AnalogueLpAudioProcessor::frequencyParam, normalisedFrequencyFor (1000.2f));
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::frequencyParam), "1.00 kHz");

    effect.setParameter (AnalogueLpAudioProcessor::resonanceParam, 0.25f);
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::resonanceParam), "25.00%");

    // Fractions are cut off, not rounded: 1.7 reads as mode 1, in agreement with the last settled
    // case above.
    effect.setParameter (AnalogueLpAudioProcessor::modeParam, 1.7f);
    EXPECT_EQ (effect.getParameterText (AnalogueLpAudioProcessor::modeParam), "LP");
    // The indices run from 0 to 4, so 5 is the first invalid one: it must yield an empty text and
    // 0.
    EXPECT_EQ (effect.getParameterText (5), juce::String());
    EXPECT_EQ (effect.getParameter (5), 0.0f);
}

TEST (AnalogueLpAudioProcessor, DescriptionMatchesWhatChainsNameIt)
{
    // Spelled out as literals so that a change to the identity in the processor fails here instead
    // of passing unnoticed.
    const auto d = AnalogueLpAudioProcessor::getPluginDescription();
    EXPECT_EQ (d.name, "Analogue Filter");
    EXPECT_EQ (d.descriptiveName, "Standard Tarvo analogue filter fx");
    EXPECT_EQ (d.fileOrIdentifier, "IntAnalLP");
    EXPECT_EQ (d.uniqueId, 9);
    EXPECT_EQ (d.version, "V1");
    EXPECT_EQ (d.pluginFormatName, "BuiltIn");
    EXPECT_EQ (d.manufacturerName, "Korvanthell");
    EXPECT_EQ (d.category, "Effect");

    AnalogueLpAudioProcessor effect;
    EXPECT_EQ (effect.getName(), "Analogue Filter");
    EXPECT_EQ (effect.getNumParameters(), 5);
}

} // namespace AnalogueLpAudioProcessorTestFile
