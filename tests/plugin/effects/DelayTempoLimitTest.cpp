#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/DelayAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DelayTempoLimitTestFile
{

namespace
{
    /** Noise with a click in front, through the effect in host-sized blocks: every value must
        be a number, and echoes of a signal within -1..1 stay far below 100. */
    void expectFiniteBoundedOutput (DelayAudioProcessor& effect, const char* label)
    {
        auto buffer = kvtest::makeNoise (2, 48000, 7);
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);

        kvtest::processInBlocks (effect, buffer);

        ASSERT_TRUE (kvtest::allFinite (buffer)) << label;
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 100.0f) << label;

        const auto* line = effect.getDelayLine();
        ASSERT_NE (line, nullptr);
        EXPECT_TRUE (std::isfinite (line->getTargetDelayTime_mS())) << label;
        EXPECT_LE (line->getTargetDelayTime_mS(), DelayAudioProcessor::getLongestDelayTime_mS (48000.0)) << label;
    }
}

// The fuzzer's inputs: the host's tempo as a little-endian double at byte 2, its beats per bar
// at byte 10, and the effect's stored state from its "VC2!" mark on.
TEST (DelayTempoLimit, FuzzedStatesAndHostTemposGiveFiniteBoundedOutput)
{
    const juce::File folder (KV_TEST_FIXTURES "/fuzz/effect_state");

    for (const auto* name : { "KVF-5_tempo_1e-300", "KVF-5_fuzzer_tempo" })
    {
        juce::MemoryBlock input;
        ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (input)) << name;
        ASSERT_GT (input.getSize(), 12u) << name;

        const auto* bytes = static_cast<const char*> (input.getData());
        double bpm = 0.0;
        std::memcpy (&bpm, bytes + 2, sizeof (bpm));
        const int numerator = (unsigned char) bytes[10];

        const char magic[] = "VC2!";
        const auto* end = bytes + input.getSize();
        const auto mark = (int) (std::search (bytes, end, magic, magic + 4) - bytes);
        ASSERT_LT (mark, (int) input.getSize()) << name;

        kvtest::TestPlayHead head (bpm, numerator);
        DelayAudioProcessor effect;
        effect.setStateInformation (bytes + mark, (int) input.getSize() - mark);
        ASSERT_GE (effect.getParameter (DelayAudioProcessor::tempoSyncParam), 0.5f) << name;
        effect.setParameter (DelayAudioProcessor::mixParam, 1.0f);
        effect.setParameter (DelayAudioProcessor::feedbackParam, 0.9f);
        effect.setPlayHead (&head);
        kvtest::prepareEffect (effect, 48000.0);

        expectFiniteBoundedOutput (effect, name);
    }
}

TEST (DelayTempoLimit, ALongNoteAtASlowTempoIsCutToTheDelayLine)
{
    struct Case { const char* label; double bpm; int beatsPerBar; float delay; float syncType; };
    const Case cases[] = {
        { "a bar at 1e-300",                 1e-300, 4,    0.0f, 0.0f },
        { "a dotted bar of 64/4 at 1",       1.0,    64,   0.0f, 1.0f },
        { "a bar of 1000/4 at 999",          999.0,  1000, 0.0f, 0.0f },
        { "a bar at 1e300",                  1e300,  4,    0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        kvtest::TestPlayHead head (c.bpm, c.beatsPerBar);
        DelayAudioProcessor effect;
        effect.setParameter (DelayAudioProcessor::mixParam, 1.0f);
        effect.setParameter (DelayAudioProcessor::feedbackParam, 0.9f);
        effect.setParameter (DelayAudioProcessor::delayParam, c.delay);
        effect.setParameter (DelayAudioProcessor::tempoSyncParam, 1.0f);
        effect.setParameter (DelayAudioProcessor::syncTypeParam, c.syncType);
        effect.setPlayHead (&head);
        kvtest::prepareEffect (effect, 48000.0);

        expectFiniteBoundedOutput (effect, c.label);
    }

    // Within the line's length the synced time stays exact: a bar of 4/4 at 60 is 4 s.
    kvtest::TestPlayHead head (60.0, 4);
    DelayAudioProcessor effect;
    effect.setParameter (DelayAudioProcessor::delayParam, 0.0f);
    effect.setPlayHead (&head);
    kvtest::prepareEffect (effect, 48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    kvtest::processInBlocks (effect, buffer);
    EXPECT_FLOAT_EQ (effect.getDelayLine()->getTargetDelayTime_mS(), 4000.0f);
}

} // namespace DelayTempoLimitTestFile
