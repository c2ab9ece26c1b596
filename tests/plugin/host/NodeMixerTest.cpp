/*
 * These tests pin down the per-node mixing stage of the host: gain and pan smoothing, peak meters,
 * the MIDI activity light and the processor that wraps a plugin with them. The first group drives
 * a bare mixer with constant buffers, so that an output sample reads directly as the factor
 * applied to it. The second group puts a test effect in a small audio graph or in a bare wrapper
 * and checks what comes out behind it. Throughout, the order of setting targets and preparing
 * matters: targets set before preparation hold from the first sample, while targets set afterwards
 * are approached gradually.
 */
#include "plugin/host/FXTree.h"
#include "plugin/host/MidiActivityMeter.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "plugin/host/NodeMixer.h"
#include "support/CountingAllocator.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NodeMixerTestFile
{

namespace
{
    // A new JUCE buffer has undefined contents, so each channel is filled explicitly. With the
    // default value of 1, an output sample equals the gain and pan factor that was applied.
    juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value = 1.0f)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
        return b;
    }
}

// Each sample moves the gain by a fixed fraction of the remaining distance. After 4410 samples at
// a coefficient of 0.0005 about exp(-2.2), or 0.11, of the distance from 1 to 0 is left.
TEST (NodeMixer, GainFadesSmoothlyOverATenthOfASecond)
{
    NodeMixer mixer;
    mixer.prepare (44100.0);
    EXPECT_NEAR (mixer.getSmoothingCoefficient(), 0.0005f, 1.0e-6f);

    // Set after prepare, so the mixer fades from its initial gain of 1 instead of starting at 0.
    mixer.setTargetGain (0.0f);
    auto buffer = constantBuffer (1, 4410);
    mixer.process (buffer, true);

    EXPECT_NEAR (buffer.getSample (0, 4409), 0.11f, 0.005f);
    for (int s = 1; s < 4410; ++s)
    {
        // The drop per sample is the coefficient times the current gain, so it is largest at the
        // start, about 0.0005, and shrinks from there; the 0.0006 limit leaves a little room above
        // it.
        const float step = buffer.getSample (0, s - 1) - buffer.getSample (0, s);
        ASSERT_GT (step, 0.0f) << s;          // always moving towards the target
        ASSERT_LT (step, 0.0006f) << s;       // never jumping
    }

    // About 9200 samples bring it below a hundredth.
    auto rest = constantBuffer (1, 9250 - 4410);
    // The mixer keeps its current gain between blocks, so this second buffer continues the fade at
    // sample 4410. Overall sample n therefore sits at index n - 4410 here, and the 9200th sample
    // at index 4789.
    mixer.process (rest, true);
    EXPECT_NEAR (rest.getSample (0, 9200 - 4410 - 1), 0.01f, 0.0005f);
    EXPECT_LT (rest.getSample (0, rest.getNumSamples() - 1), 0.01f);
    EXPECT_GT (rest.getSample (0, rest.getNumSamples() - 1), 0.0f);
}

TEST (NodeMixer, PreparationJumpsToTheTargets)
{
    NodeMixer mixer;
    mixer.setTargetGain (0.5f);
    mixer.setTargetPan (1.0f);
    // Preparing last makes the current values equal the targets. The coefficient also scales with
    // the sample rate, 0.0005 * 44100 / 48000 = 0.00046, so that the fade lasts equally long in
    // seconds.
    mixer.prepare (48000.0);

    EXPECT_FLOAT_EQ (mixer.getCurrentGain(), 0.5f);
    EXPECT_FLOAT_EQ (mixer.getCurrentPan(), 1.0f);
    EXPECT_NEAR (mixer.getSmoothingCoefficient(), 0.00046f, 1.0e-5f);

    auto buffer = constantBuffer (2, 64);
    mixer.process (buffer, true);
    // The very first sample is already silent on the left, which proves that no fade from the
    // centre takes place.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), 0.5f);
}

