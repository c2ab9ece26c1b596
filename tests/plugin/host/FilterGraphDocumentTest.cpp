/*
 * Checks that a filter graph survives being written as XML and read back, in memory, through files
 * and through named channel presets. A typical test fills a chain with test plug-ins, lets a graph
 * over it settle, writes the document, and loads it into a second graph over a fresh chain. It
 * then compares slots, nodes, connections or sound. Slot plug-ins have node ids from 1 up, while
 * the fixed nodes use 101 to 104. Other tests cover damaged documents, plug-ins that are not
 * installed, and several loads queued at once.
 */
#include "HostTestSupport.h"

#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FilterGraphDocumentTestFile
{

using namespace kvtest;
using Graph = juce::AudioProcessorGraph;

namespace
{
    constexpr int midiCh = Graph::midiChannelIndex;

    struct DocumentFixture : public ::testing::Test
    {
        // Sets a graph up for stereo in and out at 44100 Hz with blocks of 512, then settles it so
        // that work it has put off is done before a test looks at it.
        void prepare (FilterGraph& graph)
        {
            graph.configureChannelsAndPrepareToPlay (2, 2, 44100.0, 512, nullptr);
            settle (graph);
        }

        juce::String pluginNameAt (const juce::ValueTree& chain, int index)
        {
            // A missing slot or an empty one gives an invalid tree, whose properties read as void,
            // so the result is then an empty string. Tests use this to check that a slot is empty.
            return chain.getChild (index).getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString();
        }

        // The sandbox belongs to the fixture, so it outlives the chains and graphs that are local
        // to a test body.
        HostSandbox sandbox;
    };

    // Returns null when the text is not well-formed XML.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }
}

// Even with no plug-ins the document holds three connections and an entry for each of the four
// fixed nodes, and the connections are written ahead of the filters.
TEST_F (DocumentFixture, AnEmptyChainWritesTheViewItsConnectionsAndTheFixedNodes)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    prepare (graph);

    const auto xml = graph.createXml (nullptr);
    ASSERT_TRUE (xml->hasTagName ("FILTERGRAPH"));

    juce::StringArray tags;
    for (auto* e : xml->getChildIterator())
        tags.add (e->getTagName());
    EXPECT_EQ (tags.joinIntoString (","), "VIEW,CONNECTION,CONNECTION,CONNECTION,FILTER,FILTER,FILTER,FILTER");

    auto* view = xml->getChildByName ("VIEW");
    EXPECT_EQ (view->getDoubleAttribute ("zoom"), 1.0);

    juce::StringArray ids;
    for (auto* e : xml->getChildWithTagNameIterator ("FILTER"))
    {
        ids.add (e->getStringAttribute ("filterID"));
        // A slotID marks an entry as a slot's plug-in, so the fixed nodes must not have one.
        EXPECT_FALSE (e->hasAttribute ("slotID"));
    }
    EXPECT_EQ (ids.joinIntoString (","), "101,102,103,104");
    EXPECT_EQ (xml->getChildByAttribute ("filterID", "101")->getDoubleAttribute ("outputGain"), 1.0);
}

