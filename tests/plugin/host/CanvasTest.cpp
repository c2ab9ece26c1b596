// The routing canvas on a real graph: where boxes first appear, how wires follow the graph, how
// dragging from pins and wires makes and moves connections, and how the wheel zooms.

#include "CanvasTestSupport.h"
#include "plugin/host/FilterGraphIds.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CanvasTestFile
{

using namespace canvastest;

namespace
{
    /** A box's centre as an offset from the view's top-left, in canvas pixels. */
    juce::Point<float> offsetFromView (const CanvasFixture& f, juce::uint32 nodeId)
    {
        // Boxes are placed in the coordinates of the whole canvas, so taking off the view's scroll
        // position gives where the box appears in the visible part.
        const auto view = f.panel->getViewport().getViewPosition().toFloat();
        return f.box (nodeId)->getBounds().toFloat().getCentre() - view;
    }

    // The expected height of a slot's box below the view's top: 104 / 420 * 384 = 95.1 for index
    // 0, 142.6 for index 1, 190.2 for index 2. Index -1 would give 47.54, the row of the two input
    // nodes.
    float slotRow (int index)
    {
        return (float) ((index + 1) * 52 + 52) / 420.0f * 384.0f;
    }

    /** A point on a wire, t of the way from its source to its destination, in window pixels. */
    juce::Point<int> pointOnWire (const CanvasFixture& f, const ConnectorComponent& wire, float t)
    {
        // Follows a cubic curve whose control points lie straight below the source at 33% of the
        // height and straight above the destination at 66%. It has to agree with the wire's own
        // shape, or presses aimed at the wire would miss it. At t = 0.8 the point is about 80% of
        // the way down and 90% of the way across.
        float x1, y1, x2, y2;
        wire.getPoints (x1, y1, x2, y2);
        const float u = 1.0f - t;
        const juce::Point<float> p0 (x1, y1), p1 (x1, y1 + 0.33f * (y2 - y1)), p2 (x2, y1 + 0.66f * (y2 - y1)), p3 (x2, y2);
        const auto p = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        return f.window.getLocalPoint (&f.panel->getHolder(), p.roundToInt());
    }

    // Asks the canvas for a wire and answers null if there is none, whereas kvtest::hasConnection
    // asks the graph. Checking both shows that the two agree.
    ConnectorComponent* wireFor (const CanvasFixture& f, juce::uint32 s, int sc, juce::uint32 d, int dc)
    {
        return f.panel->getComponentForConnection ({ { Graph::NodeID (s), sc }, { Graph::NodeID (d), dc } });
    }
}

TEST (CanvasTest, FixedNodesAndSlotsAppearAtTheirDefaultOffsetsFromTheView)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha"), kvtest::testPlugin ("Beta") });

    struct Case { juce::uint32 node; float dx, dy; };
    const Case cases[] = {
        { FilterGraph::audioInputNodeId,  488.4f, 47.5428581237793f },
        { FilterGraph::midiInputNodeId,   222.0f, 47.5428581237793f },
        { FilterGraph::midiOutputNodeId,  222.0f, 332.8f },
        { FilterGraph::audioOutputNodeId, 488.4f, 332.8f },
        { 1, 488.4f, slotRow (0) },
        { 2, 488.4f, slotRow (1) },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (f.box (c.node), nullptr) << c.node;
        const auto offset = offsetFromView (f, c.node);
        EXPECT_NEAR (offset.x, c.dx, 1.0f) << c.node;
        EXPECT_NEAR (offset.y, c.dy, 1.0f) << c.node;

        // The place is the node's own (written back to the graph), not only the box's.
        double x, y;
        f.graph->getNodePosition ((int) c.node, x, y);
        // The view starts with its top-left at the canvas's middle, (2220, 960), and positions are
        // stored as proportions. The audio input's x is (2220 + 488.4) / 4440 = 0.61. The
        // tolerance is far tighter than for the box, whose bounds are whole pixels.
        EXPECT_NEAR (x, (2220.0 + c.dx) / 4440.0, 1e-6) << c.node;
        EXPECT_NEAR (y, (960.0 + c.dy) / 1920.0, 1e-6) << c.node;
    }

    // Wires for the chain's wiring: 102 -> 1 -> 2 -> 101 on two channels, MIDI 103 -> 104.
    EXPECT_EQ (f.numWires(), (int) f.graph->getConnections().size());
    EXPECT_NE (wireFor (f, 1, 0, 2, 0), nullptr);
    EXPECT_NE (wireFor (f, 103, Graph::midiChannelIndex, 104, Graph::midiChannelIndex), nullptr);

    kvtest::writeScreenshot (f.window, "RoutingCanvas");
}