TEST (NodeMixer, PanLaw)
{
    struct Case { float pan, left, right; };
    // The expected values fit left = 1 - ((1 + pan) / 2)^2, with right as its mirror image. For
    // pan 0.5 that gives 1 - 0.5625 = 0.4375 on the left and 1 - 0.0625 = 0.9375 on the right; the
    // centre gives 0.75 on both sides.
    for (const auto& c : { Case { -1.0f, 1.0f, 0.0f }, Case { 0.0f, 0.75f, 0.75f }, Case { 1.0f, 0.0f, 1.0f },
                           Case { 0.5f, 0.4375f, 0.9375f } })
    {
        EXPECT_FLOAT_EQ (NodeMixer::leftPanFactor (c.pan), c.left) << c.pan;
        EXPECT_FLOAT_EQ (NodeMixer::rightPanFactor (c.pan), c.right) << c.pan;

        // A settled stereo node applies exactly these factors.
        NodeMixer mixer;
        // The pan is set before prepare so that the node is settled at once; otherwise sample 15
        // would still be close to the centre value.
        mixer.setTargetPan (c.pan);
        mixer.prepare (44100.0);
        auto buffer = constantBuffer (2, 16);
        mixer.process (buffer, true);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 15), c.left) << c.pan;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 15), c.right) << c.pan;
    }
}

TEST (NodeMixer, PanMovesSmoothlyToSilenceTheLeftChannel)
{
    NodeMixer mixer;
    mixer.prepare (44100.0);
    mixer.setTargetPan (1.0f);

    // One second is many times the length of the fade, so the last sample has practically arrived,
    // while the first is still within 0.001 of the centre factor 0.75.
    auto buffer = constantBuffer (2, 44100);
    mixer.process (buffer, true);

    EXPECT_NEAR (buffer.getSample (0, 0), 0.75f, 0.001f);
    EXPECT_LT (buffer.getSample (0, 44099), 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 44099), 1.0f, 1.0e-4f);
}

TEST (NodeMixer, MonoAndMultichannelNodesGetGainButNoPan)
{
    for (int channels : { 1, 4 })
    {
        NodeMixer mixer;
        mixer.setTargetGain (0.5f);
        mixer.setTargetPan (1.0f);
        mixer.prepare (44100.0);

        auto buffer = constantBuffer (channels, 32);
        // Pan is requested here, yet it applies to two-channel buffers only. Hard right would
        // otherwise silence channel 0, and the pan value itself is still kept by the mixer.
        mixer.process (buffer, true);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, 31), 0.5f) << channels << " channels, channel " << ch;
        EXPECT_FLOAT_EQ (mixer.getCurrentPan(), 1.0f);
    }

    // Stereo without pan (the chain output) gets gain only.
    NodeMixer output;
    output.setTargetGain (0.5f);
    output.prepare (44100.0);
    auto stereo = constantBuffer (2, 8);
    // With the pan flag off, the centre factor must not creep in: it would give 0.5 * 0.75 = 0.375
    // instead of 0.5.
    output.process (stereo, false);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 7), 0.5f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 7), 0.5f);
}

TEST (NodeMixer, MetersHoldTheBlocksPeakPerChannelAfterMixing)
{
    NodeMixer mixer;
    mixer.prepare (44100.0);
    EXPECT_EQ (mixer.getMeterLevel (0), 0.0f);

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    // A negative peak checks that the meter takes absolute values: 0.8 * 0.75 = 0.6 after the
    // centre pan. Channel 1 reads 0.225, and an index past the two metered channels reads 0.
    buffer.setSample (0, 10, -0.8f);
    buffer.setSample (1, 50, 0.3f);
    mixer.process (buffer, true);

    EXPECT_NEAR (mixer.getMeterLevel (0), 0.8f * 0.75f, 1.0e-6f);
    EXPECT_NEAR (mixer.getMeterLevel (1), 0.3f * 0.75f, 1.0e-6f);
    EXPECT_EQ (mixer.getMeterLevel (2), 0.0f);

    // A mono block updates channel 0 only.
    auto mono = constantBuffer (1, 10, 0.1f);
    mixer.process (mono, true);
    // Mono gets no pan factor, so the level is 0.1 and not 0.075. Channel 1 still holds its value
    // from the stereo block before.
    EXPECT_NEAR (mixer.getMeterLevel (0), 0.1f, 1.0e-6f);
    EXPECT_NEAR (mixer.getMeterLevel (1), 0.3f * 0.75f, 1.0e-6f);
}

TEST (MidiActivityMeter, GoesQuietAfter6000SamplesWithoutMidi)
{
    MidiActivityMeter meter;
    meter.prepare();
    EXPECT_EQ (meter.getLevel(), 0.0f);

    juce::MidiBuffer withEvent, empty;
    withEvent.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

    meter.process (withEvent, 512);
    EXPECT_EQ (meter.getLevel(), 1.0f);

    // Counting starts with the first block after the event. If the event's own block counted too,
    // the total would reach 12 * 512 = 6144 at block 11 and the level would drop one block early.
    for (int block = 1; block <= 11; ++block)
    {
        meter.process (empty, 512);
        ASSERT_EQ (meter.getLevel(), 1.0f) << block; // 5632 samples counted at most
    }

    meter.process (empty, 512); // 6144 >= 6000
    EXPECT_EQ (meter.getLevel(), 0.0f);

    meter.process (withEvent, 512);
    EXPECT_EQ (meter.getLevel(), 1.0f);
}

