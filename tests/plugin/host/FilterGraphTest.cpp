/*
 * Checks FilterGraph by editing the ValueTree chain behind it and looking at what follows: which
 * nodes exist, how they are linked, and what a rendered block contains. A test puts plug-ins of
 * known gain into a chain, builds a graph on it and prepares it in stereo; edits made later are
 * settled or rebuilt before wiring and audio are compared. A slot's node carries the slot's uid,
 * so in a makeChain chain index 2 is node 3. Nodes 102 and 101 are audio in and out, 103 and 104
 * MIDI in and out. Graphs built with true apply a level per slot, 0.75 until set; those built with
 * false give the bare product of the plug-in gains.
 */
#include "HostTestSupport.h"

#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FilterGraphTestFile
{

using namespace kvtest;
using Graph = juce::AudioProcessorGraph;

namespace
{
    // MIDI links carry this in place of an audio channel number, at both the source and the
    // destination end.
    constexpr int midiCh = Graph::midiChannelIndex;

    // Shares the host environment and the prepare step between the tests; chains and graphs stay
    // local to each test body, so no graph state carries over from one test to the next.
    struct GraphFixture : public ::testing::Test
    {
        // Expected values that depend on time, such as the 4410-sample fade, rest on the default
        // rate of 44100 Hz. Plug-ins put into the chain before this call have their nodes and
        // links in place when it returns.
        void prepare (FilterGraph& graph, double rate = 44100.0, int block = 512)
        {
            // Two channels in and two out: this is why an empty chain ends up with exactly two
            // audio links and one MIDI link.
            graph.configureChannelsAndPrepareToPlay (2, 2, rate, block, nullptr);
            settle (graph);
        }

        // As a fixture member it is built before the test body and destroyed after it, so it
        // outlives the graphs and the plug-ins they host.
        HostSandbox sandbox;
    };

    // Leaves out the fixed input and output nodes, so an empty result means that no slot has a
    // node, though the graph itself still holds four.
    std::vector<int> slotNodeIds (const FilterGraph& graph)
    {
        std::vector<int> ids;
        for (auto* node : graph.getNodes())
            if (! FilterGraph::isSpecialFilter (node->nodeID.uid))
                ids.push_back ((int) node->nodeID.uid);
        // Sorted so that a comparison with a literal list depends neither on the graph's node
        // order nor on the order of the slots in the chain.
        std::sort (ids.begin(), ids.end());
        return ids;
    }
}

// Pins down the state before and after preparing: the four fixed nodes exist from construction,
// but the links between them appear only with prepare.
TEST_F (GraphFixture, EmptyChainHasTheFixedNodesAndPassesAudioAndMidiOncePrepared)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);

    EXPECT_EQ (graph.getNumNodes(), 4);
    EXPECT_TRUE (graph.getConnections().empty());

    prepare (graph);

    EXPECT_TRUE (hasConnection (graph, 102, 0, 101, 0));
    EXPECT_TRUE (hasConnection (graph, 102, 1, 101, 1));
    EXPECT_TRUE (hasConnection (graph, 103, midiCh, 104, midiCh));
    EXPECT_EQ (graph.getConnections().size(), 3u);

    juce::MidiBuffer midi;
    // One event at sample 10 is enough to show both that MIDI gets through and that the MIDI
    // nodes' meters respond.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);
    const auto out = runBlock (graph, { 0.3f, -0.6f }, 512, &midi);

    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (1, 100), -0.6f);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
    // The two MIDI nodes read full scale after a block that carried an event; the velocity of 90
    // does not scale the value.
    EXPECT_EQ (graph.getNodeMeterValue (103, FX::Ids::meterLevel_L), 1.0);
    EXPECT_EQ (graph.getNodeMeterValue (104, FX::Ids::meterLevel_L), 1.0);
}

