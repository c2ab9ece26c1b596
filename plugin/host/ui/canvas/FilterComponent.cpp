/*
 * Shows one node of the effects graph as a box with pins, a level flash and a gain panel that
 * folds out. The graph and its value tree hold the real state: update reads name, channels,
 * position and gain from them, while the mouse, knob and menu handlers write back to them. The
 * child list owns pins and knob together, so a change in the pin count rebuilds both. The width
 * without the gain panel is kept apart in baseWidth, and the layout builds on it. Since update
 * deletes the box once its node is gone, callers must not touch the box afterwards unchecked.
 */
#include "plugin/host/ui/canvas/FilterComponent.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"
#include "plugin/host/ui/canvas/PinComponent.h"

#include <cmath>

using Graph = juce::AudioProcessorGraph;
using namespace GraphEditorPanelConsts;

namespace
{
    constexpr int midiIndex = Graph::midiChannelIndex;
    constexpr double maxKnobGain = 3.981071705534973;   // +12 dB as a gain factor

    int floorInt (double v)     { return (int) std::floor (v); }

    juce::Font nameFont (double zoom)
    {
        return juce::Font (FONT_NAME_ARIAL, (float) (14.0 * zoom), juce::Font::bold);
    }

    enum MenuIds
    {
        deleteItem = 1,
        disconnectItem = 2,
        bypassItem = 3,
        editorItem = 4,
        genericItem = 5,
        // Slot ids are shifted by 1000 so that they cannot collide with the fixed commands above.
        connectBase = 1000     // "Output" (101), then 1000 + uid of a slot
    };
}

FilterComponent::FilterComponent (FilterGraph& g, juce::uint32 nodeId)
    : graph (g),
      filterID (nodeId),
      levelFlash ([this]() -> Graph::Node* { return graph.getNodeForId (Graph::NodeID (filterID)); })
{
    shadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 3, { 0, 1 }));
    setComponentEffect (&shadow);

    setSize (110, 56);
    // This is the width without the gain panel. Pins and title are laid out on it, so they stay in
    // place when the panel opens. The pins themselves are first made by update.
    baseWidth = getWidth();

    createVolumeControls();

    // The MIDI nodes flash on activity; with -1 other nodes show the mean of their two meters.
    const bool isMidiNode = filterID == FilterGraph::midiInputNodeId || filterID == FilterGraph::midiOutputNodeId;
    levelFlash.setChannel (isMidiNode ? midiIndex : -1);
    addAndMakeVisible (levelFlash);
}

FilterComponent::~FilterComponent()
{
    // Knobs before the skin that draws them.
    childs.clear();
    setComponentEffect (nullptr);
}

GraphEditorPanel* FilterComponent::getGraphPanel() const noexcept
{
    return findParentComponentOfClass<GraphEditorPanel>();
}

void FilterComponent::updateGraphPanel()
{
    if (auto* panel = getGraphPanel())
        panel->updateComponents();
}

int FilterComponent::panelWidth() const noexcept
{
    return floorInt (gainPanelWidth * zoom);
}

//==============================================================================
void FilterComponent::createVolumeControls()
{
    // A knob made earlier goes first, and its skin with it.
    if (gainKnob != nullptr && childs.contains (gainKnob))
        childs.removeObject (gainKnob);

    // The new skin stays in a local until the end of the method. Moving it into knobSkin destroys
    // the previous skin, which must not happen while an older knob still uses it.
    auto skin = std::make_unique<GainPanelSliderLookAndFeel>();
    auto* knob = new juce::Slider ("Volume Knob");
    knob->setRange (0.0, maxKnobGain, 0.001);
    // The middle of the knob's travel gives 0.9, which puts unity gain just past the centre.
    // Without the skew the middle would be about 1.99.
    knob->setSkewFactorFromMidPoint (0.9);
    knob->setValue (1.0, juce::dontSendNotification);
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setMouseDragSensitivity (350);
    knob->setDoubleClickReturnValue (true, 1.0);
    knob->setBounds (0, 0, floorInt (20.0 * zoom), floorInt (20.0 * zoom));
    knob->addListener (this);
    knob->setLookAndFeel (skin.get());
    // The knob starts hidden, and its visibility is also the open state of the gain panel.
    addChildComponent (knob);

    gainKnob = knob;
    childs.add (knob);
    knobSkin = std::move (skin);

    const auto slot = graph.getValueTreeForId ((int) filterID);
    const bool hasPlugin = slot.isValid() && slot.getChildWithName (FX::Ids::plugin).isValid();
    // The asynchronous notice returns through sliderValueChanged, which writes to the tree only if
    // the slot holds a plug-in. The value used for a node without one is therefore never stored.
    gainKnob->setValue (hasPlugin ? (double) slot.getProperty (FX::Ids::gain, 1.0) : 0.98, juce::sendNotificationAsync);
}

