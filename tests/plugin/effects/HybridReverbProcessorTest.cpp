// The hybrid reverb: its three routings and the bypasses (read from what passes), the flat
// parameter list over its stages, blocks longer than prepared, out-of-range indexes, and its
// saved state.

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "convolution/ConvolutionReference.h"
#include "convolution/ConvolutionReverbTestSupport.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "support/plugin/HostChecks.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HybridReverbProcessorTestFile
{

namespace
{
    constexpr double rate = 48000.0;
    using Hybrid = HybridReverbProcessor;

    /** Stages whose effect is easy to read: the convolution reverb dry only (mix 0, so it
        scales by its output gain, 0.25 once settled), the reverb dry only (mix 0), and the EQ
        bypassed by its tree unless asked for. */
    void makeReadable (Hybrid& hybrid, bool eqOn = false)
    {
        auto* convolution = dynamic_cast<ConvolutionReverbProcessor*> (hybrid.getStage (Hybrid::convolutionStage));
        convolution->getStateManager().getParameter ("WetDryMix")->setValueNotifyingHost (0.0f);
        hybrid.getStage (Hybrid::reverbStage)->setParameter (ReverbAudioProcessor::mixParam, 0.0f);
        hybrid.getEQTree().setProperty ("bypass", ! eqOn, nullptr);
    }

    /** The level of a 1 kHz tone through the hybrid against the tone's own, once settled. */
    float steadyLevel (Hybrid& hybrid, int blockSize = 256)
    {
        // Two seconds: the reverb's mix glides from its start value with a time constant of 1/7 s.
        juce::AudioBuffer<float> audio (2, (int) (2 * rate));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

        kvtest::processInBlocks (hybrid, audio, blockSize);
        return audio.getRMSLevel (0, (int) (1.5 * rate), (int) (0.5 * rate)) / std::sqrt (0.5f);
    }
}

TEST (HybridReverb, RoutingsAndBypassesCombineTheStagesAsDescribed)
{
    convtest::PresetSandbox sandbox;

    struct Case { int routing; bool bypassConvolution, bypassReverb; float level; };

    // The convolution stage scales by 0.25 (its output gain), the reverb at mix 0 passes.
    const Case cases[] =
    {
        { Hybrid::convolutionThenReverb, false, false, 0.25f },
        { Hybrid::reverbThenConvolution, false, false, 0.25f },
        { Hybrid::convolutionThenReverb, true,  false, 1.0f },
        { Hybrid::parallel,              false, false, 0.5f * 0.25f + 0.5f },
        { Hybrid::parallel,              true,  true,  1.0f },     // 0.5 + 0.5 of the dry input
        { Hybrid::parallel,              false, true,  0.5f * 0.25f + 0.5f },
        { 7,                             false, false, 1.0f },     // another routing runs neither
    };

    for (const auto& c : cases)
    {
        Hybrid hybrid;
        kvtest::prepareEffect (hybrid, rate, 256);
        makeReadable (hybrid);
        hybrid.setRouting (c.routing);
        hybrid.setBypass (Hybrid::convolutionStage, c.bypassConvolution);
        hybrid.setBypass (Hybrid::reverbStage, c.bypassReverb);
        EXPECT_NEAR (steadyLevel (hybrid), c.level, 2.0e-3f) << c.routing << c.bypassConvolution << c.bypassReverb;
    }
}

TEST (HybridReverb, TheEQFollowsUnlessItsTreeSaysBypassAndBypassTwoChangesNothing)
{
    convtest::PresetSandbox sandbox;
    Hybrid hybrid;
    kvtest::prepareEffect (hybrid, rate, 256);
    makeReadable (hybrid, true);
    hybrid.setBypass (Hybrid::convolutionStage, true);
    hybrid.setBypass (Hybrid::reverbStage, true);
    hybrid.setBypass (Hybrid::eqStage, true);

    // The EQ's default setting at DC, against no EQ at all.
    const float withEq = steadyLevel (hybrid);
    hybrid.getEQTree().setProperty ("bypass", true, nullptr);
    EXPECT_NEAR (steadyLevel (hybrid), 1.0f, 1.0e-4f);
    hybrid.getEQTree().setProperty ("bypass", false, nullptr);
    EXPECT_NEAR (steadyLevel (hybrid), withEq, 1.0e-4f);
}

TEST (HybridReverb, BlocksLongerThanPreparedGoThroughInPieces)
{
    convtest::PresetSandbox sandbox;
    Hybrid reference, chunked;

    for (auto* h : { &reference, &chunked })
    {
        kvtest::prepareEffect (*h, rate, 256);
        h->setRouting (Hybrid::parallel);
        h->getEQTree().setProperty ("bypass", true, nullptr);
    }

    // The reference gets the pieces the hybrid cuts a 1000-sample block into.
    auto a = kvtest::makeNoise (2, 20000, 4), b = a;
    juce::MidiBuffer midi;

    for (int start = 0; start < a.getNumSamples(); start += 1000)
        for (int offset = 0; offset < 1000; offset += 256)
        {
            juce::AudioBuffer<float> piece (a.getArrayOfWritePointers(), 2, start + offset, juce::jmin (256, 1000 - offset));
            reference.processBlock (piece, midi);
        }

    kvtest::processInBlocks (chunked, b, 1000);
    EXPECT_TRUE (kvtest::allFinite (b));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); i += 13)
            ASSERT_EQ (b.getSample (c, i), a.getSample (c, i)) << i;
}