// Follows one graph through insert, replace, reorder, remove and slot deletion, so each step
// starts from the state the one before it left.
TEST_F (GraphFixture, SlotsAreCreatedReplacedAndRemovedThroughTheTree)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    prepare (graph);

    putPlugin (chain, 2, testPlugin ("Half", 0.5f));
    settle (graph);
    EXPECT_EQ (slotNodeIds (graph), std::vector<int> { 3 });
    EXPECT_EQ (testPluginOf (graph, 3)->getName(), "Half");
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 5), 0.5f);
    EXPECT_TRUE (hasConnection (graph, 102, 0, 3, 0));
    EXPECT_TRUE (hasConnection (graph, 3, 1, 101, 1));
    // The direct input-to-output link has to go once a slot is occupied; if it stayed, the dry
    // signal would add to the plug-in's and give 1.5 instead of 0.5.
    EXPECT_FALSE (hasConnection (graph, 102, 0, 101, 0));

    // Replacing the plug-in swaps the node under the same id.
    auto* before = testPluginOf (graph, 3);
    putPlugin (chain, 2, testPlugin ("Quarter", 0.25f));
    settle (graph);
    EXPECT_EQ (slotNodeIds (graph), std::vector<int> { 3 });
    EXPECT_NE (testPluginOf (graph, 3), before);
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (1, 5), 0.25f);

    // After a reorder, removal still finds the slot by its "uid".
    putPlugin (chain, 0, testPlugin ("Double", 2.0f));
    // The slot with uid 3 moves to index 0 and the one with uid 1 to index 1, so index and uid no
    // longer correspond. The output is 0.25 * 2.0 = 0.5.
    chain.moveChild (2, 0, nullptr);
    settle (graph);
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 5), 0.5f);

    // Takes the node id, not the index. After the move, uid 3 sits at index 0, which is why child
    // 0 is the one that must have lost its plug-in below.
    graph.removeFilterFromFX (3);
    settle (graph);
    EXPECT_FALSE (chain.getChild (0).getChildWithName (FX::Ids::plugin).isValid());
    EXPECT_EQ (slotNodeIds (graph), std::vector<int> { 1 });
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 5), 2.0f);

    // A whole slot taken out of the chain takes its node with it.
    chain.removeChild (1, nullptr);
    // Index 1 held uid 1, the last occupied slot, so no slot nodes are left and the input comes
    // through at unity again.
    settle (graph);
    EXPECT_TRUE (slotNodeIds (graph).empty());
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 5), 1.0f);
}

// Leaves gaps at indices 1 and 2 to show that empty slots are stepped over: the slot at index 0
// links straight to the one at index 3.
TEST_F (GraphFixture, AudioRunsThroughTheOccupiedSlotsInChainOrder)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("A", 0.5f));
    putPlugin (chain, 3, testPlugin ("B", 0.5f));
    putPlugin (chain, 4, testPlugin ("C", 3.0f));
    prepare (graph);

    for (auto [src, dst] : { std::pair<int, int> { 102, 1 }, { 1, 4 }, { 4, 5 }, { 5, 101 } })
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (hasConnection (graph, (juce::uint32) src, ch, (juce::uint32) dst, ch)) << src << "->" << dst;

    EXPECT_EQ (graph.getConnections().size(), 9u); // 4 stereo links and MIDI 103 -> 104
    // The gains multiply to 0.5 * 0.5 * 3.0 = 0.75, so 0.4 on the right comes out as 0.3. No slot
    // level enters here, as the graph was built with false.
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 0.4f }).getSample (1, 7), 0.4f * 0.75f);

    // The order runs from the audio input to the audio output, with the occupied slots in between
    // by node id.
    std::vector<int> order;
    graph.getFiltersOrder (order);
    EXPECT_EQ (order, (std::vector<int> { 102, 1, 4, 5, 101 }));
}