void FilterComponent::rebuildPins (int inputs, int outputs, int audioIns, int audioOuts, bool midiIn, bool midiOut)
{
    numInputs = inputs;
    numOutputs = outputs;

    // Clearing the list deletes the knob, so the bare pointer is dropped first. Otherwise
    // createVolumeControls and isGainPanelOpen would work with a dead object.
    gainKnob = nullptr;
    childs.clear();

    const auto addPin = [this] (int index, bool isInput)
    {
        auto* pin = new PinComponent (graph, filterID, index, isInput);
        pin->setZoom (zoom);
        addAndMakeVisible (pin);
        childs.add (pin);
    };

    for (int i = 0; i < audioIns; ++i)
        addPin (i, true);

    if (midiIn)
        addPin (midiIndex, true);

    for (int i = 0; i < audioOuts; ++i)
        addPin (i, false);

    if (midiOut)
        addPin (midiIndex, false);

    // The knob went with the old pins and is made again. The layout is then run explicitly,
    // because adding children does not place them.
    createVolumeControls();
    resized();
}

void FilterComponent::update()
{
    auto* node = graph.getNodeForId (Graph::NodeID (filterID));

    // The node was removed from the graph, so the box removes itself. No member may be used after
    // this, here or in a caller that has not checked that the box still exists.
    if (node == nullptr)
    {
        delete this;
        return;
    }

    auto* processor = node->getProcessor();
    bypassed = (bool) node->properties.getWithDefault (FX::Ids::isBypassed, false);
    acceptMidi = processor->acceptsMidi();
    const bool makesMidi = processor->producesMidi();
    const int audioIns = processor->getTotalNumInputChannels();
    const int audioOuts = processor->getTotalNumOutputChannels();
    // All MIDI goes through a single pin, so a node with two audio inputs that accepts MIDI has
    // three input pins.
    numIns = audioIns + (acceptMidi ? 1 : 0);
    numOuts = audioOuts + (makesMidi ? 1 : 0);

    const auto name = processor->getName();
    const int t = nameFont (zoom).getStringWidth (name);
    // A name wider than 300 at full size makes the box 100 high instead of 56, giving room for the
    // two lines that paint allows.
    const bool longName = t > 300.0 * zoom;

    // The widest need wins. At full size with 8 inputs and a name 90 wide, the candidates are 110,
    // 8 * 20 + 20 = 180 and 16 + 90 = 106, so the box gets 180.
    int w = juce::jmax (floorInt (110.0 * zoom),
                        floorInt ((juce::jmax (numIns, numOuts) * 20 + 20) * zoom),
                        floorInt (16.0 * zoom) + juce::jmin (t, floorInt (300.0 * zoom)));

    // At full size a box never narrows, so it keeps its place when a plug-in reports fewer channels.
    if (zoom == 1.0)
        w = juce::jmax (w, getWidth());

    if (w + (isGainPanelOpen() ? panelWidth() : 0) != getWidth())
        setSize (w, longName ? floorInt (100.0 * zoom) : floorInt (56.0 * zoom));

    setName (name);

    // The stored position is the centre of the closed box. Centring the wider open box on it would
    // shift the body to the left.
    if (! isGainPanelOpen())
    {
        double x, y;
        graph.getNodePosition ((int) filterID, x, y);
        setCentreRelative ((float) x, (float) y);
    }

    // Rebuilding also replaces the knob by a hidden one and thereby closes the gain panel, so it
    // happens only when a pin count has changed.
    if (numIns != numInputs || numOuts != numOutputs)
        rebuildPins (numIns, numOuts, audioIns, audioOuts, acceptMidi, makesMidi);

    const auto slot = graph.getValueTreeForId ((int) filterID);

    // The tree's gain wins over the knob, which keeps the knob right when the gain was changed
    // elsewhere.
    if (slot.isValid() && gainKnob != nullptr)
        gainKnob->setValue ((double) slot.getProperty (FX::Ids::gain, 1.0), juce::sendNotificationAsync);

    repaint();
}

