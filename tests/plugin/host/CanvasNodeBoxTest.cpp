// Node boxes on the routing canvas: pins, sizes, the gain panel, the menu and what its items do
// to the graph and the chain tree.

#include "CanvasTestSupport.h"
#include "plugin/host/PluginUIWindow.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CanvasNodeBoxTestFile
{

using namespace canvastest;

namespace
{
    // Separators are left out, so an index into the result counts real entries: [2] is the bypass
    // entry. With recursive set, a submenu's entries follow directly after the entry that opens
    // it.
    juce::StringArray itemTexts (const juce::PopupMenu& menu, bool recursive)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu, recursive); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    // Searches submenus too and answers the first match. 0 means not found, which cannot be
    // mistaken for an entry, as JUCE keeps that id for "nothing chosen".
    int itemId (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        return 0;
    }

    // The snapshot paints the component there and then, so the pixel shows its present state
    // without waiting for a repaint. The point is in the component's own coordinates.
    juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (at.x, at.y);
    }
}

TEST (CanvasNodeBoxTest, PinsAreSpreadOverTheBoxWithTheMidiPinLast)
{
    CanvasFixture f ({ kvtest::testPlugin ("Synth", 1.0f, 2, "i") });
    auto* box = f.box (1);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumInputPins(), 3);
    EXPECT_EQ (box->getNumOutputPins(), 2);

    struct Case { int index; bool isInput; float fraction; };
    // Pin k of n sits at (k + 1) / (n + 1) of the width. The three inputs, two audio and one MIDI,
    // are at 1/4, 2/4 and 3/4; the two outputs are at 1/3 and 2/3.
    const Case cases[] = {
        { 0, true, 0.25f }, { 1, true, 0.5f }, { Graph::midiChannelIndex, true, 0.75f },
        { 0, false, 1.0f / 3.0f }, { 1, false, 2.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        auto* pin = box->findPin (c.index, c.isInput);
        ASSERT_NE (pin, nullptr) << c.index;
        EXPECT_NEAR (pin->getX() + pin->getWidth() * 0.5f, c.fraction * (float) box->getBaseWidth(), 1.0f) << c.index;
        EXPECT_EQ (pin->getY(), c.isInput ? 0 : box->getHeight() - pin->getHeight()) << c.index;
        EXPECT_EQ (pin->getHeight(), c.isInput ? 5 : 23);

        // The connection point is the pin's middle, on its top edge (inputs) or bottom edge.
        float x = -1, y = -1;
        // The point comes back in the coordinates of the box's parent, so the box's own position
        // is added in the expected values. Starting from -1 makes an unfilled result show up.
        box->getPinPos (c.index, c.isInput, x, y);
        EXPECT_FLOAT_EQ (x, (float) pin->getX() + pin->getWidth() * 0.5f + (float) box->getX());
        EXPECT_FLOAT_EQ (y, (float) (box->getY() + pin->getY() + (c.isInput ? 0 : pin->getHeight())));
    }

    // No such pin: the point stays as it was.
    float x = -7, y = -7;
    box->getPinPos (5, true, x, y);
    EXPECT_EQ (x, -7);
    EXPECT_EQ (y, -7);
}

TEST (CanvasNodeBoxTest, BoxSizesFollowTheNameThePinsAndTheZoom)
{
    const juce::String longName ("A Plug-in With A Remarkably Long And Descriptive Name");
    CanvasFixture f ({ kvtest::testPlugin ("Short"), kvtest::testPlugin (longName), kvtest::testPlugin ("Wide", 1.0f, 8) });

    EXPECT_EQ (f.box (1)->getWidth(), 110);
    EXPECT_EQ (f.box (1)->getHeight(), 56);
    EXPECT_EQ (f.box (2)->getWidth(), 316);
    EXPECT_EQ (f.box (2)->getHeight(), 100);
    // Eight pins at 20 pixels each plus 20 make 180, wider than the 110 of the box with the short
    // name.
    EXPECT_EQ (f.box (3)->getWidth(), 8 * 20 + 20);

    // The same plug-in reporting fewer channels: at zoom 1 the box keeps its width ...
    kvtest::putPlugin (f.chain, 2, kvtest::testPlugin ("Wide", 1.0f, 2));
    kvtest::settle (*f.graph);
    ASSERT_NE (f.box (3), nullptr);
    EXPECT_EQ (f.box (3)->getNumOutputPins(), 2);
    EXPECT_EQ (f.box (3)->getWidth(), 180);

    // ... at 0.9 it takes the computed width.
    f.panel->setZoom (0.9, true);
    // With two channels the computed width is 110, and 110 * 0.9 = 99. Had the kept width been
    // scaled instead, the result would be 162. The height is rounded down: 56 * 0.9 = 50.4 gives
    // 50.
    EXPECT_EQ (f.box (3)->getWidth(), 99);
    EXPECT_EQ (f.box (3)->getHeight(), (int) std::floor (56 * 0.9));
}