//==============================================================================
namespace
{
    using Graph = juce::AudioProcessorGraph;

    // A graph with audio in (102) and out (101) around one slot node (3), as a chain would be.
    struct OneSlotGraph
    {
        // The channel layout must be set before the input and output nodes are added, because
        // JUCE's graph I/O processors take their channel counts from the graph they join. Without
        // it the connections below would have no channels to attach to.
        explicit OneSlotGraph (bool withMixer, float effectGain = 1.0f)
        {
            graph.setPlayConfigDetails (2, 2, 44100.0, 512);
            MixerNodeProcessor::addNode (graph, std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode), Graph::NodeID (102), false);
            MixerNodeProcessor::addNode (graph, std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode), Graph::NodeID (101), false);

            auto owned = std::make_unique<kvtest::TestEffect> (2, effectGain);
            // The plain pointer is taken before ownership moves into the node. It stays usable as
            // long as the node lives, which the node member's counted reference ensures.
            effect = owned.get();
            node = MixerNodeProcessor::addNode (graph, std::move (owned), Graph::NodeID (3), withMixer);
            wrapper = MixerNodeProcessor::forNode (node.get());

            for (int ch = 0; ch < 2; ++ch)
            {
                graph.addConnection ({ { Graph::NodeID (102), ch }, { Graph::NodeID (3), ch } });
                graph.addConnection ({ { Graph::NodeID (3), ch }, { Graph::NodeID (101), ch } });
            }
        }

        // Kept apart from the constructor so that a test can set gain and pan first and have them
        // apply from the first sample.
        void prepare() { graph.prepareToPlay (44100.0, 512); }

        // Processes one block of the prepared size in place. State carries over between calls, so
        // a second run continues from where the first one ended.
        juce::AudioBuffer<float> run (float value = 1.0f)
        {
            auto buffer = constantBuffer (2, 512, value);
            juce::MidiBuffer midi;
            graph.processBlock (buffer, midi);
            return buffer;
        }

        Graph graph;
        kvtest::TestEffect* effect = nullptr;
        Graph::Node::Ptr node;
        MixerNodeProcessor* wrapper = nullptr;
    };
}

TEST (MixerNodeProcessor, WrapsPluginsButNotTheGraphsOwnInputAndOutput)
{
    OneSlotGraph g (true);

    ASSERT_NE (g.wrapper, nullptr);
    // The effect is reached through the wrapper, while the graph's own input node has none and is
    // returned as it is by getPluginProcessor.
    EXPECT_EQ (&g.wrapper->getWrappedProcessor(), g.effect);
    EXPECT_EQ (MixerNodeProcessor::getPluginProcessor (g.wrapper), g.effect);
    EXPECT_EQ (g.wrapper->getName(), "Test Effect");
    EXPECT_EQ (g.wrapper->getTotalNumInputChannels(), 2);
    EXPECT_EQ (g.wrapper->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (g.node->nodeID, Graph::NodeID (3));

    auto* input = g.graph.getNodeForId (Graph::NodeID (102));
    EXPECT_EQ (MixerNodeProcessor::forNode (input), nullptr);
    EXPECT_EQ (MixerNodeProcessor::getPluginProcessor (input->getProcessor()), input->getProcessor());

    // A node added again under the same id replaces the old one.
    auto again = MixerNodeProcessor::addNode (g.graph, std::make_unique<kvtest::TestEffect>(), Graph::NodeID (3), true);
    ASSERT_NE (again, nullptr);
    // Still three nodes, 101, 102 and 3: the replacement takes over the id instead of adding a
    // fourth.
    EXPECT_EQ (g.graph.getNumNodes(), 3);
    EXPECT_EQ (g.graph.getNodeForId (Graph::NodeID (3)), again.get());
}

TEST (MixerNodeProcessor, InAGraphTheSlotGainPanAndMetersApplyAfterThePlugin)
{
    OneSlotGraph g (true, 0.5f);
    // Both targets are set before prepare. Set afterwards, the gain at sample 100 would still be
    // near 0.98, because only about 5 percent of the way would be covered.
    g.wrapper->getMixer().setTargetGain (0.5f);
    g.wrapper->getMixer().setTargetPan (-1.0f);
    g.prepare();

    const auto out = g.run();
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.25f);  // effect 0.5, gain 0.5, pan hard left
    EXPECT_FLOAT_EQ (out.getSample (1, 100), 0.0f);
    EXPECT_EQ (g.effect->blocksProcessed, 1);

    EXPECT_FLOAT_EQ ((float) g.wrapper->getMeterValue (FX::Ids::meterLevel_L), 0.25f);
    EXPECT_FLOAT_EQ ((float) g.wrapper->getMeterValue (FX::Ids::meterLevel_R), 0.0f);
}