void FilterComponent::setZoom (double newZoom)
{
    zoom = newZoom;
    // The panel's width depends on the zoom, so it is folded away first and update then sizes a
    // closed box.
    showGainPanelForFilterComponent (false);

    for (auto* child : childs)
        if (auto* pin = dynamic_cast<PinComponent*> (child))
            pin->setZoom (zoom);

    update();
}

//==============================================================================
PinComponent* FilterComponent::findPin (int index, bool isInput) const
{
    // The list holds the knob as well as the pins, hence the cast before each test.
    for (auto* child : childs)
        if (auto* pin = dynamic_cast<PinComponent*> (child))
            if (pin->getIndex() == index && pin->isInputPin() == isInput)
                return pin;

    return nullptr;
}

void FilterComponent::getPinPos (int index, bool isInput, float& x, float& y) const
{
    // When the pin is missing x and y stay untouched, and ConnectorComponent::getPoints relies on
    // this to keep its last points.
    if (auto* pin = findPin (index, isInput))
    {
        x = (float) pin->getX() + (float) pin->getWidth() * 0.5f + (float) getX();
        // Wires meet an input pin at its top edge and an output pin at its bottom edge, in the
        // parent's coordinates. An output pin 16 high at y 40 in a box at y 100 gives 156.
        y = (float) (pin->getY() + getY() + (isInput ? 0 : pin->getHeight()));
    }
}

bool FilterComponent::isGainPanelOpen() const
{
    return gainKnob != nullptr && gainKnob->isVisible();
}

void FilterComponent::showGainPanelForFilterComponent (bool show)
{
    // A repeated call must stop here: opening twice would store the widened width as baseWidth,
    // and the box would grow each time.
    if (gainKnob == nullptr || gainKnob->isVisible() == show)
        return;

    gainKnob->setVisible (show);

    int newWidth = baseWidth;

    if (show)
    {
        // The closed width is saved before setSize, because resized compares against it to
        // recognise the opening panel.
        baseWidth = getWidth();
        newWidth = floorInt (baseWidth + gainPanelWidth * zoom);
    }

    gainKnob->setBounds (floorInt (newWidth - 63.0 * zoom), floorInt (10.0 * zoom),
                         floorInt (20.0 * zoom), floorInt (20.0 * zoom));
    setSize (newWidth, getHeight());
    repaint();
}

//==============================================================================
juce::Rectangle<int> FilterComponent::getBodyBounds() const
{
    const int x = juce::jmax (1, floorInt (4.0 * zoom));
    const int y = floorInt (5.0 * zoom);
    // The margins leave the strips above and below the body to the pins. A box of 110 by 56 at
    // full size has its body at (4, 5), 102 wide and 28 high.
    return { x, y, getWidth() - juce::jmax (1, floorInt (8.0 * zoom)), floorInt (getHeight() - 5.0 * zoom - 23.0 * zoom) };
}

void FilterComponent::resized()
{
    // The one width that does not count as a new closed width is baseWidth plus the panel.
    if (getWidth() != floorInt (baseWidth + gainPanelWidth * zoom))
        baseWidth = getWidth();

    for (auto* child : childs)
    {
        auto* pin = dynamic_cast<PinComponent*> (child);

        if (pin == nullptr)
            continue;

        const int n = pin->isInputPin() ? numInputs : numOutputs;
        // The MIDI channel index is no position in the row, so the MIDI pin takes the last place.
        const int k = pin->isMidiPin() ? n - 1 : pin->getIndex();
        // Pins are centred on equal divisions of the closed width: two pins on 110 have their
        // centres near 36.7 and 73.3.
        const int x = (int) ((float) (k + 1) / (float) (n + 1) * (float) baseWidth - (float) pin->getWidth() / 2.0f);
        pin->setTopLeftPosition (x, pin->isInputPin() ? 0 : getHeight() - pin->getHeight());
    }

    levelFlash.setBounds (getBodyBounds());
}