TEST (CanvasNodeBoxTest, AClickOpensTheGainPanelToTheRightAndADragClosesIt)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    f.place (1, 200, 150);
    auto* box = f.box (1);
    const auto before = box->getBounds();
    const auto pinBefore = box->findPin (0, true)->getBounds();

    Pointer pointer (f.window);
    // Taken once while the panel is closed and used for the later presses as well. That works
    // because the panel grows the box to the right only, leaving its left edge and body where they
    // were.
    const auto body = f.inWindow (*box, box->getBodyBounds().getCentre());
    pointer.click (body);

    EXPECT_TRUE (box->isGainPanelOpen());
    EXPECT_EQ (box->getBounds(), before.withWidth (before.getWidth() + 65));
    EXPECT_EQ (box->findPin (0, true)->getBounds(), pinBefore);
    // The box is 65 pixels wider with the panel open and the knob starts 63 from its right edge,
    // so it lies 2 pixels beyond the closed box's width.
    EXPECT_EQ (box->getGainKnob()->getBounds(), juce::Rectangle<int> (box->getWidth() - 63, 10, 20, 20));

    // The knob writes the slot's gain; the graph takes it as the node's target gain.
    box->getGainKnob()->setValue (0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) f.graph->getValueTreeForId (1).getProperty (FX::Ids::gain), 0.5);

    // A gain set elsewhere (the mixer) shows on the knob.
    f.graph->getValueTreeForId (1).setProperty (FX::Ids::gain, 2.0, nullptr);
    EXPECT_DOUBLE_EQ (box->getGainKnob()->getValue(), 2.0);

    // A press anywhere else closes the open panel on the box's next timer tick.
    pointer.press ({ 20, 390 });
    // The tick is made by hand between press and release, so the box sees the button held down
    // outside it and the test need not wait for the real timer.
    box->timerCallback();
    pointer.release();
    EXPECT_FALSE (box->isGainPanelOpen());
    EXPECT_EQ (box->getWidth(), before.getWidth());

    pointer.click (body);
    ASSERT_TRUE (box->isGainPanelOpen());

    // Dragging the box closes the panel and moves the node.
    double x0, y0;
    f.graph->getNodePosition (1, x0, y0);
    pointer.press (body);
    pointer.dragTo (body + juce::Point<int> (40, 30));
    pointer.release();

    EXPECT_FALSE (box->isGainPanelOpen());
    EXPECT_EQ (box->getWidth(), before.getWidth());
    double x1, y1;
    f.graph->getNodePosition (1, x1, y1);
    // Node positions are proportions of the canvas, which is 4440 x 1920 pixels at zoom 1.
    // Multiplying by that size turns the difference back into the 40 and 30 pixels dragged, give
    // or take a rounded pixel.
    EXPECT_NEAR ((x1 - x0) * 4440.0, 40.0, 1.0);
    EXPECT_NEAR ((y1 - y0) * 1920.0, 30.0, 1.0);
    // The centre is compared with that of the closed box. If the panel's 65 pixels still counted,
    // the centre would be about 32 pixels too far right.
    EXPECT_NEAR (box->getBounds().getCentreX(), before.getCentreX() + 40, 1);
    EXPECT_NEAR (box->getBounds().getCentreY(), before.getCentreY() + 30, 1);
}

TEST (CanvasNodeBoxTest, ADoubleClickOpensThePanelThenTogglesThePluginWindow)
{
    // This switch is static and so shared with other tests, which is why it is turned back on at
    // the end. Whether the editor is meant to show is kept as a flag in the slot's tree, so it can
    // be checked with windows disabled.
    PluginUIWindow::setWindowsEnabled (false);
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    f.place (1, 200, 150);
    auto* box = f.box (1);
    auto slot = f.graph->getValueTreeForId (1);

    Pointer pointer (f.window);
    pointer.doubleClick (f.inWindow (*box, box->getBodyBounds().getCentre()));

    EXPECT_TRUE (box->isGainPanelOpen());
    EXPECT_TRUE (FX::getEditorVisible (slot));
    PluginUIWindow::setWindowsEnabled (true);
}