// Settings of several kinds go into one slot, and each has to come back in a second graph that
// shares nothing with the first but the sandbox.
TEST_F (DocumentFixture, ASlotRoundTripsWithStateGainPanBypassAndMappings)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    auto slot = putPlugin (chain, 1, testPlugin ("Echo"));
    prepare (graph);

    // The plug-in sits at index 1, and slot ids count from 1, so its node is 2.
    auto* plugin = testPluginOf (graph, 2);
    // The parameter is not a slot property, so its value has to travel through the plug-in's own
    // saved state.
    plugin->getParameters()[1]->setValue (0.125f);
    slot.setProperty (FX::Ids::gain, 0.5, nullptr);
    slot.setProperty (FX::Ids::pan, -0.3, nullptr);
    slot.setProperty (FX::Ids::solo, true, nullptr);
    FX::setBypassed (slot, true);
    // The third number is the parameter's index, which is how GetMapping finds it below. Two
    // mappings go to parameter 3 to show that one does not push out the other.
    const int mapping = MidiLearn::makeMapping (1, 74, 3);
    graph.midiLearn.AssignMapping (plugin, mapping);
    graph.midiLearn.AssignMapping (plugin, MidiLearn::makeMapping (2, 10, 3));

    juce::StringArray names;
    const auto xml = graph.createXml (&names);
    EXPECT_EQ (names, juce::StringArray ("Echo"));

    auto fresh = makeChain (5);
    FilterGraph restored (fresh, true);
    // The document is loaded before the graph is prepared, so plug-ins and levels restored at this
    // point have to hold when playback is set up afterwards.
    restored.fromXml (xml.get(), false, false);
    prepare (restored);

    const auto back = fresh.getChild (1);
    EXPECT_EQ (pluginNameAt (fresh, 1), "Echo");
    EXPECT_EQ ((double) back[FX::Ids::gain], 0.5);
    // The pan passes through decimal text, so it gets a tolerance, while 0.5 is exact in binary
    // and can be compared directly.
    EXPECT_NEAR ((double) back[FX::Ids::pan], -0.3, 1.0e-9);
    EXPECT_TRUE (FX::getBypassed (back));
    EXPECT_TRUE ((bool) back[FX::Ids::solo]);
    EXPECT_FALSE ((bool) back[FX::Ids::mute]);

    auto* again = testPluginOf (restored, 2);
    ASSERT_NE (again, nullptr);
    EXPECT_FLOAT_EQ (again->parameterValue (1), 0.125f);
    // GetMapping returns a single mapping, the one assigned first here, so the second is looked up
    // with IsMappingExist.
    EXPECT_EQ (restored.midiLearn.GetMapping (again, 3), mapping);
    EXPECT_TRUE (restored.midiLearn.IsMappingExist (again, MidiLearn::makeMapping (2, 10, 3)));

    // Bypassed: the block passes unchanged. Un-bypassed, it plays at once at the saved levels.
    EXPECT_FLOAT_EQ (runBlock (restored, { 1.0f, 1.0f }).getSample (0, 0), 1.0f);
    auto backSlot = fresh.getChild (1);
    FX::setBypassed (backSlot, false);
    // The graph takes up the bypass change while it settles, so a block run before this might
    // still pass through unchanged.
    settle (restored);
    const auto out = runBlock (restored, { 1.0f, 1.0f });
    // The test plug-in passes its input at unity, so the output is the slot's gain of 0.5 times
    // the factor that a pan of -0.3 gives each side.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f * NodeMixer::leftPanFactor (-0.3f), 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 0), 0.5f * NodeMixer::rightPanFactor (-0.3f), 1.0e-5f);
}

// An entry whose plug-in cannot be created must be kept word for word and written back on each
// save, so that opening and saving a preset on the wrong machine loses nothing.
TEST_F (DocumentFixture, ASlotWhosePlugInIsNotInstalledSurvivesLoadsAndSavesUnchanged)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    putPlugin (chain, 0, testPlugin ("Echo"));
    prepare (graph);
    // The mapping is there so that the entry copied below carries one as well as a state.
    graph.midiLearn.AssignMapping (testPluginOf (graph, 1), MidiLearn::makeMapping (1, 74, 0));

    // A preset made on a machine with a synth this one lacks: its entry, with state and
    // mappings, in the third slot.
    const auto document = graph.createXml (nullptr);
    // The new entry starts as a deep copy of the first slot's, so changing its attributes leaves
    // the original alone.
    auto missing = std::make_unique<juce::XmlElement> (*document->getChildByAttribute ("slotID", "1"));
    missing->setAttribute ("slotID", 3);
    missing->setAttribute ("filterID", "VST3-Nowhere Synth-1f2e3d4c-5a6b7c8d");
    missing->setAttribute ("gain", 0.25);
    // The text is taken before the element is handed over, since addChildElement takes ownership
    // and leaves the pointer null. Single-line text without a header lets the saved entry be
    // compared as one string.
    const auto entry = missing->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    document->addChildElement (missing.release());

    auto current = std::make_unique<juce::XmlElement> (*document);

    // The second round loads what the first one saved, so it shows that a kept entry can itself be
    // loaded and kept again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto fresh = makeChain (5);
        FilterGraph restored (fresh, true);
        restored.fromXml (current.get(), true, false);
        prepare (restored);

        EXPECT_EQ (pluginNameAt (fresh, 0), "Echo");
        // The slot holds no plug-in, yet it remembers the missing one's name, which is the middle
        // part of the filterID.
        EXPECT_EQ (pluginNameAt (fresh, 2), juce::String());
        EXPECT_EQ (FX::getMissingPluginName (fresh.getChild (2)), "Nowhere Synth");

        juce::StringArray names;
        // createXml finishes before the assignment frees the document that this round was loaded
        // from.
        current = restored.createXml (&names);
        // The list of names includes the missing plug-in, in slot order.
        EXPECT_EQ (names, juce::StringArray ({ "Echo", "Nowhere Synth" }));
        auto* kept = current->getChildByAttribute ("slotID", "3");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), entry);
    }

    // A plug-in the user puts into that slot takes its place for good.
    auto fresh = makeChain (5);
    FilterGraph restored (fresh, true);
    restored.fromXml (current.get(), true, false);
    prepare (restored);
    putPlugin (fresh, 2, testPlugin ("Other"));
    settle (restored);
    EXPECT_EQ (FX::getMissingPluginName (fresh.getChild (2)), juce::String());
    const auto replaced = restored.createXml (nullptr);
    ASSERT_NE (replaced->getChildByAttribute ("slotID", "3"), nullptr);
    // The slot is saved again, but with the new plug-in's id, so the kept entry is gone and cannot
    // come back on a later load.
    EXPECT_NE (replaced->getChildByAttribute ("slotID", "3")->getStringAttribute ("filterID"), "VST3-Nowhere Synth-1f2e3d4c-5a6b7c8d");
}