bool FilterComponent::hitTest (int x, int y)
{
    // Pins lie partly outside the body, so they are tested before the body's own limits.
    for (auto* child : childs)
        if (child->getBounds().contains (x, y))
            return true;

    // Outside the body the box is see-through for the mouse, so presses on its margins reach
    // whatever lies behind.
    return x >= juce::jmax (2, floorInt (3.0 * zoom)) && x < juce::jmax (2, floorInt (getWidth() - 6.0 * zoom))
        && y >= juce::jmax (2, floorInt (5.0 * zoom)) && y < juce::jmax (2, floorInt (getHeight() - 23.0 * zoom));
}

//==============================================================================
void FilterComponent::paintFixedNodeBody (juce::Graphics& g, juce::Rectangle<int> body) const
{
    juce::Colour top, bottom, border;

    switch (filterID)
    {
        case FilterGraph::audioOutputNodeId:
            top = COLOUR_FILTERCOMP_AUDIO_OUT_GRADIENT_START; bottom = COLOUR_FILTERCOMP_AUDIO_OUT_GRADIENT_END; border = COLOUR_FILTERCOMP_AUDIO_OUT_BORDER; break;
        case FilterGraph::audioInputNodeId:
            top = COLOUR_FILTERCOMP_AUDIO_IN_GRADIENT_START; bottom = COLOUR_FILTERCOMP_AUDIO_IN_GRADIENT_END; border = COLOUR_FILTERCOMP_AUDIO_IN_BORDER; break;
        case FilterGraph::midiInputNodeId:
            top = COLOUR_FILTERCOMP_MIDI_IN_GRADIENT_START; bottom = COLOUR_FILTERCOMP_MIDI_IN_GRADIENT_END; border = COLOUR_FILTERCOMP_MIDI_IN_BORDER; break;
        default:
            top = COLOUR_FILTERCOMP_MIDI_OUT_GRADIENT_START; bottom = COLOUR_FILTERCOMP_MIDI_OUT_GRADIENT_END; border = COLOUR_FILTERCOMP_MIDI_OUT_BORDER; break;
    }

    const auto area = body.toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (border);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void FilterComponent::paintPluginBody (juce::Graphics& g, juce::Rectangle<int> body) const
{
    const auto area = body.toFloat();

    // Highlighting outranks bypass: a bypassed box is red only while it is not highlighted.
    if (bypassed)
        g.setColour (highlight ? juce::Colours::yellowgreen : juce::Colours::red);
    else if (highlight)
        g.setColour (juce::Colours::yellowgreen);
    else
        g.setGradientFill (juce::ColourGradient (COLOUR_FILTERCOMP_EFFECT_GRADIENT_START, 0.0f, area.getY(),
                                                 COLOUR_FILTERCOMP_EFFECT_GRADIENT_END, 0.0f, area.getBottom(), false));

    g.fillRoundedRectangle (area, 3.0f);

    // Side stripes: blue for plug-ins that take MIDI, pink for effects.
    const float stripe = (float) (5.0 * zoom);
    const bool open = isGainPanelOpen();
    // An open panel extends the body to the right. Subtracting its width keeps this stripe at the
    // edge of the closed box.
    const float rightX = area.getRight() - stripe - (open ? (float) (gainPanelWidth * zoom) : 0.0f);
    const auto stripeTop = acceptMidi ? COLOUR_FILTERCOMP_INSTRUMENT_SIDE_GRADIENT_START : COLOUR_FILTERCOMP_EFFECT_SIDE_GRADIENT_START;
    const auto stripeBottom = acceptMidi ? COLOUR_FILTERCOMP_INSTRUMENT_SIDE_GRADIENT_END : COLOUR_FILTERCOMP_EFFECT_SIDE_GRADIENT_END;

    g.setGradientFill (juce::ColourGradient (stripeTop, 0.0f, area.getY(), stripeBottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area.getX(), area.getY(), stripe, area.getHeight(), 3.0f);
    g.fillRoundedRectangle (rightX, area.getY(), stripe, area.getHeight(), 3.0f);

    g.setColour (COLOUR_FILTERCOMP_EFFECT_BORDER);
    g.fillRect (area.getX() + stripe, area.getY(), 1.0f, area.getHeight());
    g.fillRect (rightX, area.getY(), 1.0f, area.getHeight());

    if (open)
        g.fillRect (rightX + stripe, area.getY(), 1.0f, area.getHeight());

    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void FilterComponent::paint (juce::Graphics& g)
{
    const auto body = getBodyBounds();

    if (FilterGraph::isSpecialFilter (filterID))
        paintFixedNodeBody (g, body);
    else
        paintPluginBody (g, body);

    g.setColour (juce::Colours::white);
    g.setFont (nameFont (zoom));
    // The width comes from baseWidth, so the name never runs into the gain panel. The lower limit
    // of 0 covers very small zooms.
    g.drawFittedText (getName().toUpperCase(), body.getX() + 4, body.getY() + 2,
                      juce::jmax (0, floorInt (baseWidth - 8.0 * zoom) - 8), juce::jmax (0, body.getHeight() - 4),
                      juce::Justification::centred, 2);

    if (isGainPanelOpen())
    {
        g.setFont (juce::Font (FONT_NAME_ARIAL, (float) (12.0 * zoom), juce::Font::plain));
        // The label starts where the knob ends. In an open box 200 wide at full size the knob
        // covers x 137 to 157, and 192 - 35 is 157 too.
        g.drawText ("GAIN", floorInt (body.getWidth() - 35.0 * zoom), floorInt (body.getY() + 5.0 * zoom),
                    floorInt (30.0 * zoom), floorInt (19.0 * zoom), juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void FilterComponent::mouseDown (const juce::MouseEvent& e)
{
    // The start is kept in screen coordinates because the box itself moves during the drag.
    originalPos = localPointToGlobal (juce::Point<int>());
    toFront (true);

    if (e.mods.isPopupMenu())
    {
        // Plug-ins run inside hosts: the menu is asynchronous, and its choice lands only while
        // the box still exists.
        juce::Component::SafePointer<FilterComponent> safe (this);
        createContextMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                           [safe] (int result)
                                           {
                                               if (auto* box = safe.getComponent())
                                                   box->contextMenuItemChosen (result);
                                           });
    }
}

void FilterComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A real drag closes the panel and sets the flag that stops mouseUp from toggling it again.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        showGainPanelForFilterComponent (false);
        moved = true;
    }

    if (e.mods.isPopupMenu())
        return;

    auto* parent = getParentComponent();

    // The parent's size is the divisor below, so an empty parent ends the drag step here.
    if (parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;

    const auto topLeft = parent->getLocalPoint (nullptr, originalPos + e.getOffsetFromDragStart());
    // The graph stores the centre as a fraction of the parent, which update turns back into
    // pixels. A left edge of 100 with width 110 in a parent 1000 wide gives 0.155.
    graph.setNodePosition ((int) filterID,
                           (topLeft.x + getWidth() / 2) / (double) parent->getWidth(),
                           (topLeft.y + getHeight() / 2) / (double) parent->getHeight());

    // The update below can delete this box, so the wires are refreshed only if it survived.
    juce::Component::SafePointer<FilterComponent> safe (this);
    update();

    if (safe != nullptr)
        if (auto* panel = getGraphPanel())
            panel->updateConectionsFor (filterID);
}

void FilterComponent::mouseUp (const juce::MouseEvent& e)
{
    // On release the modifiers still report the button that was let go, so this test does see the
    // left button.
    if (e.mods.isLeftButtonDown() && e.getNumberOfClicks() == 1 && ! FilterGraph::isSpecialFilter (filterID))
    {
        // The state is read before the toggle, as it decides afterwards whether the timer starts
        // or stops.
        const bool wasClosed = ! isGainPanelOpen();

        if (! moved)
            showGainPanelForFilterComponent (wasClosed);

        if (wasClosed)
            startTimer (100);
        else
            stopTimer();
    }
    else if (e.mouseWasClicked() && e.getNumberOfClicks() == 2)
    {
        auto slot = graph.getValueTreeForId ((int) filterID);

        if (slot.isValid())
            FX::setEditorVisible (slot, ! FX::getEditorVisible (slot));
    }

    moved = false;
}

void FilterComponent::timerCallback()
{
    // A click anywhere else closes the open panel.
    const bool buttonDown = juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown();

    // Clicks on other components never arrive here, so the mouse is polled. A knob drag may leave
    // the box with the button held, and the knob counts as part of the box, so neither closes the
    // panel.
    if (buttonDown && ! isKnobDragging && ! moved && ! isMouseOver (true) && isGainPanelOpen())
    {
        showGainPanelForFilterComponent (false);
        stopTimer();
    }
}

void FilterComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != gainKnob)
        return;

    auto slot = graph.getValueTreeForId ((int) filterID);

    // Without an undo manager, gain changes are not recorded as undoable steps.
    if (slot.isValid() && slot.getChildWithName (FX::Ids::plugin).isValid())
        slot.setProperty (FX::Ids::gain, slider->getValue(), nullptr);
}

void FilterComponent::sliderDragStarted (juce::Slider*)     { isKnobDragging = true; }
void FilterComponent::sliderDragEnded (juce::Slider*)       { isKnobDragging = false; }

//==============================================================================
juce::PopupMenu FilterComponent::createContextMenu() const
{
    juce::PopupMenu menu;

    if (FilterGraph::isSpecialFilter (filterID))
    {
        // Fixed nodes reuse the delete id for disconnecting, and contextMenuItemChosen handles
        // them separately for that reason.
        menu.addItem (deleteItem, "Disconnect all pins");
        return menu;
    }

    const auto slot = graph.getValueTreeForId ((int) filterID);

    menu.addItem (deleteItem, "Delete this plugin");
    menu.addItem (disconnectItem, "Disconnect all pins");
    menu.addSeparator();
    menu.addItem (bypassItem, FX::getBypassed (slot) ? "Unbypass plugin" : "Bypass plugin");
    menu.addItem (editorItem, FX::getEditorVisible (slot) ? "Hide plugin UI" : "Show plugin UI");
    menu.addItem (genericItem, FX::getGenericVisible (slot) ? "Hide all parameters" : "Show all parameters");
    menu.addSeparator();

    juce::PopupMenu connectTo, plugins;
    connectTo.addItem (connectBase, "Output");

    for (const auto& other : graph.getChainTree())
    {
        const auto plugin = other.getChildWithName (FX::Ids::plugin);

        const int uid = other.getProperty (FX::Ids::uid, -1);

        // The list leaves out this box's own slot, slots without a plug-in and children whose uid
        // is not a slot's.
        if (other == slot || ! plugin.isValid() || ! FilterGraph::isSlotNodeId (uid))
            continue;

        plugins.addItem (connectBase + uid, plugin.getProperty (FX::Ids::name).toString());
    }

    connectTo.addSubMenu ("Plugins", plugins);
    menu.addSubMenu ("Connect \"out\" to", connectTo);
    return menu;
}

void FilterComponent::contextMenuItemChosen (int result)
{
    // A menu dismissed without a choice reports 0.
    if (result <= 0)
        return;

    // Every branch ends with the views' refresh, which may delete this box: nothing follows it.
    if (FilterGraph::isSpecialFilter (filterID))
    {
        if (result == deleteItem)
        {
            graph.disconnectNode (Graph::NodeID (filterID));
            updateGraphPanel();
        }

        return;
    }

    // The slot is looked up again because the tree may have changed while the menu was open.
    auto slot = graph.getValueTreeForId ((int) filterID);

    switch (result)
    {
        case deleteItem:
            graph.removeFilterFromFX (filterID);
            return;

        case disconnectItem:
            graph.disconnectNode (Graph::NodeID (filterID));
            updateGraphPanel();
            return;

        case bypassItem:
            if (slot.isValid())
                FX::setBypassed (slot, ! FX::getBypassed (slot));
            updateGraphPanel();
            return;

        case editorItem:
            if (slot.isValid())
                FX::setEditorVisible (slot, ! FX::getEditorVisible (slot));
            return;

        case genericItem:
            if (slot.isValid())
                FX::setGenericVisible (slot, ! FX::getGenericVisible (slot));
            return;

        default:
            break;
    }

    if (result >= connectBase)
    {
        const int target = result - connectBase;
        // This reverses the menu's offset: 1007 connects to node 7, and 1000 leaves 0, which
        // stands for the audio output.
        graph.connectFilters (filterID, target == 0 ? (juce::uint32) FilterGraph::audioOutputNodeId : (juce::uint32) target);
        graph.updateCurrentConnections();
        updateGraphPanel();
    }
}