TEST (CanvasTest, ABoxMadeByAnUpdateGoesToItsSlotsDefaultPlaceWhateverItsNodeHeld)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    kvtest::putPlugin (f.chain, 2, kvtest::testPlugin ("Gamma"));
    kvtest::settle (*f.graph);
    ASSERT_NE (f.box (3), nullptr);

    f.graph->setNodePosition (3, 0.9, 0.1);
    // Deleting a JUCE component takes it out of its parent, so the canvas is left with a node that
    // has no box. The update then has to make a new one, and it ignores the 0.9, 0.1 the node was
    // given.
    delete f.box (3);
    f.panel->updateComponents();

    ASSERT_NE (f.box (3), nullptr);
    EXPECT_NEAR (offsetFromView (f, 3).x, 488.4f, 1.0f);
    EXPECT_NEAR (offsetFromView (f, 3).y, slotRow (2), 1.0f);
}

TEST (CanvasTest, ABoxFollowsItsNodesPluginAndItsConnections)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    ASSERT_EQ (f.box (1)->getName(), "Alpha");

    // Another plug-in under the same node id: a new box with the new name.
    kvtest::putPlugin (f.chain, 0, kvtest::testPlugin ("Omega"));
    kvtest::settle (*f.graph);
    // The box is looked up afresh after settling, because replacing the plug-in replaces its box
    // and an earlier pointer would dangle.
    ASSERT_NE (f.box (1), nullptr);
    EXPECT_EQ (f.box (1)->getName(), "Omega");

    // An emptied slot loses its box and its wires.
    FX::removeFxFromChain (f.chain, 0, false);
    kvtest::settle (*f.graph);
    EXPECT_EQ (f.box (1), nullptr);
    EXPECT_EQ (wireFor (f, 102, 0, 1, 0), nullptr);
    // With its one plug-in gone, the chain is wired straight from the audio input to the audio
    // output.
    EXPECT_NE (wireFor (f, 102, 0, 101, 0), nullptr);
    EXPECT_EQ (f.numWires(), (int) f.graph->getConnections().size());
}

TEST (CanvasTest, DraggingBetweenPinsAddsTheConnectionAndItsWire)
{
    struct Case { const char* name; juce::uint32 fromNode; int fromIndex; bool fromInput; juce::uint32 toNode; int toIndex; bool toInput; };
    const Case cases[] = {
        { "output pin to input pin", 1, 0, false, 101, 1, true },
        { "input pin to output pin", 101, 1, true, 1, 0, false },
        { "second output to first input", 1, 1, false, 101, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
        // Slot 1's existing wiring is removed first, so that a connection found after the drag can
        // only have come from the drag.
        f.graph->disconnectNode (Graph::NodeID (1));
        f.place (1, 150, 100);
        f.place (101, 350, 300);
        ASSERT_EQ (wireFor (f, 1, c.fromIndex, 101, c.toIndex), nullptr);

        auto* from = f.pin (c.fromNode, c.fromIndex, c.fromInput);
        auto* to = f.pin (c.toNode, c.toIndex, c.toInput);
        ASSERT_NE (from, nullptr);
        ASSERT_NE (to, nullptr);

        Pointer pointer (f.window);
        pointer.press (f.centreOf (*from));
        ASSERT_NE (f.panel->getDraggingConnector(), nullptr);
        pointer.dragTo (f.centreOf (*to));

        // Over a fitting pin the wire snaps and the target box lights up.
        auto* target = to->findParentComponentOfClass<FilterComponent>();
        EXPECT_TRUE (target->isHighlighted());
        EXPECT_EQ (f.panel->getDraggingConnector()->getTooltip(), to->getTooltip());

        pointer.release();

        // A connection runs from an output to an input whichever end the drag began at, so a drag
        // from an input swaps the ends. In the second case, pulling from input 1 of node 101 to
        // output 0 of node 1 gives 1:0 -> 101:1.
        const auto source = c.fromInput ? c.toNode : c.fromNode;
        const int sourceChannel = c.fromInput ? c.toIndex : c.fromIndex;
        const auto destination = c.fromInput ? c.fromNode : c.toNode;
        const int destinationChannel = c.fromInput ? c.fromIndex : c.toIndex;

        EXPECT_TRUE (kvtest::hasConnection (*f.graph, source, sourceChannel, destination, destinationChannel));
        EXPECT_NE (wireFor (f, source, sourceChannel, destination, destinationChannel), nullptr);
        EXPECT_EQ (f.panel->getDraggingConnector(), nullptr);
        EXPECT_FALSE (target->isHighlighted());

        // The graph remembers the routing, so its next rebuild keeps it.
        const auto& remembered = f.graph->getCurrentConnections();
        EXPECT_TRUE (std::any_of (remembered.begin(), remembered.end(), [&] (const Graph::Connection& r)
        {
            return r.source.nodeID.uid == source && r.source.channelIndex == sourceChannel
                && r.destination.nodeID.uid == destination && r.destination.channelIndex == destinationChannel;
        }));
    }
}

TEST (CanvasTest, DraggingOntoAPinOfTheSameDirectionAddsNothing)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    f.graph->disconnectNode (Graph::NodeID (1));
    f.place (1, 150, 200);
    f.place (102, 350, 100);
    const auto before = f.graph->getConnections().size();

    Pointer pointer (f.window);
    // Both pins are outputs, so there is no valid pair to connect: the target stays unlit and the
    // temporary wire disappears on release, leaving the wire count as it was.
    pointer.press (f.centreOf (*f.pin (1, 0, false)));
    pointer.dragTo (f.centreOf (*f.pin (102, 0, false)));
    EXPECT_FALSE (f.box (102)->isHighlighted());
    pointer.release();

    EXPECT_EQ (f.graph->getConnections().size(), before);
    EXPECT_EQ (f.numWires(), (int) before);
}

