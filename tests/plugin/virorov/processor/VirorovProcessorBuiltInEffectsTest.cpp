// The equaliser and the pitch shifter in the sampler's effect chain: put into slots with saved
// states, they play the notes transposed and filtered, and they come back with their settings
// when the sampler's state is restored.

#include <gtest/gtest.h>

#include "support/plugin/ProcessorFixture.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorBuiltInEffectsTestFile
{

using namespace proc;

namespace
{
    constexpr int shifterSlot = 2, eqSlot = 3;

    /** An equaliser whose low pass sits at 300 Hz. */
    juce::MemoryBlock equaliserState()
    {
        ParametricEQ eq;
        const int index = ParametricEQ::getParameterNumber (8, 0);
        eq.setParameter (index, (float) eq.getFilterParameter (8, 0)->getNormedValueFromValue (300.0));
        juce::MemoryBlock state;
        eq.getStateInformation (state);
        return state;
    }

    /** A shifter an octave up. */
    juce::MemoryBlock shifterState()
    {
        PitchShifterAudioProcessor shifter (2);
        shifter.setParameter (PitchShifterAudioProcessor::semitoneParam, 1.0f);
        juce::MemoryBlock state;
        shifter.getStateInformation (state);
        return state;
    }

    /** A saved effect chain (the "FILTERGRAPH" a preset keeps): the shifter, and the
        equaliser bypassed, each with its saved state. */
    std::unique_ptr<juce::XmlElement> savedChain()
    {
        juce::ValueTree chain (FX::Ids::fxChain);
        chain.setProperty (FX::Ids::outputGain, 1.0, nullptr);
        FX::appendEmptySlots (chain, 5);

        const auto put = [&chain] (int slot, const juce::PluginDescription& d, const juce::MemoryBlock& state, bool bypassed)
        {
            auto node = FX::addFxToChain (chain, *d.createXml(), slot, false, false);
            node.setProperty (FX::Ids::state, state.toBase64Encoding(), nullptr);
            FX::setBypassed (node, bypassed);
        };

        put (shifterSlot, PitchShifterAudioProcessor::getPluginDescription(), shifterState(), false);
        put (eqSlot, ParametricEQ::getPluginDescription(), equaliserState(), true);

        FilterGraph graph (chain, true);
        kvtest::pumpUntil ([&] { return graph.isReadyForProcessing(); });
        return graph.createXml (nullptr);
    }

    juce::MidiBuffer heldNote (double seconds)
    {
        juce::MidiBuffer events;
        sampler::noteOn (events, 0, 69);
        sampler::noteOff (events, (int) (seconds * rate), 69);
        return events;
    }

    /** The pitch and level of a held 441 Hz note through the chain, after the shifter's latency. */
    std::pair<double, double> playNote (Processor& p)
    {
        const auto out = render (p, (int) (1.2 * rate), heldNote (1.1));
        const int from = p.getGraph().getProcessorForNode (shifterSlot + 1)->getLatencySamples() + (int) (0.3 * rate);
        const int to = (int) (1.1 * rate);
        return { tone::frequencyOf (out, 0, from, to, rate), tone::rms (out, 0, from, to) };
    }
}

TEST (VirorovProcessor, TheEqualiserAndThePitchShifterPlayInItsChainAndComeBackWithItsState)
{
    LoadedProcessor loaded ({ "Plain", "With effects" });
    auto& processor = loaded.processor;

    // The second preset carries the saved chain; choosing it builds the chain from it.
    const auto chainXml = savedChain();
    ASSERT_NE (chainXml, nullptr);
    processor.getSound()->getPreset (1)->setFilterGraphData (Preset::makeFilterGraphData (*chainXml));
    ASSERT_TRUE (processor.setActivePreset (1));
    settle (processor);

    auto* shifter = dynamic_cast<PitchShifterAudioProcessor*> (processor.getGraph().getProcessorForNode (shifterSlot + 1));
    auto* eq = dynamic_cast<ParametricEQ*> (processor.getGraph().getProcessorForNode (eqSlot + 1));
    ASSERT_NE (shifter, nullptr);
    ASSERT_NE (eq, nullptr);
    EXPECT_TRUE (shifter->hasShifter());
    EXPECT_GT (shifter->getLatencySamples(), 0);
    EXPECT_NEAR (eq->getFilterParameter (39), 300.0, 0.01);

    const auto [shifted, level] = playNote (processor);
    EXPECT_NEAR (tone::semitones (shifted, 882.0), 0.0, 0.05) << shifted << " Hz";

    // The low pass at 300 Hz takes the octave-up note down by more than 30 dB.
    auto slot = processor.getFxChainTree().getChild (eqSlot);
    FX::setBypassed (slot, false);
    settle (processor);
    const auto [filtered, filteredLevel] = playNote (processor);
    EXPECT_LT (filteredLevel, level * 0.03);

    // The sampler's state brings the chain back with both effects' settings.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    Processor restored (false);
    prepare (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    settle (restored);

    auto* restoredShifter = dynamic_cast<PitchShifterAudioProcessor*> (restored.getGraph().getProcessorForNode (shifterSlot + 1));
    auto* restoredEq = dynamic_cast<ParametricEQ*> (restored.getGraph().getProcessorForNode (eqSlot + 1));
    ASSERT_NE (restoredShifter, nullptr);
    ASSERT_NE (restoredEq, nullptr);
    EXPECT_EQ (restoredShifter->getParameter (PitchShifterAudioProcessor::semitoneParam), 1.0f);
    EXPECT_NEAR (restoredEq->getFilterParameter (39), 300.0, 0.01);

    auto restoredSlot = restored.getFxChainTree().getChild (eqSlot);
    FX::setBypassed (restoredSlot, true);
    settle (restored);
    const auto [again, againLevel] = playNote (restored);
    EXPECT_NEAR (tone::semitones (again, 882.0), 0.0, 0.05) << again << " Hz";
    EXPECT_GT (againLevel, 0.05);
}

} // namespace VirorovProcessorBuiltInEffectsTestFile