// Covers three separate bypasses: that of a single slot, the one the caller passes with a block,
// and the chain's own.
TEST_F (GraphFixture, ABypassedSlotPassesItsAudioThroughUnchanged)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    putPlugin (chain, 1, testPlugin ("Half", 0.5f));
    putPlugin (chain, 2, testPlugin ("Third", 1.0f / 3.0f));
    prepare (graph);

    auto* half = testPluginOf (graph, 2);
    // Taken before the bypass, so that an unchanged count after the next block proves the plug-in
    // was not called at all, rather than called with its output discarded.
    const int blocksBefore = half->blocksProcessed;

    auto slot = chain.getChild (1);
    FX::setBypassed (slot, true);
    settle (graph);

    // Both slots stay wired; the bypassed one neither processes nor mixes.
    EXPECT_TRUE (hasConnection (graph, 102, 0, 2, 0));
    EXPECT_TRUE (hasConnection (graph, 2, 0, 3, 0));
    EXPECT_TRUE ((bool) graph.getNodeForId (Graph::NodeID (2))->properties[FX::Ids::isBypassed]);

    const auto out = runBlock (graph, { 0.9f, 0.9f });
    // Only the second slot acts: 0.9 / 3 * 0.75 = 0.225. The bypassed slot contributes neither its
    // gain of 0.5 nor its level of 0.75.
    EXPECT_NEAR (out.getSample (0, 300), 0.9f / 3.0f * 0.75f, 1.0e-6f);
    EXPECT_EQ (half->blocksProcessed, blocksBefore);

    FX::setBypassed (slot, false);
    settle (graph);
    // With both slots active each one's gain and level count: 0.9 * 0.5 * 0.75 = 0.3375, then / 3
    // * 0.75 = 0.084375.
    EXPECT_NEAR (runBlock (graph, { 0.9f, 0.9f }).getSample (0, 300), 0.9f * 0.5f * 0.75f / 3.0f * 0.75f, 1.0e-6f);

    // The owner's bypass leaves the whole block as it came.
    {
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // A single sample on one channel also shows that the channels are not mixed: the left must
        // stay silent while the right keeps its 0.6.
        block.setSample (1, 10, 0.6f);
        juce::MidiBuffer midi;
        graph.processBlockThreadSafe (block, midi, true);
        EXPECT_FLOAT_EQ (block.getSample (1, 10), 0.6f);
        EXPECT_FLOAT_EQ (block.getMagnitude (0, 0, 64), 0.0f);
    }

    // The chain's own bypass wires input to output and MIDI in to MIDI out only.
    chain.setProperty (FX::Ids::isBypassed, true, nullptr);
    graph.rebuildAllConnections();
    EXPECT_EQ (graph.getConnections().size(), 3u);
    EXPECT_TRUE (hasConnection (graph, 102, 1, 101, 1));
    EXPECT_TRUE (hasConnection (graph, 103, midiCh, 104, midiCh));
    EXPECT_FLOAT_EQ (runBlock (graph, { 0.9f, 0.9f }).getSample (0, 300), 0.9f);
}