// A long chain goes through a file, with the slot at index 5 left empty so that a gap has to
// survive as well.
TEST_F (DocumentFixture, AChainOfMoreThanFiveSlotsSavesAndLoadsWhole)
{
    auto chain = makeChain (8);
    FilterGraph graph (chain, true);
    // The plug-ins differ in gain, from 1 at index 0 up to 1.875 at index 7, so one that is lost
    // or loaded twice would change the level checked at the end.
    for (int i = 0; i < 8; ++i)
        if (i != 5)
            putPlugin (chain, i, testPlugin ("P" + juce::String (i + 1), 1.0f + 0.125f * (float) i));
    prepare (graph);

    const auto file = sandbox.folder / "long.kgraph";
    ASSERT_TRUE (graph.saveDocument (file, nullptr).wasOk());

    // The hosts start from five slots.
    auto fresh = makeChain (5);
    FilterGraph restored (fresh, true);
    ASSERT_TRUE (restored.loadDocument (file).wasOk());
    prepare (restored);

    // Loading has to add the three slots that the fresh chain lacks.
    ASSERT_EQ (fresh.getNumChildren(), 8);
    for (int i = 0; i < 8; ++i)
    {
        // Added slots continue the numbering, so the eighth has uid 8.
        EXPECT_EQ ((int) fresh.getChild (i)[FX::Ids::uid], i + 1);
        EXPECT_EQ (pluginNameAt (fresh, i), i == 5 ? juce::String() : "P" + juce::String (i + 1)) << i;
    }

    std::vector<int> order;
    restored.getFiltersOrder (order);
    // The signal enters at 102 and leaves at 101. The empty sixth slot has no node, so 5 is
    // followed directly by 7.
    EXPECT_EQ (order, (std::vector<int> { 102, 1, 2, 3, 4, 5, 7, 8, 101 }));

    // Each filled slot multiplies the level by its plug-in's gain and by 0.75, the factor of its
    // mixer at default gain and centred pan. The seven together give about 1.27, so an input of
    // 0.01 comes out near 0.0127.
    float expected = 1.0f;
    for (int i = 0; i < 8; ++i)
        if (i != 5)
            expected *= (1.0f + 0.125f * (float) i) * 0.75f;
    EXPECT_NEAR (runBlock (restored, { 0.01f, 0.01f }).getSample (0, 0), 0.01f * expected, 1.0e-6f);
}

