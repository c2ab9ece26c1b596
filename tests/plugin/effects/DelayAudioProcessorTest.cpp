/*
 * Checks the delay effect by what it does to audio and by what it reports. The parameterised test
 * sends a single impulse through a wet-only delay and finds the first two echoes, whose positions
 * reveal the delay time worked out from the settings and the play head. The other tests read the
 * delay line's target time as the host's tempo and metre change, compare defaults, texts and
 * identity, and cover strong feedback at a low sample rate and blocks outside the prepared state.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/DelayAudioProcessor.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DelayAudioProcessorTestFile
{

namespace
{
    constexpr double rate = 48000.0;

    /** Index of the largest magnitude of channel c within [from, to). */
    int peakIndex (const juce::AudioBuffer<float>& buffer, int c, int from, int to)
    {
        // The comparison is strict, so the earliest of equal peaks wins, and a silent or empty
        // range returns its start.
        int best = from;

        for (int i = from; i < to; ++i)
            if (std::abs (buffer.getSample (c, i)) > std::abs (buffer.getSample (c, best)))
                best = i;

        return best;
    }

    float maxMagnitude (const juce::AudioBuffer<float>& buffer, int c, int from, int to)
    {
        return buffer.getMagnitude (c, from, to - from);
    }
}

//==============================================================================
struct DelayTimeCase
{
    const char* label;
    double bpm;             // 0: no play head at all
    // Beats in a bar as the host reports them; together with bpm it sets how long a bar lasts.
    int beatsPerBar;
    // Normalised. When synced it picks a fraction of a bar: 0 is a whole bar, 0.5 a quarter, 0.8 a
    // sixteenth and 1 a thirty-second. In free time it sets the time directly, 0.5 giving 1350 ms.
    float delay;
    bool synced;
    // 0 is a plain note, 1 dotted (times 3/2), 2 a triplet (times 2/3).
    float syncType;
    double expected_mS;
};

void PrintTo (const DelayTimeCase& c, std::ostream* os) { *os << c.label; }

class DelayImpulseResponse : public ::testing::TestWithParam<DelayTimeCase> {};

TEST_P (DelayImpulseResponse, EchoesLandAtTheTimeTheSettingsAndTheHostTempoGive)
{
    const auto& c = GetParam();
    // Declared before the effect, which is given a pointer to it, so that it is destroyed after
    // the effect.
    kvtest::TestPlayHead head (c.bpm, c.beatsPerBar);
    DelayAudioProcessor effect (2, 1.0f);

    if (c.bpm > 0.0)
        effect.setPlayHead (&head);

    // Fully wet keeps the impulse itself out of the output. The feedback of 0.5 supplies the
    // second echo, and saturation is off so that the ratio of the two can be judged.
    effect.setParameter (DelayAudioProcessor::mixParam, 1.0f);
    effect.setParameter (DelayAudioProcessor::feedbackParam, 0.5f);
    effect.setParameter (DelayAudioProcessor::saturationParam, 0.0f);
    effect.setParameter (DelayAudioProcessor::delayParam, c.delay);
    effect.setParameter (DelayAudioProcessor::tempoSyncParam, c.synced ? 1.0f : 0.0f);
    effect.setParameter (DelayAudioProcessor::syncTypeParam, c.syncType);
    kvtest::prepareEffect (effect, rate);

    // Milliseconds to the nearest whole sample: the triplet's 250 / 3 ms is sample 4000 at 48 kHz.
    const int expected = (int) std::lround (c.expected_mS * rate / 1000.0);
    // Long enough for the second echo at 2 * expected, with 2000 samples after it for the filters'
    // tail.
    juce::AudioBuffer<float> buffer (2, 2 * expected + 2000);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);

    kvtest::processInBlocks (effect, buffer);

    // Stops here on a NaN, since comparisons with one are false and would mislead the peak search
    // below.
    ASSERT_TRUE (kvtest::allFinite (buffer));

    for (int ch = 0; ch < 2; ++ch)
    {
        // Wet only: nothing comes out before the first echo.
        EXPECT_LT (maxMagnitude (buffer, ch, 0, expected - 1), 1.0e-4f) << c.label;

        // The two searches meet halfway between the echoes, so the louder first one cannot hide
        // the second. For an echo at 4000 they cover 0 to 6000 and 6000 to 10000.
        EXPECT_EQ (peakIndex (buffer, ch, 0, expected + expected / 2), expected) << c.label;
        EXPECT_EQ (peakIndex (buffer, ch, expected + expected / 2, buffer.getNumSamples()), 2 * expected) << c.label;

        const float first = std::abs (buffer.getSample (ch, expected));
        const float second = std::abs (buffer.getSample (ch, 2 * expected));
        // Half of it comes round again, through the low and high cuts once more.
        EXPECT_GT (first, 0.5f) << c.label;
        EXPECT_GT (second / first, 0.3f) << c.label;
        // The cuts can only take away from the feedback of 0.5, so the ratio must stay below it.
        EXPECT_LT (second / first, 0.5f) << c.label;
    }
}