// Runs from tree property to mixer target to audio to meter, then repeats the audio check for the
// chain's output gain.
TEST_F (GraphFixture, SlotGainAndPanReachTheNodeAndOutputGainFades)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    putPlugin (chain, 0, testPlugin ("Unity"));
    prepare (graph);

    auto slot = chain.getChild (0);
    slot.setProperty (FX::Ids::gain, 0.5, nullptr);
    slot.setProperty (FX::Ids::pan, -1.0, nullptr);

    auto* wrapper = MixerNodeProcessor::forNode (graph.getNodeForId (Graph::NodeID (1)));
    ASSERT_NE (wrapper, nullptr);
    // Read straight after the properties were set, with no settle between, so the change has to
    // reach the mixer synchronously. These are the targets; the audible level gets there later.
    EXPECT_FLOAT_EQ (wrapper->getMixer().getTargetGain(), 0.5f);
    EXPECT_FLOAT_EQ (wrapper->getMixer().getTargetPan(), -1.0f);

    // The level moves there smoothly, and settles.
    const auto first = runBlock (graph, { 1.0f, 1.0f });
    // The first sample is still near the starting level of 0.75, not yet at the new 0.5, which
    // shows that the level is not switched at once.
    EXPECT_GT (first.getSample (0, 0), 0.74f);
    for (int i = 0; i < 40; ++i)
        runBlock (graph, { 1.0f, 1.0f });
    const auto settled = runBlock (graph, { 1.0f, 1.0f });
    // A pan of -1 keeps the left at the full slot gain of 0.5 and silences the right. The last
    // sample of a 512-sample block is read, where smoothing has gone furthest.
    EXPECT_NEAR (settled.getSample (0, 511), 0.5f, 1.0e-3f);
    EXPECT_NEAR (settled.getSample (1, 511), 0.0f, 1.0e-3f);
    EXPECT_NEAR (graph.getNodeMeterValue (1, FX::Ids::meterLevel_L), 0.5, 1.0e-3);
    EXPECT_NEAR (graph.getNodeMeterValue (101, FX::Ids::meterLevel_L), 0.5, 1.0e-3);

    // A slot without a node ignores its gain.
    auto empty = chain.getChild (3);
    empty.setProperty (FX::Ids::gain, 0.1, nullptr);
    // Index 3 has uid 4. Setting a gain there must not bring a node into being.
    EXPECT_EQ (graph.getNodeForId (Graph::NodeID (4)), nullptr);

    // The chain's output gain fades over about a tenth of a second instead of jumping.
    chain.setProperty (FX::Ids::outputGain, 0.0, nullptr);
    const auto fading = runBlock (graph, { 1.0f, 1.0f }, 4410);
    EXPECT_GT (fading.getSample (0, 0), 0.49f);
    // 4410 samples are 0.1 s at 44100 Hz. About 11 percent of the settled 0.5 is left by then,
    // roughly 0.055, so the fade is nearly but not quite over.
    EXPECT_NEAR (fading.getSample (0, 4409), 0.5f * 0.11f, 0.005f);
}

// A drawn link is kept in addition to the serial chain, not in place of it, and has to outlast
// both an explicit rebuild and one set off by a bypass change.
TEST_F (GraphFixture, ACustomRoutingSurvivesRebuildsAndIsLinkedBesideTheDefault)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    for (int i = 0; i < 3; ++i)
        putPlugin (chain, i, testPlugin ("S" + juce::String (i + 1)));
    prepare (graph);

    // As the routing canvas does: draw slot 1's left output into slot 3's right input.
    ASSERT_TRUE (graph.addConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (3), 1 } }));
    // Comes after the link is added and before the rebuild, so that the rebuild works from a
    // record that includes the drawn link.
    graph.updateCurrentConnections();

    graph.rebuildAllConnections();
    EXPECT_TRUE (hasConnection (graph, 1, 0, 3, 1));
    EXPECT_TRUE (hasConnection (graph, 1, 0, 2, 0));   // the next slot still gets it
    EXPECT_TRUE (hasConnection (graph, 2, 1, 3, 1));

    // A bypass change rebuilds the wiring again; the routing stays.
    auto slot = chain.getChild (1);
    FX::setBypassed (slot, true);
    settle (graph);
    EXPECT_TRUE (hasConnection (graph, 1, 0, 3, 1));

    // Left in: 1 (slot 1, then into slot 3 right besides slot 2's right), right in: 0.
    const auto out = runBlock (graph, { 1.0f, 0.0f });
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 0), 1.0f);
}