// Node ids stay with a plug-in when its slot moves, but the document numbers slots by position, so
// saving has to translate both ends of each connection.
TEST_F (DocumentFixture, RoutingsAreSavedBySlotPositionAndReattachToTheSamePlugins)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    for (int i = 0; i < 3; ++i)
        putPlugin (chain, i, testPlugin ("S" + juce::String (i + 1), 1.0f));
    prepare (graph);

    // S1's left output also feeds S2's right input; then S3 moves to the front.
    ASSERT_TRUE (graph.addConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (2), 1 } }));
    graph.updateCurrentConnections();
    // The order becomes S3, S1, S2 while the node ids stay 3, 1 and 2. S1's extra link to S2 is 1
    // to 2 by id and has to be saved as 2 to 3.
    chain.moveChild (2, 0, nullptr);
    settle (graph);
    ASSERT_EQ (pluginNameAt (chain, 0), "S3");

    const auto xml = graph.createXml (nullptr);
    for (auto* e : xml->getChildWithTagNameIterator ("CONNECTION"))
    {
        // Slot positions count from 1 and a missing attribute reads as 0, so a zero would mean a
        // source that was not written properly.
        EXPECT_NE (e->getIntAttribute ("srcFilter"), 0);
        // S3 now feeds S1, which is 3 to 1 by id and 1 to 2 by position. A saved 3 to 1 would mean
        // that the ids had leaked into the document.
        EXPECT_FALSE (e->getIntAttribute ("srcFilter") == 3 && e->getIntAttribute ("dstFilter") == 1) << "by id, not by position";
    }

    auto fresh = makeChain (5);
    FilterGraph restored (fresh, false);
    restored.fromXml (xml.get(), true, false);
    prepare (restored);

    // Positions now: 1 = S3, 2 = S1, 3 = S2.
    ASSERT_EQ (pluginNameAt (fresh, 1), "S1");
    EXPECT_TRUE (hasConnection (restored, 2, 0, 3, 1));   // S1 left -> S2 right survived
    // The ordinary path from 102 through the three slots to 101 has to be there as well as the
    // extra link.
    EXPECT_TRUE (hasConnection (restored, 102, 0, 1, 0));
    EXPECT_TRUE (hasConnection (restored, 1, 1, 2, 1));
    EXPECT_TRUE (hasConnection (restored, 3, 0, 101, 0));
    // Equal counts show that no connection was lost or added on the way, beyond the ones checked
    // by name.
    EXPECT_EQ (restored.getConnections().size(), graph.getConnections().size());

    // And survives the next rebuild too.
    restored.rebuildAllConnections();
    EXPECT_TRUE (hasConnection (restored, 2, 0, 3, 1));
}

// A crossed pair of connections has to be stored on the source node as well as made, with left
// going to channel 1 and right to channel 0.
TEST_F (DocumentFixture, ConnectionRunsSetTheSourcesDefaultDestinationChannels)
{
    auto chain = makeChain (5);
    putPlugin (chain, 1, testPlugin ("Two"));
    putPlugin (chain, 2, testPlugin ("Three"));
    FilterGraph graph (chain, false);
    // This document is written to get plug-in ids that the manager can resolve. The one under test
    // is built by hand.
    const auto xml = graph.createXml (nullptr);

    const auto id = xml->getChildByAttribute ("slotID", "2")->getStringAttribute ("filterID");
    const auto id3 = xml->getChildByAttribute ("slotID", "3")->getStringAttribute ("filterID");
    // The hand-made document leaves out the view and the fixed nodes, and puts its filters before
    // its connections, the reverse of what createXml writes.
    const auto doc = parse ("<FILTERGRAPH>"
                            "<FILTER slotID='2' filterID='" + id + "'/>"
                            "<FILTER slotID='3' filterID='" + id3 + "'/>"
                            "<CONNECTION srcFilter='2' srcChannel='0' dstFilter='3' dstChannel='1'/>"
                            "<CONNECTION srcFilter='2' srcChannel='1' dstFilter='3' dstChannel='0'/>"
                            "</FILTERGRAPH>");
    graph.fromXml (doc.get(), true, false);

    // The node is looked up straight after the load, without preparing or settling the graph.
    auto* node = graph.getNodeForId (Graph::NodeID (2));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ ((int) node->properties[GraphIds::dstChannelLeft], 1);
    EXPECT_EQ ((int) node->properties[GraphIds::dstChannelRight], 0);
    EXPECT_TRUE (hasConnection (graph, 2, 0, 3, 1));
    EXPECT_TRUE (hasConnection (graph, 2, 1, 3, 0));
}

