// The convolution reverb as a slot of the effects host: made by the built-in format from a
// saved chain's description and state (its impulse response travels inside the state), it
// rings on after the input stops, and the host's saved state brings it back.

#include "HostTestSupport.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/host/PluginHostSettings.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BuiltInReverbsChainTestFile
{

namespace
{
    // The response is stored at this rate and the first test's graph runs at it too, so that test
    // can expect the length unchanged: 0.4 * 48000 = 19200 samples.
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    /** A convolution reverb holding a 0.4 s decaying response, fully wet. */
    juce::MemoryBlock convolutionState()
    {
        juce::AudioBuffer<float> ir (2, (int) (0.4 * rate));
        juce::Random random (5);

        // Fixed seeds make the noise the same on every run. The envelope falls from 1 at the first
        // sample to about e^-8 (0.0003) at the last, so the response has almost died away where it
        // ends.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < ir.getNumSamples(); ++i)
                ir.setSample (c, i, (random.nextFloat() - 0.5f) * std::exp (-8.0f * (float) i / ir.getNumSamples()));

        ConvolutionReverbProcessor reverb;
        auto* preset = new IRPreset();
        preset->setIRSampleData (ir, rate);
        preset->setIRBitsPerSample (24);
        reverb.setCurrentPreset (preset, {});
        auto& state = reverb.getStateManager();
        // Parameter values set this way are normalised, so 1.0 is the top of the parameter's
        // range. The round-trip test relies on this when it reads the wet/dry mix back as 1.0.
        state.getParameter ("WetDryMix")->setValueNotifyingHost (1.0f);
        state.getParameter ("InputGain")->setValueNotifyingHost (1.0f);
        // The block is returned by value and outlives the local reverb. Both chain tests start
        // from these bytes: one puts them in the chain tree as Base64, the other hands them
        // straight to a running reverb.
        return stateOf (reverb);
    }

    /** A burst of noise, then silence, through the graph: the level of the second half. */
    float tailLevel (FilterGraph& graph)
    {
        const int length = (int) (0.6 * rate);
        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        juce::Random random (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < (int) (0.1 * rate); ++i)
                audio.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            // This buffer refers to the memory of audio rather than copying it, so the graph's
            // output replaces the input in place and can be measured afterwards. The 28800 samples
            // make 112 full blocks and a last one of 128, which is why the size is limited with
            // jmin.
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, juce::jmin (block, length - start));
            graph.processBlockThreadSafe (part, midi, false);
        }

        // Measures channel 0 from 0.15 s to 0.30 s (samples 7200 to 14399). The burst ends at
        // sample 4800, so the window starts 50 ms after the input has gone silent and a level here
        // comes from the reverb's ringing.
        return audio.getRMSLevel (0, (int) (0.15 * rate), (int) (0.15 * rate));
    }

    // Answers null at once if the node holds no convolution reverb. Otherwise it waits until the
    // current convolution is no longer silent and no rendering is under way, since a tail measured
    // earlier could be silence. The outcome of the wait is not returned, so callers judge by their
    // own checks.
    ConvolutionReverbProcessor* waitForReverb (FilterGraph& graph, int node)
    {
        auto* reverb = dynamic_cast<ConvolutionReverbProcessor*> (graph.getProcessorForNode (node));

        if (reverb != nullptr)
            kvtest::pumpUntil ([&] { return ! reverb->getConvolution()->getCurrent()->isSilent()
                                            && ! reverb->getBackgroundIRManager().isRendering(); }, 20000);
        return reverb;
    }

    // The settings singleton is dropped before and after each test so that no settings carry over.
    // The sandbox is a member, so it is built before the constructor's body runs and destroyed
    // after the destructor's body: both deletions happen while it exists.
    struct ChainFixture : public ::testing::Test
    {
        ChainFixture()  { PluginHostSettings::deleteInstance(); }
        ~ChainFixture() { PluginHostSettings::deleteInstance(); }

        kvtest::HostSandbox sandbox;
    };
}