// Each move starts from a fresh chain and graph, so one case's wiring cannot hide a stale link in
// another. The last part repeats a move with a drawn link present.
TEST_F (GraphFixture, RoutingsFollowTheirPluginsWhenSlotsAreReordered)
{
    // A move of one child from one index to another, and the node order expected afterwards, with
    // the audio input and output at the ends.
    struct Case { int from, to; std::vector<int> order; };

    for (const auto& c : { Case { 0, 1, { 102, 2, 1, 3, 101 } },
                           Case { 2, 0, { 102, 3, 1, 2, 101 } },
                           Case { 0, 2, { 102, 2, 3, 1, 101 } } })
    {
        auto chain = makeChain (5);
        FilterGraph graph (chain, false);
        for (int i = 0; i < 3; ++i)
            putPlugin (chain, i, testPlugin ("S" + juce::String (i + 1)));
        prepare (graph);

        // The target index is the child's final position: moving 0 to 2 turns slots 1, 2, 3 into
        // 2, 3, 1.
        chain.moveChild (c.from, c.to, nullptr);
        settle (graph);

        std::vector<int> order;
        graph.getFiltersOrder (order);
        ASSERT_EQ (order, c.order);

        // Exactly the serial chain in the new order, stereo, plus MIDI 103 -> 104.
        for (size_t i = 0; i + 1 < order.size(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (hasConnection (graph, (juce::uint32) order[i], ch, (juce::uint32) order[i + 1], ch))
                    << c.from << "->" << c.to << ": " << order[i] << "->" << order[i + 1];
        // Four stereo links make eight, plus one for MIDI. The exact count catches leftovers from
        // the old order, which the checks for expected links would not notice.
        EXPECT_EQ (graph.getConnections().size(), 9u) << c.from << "->" << c.to;
    }

    // A drawn routing between two slots that keep their relative order survives the move.
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    for (int i = 0; i < 3; ++i)
        putPlugin (chain, i, testPlugin ("S" + juce::String (i + 1)));
    prepare (graph);
    ASSERT_TRUE (graph.addConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (2), 1 } }));
    graph.updateCurrentConnections();

    // The order becomes 3, 1, 2, so slot 1 still comes before slot 2 and the drawn link between
    // them still runs forwards.
    chain.moveChild (2, 0, nullptr);
    settle (graph);
    EXPECT_TRUE (hasConnection (graph, 1, 0, 2, 1));
    EXPECT_TRUE (hasConnection (graph, 102, 0, 3, 0));
    EXPECT_TRUE (hasConnection (graph, 3, 0, 1, 0));
    EXPECT_TRUE (hasConnection (graph, 2, 1, 101, 1));
    // Slot 3 was last before the move and fed the output; now that it is first, that link would
    // let its signal skip slots 1 and 2.
    EXPECT_FALSE (hasConnection (graph, 3, 0, 101, 0));
}

// MIDI wiring depends on what a plug-in takes and gives: one that takes it is fed from node 103,
// and one that gives it replaces the direct link to node 104.
TEST_F (GraphFixture, MidiFlowsFromInputThroughMidiSlotsToOutput)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    prepare (graph);
    ASSERT_TRUE (hasConnection (graph, 103, midiCh, 104, midiCh));

    // The last argument sets the plug-in's MIDI: "i" takes it in, "io" also puts it out, and
    // without it the slot gets no MIDI link.
    putPlugin (chain, 0, testPlugin ("Listener", 1.0f, 2, "i"));
    putPlugin (chain, 1, testPlugin ("Audio only"));
    putPlugin (chain, 2, testPlugin ("Generator", 1.0f, 2, "io"));
    settle (graph);

    // The generator is the output's only MIDI source now.
    EXPECT_FALSE (hasConnection (graph, 103, midiCh, 104, midiCh));

    EXPECT_TRUE (hasConnection (graph, 103, midiCh, 1, midiCh));
    EXPECT_TRUE (hasConnection (graph, 103, midiCh, 3, midiCh));
    EXPECT_TRUE (hasConnection (graph, 3, midiCh, 104, midiCh));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);
    runBlock (graph, { 0.0f, 0.0f }, 256, &midi);

    // Exactly one event each: the input feeds both slots directly, so a second path into either
    // would show here as a count of two.
    EXPECT_EQ (testPluginOf (graph, 1)->midiEventsSeen, 1);
    EXPECT_EQ (testPluginOf (graph, 3)->midiEventsSeen, 1);
    EXPECT_FALSE (hasConnection (graph, 103, midiCh, 2, midiCh));
    EXPECT_FALSE (hasConnection (graph, 1, midiCh, 2, midiCh));

    // The generator's own note reaches the output beside the input's controller, once each.
    int notes = 0, controllers = 0;
    // The buffer passed in holds the output MIDI after the block. With the direct link gone, the
    // controller can only have come through the generator, and a remaining direct link would have
    // doubled it.
    for (const auto m : midi)
    {
        notes += m.getMessage().isNoteOn() ? 1 : 0;
        controllers += m.getMessage().isController() ? 1 : 0;
    }
    EXPECT_EQ (notes, 1);
    EXPECT_EQ (controllers, 1);

    // Without the generator, input MIDI goes straight on again.
    graph.removeFilterFromFX (3);
    settle (graph);
    EXPECT_TRUE (hasConnection (graph, 103, midiCh, 104, midiCh));
}