TEST (CanvasTest, AWireDroppedOnABoxBodyTakesTheInputOfThatHalf)
{
    // A box with exactly one input takes input 0 in both halves; with two, the right half is input 1.
    struct Case { int channels; float across; int expectedInput; };
    const Case cases[] = { { 1, 0.75f, 0 }, { 2, 0.75f, 1 }, { 2, 0.25f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.across));
        CanvasFixture f ({ kvtest::testPlugin ("Alpha", 1.0f, c.channels) });
        f.graph->disconnectNode (Graph::NodeID (1));
        f.place (102, 150, 80);
        f.place (1, 350, 250);

        auto* box = f.box (1);
        const auto body = box->getBodyBounds();
        // The drop point is halfway down the body, clear of the pins at the top and bottom edges,
        // so the side of the box decides the input: 0.25 falls in the left half and 0.75 in the
        // right.
        const auto drop = f.inWindow (*box, { body.getX() + (int) ((float) box->getWidth() * c.across), body.getCentreY() });

        Pointer pointer (f.window);
        pointer.press (f.centreOf (*f.pin (102, 0, false)));
        pointer.dragTo (drop);
        pointer.release();

        EXPECT_TRUE (kvtest::hasConnection (*f.graph, 102, 0, 1, c.expectedInput));
        // 1 - expectedInput is the other input of a two-channel box. For the one-channel box it
        // names input 1, which does not exist, so the check holds there too.
        EXPECT_FALSE (kvtest::hasConnection (*f.graph, 102, 0, 1, 1 - c.expectedInput));
    }
}

