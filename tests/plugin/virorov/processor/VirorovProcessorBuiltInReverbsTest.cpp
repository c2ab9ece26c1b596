// The convolution reverb and the hybrid reverb in the sampler's effect chain: built from a
// preset's saved chain, they change what the notes sound like, and the sampler's state brings
// the convolution reverb back with its impulse response.

#include <gtest/gtest.h>

#include "support/plugin/ProcessorFixture.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorBuiltInReverbsTestFile
{

using namespace proc;

namespace
{
    constexpr int convolutionSlot = 1, hybridSlot = 2;

    /** HOME and the settings folder in a temporary folder (the reverb keeps presets there). */
    struct ReverbSandbox
    {
        kvtest::TempFolder folder;
        kvtest::ScopedEnv home { "HOME", folder.get().getFullPathName().toRawUTF8() };
        kvtest::ScopedEnv config { "XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8() };
    };

    /** A reverb whose response is a decaying echo series. */
    juce::MemoryBlock convolutionState()
    {
        juce::AudioBuffer<float> ir (2, 22050);
        ir.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < ir.getNumSamples(); i += 2205)
                ir.setSample (c, i, std::pow (0.7f, (float) (i / 2205)));

        auto* preset = new IRPreset();
        preset->setIRSampleData (ir, rate);
        preset->setIRBitsPerSample (24);
        preset->setIRSampleFileName ("echoes.wav");

        ConvolutionReverbProcessor reverb;
        reverb.setCurrentPreset (preset, {});
        juce::MemoryBlock state;
        reverb.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock hybridState()
    {
        HybridReverbProcessor hybrid;
        juce::MemoryBlock state;
        hybrid.getStateInformation (state);
        return state;
    }

    std::unique_ptr<juce::XmlElement> savedChain()
    {
        juce::ValueTree chain (FX::Ids::fxChain);
        chain.setProperty (FX::Ids::outputGain, 1.0, nullptr);
        FX::appendEmptySlots (chain, 5);

        const auto put = [&chain] (int slot, const juce::PluginDescription& d, const juce::MemoryBlock& state)
        {
            auto node = FX::addFxToChain (chain, *d.createXml(), slot, false, false);
            node.setProperty (FX::Ids::state, state.toBase64Encoding(), nullptr);
            FX::setBypassed (node, true);
        };

        put (convolutionSlot, ConvolutionReverbProcessor::getPluginDescription(), convolutionState());
        put (hybridSlot, HybridReverbProcessor::getPluginDescription(), hybridState());

        FilterGraph graph (chain, true);
        kvtest::pumpUntil ([&] { return graph.isReadyForProcessing(); });
        return graph.createXml (nullptr);
    }

    juce::AudioBuffer<float> playNote (Processor& p)
    {
        juce::MidiBuffer events;
        sampler::noteOn (events, 0, 69);
        sampler::noteOff (events, (int) (0.3 * rate), 69);
        return render (p, (int) (0.8 * rate), events);
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        return largest;
    }

    void setBypassed (Processor& p, int slot, bool bypassed)
    {
        auto node = p.getFxChainTree().getChild (slot);
        FX::setBypassed (node, bypassed);
        settle (p);
    }
}

TEST (VirorovProcessor, TheConvolutionAndHybridReverbsPlayInItsChainAndComeBackWithItsState)
{
    ReverbSandbox sandbox;
    LoadedProcessor loaded ({ "Plain", "With reverbs" });
    auto& processor = loaded.processor;

    const auto chainXml = savedChain();
    ASSERT_NE (chainXml, nullptr);
    processor.getSound()->getPreset (1)->setFilterGraphData (Preset::makeFilterGraphData (*chainXml));
    ASSERT_TRUE (processor.setActivePreset (1));
    settle (processor);

    auto* convolution = dynamic_cast<ConvolutionReverbProcessor*> (processor.getGraph().getProcessorForNode (convolutionSlot + 1));
    ASSERT_NE (convolution, nullptr);
    ASSERT_NE (dynamic_cast<HybridReverbProcessor*> (processor.getGraph().getProcessorForNode (hybridSlot + 1)), nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return convolution->getCurrentPreset().isIRSampleValid(); }));
    EXPECT_EQ (convolution->getCurrentPreset().getSampleBuffer().getNumSamples(), 22050);

    const auto dry = playNote (processor);
    ASSERT_GT (dry.getMagnitude (0, 0, dry.getNumSamples()), 0.01f);

    // Each reverb, switched on, changes the sound.
    for (const int slot : { convolutionSlot, hybridSlot })
    {
        setBypassed (processor, slot, false);
        kvtest::pumpFor (200);   // background renders of the response
        const auto wet = playNote (processor);
        EXPECT_GT (largestDifference (dry, wet), 0.01f) << "slot " << slot;
        for (int c = 0; c < wet.getNumChannels(); ++c)
            for (int i = 0; i < wet.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (wet.getSample (c, i)));
        setBypassed (processor, slot, true);
    }

    // The sampler's state brings the reverb back with its response.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    Processor restored (false);
    prepare (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    settle (restored);

    auto* restoredReverb = dynamic_cast<ConvolutionReverbProcessor*> (restored.getGraph().getProcessorForNode (convolutionSlot + 1));
    ASSERT_NE (restoredReverb, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return restoredReverb->getCurrentPreset().isIRSampleValid(); }));
    EXPECT_EQ (restoredReverb->getCurrentPreset().getSampleBuffer().getNumSamples(), 22050);
    EXPECT_EQ (restoredReverb->getCurrentPreset().getIRSampleFileName(), "echoes.wav");
}

} // namespace VirorovProcessorBuiltInReverbsTestFile