// Channels 2 and 3 of a four-channel plug-in stay unlinked, even when the next slot has four
// inputs to match.
TEST_F (GraphFixture, AFourChannelSourceFeedsTheNextSlotInStereo)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("Quad", 1.0f, 4));
    putPlugin (chain, 1, testPlugin ("Quad too", 1.0f, 4));
    prepare (graph);

    EXPECT_TRUE (hasConnection (graph, 1, 0, 2, 0));
    EXPECT_TRUE (hasConnection (graph, 1, 1, 2, 1));
    // The MIDI link is counted as channel 0 because its special index is far above any audio
    // channel and would fail the limit of 2.
    for (const auto& c : graph.getConnections())
        EXPECT_LT (c.source.channelIndex == midiCh ? 0 : c.source.channelIndex, 2)
            << c.source.nodeID.uid << "." << c.source.channelIndex;
}

// Uses uids larger than the number of nodes, so wiring code that took the node count as the upper
// bound for ids would miss these slots.
TEST_F (GraphFixture, SlotIdsAboveTheNodeCountAreRewiredCleanly)
{
    // Two occupied slots numbered 8 and 9: six nodes in all.
    juce::ValueTree chain (FX::Ids::fxChain);
    for (int uid : { 8, 9 })
    {
        auto slot = FX::createDefaultFXTree();
        slot.setProperty (FX::Ids::uid, uid, nullptr);
        chain.appendChild (slot, nullptr);
    }
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("Half", 0.5f));
    putPlugin (chain, 1, testPlugin ("Half again", 0.5f));
    prepare (graph);
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 0), 0.25f);

    // Bypassing the chain leaves no stale link into slot 8 beside the direct one.
    chain.setProperty (FX::Ids::isBypassed, true, nullptr);
    graph.rebuildAllConnections();
    // Two audio links and one MIDI link. Slot 8's link from the input, had it stayed, would have
    // made a fourth or more.
    EXPECT_EQ (graph.getConnections().size(), 3u);
    EXPECT_FLOAT_EQ (runBlock (graph, { 1.0f, 1.0f }).getSample (0, 0), 1.0f);
}

// The slot is filled in before the graph exists, so its node is built from the saved properties
// and not by reacting to later changes.
TEST_F (GraphFixture, NodesCreatedFromTheTreeStartAtTheSlotsSavedStateGainAndPan)
{
    auto chain = makeChain (5);
    {
        auto slot = putPlugin (chain, 1, testPlugin ("Saved"));
        slot.setProperty (FX::Ids::gain, 0.5, nullptr);
        slot.setProperty (FX::Ids::pan, 1.0, nullptr);

        juce::MemoryBlock state;
        juce::MemoryOutputStream out (state, false);
        for (float v : { 0.1f, 0.2f, 0.3f, 0.4f })
            out.writeFloat (v);
        // Trims the memory block to the bytes actually written; without this the encoded state
        // could include spare space the stream had reserved.
        out.flush();
        slot.setProperty (FX::Ids::state, state.toBase64Encoding(), nullptr);
    }

    FilterGraph graph (chain, true);
    prepare (graph);

    auto* plugin = testPluginOf (graph, 2);
    ASSERT_NE (plugin, nullptr);
    // Parameter 2 is the third float written, 0.3. Four different values make a shifted or partly
    // read state show up.
    EXPECT_NEAR (plugin->parameterValue (2), 0.3f, 1.0e-6f);

    // The first block already plays at the saved levels.
    const auto out = runBlock (graph, { 1.0f, 1.0f });
    // Sample 0 is checked because a ramp from the default level and centre pan would be heard
    // there first. A pan of 1 silences the left and leaves the right at 0.5.
    EXPECT_NEAR (out.getSample (0, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 0), 0.5f, 1.0e-6f);
}