TEST (HybridReverb, OneFlatParameterListOverTheStagesAndOutOfRangeIndexesAreIgnored)
{
    convtest::PresetSandbox sandbox;
    Hybrid hybrid;
    const int convolutionCount = hybrid.getStage (Hybrid::convolutionStage)->getParameters().size();
    const int reverbCount = hybrid.getStage (Hybrid::reverbStage)->getParameters().size();
    const int eqCount = hybrid.getStage (Hybrid::eqStage)->getParameters().size();

    EXPECT_EQ (convolutionCount, 10);
    EXPECT_EQ (reverbCount, 7);
    EXPECT_EQ (hybrid.getNumParameters(), convolutionCount + reverbCount + eqCount);
    EXPECT_EQ (hybrid.getParameters().size(), hybrid.getNumParameters());
    EXPECT_EQ (hybrid.getParameterName (convolutionCount), "Reverb: Low Decay");
    EXPECT_EQ (hybrid.getParameterName (2), "Convolution Reverb: Mix");
    EXPECT_EQ (hybrid.getParameters()[convolutionCount + 2]->getName (100), "Reverb: Size");

    EXPECT_EQ (hybrid.getProcInfoForMetaIndex (convolutionCount + 3), (Hybrid::ProcMethodInfo { 1, 3 }));
    EXPECT_EQ (hybrid.getMetaIndexForProcInfo ({ 2, 1 }), convolutionCount + reverbCount + 1);
    EXPECT_EQ (hybrid.getProcInfoForMetaIndex (hybrid.getNumParameters()), Hybrid::ProcMethodInfo());
    EXPECT_EQ (hybrid.getProcInfoForMetaIndex (-1), Hybrid::ProcMethodInfo());
    EXPECT_EQ (hybrid.getMetaIndexForProcInfo ({ 3, 0 }), -1);

    // A parameter set through the hybrid lands in its stage; one changed in the stage reaches
    // the hybrid's host.
    hybrid.setParameter (convolutionCount + ReverbAudioProcessor::widthParam, 0.25f);
    EXPECT_FLOAT_EQ (hybrid.getStage (Hybrid::reverbStage)->getParameters()[ReverbAudioProcessor::widthParam]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (hybrid.getParameter (convolutionCount + ReverbAudioProcessor::widthParam), 0.25f);

    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { last = index; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int last = -1;
    } listener;

    hybrid.addListener (&listener);
    hybrid.getStage (Hybrid::convolutionStage)->getParameters()[2]->setValueNotifyingHost (0.9f);
    EXPECT_EQ (listener.last, 2);
    hybrid.getStage (Hybrid::reverbStage)->getParameters()[1]->setValueNotifyingHost (0.1f);
    kvtest::pumpFor (100);
    EXPECT_EQ (listener.last, convolutionCount + 1);
    hybrid.removeListener (&listener);

    // Outside the list: nothing, and nothing changes.
    for (const int bad : { -1, hybrid.getNumParameters(), 100000 })
    {
        hybrid.setParameter (bad, 0.7f);
        EXPECT_EQ (hybrid.getParameter (bad), 0.0f);
        EXPECT_EQ (hybrid.getParameterName (bad), "");
        EXPECT_EQ (hybrid.getParameterText (bad), "");
    }
}

TEST (HybridReverb, TheStateBringsBackEveryStageRoutingAndBypass)
{
    convtest::PresetSandbox sandbox;
    juce::MemoryBlock state;
    {
        Hybrid hybrid;
        kvtest::prepareEffect (hybrid, rate, 256);
        hybrid.setRouting (Hybrid::parallel);
        hybrid.setBypass (Hybrid::reverbStage, true);
        hybrid.setBypass (Hybrid::eqStage, true);
        hybrid.setReverbPresetName ("Big Hall");
        hybrid.getEQTree().setProperty ("bypass", true, nullptr);
        hybrid.setParameter (12, 0.4f);
        auto* convolution = dynamic_cast<ConvolutionReverbProcessor*> (hybrid.getStage (Hybrid::convolutionStage));
        convolution->setCurrentPreset (convtest::makePreset ({ convtest::randomSignal (2000, 3) }, rate, "room.wav"), {});
        hybrid.getStateInformation (state);
        ASSERT_TRUE (convtest::waitForJobs (*convolution));
    }

    Hybrid restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getRouting(), Hybrid::parallel);
    EXPECT_FALSE (restored.getBypass (Hybrid::convolutionStage));
    EXPECT_TRUE (restored.getBypass (Hybrid::reverbStage));
    EXPECT_TRUE (restored.getBypass (Hybrid::eqStage));
    EXPECT_EQ (restored.getReverbPresetName(), "Big Hall");
    EXPECT_TRUE ((bool) restored.getEQTree()["bypass"]);
    EXPECT_FLOAT_EQ (restored.getParameter (12), 0.4f);
    auto* convolution = dynamic_cast<ConvolutionReverbProcessor*> (restored.getStage (Hybrid::convolutionStage));
    EXPECT_EQ (convolution->getCurrentPreset().getIRSampleFileName(), "room.wav");
    ASSERT_TRUE (convtest::waitForJobs (*convolution));

    // Another effect's state, or one without a routing, keeps what is there.
    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream out (foreign, false);
        juce::ValueTree ("other").setProperty ("processorRouting", 0, nullptr).writeToStream (out);
    }
    restored.setStateInformation (foreign.getData(), (int) foreign.getSize());
    juce::MemoryBlock partial;
    {
        juce::MemoryOutputStream out (partial, false);
        juce::ValueTree ("state").setProperty ("bypass1", false, nullptr).writeToStream (out);
    }
    restored.setStateInformation (partial.getData(), (int) partial.getSize());
    EXPECT_EQ (restored.getRouting(), Hybrid::parallel);
    EXPECT_FALSE (restored.getBypass (Hybrid::reverbStage));
}

TEST (HybridReverb, HostChecks)
{
    convtest::PresetSandbox sandbox;
    kvtest::HostCheckOptions options;
    options.isInstrument = false;
    options.repetitions = 3;
    kvtest::HostChecks checks ([] { return std::make_unique<Hybrid>(); }, options);
    checks.prepareAtEveryRateAndBlockSize();
    checks.automateEveryParameter();
    checks.stateRoundTrip();
    checks.openAndCloseEditor();
}

} // namespace HybridReverbProcessorTestFile
