// The equaliser and the pitch shifter as slots of the effects host: made by the built-in format
// from a saved chain's descriptions and states, they filter and transpose what passes, and the
// host's saved state brings them back with their settings.

#include "HostTestSupport.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/host/PluginHostSettings.h"
#include "support/plugin/ToneMeasure.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BuiltInEqAndShifterChainTestFile
{

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int lowPass = 8;

    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    /** An equaliser whose low pass sits at 1 kHz, and a shifter a fifth down. */
    juce::MemoryBlock equaliserState()
    {
        ParametricEQ eq;
        eq.setParameter (ParametricEQ::getParameterNumber (lowPass, 0),
                         (float) eq.getFilterParameter (lowPass, 0)->getNormedValueFromValue (1000.0));
        return stateOf (eq);
    }

    juce::MemoryBlock shifterState()
    {
        PitchShifterAudioProcessor shifter (2);
        shifter.setParameter (PitchShifterAudioProcessor::semitoneParam, 5.0f / 24.0f);
        return stateOf (shifter);
    }

    /** A saved chain: the equaliser in the first slot, the shifter in the second. */
    juce::ValueTree savedChain()
    {
        auto chain = kvtest::makeChain (5);
        kvtest::putPlugin (chain, 0, ParametricEQ::getPluginDescription())
            .setProperty (FX::Ids::state, equaliserState().toBase64Encoding(), nullptr);
        kvtest::putPlugin (chain, 1, PitchShifterAudioProcessor::getPluginDescription())
            .setProperty (FX::Ids::state, shifterState().toBase64Encoding(), nullptr);
        return chain;
    }

    /** 440 Hz and 6 kHz together, through the graph in host blocks. */
    juce::AudioBuffer<float> play (FilterGraph& graph, double seconds)
    {
        const int length = (int) (seconds * rate);
        juce::AudioBuffer<float> audio (2, length);

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate)
                                                 + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 6000.0 * i / rate)));

        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, juce::jmin (block, length - start));
            graph.processBlockThreadSafe (part, midi, false);
        }

        return audio;
    }

    struct EqShifterChainFixture : public ::testing::Test
    {
        EqShifterChainFixture()  { PluginHostSettings::deleteInstance(); }
        ~EqShifterChainFixture() { PluginHostSettings::deleteInstance(); }

        kvtest::HostSandbox sandbox;
    };
}

TEST_F (EqShifterChainFixture, ASavedChainBringsBackBothEffectsThatFilterAndTranspose)
{
    auto chain = savedChain();
    FilterGraph graph (chain, true);
    graph.configureChannelsAndPrepareToPlay (2, 2, rate, block, nullptr);
    kvtest::settle (graph);

    auto* eq = dynamic_cast<ParametricEQ*> (graph.getProcessorForNode (1));
    auto* shifter = dynamic_cast<PitchShifterAudioProcessor*> (graph.getProcessorForNode (2));
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (shifter, nullptr);
    EXPECT_NEAR (eq->getFilterParameter (39), 1000.0, 0.01);
    EXPECT_EQ (shifter->getParameter (PitchShifterAudioProcessor::semitoneParam), 5.0f / 24.0f);
    EXPECT_EQ (eq->getSampleRate(), rate);
    EXPECT_TRUE (shifter->hasShifter());

    // 440 Hz comes out a fifth lower, and alone: the 6 kHz tone, as loud, would add zero
    // crossings of its own.
    const auto out = play (graph, 1.2);
    const int from = shifter->getLatencySamples() + (int) (0.3 * rate);

    for (int ch = 0; ch < 2; ++ch)
    {
        const double measured = tone::frequencyOf (out, ch, from, out.getNumSamples(), rate);
        EXPECT_NEAR (tone::semitones (measured, 440.0 * std::pow (2.0, -7.0 / 12.0)), 0.0, 0.05) << measured << " Hz";
        EXPECT_GT (tone::rms (out, ch, from, out.getNumSamples()), 0.05);
    }
}

TEST_F (EqShifterChainFixture, TheEffectsHostsStateRoundTripsBothEffects)
{
    // The first host stays: a host deletes the plug-in manager when it goes.
    KorvanthellAudioProcessor host (false);
    auto hostChain = host.getFxChainTree();
    kvtest::putPlugin (hostChain, 0, ParametricEQ::getPluginDescription());
    kvtest::putPlugin (hostChain, 3, PitchShifterAudioProcessor::getPluginDescription());
    kvtest::settle (host.getGraph());

    auto* eq = host.getGraph().getProcessorForNode (1);
    auto* shifter = host.getGraph().getProcessorForNode (4);
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (shifter, nullptr);
    eq->setParameter (ParametricEQ::getParameterNumber (2, 2), 0.8f);
    eq->setParameter (ParametricEQ::getParameterNumber (7, ParametricEQ::soloSlot), 1.0f);
    shifter->setParameter (PitchShifterAudioProcessor::centParam, 0.7f);
    shifter->setParameter (PitchShifterAudioProcessor::mixParam, 0.4f);

    const auto state = stateOf (host);
    KorvanthellAudioProcessor restored (false);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    kvtest::settle (restored.getGraph());

    auto* restoredEq = restored.getGraph().getProcessorForNode (1);
    auto* restoredShifter = restored.getGraph().getProcessorForNode (4);
    ASSERT_NE (dynamic_cast<ParametricEQ*> (restoredEq), nullptr);
    ASSERT_NE (dynamic_cast<PitchShifterAudioProcessor*> (restoredShifter), nullptr);

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (restoredEq->getParameter (i), eq->getParameter (i)) << i;

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (restoredShifter->getParameter (i), shifter->getParameter (i)) << i;

    EXPECT_EQ (stateOf (*restoredEq), stateOf (*eq));
    EXPECT_EQ (stateOf (*restoredShifter), stateOf (*shifter));
}

TEST (KorvanthellPluginFormat, MakesTheEqualiserAndThePitchShifterButListsOnlyTheEqualiser)
{
    for (const auto& d : { ParametricEQ::getPluginDescription(), PitchShifterAudioProcessor::getPluginDescription() })
    {
        const auto instance = KorvanthellPluginFormat::createBuiltIn (d, 96000.0, 128);
        ASSERT_NE (instance, nullptr) << d.name;
        EXPECT_EQ (instance->getSampleRate(), 96000.0);
        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_TRUE (KorvanthellPluginFormat().fileMightContainThisPluginType (d.fileOrIdentifier));
    }

    juce::OwnedArray<juce::PluginDescription> listed;
    KorvanthellPluginFormat (true).findAllTypesForFile (listed, {});
    juce::StringArray identifiers;
    for (auto* d : listed)
        identifiers.add (d->fileOrIdentifier);

    EXPECT_TRUE (identifiers.contains ("IntParametricEQ"));
    EXPECT_FALSE (identifiers.contains ("IntPtchShft"));
}

} // namespace BuiltInEqAndShifterChainTestFile