// Each bad fragment is loaded next to one good slot and one good connection. The fragment may be
// dropped, but the good parts have to load and the graph has to run.
TEST_F (DocumentFixture, BadDocumentsLoadWhatTheyCanAndNeverCrash)
{
    auto chain = makeChain (5);
    putPlugin (chain, 0, testPlugin ("Good", 0.5f));
    FilterGraph reference (chain, false);
    // A throwaway graph supplies a valid plug-in id, which replaces %GOOD% in the cases so that
    // they fail for the reason they name and not because the plug-in is unknown.
    const auto goodId = reference.createXml (nullptr)->getChildByAttribute ("slotID", "1")->getStringAttribute ("filterID");

    // The mapping check after the loop picks the MidiLearn case by its index, 14, so a new case
    // goes after it or that index changes too.
    const char* const cases[] =
    {
        "<FILTER slotID='2' filterID='BuiltIn-Nothing-deadbeef-1'/>",                        // unknown plug-in
        "<FILTER slotID='0' filterID='%GOOD%'/>",                                              // no slot 0
        "<FILTER slotID='-4' filterID='%GOOD%'/>",
        "<FILTER slotID='101' filterID='%GOOD%'/>",                                            // a fixed node's id
        "<FILTER slotID='abc' filterID='%GOOD%'/>",
        "<FILTER slotID='3' filterID=''/>",
        "<FILTER/>",
        "<FILTER filterID='77' x='0.5'/>",                                                     // absent fixed node
        "<FILTER filterID='-1'/>",
        "<CONNECTION srcFilter='42' srcChannel='0' dstFilter='101' dstChannel='0'/>",          // absent node
        "<CONNECTION srcFilter='1' srcChannel='99' dstFilter='101' dstChannel='0'/>",          // channel out of range
        "<CONNECTION srcFilter='1' srcChannel='-7' dstFilter='101' dstChannel='-2'/>",
        "<CONNECTION srcFilter='-1' srcChannel='0' dstFilter='4294967295' dstChannel='0'/>",
        "<CONNECTION/>",
        "<FILTER slotID='1' filterID='%GOOD%'><MidiLearn><LearnParam CCParam='-1'/><LearnParam/>"
            "<LearnParam CCParam='0'/><X CCParam='16908292'/></MidiLearn><STATE>!!not base64!!</STATE></FILTER>",
        "<FILTER slotID='1' filterID='%GOOD%'><STATE/></FILTER>",
    };

    for (const auto* body : cases)
    {
        const auto text = "<FILTERGRAPH>" + juce::String (body).replace ("%GOOD%", goodId)
                        + "<FILTER slotID='4' filterID='" + goodId + "'/>"
                        + "<CONNECTION srcFilter='102' srcChannel='0' dstFilter='4' dstChannel='0'/>"
                        + "</FILTERGRAPH>";
        // The fragments are wrong in content and not in syntax, so each one has to parse before
        // the load can be tested.
        const auto doc = parse (text);
        ASSERT_NE (doc, nullptr) << body;

        auto fresh = makeChain (5);
        FilterGraph graph (fresh, false);
        graph.fromXml (doc.get(), false, false);
        prepare (graph);

        // The good slot always loads, and audio flows.
        EXPECT_EQ (pluginNameAt (fresh, 3), "Good") << body;
        // An out-of-range slotID such as 101 or -4 must not make the chain grow, although a longer
        // valid document may.
        EXPECT_EQ (fresh.getNumChildren(), 5) << body;
        EXPECT_TRUE (hasConnection (graph, 102, 0, 4, 0)) << body;
        const auto out = runBlock (graph, { 1.0f, 1.0f });
        EXPECT_FALSE (std::isnan (out.getSample (0, 0))) << body;
        // A connection that names an absent node must not create it.
        EXPECT_EQ (graph.getNodeForId (Graph::NodeID (42)), nullptr) << body;
    }

    // The mapping of the one valid "CCParam" (any tag) is kept; the others are refused.
    const auto doc = parse ("<FILTERGRAPH>" + juce::String (cases[14]).replace ("%GOOD%", goodId) + "</FILTERGRAPH>");
    auto fresh = makeChain (5);
    FilterGraph graph (fresh, false);
    graph.fromXml (doc.get(), false, false);
    const auto mappings = graph.midiLearn.getAllMappings();
    // The case offers four CCParam entries: -1, a missing attribute and 0 are refused, which
    // leaves the one under the tag X.
    ASSERT_EQ (mappings.size(), 1u);
    EXPECT_EQ (mappings[0].second, 16908292);
}