TEST (CanvasTest, DraggingAWireAwayFromAnEndMovesOrRemovesItsConnection)
{
    struct Case { const char* name; bool ontoPin; };
    const Case cases[] = { { "dropped on empty canvas", false }, { "dropped on another input", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
        f.place (1, 150, 100);
        f.place (101, 300, 300);

        auto* wire = wireFor (f, 1, 0, 101, 0);
        ASSERT_NE (wire, nullptr);
        const int wiresBefore = f.numWires();

        // Pressed near the destination end (but not on it): that end comes loose.
        Pointer pointer (f.window);
        // At 0.8 of the way along, the press is nearer the destination, so that end is released
        // and the source stays attached.
        pointer.press (pointOnWire (f, *wire, 0.8f));
        const auto target = c.ontoPin ? f.centreOf (*f.pin (101, 1, true)) : juce::Point<int> (600, 30);
        pointer.dragTo (target);

        // The existing wire itself becomes the dragged one; no second component is made. Its
        // connection leaves the graph when the drag moves off, before the release, and a
        // destination id of 0 marks the loose end.
        EXPECT_EQ (f.panel->getDraggingConnector(), wire);
        EXPECT_FALSE (kvtest::hasConnection (*f.graph, 1, 0, 101, 0));
        EXPECT_EQ (wire->sourceFilterID, 1u);
        EXPECT_EQ (wire->destFilterID, 0u);

        pointer.release();

        EXPECT_EQ (f.panel->getDraggingConnector(), nullptr);
        EXPECT_FALSE (kvtest::hasConnection (*f.graph, 1, 0, 101, 0));
        EXPECT_EQ (wireFor (f, 1, 0, 101, 0), nullptr);
        // Stereo wiring joins 0 to 0 and 1 to 1, so 1:0 -> 101:1 did not exist before. Dropped on
        // that pin, the wire is moved and the count stays; dropped on empty canvas, it is deleted,
        // so its pointer is not used after the release.
        EXPECT_EQ (kvtest::hasConnection (*f.graph, 1, 0, 101, 1), c.ontoPin);
        EXPECT_EQ (f.numWires(), (int) f.graph->getConnections().size());
        EXPECT_EQ (f.numWires(), c.ontoPin ? wiresBefore : wiresBefore - 1);
    }
}

TEST (CanvasTest, ThePointerPansTheCanvas)
{
    CanvasFixture f;
    const auto before = f.panel->getViewport().getViewPosition();

    Pointer pointer (f.window);
    pointer.press ({ 20, 390 });
    pointer.dragTo ({ 120, 340 });
    pointer.release();

    // The content follows the pointer, so the view moves the opposite way. Dragging by (100, -50)
    // would take a view at (2220, 960) to (2120, 1010).
    EXPECT_EQ (f.panel->getViewport().getViewPosition(), before - juce::Point<int> (100, -50));
}

TEST (CanvasTest, TheWheelZoomsOneStepPerFiveEventsWithinItsRange)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    Pointer pointer (f.window);
    const juce::Point<int> empty (20, 390);

    // Every press on the canvas starts counting again.
    pointer.click (empty);

    // The first event after a press steps at once and the next four do nothing, so the zoom
    // changes on events 1, 6 and 11.
    const double expectedOut[] = { 0.9, 0.9, 0.9, 0.9, 0.9, 0.8, 0.8, 0.8, 0.8, 0.8, 0.7 };
    for (size_t i = 0; i < std::size (expectedOut); ++i)
    {
        pointer.wheel (empty, -0.5f);
        EXPECT_DOUBLE_EQ (f.panel->getZoom(), expectedOut[i]) << "event " << i + 1;
    }

    // Three more steps reach the lower limit of 0.4 from 0.7. Sixty events are enough for about
    // twelve, so the rest show that the zoom is held there.
    for (int i = 0; i < 60; ++i)
        pointer.wheel (empty, -0.5f);

    EXPECT_DOUBLE_EQ (f.panel->getZoom(), 0.4);
    EXPECT_EQ (f.panel->getHolder().getWidth(), (int) (4440 * 0.4));
    EXPECT_EQ (f.panel->getHolder().getHeight(), (int) (1920 * 0.4));

    // Boxes and pins follow the zoom: an output pin is 2 x 9, an input pin 2 x 2.
    auto* out = f.pin (1, 0, false);
    auto* in = f.pin (1, 0, true);
    ASSERT_NE (out, nullptr);
    ASSERT_NE (in, nullptr);
    // Sizes are scaled from zoom 1 to whole pixels: an output pin's height of 23 * 0.4 = 9.2
    // becomes 9, an input pin's 5 * 0.4 is 2, and the box's 56 * 0.4 = 22.4 becomes 22.
    EXPECT_EQ (out->getWidth(), 2);
    EXPECT_EQ (out->getHeight(), 9);
    EXPECT_EQ (in->getWidth(), 2);
    EXPECT_EQ (in->getHeight(), 2);
    EXPECT_EQ (f.box (1)->getHeight(), (int) std::floor (56 * 0.4));

    // A horizontal-only movement (no vertical delta) zooms in; never past 1.0.
    pointer.click (empty);
    // The click before this restarted the count, so a single event is enough for a step. Its
    // vertical delta is 0, and anything not negative zooms in: 0.4 becomes 0.5.
    pointer.wheel (empty, 0.0f, 1.0f);
    EXPECT_DOUBLE_EQ (f.panel->getZoom(), 0.5);

    for (int i = 0; i < 60; ++i)
        pointer.wheel (empty, 1.0f);

    EXPECT_DOUBLE_EQ (f.panel->getZoom(), 1.0);
}