TEST (MixerNodeProcessor, WithoutMixerTheNodeProcessesAsThePluginAlone)
{
    OneSlotGraph g (false, 0.5f);
    // A target of 0 would silence the node if the mixer ran. The output of 0.8 * 0.5 = 0.4 shows
    // that neither gain nor the centre pan factor is applied, although the wrapper itself exists.
    g.wrapper->getMixer().setTargetGain (0.0f);
    g.prepare();

    const auto out = g.run (0.8f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.4f);
    EXPECT_FLOAT_EQ (out.getSample (1, 511), 0.4f);
    EXPECT_FALSE (g.wrapper->isMixerEnabled());
}

TEST (MixerNodeProcessor, ASuspendedPluginPassesTheBlockThroughAndKeepsItsMeters)
{
    OneSlotGraph g (true, 0.5f);
    g.prepare();
    g.run();
    const double meterBefore = g.wrapper->getMeterValue (FX::Ids::meterLevel_L);
    ASSERT_GT (meterBefore, 0.0);

    // While suspended, the block skips the effect, the gain and the pan alike, so 0.3 comes out
    // unchanged and the meter keeps the 0.375 of the earlier run.
    g.wrapper->suspendWrapped (true);
    const auto out = g.run (0.3f);

    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (1, 511), 0.3f);
    EXPECT_EQ (g.effect->blocksProcessed, 1);
    EXPECT_EQ (g.wrapper->getMeterValue (FX::Ids::meterLevel_L), meterBefore);

    g.wrapper->suspendWrapped (false);
    EXPECT_FLOAT_EQ (g.run (0.3f).getSample (0, 0), 0.3f * 0.5f * 0.75f);
}

TEST (MixerNodeProcessor, PreparationReachesThePluginAndCarriesItsLatency)
{
    auto effect = std::make_unique<kvtest::TestEffect>();
    auto* raw = effect.get();
    raw->setLatencySamples (64);
    MixerNodeProcessor wrapper (std::move (effect), true);
    // The latency is taken over at construction and read again in prepareToPlay, which is how the
    // later change to 128 reaches the wrapper.
    EXPECT_EQ (wrapper.getLatencySamples(), 64);

    raw->setLatencySamples (128);
    wrapper.prepareToPlay (48000.0, 256);
    EXPECT_EQ (raw->preparations, 1);
    EXPECT_EQ (raw->getSampleRate(), 48000.0);
    EXPECT_EQ (raw->getBlockSize(), 256);
    EXPECT_EQ (wrapper.getLatencySamples(), 128);

    juce::MemoryBlock state;
    wrapper.getStateInformation (state);
    EXPECT_EQ (state.toString(), "state");
}

TEST (MixerNodeProcessor, AudioThreadWorkAllocatesNothing)
{
    MixerNodeProcessor wrapper (std::make_unique<kvtest::TestEffect> (2, 0.5f), true);
    wrapper.prepareToPlay (44100.0, 512);
    // Set after prepare on purpose to keep the smoothing busy: the 8 * 512 = 4096 samples below
    // end before the fade has settled.
    wrapper.getMixer().setTargetGain (0.3f);
    wrapper.getMixer().setTargetPan (0.4f);

    auto buffer = constantBuffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (64);
    MidiActivityMeter meter;
    NodeMixer output;
    output.prepare (44100.0);

    // The counter starts only after the buffers, the MIDI storage and the preparation are done,
    // since those may allocate. Suspending and the pass-through block fall inside the counted
    // stretch as well.
    kvtest::AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        wrapper.processBlock (buffer, midi);
        output.process (buffer, false);
        meter.process (midi, 512);
        (void) wrapper.getMeterValue (FX::Ids::meterLevel_L);
    }
    wrapper.suspendWrapped (true);
    wrapper.processBlock (buffer, midi);
    EXPECT_EQ (counter.count(), 0u);
}

} // namespace NodeMixerTestFile