// A file has to be recognised as a graph before anything is cleared, because a refused load must
// leave the current plug-ins in place.
TEST_F (DocumentFixture, ForeignAndBrokenFilesAreRefusedAndLeaveTheGraphAlone)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("Stays"));
    settle (graph);

    const auto broken = sandbox.folder / "broken.kgraph";
    broken.replaceWithText ("<FILTERGRAPH><FILTER slotID='1'");
    const auto foreign = sandbox.folder / "foreign.kgraph";
    foreign.replaceWithText ("<SOMETHING/>");
    const auto empty = sandbox.folder / "empty.kgraph";
    empty.create();

    // The four files are cut off in the middle, have the wrong root element, are empty, or do not
    // exist. All of them give the same message.
    for (const auto& file : { broken, foreign, empty, sandbox.folder / "missing.kgraph" })
    {
        const auto result = graph.loadDocument (file);
        EXPECT_TRUE (result.failed()) << file.getFileName();
        EXPECT_EQ (result.getErrorMessage(), "Not a valid filter graph file");
        EXPECT_EQ (pluginNameAt (chain, 0), "Stays");
    }

    // The target's parent folder does not exist, so the save has to report failure and not pass
    // silently.
    const auto unwritable = (sandbox.folder / "no such folder").getChildFile ("x.kgraph");
    EXPECT_EQ (graph.saveDocument (unwritable, nullptr).getErrorMessage(), "Couldn't write to the file");
}

// The second argument of fromXml decides whether a saved open editor opens again: true overrides
// the document and false follows it.
TEST_F (DocumentFixture, HiddenEditorsStayClosedAndSlotsTheDocumentOmitsStayEmpty)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    auto slot = putPlugin (chain, 2, testPlugin ("Windowed"));
    FX::setEditorVisible (slot, true);
    const auto xml = graph.createXml (nullptr);
    // The attribute is set by hand, so the document asks for an open editor whatever createXml
    // wrote for it.
    xml->getChildByAttribute ("slotID", "3")->setAttribute ("editorVisible", 1);

    for (const bool hide : { true, false })
    {
        auto fresh = makeChain (5);
        putPlugin (fresh, 0, testPlugin ("Was here"));
        // The odd uid 9 makes the reset visible: after the load the first slot has to be 1 again,
        // and no node 9 may be left.
        fresh.getChild (0).setProperty (FX::Ids::uid, 9, nullptr);
        FilterGraph restored (fresh, false);
        restored.fromXml (xml.get(), hide, false);

        EXPECT_EQ (FX::getEditorVisible (fresh.getChild (2)), ! hide);
        // The document has no entry for the first slot, so the plug-in that was there has to go
        // and not be mixed with the loaded ones.
        EXPECT_EQ (pluginNameAt (fresh, 0), juce::String());
        EXPECT_EQ ((int) fresh.getChild (0)[FX::Ids::uid], 1);
        EXPECT_EQ (restored.getNodeForId (Graph::NodeID (9)), nullptr);
    }
}

// Two loads are queued before the message loop can run either, and the later one has to replace
// the earlier.
TEST_F (DocumentFixture, OnlyTheLastQueuedDocumentLoads)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("First"));
    const auto first = graph.createXml (nullptr);
    putPlugin (chain, 0, testPlugin ("Second"));
    const auto second = graph.createXml (nullptr);
    // The chain is emptied first, so whatever it holds afterwards came from a queued load.
    FX::removeFxFromChain (chain, 0, false);

    auto* firstPlugin = first->getChildByAttribute ("slotID", "1");
    firstPlugin->setAttribute ("slotID", 2);   // so a load of the first would show in slot 2

    graph.fromXmlAsync (*first);
    graph.fromXmlAsync (*second);
    // From the moment a load is queued until it is done, the graph reports that it is not ready to
    // process.
    EXPECT_FALSE (graph.isReadyForProcessing());
    settle (graph);

    EXPECT_EQ (pluginNameAt (chain, 0), "Second");
    // The first document was moved to the second slot, so an empty slot here shows that it was not
    // loaded even in passing.
    EXPECT_EQ (pluginNameAt (chain, 1), juce::String());
}