// Three kinds of slot get no node: a uid that belongs to a fixed node, a uid of -1, and a plug-in
// description that no format can supply.
TEST_F (GraphFixture, BadSlotsAreSkippedWithoutTouchingTheFixedNodes)
{
    auto chain = makeChain (3);
    chain.getChild (0).setProperty (FX::Ids::uid, 101, nullptr);   // would replace the output node
    chain.getChild (1).setProperty (FX::Ids::uid, -1, nullptr);    // a fresh default slot
    putPlugin (chain, 0, testPlugin ("A"));
    putPlugin (chain, 1, testPlugin ("B"));

    auto unknown = chain.getChild (2);
    juce::ValueTree bogus (FX::Ids::plugin);
    bogus.setProperty (FX::Ids::name, "Nobody", nullptr);
    bogus.setProperty ("format", "Nowhere", nullptr);
    unknown.appendChild (bogus, nullptr);

    FilterGraph graph (chain, false);
    prepare (graph);
    EXPECT_EQ (graph.getNumNodes(), 4);
    // The node count alone would not reveal that node 101 had been replaced by a plug-in, so its
    // processor type is checked as well.
    EXPECT_EQ (dynamic_cast<Graph::AudioGraphIOProcessor*> (graph.getNodeForId (Graph::NodeID (101))->getProcessor())->getType(),
               Graph::AudioGraphIOProcessor::audioOutputNode);

    // The tree reactions refuse them too.
    putPlugin (chain, 0, testPlugin ("C"));
    putPlugin (chain, 1, testPlugin ("D"));
    settle (graph);
    EXPECT_EQ (graph.getNumNodes(), 4);
    EXPECT_FLOAT_EQ (runBlock (graph, { 0.7f, 0.7f }).getSample (0, 0), 0.7f);
}

// The lock is held by another thread because it is re-entrant: if the test's own thread held it,
// rendering there would simply acquire it again.
TEST_F (GraphFixture, BlocksPassUntouchedWhileTheGraphIsBeingChanged)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("Half", 0.5f));
    prepare (graph);

    std::atomic<bool> held { false }, release { false };
    std::thread other ([&]
    {
        const juce::ScopedLock sl (graph.getCallbackLock());
        held = true;
        while (! release)
            std::this_thread::yield();
    });

    // Waits until the lock is really held; otherwise the block below might be rendered before the
    // other thread got to it.
    while (! held)
        std::this_thread::yield();

    // The release comes later on this same thread, so rendering has to give up on the lock at
    // once; waiting for it would hang the test. The block stays at 0.8 instead of the 0.4 of a
    // processed one.
    EXPECT_FLOAT_EQ (runBlock (graph, { 0.8f, 0.8f }).getSample (0, 0), 0.8f);

    // Starts as true so that the false expected below can only come from the graph's answer.
    bool readyElsewhere = true;
    std::thread asker ([&] { readyElsewhere = graph.isReadyForProcessing(); });
    asker.join();
    EXPECT_FALSE (readyElsewhere);

    release = true;
    other.join();
    EXPECT_FLOAT_EQ (runBlock (graph, { 0.8f, 0.8f }).getSample (0, 0), 0.4f);
}

// The buffers are made, MIDI space is reserved and one block is rendered before counting starts,
// so only the steady state is measured.
TEST_F (GraphFixture, ProcessingAllocatesNothingOnceRunning)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    putPlugin (chain, 0, testPlugin ("A", 0.5f));
    putPlugin (chain, 2, testPlugin ("B", 0.5f, 2, "i"));
    prepare (graph);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    graph.processBlockThreadSafe (buffer, midi, false);

    AllocationCounter counter;
    for (int i = 0; i < 16; ++i)
    {
        buffer.clear();
        // Clearing keeps the storage reserved earlier, so adding one short event per block needs
        // no new memory.
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i), 0);
        graph.processBlockThreadSafe (buffer, midi, false);
    }
    EXPECT_EQ (counter.count(), 0u);
}

