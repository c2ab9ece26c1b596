// Effect states built to hurt the XML reader (a processing instruction that made it loop for
// ever, a truncated UTF-8 sequence that made it read past the state) are refused quickly, and
// the effect keeps its settings.

#include <gtest/gtest.h>

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "support/KVBoundedRun.h"

#include <algorithm>
#include <memory>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UntrustedEffectStateTestFile
{

namespace
{
    /** The state inside a finding: the fuzzer put its own bytes before the framework's
        "VC2!" mark. */
    juce::MemoryBlock stateOf (const char* name)
    {
        juce::MemoryBlock input;
        juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/effect_state").getChildFile (name).loadFileAsData (input);

        const auto* bytes = static_cast<const char*> (input.getData());
        const char magic[] = "VC2!";
        const auto* mark = std::search (bytes, bytes + input.getSize(), magic, magic + 4);
        return { mark, (size_t) (bytes + input.getSize() - mark) };
    }

    template <typename Effect>
    bool keepsItsSettings (const juce::MemoryBlock& state)
    {
        auto effect = std::make_unique<Effect>();
        effect->setParameter (0, 0.25f);

        std::vector<float> before;
        for (int i = 0; i < effect->getNumParameters(); ++i)
            before.push_back (effect->getParameter (i));

        effect->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < effect->getNumParameters(); ++i)
            if (effect->getParameter (i) != before[(size_t) i])
                return false;

        return true;
    }
}

TEST (UntrustedEffectStateDeathTest, TheFuzzFindingsAreRefusedAndTheSettingsStay)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto* name : { "KVF-1_pi_in_state", "KVF-2_invalid_utf8_state", "KVF-13b_doctype_pi_state" })
    {
        const auto state = stateOf (name);
        ASSERT_GT (state.getSize(), 8u) << name;

        EXPECT_EXIT (kvtest::runBounded ([&state]
        {
            return keepsItsSettings<DelayAudioProcessor> (state) && keepsItsSettings<ReverbAudioProcessor> (state);
        }), ::testing::ExitedWithCode (0), "") << name;
    }
}

TEST (UntrustedEffectState, AValidStateStillRestores)
{
    DelayAudioProcessor source;
    source.setParameter (0, 0.25f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    DelayAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored.getParameter (0), source.getParameter (0));
}

} // namespace UntrustedEffectStateTestFile