TEST (CanvasTest, ZoomKeepsTheViewsPlaceAsAProportion)
{
    CanvasFixture f;
    f.panel->setRoutingViewPos ({ 0.25, 0.3 });
    const auto before = f.panel->getRoutingViewPos (false);

    Pointer pointer (f.window);
    pointer.click ({ 20, 390 });
    pointer.wheel ({ 20, 390 }, -1.0f);
    ASSERT_DOUBLE_EQ (f.panel->getZoom(), 0.9);

    const auto after = f.panel->getRoutingViewPos (false);
    // The view is compared as a proportion because its pixel position changes with the canvas's
    // size. Scrolling is in whole pixels, so a small error remains: 0.001 of the width at zoom 0.9
    // is about 4 pixels.
    EXPECT_NEAR (after.x, before.x, 1e-3);
    EXPECT_NEAR (after.y, before.y, 1e-3);
    // Passing true gives the middle, (0.5, 0.5), even though the view is really near (0.25, 0.3);
    // false gives the actual place.
    EXPECT_EQ (f.panel->getRoutingViewPos (true), juce::Point<double> (0.5, 0.5));
}

TEST (CanvasTest, ASavedDocumentKeepsTheCanvasViewAndAnUnknownZoomIsHeldInRange)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    f.panel->setZoom (0.6, true);
    f.panel->setRoutingViewPos ({ 0.3, 0.2 });

    const auto xml = f.graph->createXml (nullptr);
    const auto* view = xml->getChildByName (GraphIds::view);
    ASSERT_NE (view, nullptr);
    EXPECT_DOUBLE_EQ (view->getDoubleAttribute (GraphIds::zoom), 0.6);
    EXPECT_NEAR (view->getDoubleAttribute ("x"), 0.3, 1e-3);
    EXPECT_NEAR (view->getDoubleAttribute ("y"), 0.2, 1e-3);

    // Moves the canvas away from the saved zoom and place first. Otherwise the checks after
    // loading would pass even if the document's view were ignored.
    f.panel->setZoom (1.0, true);
    f.panel->setRoutingViewPos ({ 0.5, 0.5 });
    f.graph->fromXml (xml.get(), true, false);
    kvtest::settle (*f.graph);

    EXPECT_DOUBLE_EQ (f.panel->getZoom(), 0.6);
    EXPECT_NEAR (f.panel->getRoutingViewPos (false).x, 0.3, 1e-3);
    EXPECT_NEAR (f.panel->getRoutingViewPos (false).y, 0.2, 1e-3);
    ASSERT_NE (f.box (1), nullptr);
    EXPECT_EQ (f.box (1)->getHeight(), (int) std::floor (56 * 0.6));

    // A document from elsewhere with an absurd zoom or position leaves a usable canvas.
    auto hostile = std::make_unique<juce::XmlElement> (*xml);
    // The changes go into a copy of the saved document. A zoom far above the range is brought down
    // to its top, 1.0, where the canvas has its full width of 4440.
    hostile->getChildByName (GraphIds::view)->setAttribute (GraphIds::zoom, 1.0e12);
    hostile->getChildByName (GraphIds::view)->setAttribute ("x", "nan");
    f.graph->fromXml (hostile.get(), true, false);
    kvtest::settle (*f.graph);

    EXPECT_DOUBLE_EQ (f.panel->getZoom(), 1.0);
    EXPECT_EQ (f.panel->getHolder().getWidth(), 4440);
}

TEST (CanvasTest, TheCanvasDetachesFromItsGraphWhenItGoes)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    EXPECT_EQ (f.graph->getRoutingCanvas(), f.panel.get());

    // The graph holds a plain pointer to its canvas, so the canvas has to clear it when destroyed.
    // Left in place, it would dangle when the graph next changes, as it does just below.
    f.panel.reset();
    EXPECT_EQ (f.graph->getRoutingCanvas(), nullptr);

    // The graph goes on working without a canvas.
    kvtest::putPlugin (f.chain, 1, kvtest::testPlugin ("Beta"));
    kvtest::settle (*f.graph);
    EXPECT_NE (f.graph->getNodeForId (Graph::NodeID (2)), nullptr);
    // The view element is written even with no canvas to ask, and its zoom is then 1.0, so a
    // document saved without a canvas still loads with a usable view.
    EXPECT_DOUBLE_EQ (f.graph->createXml (nullptr)->getChildByName (GraphIds::view)->getDoubleAttribute (GraphIds::zoom), 1.0);
}

} // namespace CanvasTestFile