// A beat lasts 60000 / bpm ms and the note is a fraction of the bar's beats. 3/4 at 150 gives 3 *
// 1/4 * 400 = 300 ms; the dotted bar at 100 gives 4 * 3/2 * 600 = 3600 ms; the triplet at 120
// gives 4 * 1/16 * 2/3 * 500 = 83.3 ms. The tests are named by index because GoogleTest does not
// allow the spaces and punctuation of the labels in a name.
INSTANTIATE_TEST_SUITE_P (Times, DelayImpulseResponse, ::testing::Values (
    DelayTimeCase { "no play head: 1/4 bar of 4/4 at 120", 0.0, 0, 0.5f, true, 0.0f, 500.0 },
    DelayTimeCase { "host at 90: a beat",                  90.0, 4, 0.5f, true, 0.0f, 2000.0 / 3.0 },
    DelayTimeCase { "3/4 at 150: 1/4 bar is 3/4 beat",     150.0, 3, 0.5f, true, 0.0f, 300.0 },
    DelayTimeCase { "dotted bar of 4/4 at 100: 6 beats",   100.0, 4, 0.0f, true, 1.0f, 3600.0 },
    DelayTimeCase { "1/16 triplet at 120",                 120.0, 4, 0.8f, true, 2.0f, 250.0 / 3.0 },
    DelayTimeCase { "1/32 bar of 7/8 at 140",              140.0, 7, 1.0f, true, 0.0f, 7.0 / 32.0 * 60000.0 / 140.0 },
    DelayTimeCase { "free time ignores the tempo",         77.0, 4, 0.5f, false, 0.0f, 1350.0 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

//==============================================================================
TEST (DelayAudioProcessor, FollowsTempoAndMetreChangesOfTheHost)
{
    kvtest::TestPlayHead head (120.0, 4);
    DelayAudioProcessor effect;
    effect.setPlayHead (&head);
    kvtest::prepareEffect (effect, rate);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // The settings stay at their defaults, synced and a quarter of a bar: one beat of 4/4 at 120,
    // so 500 ms.
    kvtest::processInBlocks (effect, buffer);
    EXPECT_FLOAT_EQ (effect.getDelayLine()->getTargetDelayTime_mS(), 500.0f);

    // Changed without touching the effect, so it must read the play head again while processing.
    head.bpm = 60.0;
    kvtest::processInBlocks (effect, buffer);
    EXPECT_FLOAT_EQ (effect.getDelayLine()->getTargetDelayTime_mS(), 1000.0f);
    // A running delay glides to the new time instead of jumping.
    EXPECT_LT (effect.getDelayLine()->getCurrentDelayTime_mS(), 1000.0f);

    // A quarter of a three-beat bar is 3/4 of a beat, 750 ms at 60 bpm.
    head.numerator = 3;
    kvtest::processInBlocks (effect, buffer);
    EXPECT_FLOAT_EQ (effect.getDelayLine()->getTargetDelayTime_mS(), 750.0f);

    // A host that stops reporting falls back to 4/4 at 120.
    effect.setPlayHead (nullptr);
    kvtest::processInBlocks (effect, buffer);
    EXPECT_FLOAT_EQ (effect.getDelayLine()->getTargetDelayTime_mS(), 500.0f);
}

TEST (DelayAudioProcessor, FreshEffectReportsItsDefaultsAndTexts)
{
    DelayAudioProcessor effect;

    // Both tables are in the order of the parameter indices, so a new or moved parameter has to
    // change them too.
    const float defaults[] = { 0.2f, 0.5f, 0.0f, 0.1f, 0.0f, 1.0f, 1.0f, 0.0f };
    const char* names[] = { "Mix", "Delay", "Feedback", "Saturation", "Low Cut", "High Cut", "Tempo Sync", "Sync Type" };

    ASSERT_EQ (effect.getNumParameters(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (effect.getParameter (i), defaults[i]) << i;
        EXPECT_EQ (effect.getParameterName (i), juce::String (names[i])) << i;
    }

    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::delayParam), "1/4 Note");
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::mixParam), "20 %");
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::tempoSyncParam), "Synced");
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::syncTypeParam), "Note");
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::highCutParam), "1 Hz");
    EXPECT_EQ (effect.getParameterName (8), juce::String());
    EXPECT_EQ (effect.getName(), "Delay");

    // The text joins two parameters: the delay picks 1/32 and the sync type adds the word after
    // it.
    effect.setParameter (DelayAudioProcessor::syncTypeParam, 1.0f);
    effect.setParameter (DelayAudioProcessor::delayParam, 1.0f);
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::delayParam), "1/32 Dotted");

    // Halfway between dotted and triplet there is no name, so the text is empty rather than that
    // of a neighbour.
    effect.setParameter (DelayAudioProcessor::syncTypeParam, 1.5f);
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::syncTypeParam), juce::String());

    effect.setParameter (DelayAudioProcessor::tempoSyncParam, 0.0f);
    effect.setParameter (DelayAudioProcessor::delayParam, 0.5f);
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::delayParam), "0.5 %");
    EXPECT_EQ (effect.getParameterText (DelayAudioProcessor::tempoSyncParam), "Free");
}