TEST (CanvasNodeBoxTest, APluginBoxMenuActsOnTheGraphAndItsSlot)
{
    PluginUIWindow::setWindowsEnabled (false);
    CanvasFixture f ({ kvtest::testPlugin ("Alpha"), kvtest::testPlugin ("Beta"), kvtest::testPlugin ("Gamma") });
    auto* box = f.box (1);
    auto slot = f.graph->getValueTreeForId (1);

    auto menu = box->createContextMenu();
    EXPECT_EQ (itemTexts (menu, false), juce::StringArray ({ "Delete this plugin", "Disconnect all pins", "Bypass plugin",
                                                           "Show plugin UI", "Show all parameters", "Connect \"out\" to" }));
    EXPECT_EQ (itemTexts (menu, true), juce::StringArray ({ "Delete this plugin", "Disconnect all pins", "Bypass plugin",
                                                          "Show plugin UI", "Show all parameters", "Connect \"out\" to",
                                                          "Output", "Plugins", "Beta", "Gamma" }));
    // A target's id is 1000 plus its node id, with 1000 itself standing for the output. Gamma is
    // in the third slot, node 3, so choosing 1003 below connects to node 3.
    EXPECT_EQ (itemId (menu, "Output"), 1000);
    EXPECT_EQ (itemId (menu, "Gamma"), 1003);

    // Bypass: the body turns red; unbypass brings the grey back.
    const auto bodyPoint = box->getBodyBounds().getTopLeft() + juce::Point<int> (8, 2);
    box->contextMenuItemChosen (itemId (menu, "Bypass plugin"));
    EXPECT_TRUE (FX::getBypassed (slot));
    EXPECT_TRUE (box->isBypassed());
    EXPECT_EQ (pixelOf (*box, bodyPoint), juce::Colours::red);
    EXPECT_EQ (itemTexts (box->createContextMenu(), false)[2], "Unbypass plugin");

    // The plug-in box's fixed entries have ids 1 to 5 in menu order: delete, disconnect, bypass,
    // plug-in UI, all parameters. The same id switches a state on and off; only the entry's text
    // changes.
    box->contextMenuItemChosen (3);
    EXPECT_FALSE (box->isBypassed());
    const auto grey = pixelOf (*box, bodyPoint);
    EXPECT_NEAR (grey.getRed(), 133, 6);
    EXPECT_EQ (grey.getRed(), grey.getBlue());

    box->contextMenuItemChosen (4);
    EXPECT_TRUE (FX::getEditorVisible (slot));
    // The menu is made anew for each check because its texts are chosen when it is created. The
    // one built at the start of the test would still offer to show the UI.
    EXPECT_EQ (itemTexts (box->createContextMenu(), false)[3], "Hide plugin UI");
    box->contextMenuItemChosen (5);
    EXPECT_TRUE (FX::getGenericVisible (slot));
    EXPECT_EQ (itemTexts (box->createContextMenu(), false)[4], "Hide all parameters");

    // Connect the output to another plug-in, then disconnect everything.
    box->contextMenuItemChosen (1003);
    EXPECT_TRUE (kvtest::hasConnection (*f.graph, 1, 0, 3, 0));
    EXPECT_NE (f.panel->getComponentForConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (3), 0 } }), nullptr);

    box->contextMenuItemChosen (2);
    for (const auto& c : f.graph->getConnections())
        EXPECT_TRUE (c.source.nodeID.uid != 1 && c.destination.nodeID.uid != 1);
    EXPECT_EQ (f.numWires(), (int) f.graph->getConnections().size());

    // Delete: the slot is emptied and the box goes with the node.
    box->contextMenuItemChosen (1);
    // The slot's tree loses its plug-in at once, before the graph has settled. The box is looked
    // up again only after settling, and the old pointer must not be used from there on.
    EXPECT_FALSE (slot.getChildWithName (FX::Ids::plugin).isValid());
    kvtest::settle (*f.graph);
    EXPECT_EQ (f.box (1), nullptr);
    PluginUIWindow::setWindowsEnabled (true);
}

TEST (CanvasNodeBoxTest, AFixedNodeHasOnlyDisconnectAndARightClickOpensItsMenuAsynchronously)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    auto* input = f.box (FilterGraph::audioInputNodeId);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (itemTexts (input->createContextMenu(), true), juce::StringArray ({ "Disconnect all pins" }));
    EXPECT_NEAR (input->getGainKnob()->getValue(), 0.98, 1e-9);

    Pointer pointer (f.window);
    pointer.click (f.inWindow (*input, input->getBodyBounds().getCentre()), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (input->isGainPanelOpen());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The menu runs asynchronously, so dismissing it delivers its empty result later. Pumping
    // gives that callback time to arrive before the connections are checked.
    kvtest::pumpFor (50);

    // Dismissed: nothing changed.
    EXPECT_TRUE (kvtest::hasConnection (*f.graph, 102, 0, 1, 0));

    // A fixed node's menu has a single entry, so disconnecting is id 1 here. On a plug-in box id 1
    // deletes the plug-in and disconnecting is id 2.
    input->contextMenuItemChosen (1);
    EXPECT_FALSE (kvtest::hasConnection (*f.graph, 102, 0, 1, 0));
    EXPECT_EQ (f.panel->getComponentForConnection ({ { Graph::NodeID (102), 0 }, { Graph::NodeID (1), 0 } }), nullptr);
}

} // namespace CanvasNodeBoxTestFile