TEST_F (DocumentFixture, ChannelPresetsAreFilesInTheChannelPresetFolder)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);

    EXPECT_EQ (graph.generatePresetName(), "New Preset");
    putPlugin (chain, 1, testPlugin ("Reverb"));
    EXPECT_EQ (graph.generatePresetName(), "Reverb");
    putPlugin (chain, 3, testPlugin ("Delay"));
    putPlugin (chain, 4, testPlugin ("Filter"));
    // The suggested name is the first plug-in in slot order plus the number of others, so Reverb,
    // Delay and Filter give "Reverb + 2". Empty slots do not count.
    EXPECT_EQ (graph.generatePresetName(), "Reverb + 2");

    // Before the desktop link names the user's folders, preset operations do nothing.
    graph.savePreset ("Early");
    EXPECT_FALSE ((sandbox.folder / "Early.kgraph").exists());

    auto info = sandbox.manager->getUserInfo();
    info.channelPresetsFolder = (sandbox.folder / "Channel Presets").getFullPathName();
    // The user info is edited as a local object, so the new folder takes effect when it is handed
    // back to the manager.
    sandbox.manager->setUserInfo (info);

    const juce::String folder = info.channelPresetsFolder + "/";
    EXPECT_EQ (graph.getPresetFullPath ("Warm"), folder + "Warm.kgraph");
    EXPECT_EQ (graph.getPresetFullPath ("Warm.kgraph"), folder + "Warm.kgraph");
    // The extension is added unless the name already ends in it, and the comparison is
    // case-sensitive, so "Warm.KGRAPH" gets a second one.
    EXPECT_EQ (graph.getPresetFullPath ("Warm.KGRAPH"), folder + "Warm.KGRAPH.kgraph");

    graph.savePreset ("Warm");
    const juce::File saved (folder + "Warm.kgraph");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (saved.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (FX::getPresetList (info.channelPresetsFolder).getNumChildren(), 1);

    // Names that would leave the folder are refused.
    for (const auto* bad : { "../Escaped", "a/b", "..", "" })
    {
        graph.savePreset (bad);
        graph.renamePreset ("Warm", bad);
        EXPECT_TRUE (saved.existsAsFile()) << bad;
    }
    // This is where "../Escaped" would land, one level above the preset folder.
    EXPECT_FALSE ((sandbox.folder / "Escaped.kgraph").exists());

    graph.renamePreset ("Warm", "Warmer");
    EXPECT_FALSE (saved.exists());
    const juce::File renamed (folder + "Warmer.kgraph");
    EXPECT_TRUE (renamed.existsAsFile());

    // Reverb is removed so that its return shows that the preset was really loaded.
    FX::removeFxFromChain (chain, 1, false);
    settle (graph);
    graph.loadPreset ("Warmer");
    EXPECT_EQ (pluginNameAt (chain, 1), "Reverb");
    EXPECT_EQ (pluginNameAt (chain, 3), "Delay");

    graph.loadPreset ("Nothing by that name");
    // Loading a name that has no file leaves the chain as it was.
    EXPECT_EQ (pluginNameAt (chain, 1), "Reverb");

    graph.removePreset ("Warmer");
    EXPECT_FALSE (renamed.exists());
}

// The description comes from the manager's own list, so a real effect is saved and restored here
// in place of a test plug-in.
TEST_F (DocumentFixture, BuiltInEffectStatesTravelInTheDocument)
{
    auto chain = makeChain (5);
    FilterGraph graph (chain, true);
    auto delay = sandbox.manager->descriptionForPluginForName ("Delay");
    ASSERT_NE (delay, nullptr);
    putPlugin (chain, 0, *delay);
    settle (graph);

    auto* processor = graph.getProcessorForNode (1);
    ASSERT_NE (processor, nullptr);
    processor->setParameter (2, 0.33f);
    // The value is read back after it is set, so the comparison allows for an effect that rounds
    // or steps what it is given.
    const float stored = processor->getParameter (2);

    const auto xml = graph.createXml (nullptr);
    auto fresh = makeChain (5);
    FilterGraph restored (fresh, true);
    restored.fromXml (xml.get(), true, false);

    ASSERT_NE (restored.getProcessorForNode (1), nullptr);
    EXPECT_EQ (restored.getProcessorForNode (1)->getName(), "Delay");
    EXPECT_FLOAT_EQ (restored.getProcessorForNode (1)->getParameter (2), stored);
}

} // namespace FilterGraphDocumentTestFile