TEST_F (ChainFixture, ASavedChainBringsBackTheConvolutionReverbWithItsResponse)
{
    auto chain = kvtest::makeChain (5);
    // Chain indices count from 0 and node ids from 1, so index 1 is looked up below as node 2. The
    // state goes into the tree before the graph is built from it, as it would with a saved chain.
    kvtest::putPlugin (chain, 1, ConvolutionReverbProcessor::getPluginDescription())
        .setProperty (FX::Ids::state, convolutionState().toBase64Encoding(), nullptr);

    FilterGraph graph (chain, true);
    graph.configureChannelsAndPrepareToPlay (2, 2, rate, block, nullptr);
    kvtest::settle (graph);

    auto* reverb = waitForReverb (graph, 2);
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getSampleRate(), rate);
    EXPECT_EQ (reverb->getCurrentPreset().getSampleBuffer().getNumSamples(), (int) (0.4 * rate));
    EXPECT_GT (tailLevel (graph), 1.0e-3f);
}

TEST_F (ChainFixture, TheEffectsHostsStateRoundTripsTheConvolutionReverb)
{
    KorvanthellAudioProcessor host (false);
    auto hostChain = host.getFxChainTree();
    kvtest::putPlugin (hostChain, 2, ConvolutionReverbProcessor::getPluginDescription());
    kvtest::settle (host.getGraph());
    auto* reverb = dynamic_cast<ConvolutionReverbProcessor*> (host.getGraph().getProcessorForNode (3));
    ASSERT_NE (reverb, nullptr);
    // The response arrives through the state, then the reversal and the output gain are changed on
    // the live reverb. Those two differ from what convolutionState() holds, so finding them later
    // shows that the host saved the reverb's current settings.
    const auto withResponse = convolutionState();
    reverb->setStateInformation (withResponse.getData(), (int) withResponse.getSize());
    reverb->reverseIR (true);
    reverb->getStateManager().getParameter ("OutputGain")->setValueNotifyingHost (0.7f);

    const auto state = stateOf (host);
    KorvanthellAudioProcessor restored (false);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    kvtest::settle (restored.getGraph());
    auto* again = dynamic_cast<ConvolutionReverbProcessor*> (restored.getGraph().getProcessorForNode (3));
    ASSERT_NE (again, nullptr);

    // Both bring their response to the rate they run at in the background: compare once done.
    const auto idle = [] (ConvolutionReverbProcessor& r)
    {
        auto& jobs = r.getBackgroundIRManager();
        return ! jobs.isLoading() && ! jobs.isResampling() && ! jobs.isRendering();
    };
    // Lengths read during a resampling could belong to different rates, so both reverbs must have
    // finished all three kinds of job. A timeout ends the test here instead of giving misleading
    // differences below.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return idle (*reverb) && idle (*again); }, 20000));

    EXPECT_TRUE (again->getIRisReversed());
    EXPECT_EQ (again->getSampleRate(), reverb->getSampleRate());
    EXPECT_EQ (again->getCurrentPreset().getSampleBuffer().getNumSamples(), reverb->getCurrentPreset().getSampleBuffer().getNumSamples());
    // The test sets no rate on either host, so the expected length follows from the rate the
    // reverb reports: at 44100 Hz it would be 17640 samples. One sample of slack allows for
    // rounding in the conversion.
    EXPECT_NEAR (again->getCurrentPreset().getSampleBuffer().getNumSamples(), 0.4 * again->getSampleRate(), 1.0);
    EXPECT_NEAR (again->getStateManager().getParamValNorm (ConvolutionReverbStateManager::outputGain), 0.7f, 1.0e-6f);
    EXPECT_NEAR (again->getStateManager().getParamValNorm (ConvolutionReverbStateManager::wetDryMix), 1.0f, 1.0e-6f);
}

TEST (KorvanthellPluginFormat, MakesTheConvolutionReverbWithoutListingIt)
{
    const auto d = ConvolutionReverbProcessor::getPluginDescription();
    EXPECT_EQ (d.fileOrIdentifier, "IntCnRb");
    EXPECT_EQ (d.uniqueId, 13);
    const auto instance = KorvanthellPluginFormat::createBuiltIn (d, 96000.0, 128);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Convolution Reverb");
    EXPECT_EQ (instance->getSampleRate(), 96000.0);

    juce::OwnedArray<juce::PluginDescription> listed;
    // The reverb can be made from its description although the format's own listing leaves it out,
    // so code that fills a list from findAllTypesForFile will not find it there.
    KorvanthellPluginFormat (true).findAllTypesForFile (listed, {});

    for (auto* listedOne : listed)
        EXPECT_NE (listedOne->fileOrIdentifier, "IntCnRb");
}

} // namespace BuiltInReverbsChainTestFile