// Sends one impulse through three built-in processors in series and watches the output for 200
// blocks, about 1.07 s at 48000 Hz.
TEST_F (GraphFixture, TheDelayAndReverbRunAsBuiltInSlots)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    auto* manager = sandbox.manager;

    int index = 0;
    for (const auto* name : { "Delay", "Reverb", "Analogue Filter" })
    {
        // A missing name ends the test here, before the description is dereferenced.
        auto d = manager->descriptionForPluginForName (name);
        ASSERT_NE (d, nullptr) << name;
        putPlugin (chain, index++, *d);
    }

    prepare (graph, 48000.0, 256);
    EXPECT_EQ (slotNodeIds (graph), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (graph.getProcessorForNode (1)->getName(), "Delay");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);
        graph.processBlockThreadSafe (buffer, midi, false);
        // The peak is gathered over all the blocks, since a delayed signal need not appear in the
        // block that held the impulse.
        peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
        ASSERT_FALSE (std::isnan (buffer.getSample (0, 0)));
    }
    EXPECT_GT (peak, 0.0f);
}

//==============================================================================
#ifdef KV_TEST_GAIN_VST3
TEST_F (GraphFixture, ARealVst3PluginIsHostedThroughThePluginManager)
{
    const juce::File bundle (KV_TEST_GAIN_VST3);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::AudioPluginFormat* vst3 = nullptr;
    // The format is looked up by name because the scan below needs the format object itself.
    for (auto* format : sandbox.manager->getFormatManager().getFormats())
        if (format->getName() == "VST3")
            vst3 = format;
    ASSERT_NE (vst3, nullptr);

    juce::OwnedArray<juce::PluginDescription> found;
    sandbox.manager->getExternalPluginList().scanAndAddFile (bundle.getFullPathName(), true, found, *vst3);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "KVTestGain");
    EXPECT_EQ (found[0]->manufacturerName, "Korvanthell Test Fixtures");

    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 1, testPlugin ("Double", 2.0f));
    putPlugin (chain, 3, *found[0]);
    prepare (graph);

    ASSERT_NE (graph.getProcessorForNode (4), nullptr);
    EXPECT_EQ (graph.getProcessorForNode (4)->getName(), "KVTestGain");
    // 0.5 * 2 * 0.5 = 0.5: the fixture plug-in starts at a gain of 0.5, which cancels the doubling
    // before it.
    EXPECT_NEAR (runBlock (graph, { 0.5f, -0.5f }).getSample (1, 100), -0.5f, 1.0e-6f); // x2, then x0.5

    // Its parameter is the one the document will carry.
    graph.getProcessorForNode (4)->getParameters()[0]->setValueNotifyingHost (0.25f);
    // The parameter is now the gain: 0.5 * 2 * 0.25 = 0.25.
    EXPECT_NEAR (runBlock (graph, { 0.5f, -0.5f }).getSample (0, 100), 0.25f, 1.0e-6f);

    const auto xml = graph.createXml (nullptr);
    auto fresh = makeChain (5);
    FilterGraph restored (fresh, false);
    // Loaded before the graph is prepared, into an empty chain, so both plug-ins and their
    // settings can only come from the XML.
    restored.fromXml (xml.get(), true, false);
    prepare (restored);
    ASSERT_NE (restored.getProcessorForNode (4), nullptr);
    // A plug-in restored at its starting gain of 0.5 would give 0.5 here, so 0.25 shows that the
    // parameter came back too.
    EXPECT_NEAR (runBlock (restored, { 0.5f, -0.5f }).getSample (0, 100), 0.25f, 1.0e-6f);

    // Replaced and removed like any other plug-in.
    putPlugin (chain, 3, testPlugin ("Half", 0.5f));
    settle (graph);
    EXPECT_EQ (graph.getProcessorForNode (4)->getName(), "Half");
    graph.removeFilterFromFX (4);
    settle (graph);
    EXPECT_EQ (graph.getProcessorForNode (4), nullptr);
}
#endif

} // namespace FilterGraphTestFile