TEST (DelayAudioProcessor, DescriptionMatchesWhatChainsNameIt)
{
    const auto d = DelayAudioProcessor::getPluginDescription();
    EXPECT_EQ (d.name, "Delay");
    EXPECT_EQ (d.descriptiveName, "Standard Tarvo delay fx");
    EXPECT_EQ (d.pluginFormatName, "BuiltIn");
    EXPECT_EQ (d.category, "Effect");
    EXPECT_EQ (d.manufacturerName, "Korvanthell");
    EXPECT_EQ (d.version, "2.0");
    EXPECT_EQ (d.fileOrIdentifier, "IntDl");
    EXPECT_EQ (d.uniqueId, 3);
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    DelayAudioProcessor effect;
    juce::PluginDescription filled;
    effect.fillInPluginDescription (filled);
    // JUCE compares only the file or identifier and the unique ID here, so the other fields of the
    // filled description are not covered.
    EXPECT_TRUE (filled.isDuplicateOf (d));
}

TEST (DelayAudioProcessor, StaysStableWhenTheHighCutLiesAboveHalfTheSampleRate)
{
    // At 32 kHz the top of the High Cut range (20 kHz) is above the Nyquist frequency.
    DelayAudioProcessor effect;
    // The high cut stays at its default of 1, the top of its range, which this test depends on.
    // Strong feedback and a short free-running delay send the signal round the loop many times
    // within the two seconds of noise.
    effect.setParameter (DelayAudioProcessor::feedbackParam, 0.95f);
    effect.setParameter (DelayAudioProcessor::tempoSyncParam, 0.0f);
    effect.setParameter (DelayAudioProcessor::delayParam, 0.01f);
    kvtest::prepareEffect (effect, 32000.0);

    auto buffer = kvtest::makeNoise (2, 64000, 3);
    kvtest::processInBlocks (effect, buffer);

    ASSERT_TRUE (kvtest::allFinite (buffer));
    // At a feedback of 0.95 the echoes of a full-scale signal add up to at most about 1 / (1 -
    // 0.95) = 20, so 50 leaves room, while a loop that grows would pass it.
    EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 50.0f);
}

TEST (DelayAudioProcessor, BlocksBeforePrepareOrAfterReleaseAreLeftAlone)
{
    DelayAudioProcessor effect;
    auto buffer = kvtest::makeNoise (2, 512, 9);
    const auto original = buffer;

    // The same buffer goes through before preparing and again after releasing, so the one
    // comparison at the end catches a change made by either pass.
    kvtest::processInBlocks (effect, buffer);
    kvtest::prepareEffect (effect);
    effect.releaseResources();
    kvtest::processInBlocks (effect, buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
}

} // namespace DelayAudioProcessorTestFile
