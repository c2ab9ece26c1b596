/*
 * Shows the effect chain as a row of strips and carries edits both ways between their controls and
 * the tree. On a refresh MixerList puts strip i on child i of the chain and its last strip on the
 * output. MixerPlate stores a uid and looks its slot up again for each fader or button edit, so it
 * need not track the slot's position. Those edits go into the tree, and the property messages come
 * back through the list, which sets the controls without notification so that the exchange ends
 * there. Pan is bound directly to the slot's property instead.
 */
#include "plugin/host/ui/MixerList.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"

namespace
{
    // Returns an invalid tree when no slot matches. A slot without a uid counts as -1, the value
    // an empty strip also carries, so the edit handlers check the result before they write to it.
    juce::ValueTree slotWithUid (const juce::ValueTree& chain, int uid)
    {
        for (const auto& slot : chain)
            if (slot.hasType (FX::Ids::fx) && (int) slot.getProperty (FX::Ids::uid, -1) == uid)
                return slot;

        return {};
    }

    /** 0 .. +12 dB in steps of 0.001, whose top is the exact +12 dB factor (a plain stepped
        range would stop one rounding short of it). */
    juce::NormalisableRange<double> gainRange()
    {
        // The mapping is linear in gain, not in decibels: the middle of the range is a factor of
        // about 1.99, which is roughly +6 dB.
        return { 0.0, MixerPlate::maxGain,
                 [] (double start, double end, double proportion) { return start + (end - start) * proportion; },
                 [] (double start, double end, double value) { return (value - start) / (end - start); },
                 [] (double start, double end, double value)
                 {
                     if (value >= end)
                         return end;

                     // Rounds to the nearest step: 0.5004 gives 500.4 + 0.5, floored to 500, hence
                     // 0.5. The top was returned above because 3.98107... would otherwise round
                     // down to 3.981.
                     value = start + 0.001 * std::floor ((value - start) / 0.001 + 0.5);
                     return juce::jlimit (start, end, value);
                 } };
    }
}

//==============================================================================
juce::Font MixerPlate::FONT_MIXER_PLATE()
{
    return juce::Font (GraphEditorPanelConsts::FONT_NAME_ARIAL, 10.0f, juce::Font::plain);
}

MixerPlate::MixerPlate (juce::ValueTree tree)
    : chainTree (std::move (tree))
{
    panKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    panKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    panKnob.setRange (-1.0, 1.0, 0.0);
    panKnob.setDoubleClickReturnValue (true, 0.0);
    panKnob.setPopupDisplayEnabled (true, false, nullptr);
    panKnob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::grey);
    addAndMakeVisible (panKnob);

    gainFader.setSliderStyle (juce::Slider::LinearVertical);
    gainFader.setNormalisableRange (gainRange());
    // A factor of 1.0 is 0 dB, also the double-click value. It is set without notification and
    // before the listener is added, so building a strip writes no gain into the chain.
    gainFader.setValue (1.0, juce::dontSendNotification);
    gainFader.setDoubleClickReturnValue (true, 1.0);
    gainFader.setScrollWheelEnabled (false);
    gainFader.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    gainFader.setPopupDisplayEnabled (true, false, nullptr);
    gainFader.setLookAndFeel (&faderSkin);
    gainFader.addListener (this);
    addAndMakeVisible (gainFader);

    for (int i = 0; i < 2; ++i)
    {
        // The array owns the meter and the view only points to it; the destructor has to break
        // that link.
        auto* meter = meters.add (new AbstractMeter());
        meter->setMode (4);
        getMeterView (i).setMeter (meter);
        addAndMakeVisible (getMeterView (i));
    }

    for (auto [button, onColour] : { std::pair { &soloButton, juce::Colour (123, 98, 38) },
                                     std::pair { &muteButton, juce::Colour (119, 64, 28) } })
    {
        // The button flips its state before it calls the listeners, so buttonClicked() reads the
        // new state from getToggleState().
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (48, 48, 48));
        button->setColour (juce::TextButton::buttonOnColourId, onColour);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

MixerPlate::~MixerPlate()
{
    gainFader.removeListener (this);
    gainFader.setLookAndFeel (nullptr);
    // Unbinds the knob from the slot's pan property, which update() made it share.
    panKnob.getValueObject().referTo (juce::Value());

    // The meters are declared after their views and so are destroyed before them; without this the
    // views would be left with dangling pointers.
    for (int i = 0; i < 2; ++i)
        getMeterView (i).setMeter (nullptr);
}

// Run this after setUid(): the uid alone decides which controls show. A negative uid hides them
// all and leaves the default name. The output first gets the full set and then loses pan, solo and
// mute.
void MixerPlate::update()
{
    const bool shown = uid >= 0;

    for (juce::Component* c : { (juce::Component*) &panKnob, (juce::Component*) &soloButton, (juce::Component*) &muteButton,
                                (juce::Component*) &gainFader, (juce::Component*) &leftMeterView, (juce::Component*) &rightMeterView })
        c->setVisible (shown);

    name = "EFFECT";

    auto slot = slotWithUid (chainTree, uid);
    const auto plugin = slot.getChildWithName (FX::Ids::plugin);

    if (plugin.isValid() && plugin.getProperty (FX::Ids::name).toString().isNotEmpty())
    {
        name = plugin.getProperty (FX::Ids::name).toString();
        // Shares the property both ways, so turning the knob writes pan with no listener code, and
        // a change in the tree moves the knob. Binding again after a uid change replaces the
        // former link.
        panKnob.getValueObject().referTo (slot.getPropertyAsValue (FX::Ids::pan, nullptr));
    }
    else if (uid == outputUid)
    {
        name = "Output";
        panKnob.setVisible (false);
        soloButton.setVisible (false);
        muteButton.setVisible (false);
    }

    repaint();
}

// The output's gain is a property of the chain itself, while a slot's gain belongs to the slot. A
// strip with a negative uid writes nothing.
void MixerPlate::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &gainFader)
        return;

    if (uid == outputUid)
    {
        chainTree.setProperty (FX::Ids::outputGain, gainFader.getValue(), nullptr);
    }
    else if (uid >= 0)
    {
        auto slot = slotWithUid (chainTree, uid);

        if (slot.isValid())
            slot.setProperty (FX::Ids::gain, gainFader.getValue(), nullptr);
    }
}

// Hands over the whole chain as well as the slot, because soloing one slot changes the bypass of
// the others. A strip whose uid matches no slot does nothing.
void MixerPlate::buttonClicked (juce::Button* button)
{
    auto slot = slotWithUid (chainTree, uid);

    if (! slot.isValid())
        return;

    if (button == &soloButton)
        MixerSoloMute::setSolo (chainTree, slot, soloButton.getToggleState());
    else if (button == &muteButton)
        MixerSoloMute::setMute (chainTree, slot, muteButton.getToggleState());
}

void MixerPlate::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (COLOUR_MIXER_PLATE_BG);
    g.setColour (COLOUR_MIXER_PLATE_BORDER);
    g.drawLine ((float) w - 1.0f, 0.0f, (float) w - 1.0f, (float) h, 1.0f);
    g.setColour (COLOUR_MIXER_PLATE_TEXT);
    // At a height of 200 the divider lies at 170 and the name takes 20 pixels from 176 down, while
    // resized() ends the meters and the fader at 161.
    g.drawLine (0.0f, 0.85f * (float) h, (float) w - 2.0f, 0.85f * (float) h, 0.5f);
    g.setFont (FONT_MIXER_PLATE());
    g.drawFittedText (name, (int) (0.05 * w), (int) (h - 0.12 * h), (int) (0.9 * w), (int) (0.1 * h),
                      juce::Justification::centred, 1, 0.9f);
}

void MixerPlate::resized()
{
    const int w = getWidth(), h = getHeight();

    panKnob.setBounds (0, 2, 31, 32);
    soloButton.setBounds (2, 32, 25, 25);
    muteButton.setBounds (2, 59, 25, 25);
    leftMeterView.setBounds (34, 5, 7, h - 44);
    rightMeterView.setBounds (41, 5, 7, h - 44);
    // The knob, buttons and meters use the left 48 pixels and the fader gets what remains, so a
    // strip must be wider than 49 pixels to show one.
    gainFader.setBounds (49, 5, w - 49, h - 44);
}

//==============================================================================
MixerList::MixerList (juce::ValueTree tree, int width, int height, bool instruments)
    : chainTree (std::move (tree)), instrumentSwitch (instruments), stripWidth (width)
{
    for (int i = 0; i < 5; ++i)
        addSlot();

    // The false keeps ownership of the content with this class, where it is a plain member.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarThickness (10);
    viewport.setScrollBarsShown (false, true);
    viewport.setSize (5 * stripWidth, height);
    addAndMakeVisible (viewport);

    setSize (5 * stripWidth, height);
    refreshFromTree();
    chainTree.addListener (this);
    startTimer (30);
}

MixerList::~MixerList()
{
    stopTimer();
    chainTree.removeListener (this);

    for (auto* strip : strips)
        strip->removeMouseListener (this);

    // Detaches the content and deletes the strips while their parent still exists; left to the
    // members' reverse order, the content would go before the strips.
    viewport.setViewedComponent (nullptr, false);
    strips.clear();
}

MixerPlate* MixerList::addSlot()
{
    auto* strip = new MixerPlate (chainTree);
    // The false limits this to events on the strip itself, so clicks on its knob, fader or buttons
    // do not reach mouseUp() here.
    strip->addMouseListener (this, false);
    content.addAndMakeVisible (strip);
    strips.add (strip);
    return strip;
}

// Pairs strips and slots by index. The loop leaves at least one strip more than there are slots:
// with five strips and five slots it adds a sixth. The last strip becomes the output, and a strip
// that was the output before gets a slot's uid and has its controls shown again by update().
void MixerList::refreshFromTree()
{
    while (strips.size() <= chainTree.getNumChildren())
        addSlot();

    for (int i = 0; i < chainTree.getNumChildren(); ++i)
    {
        auto slot = chainTree.getChild (i);
        auto* strip = strips[i];

        if (slot.getChildWithName (FX::Ids::plugin).isValid())
        {
            strip->setUid (slot.getProperty (FX::Ids::uid, -1));
            strip->update();

            // The values do not change here. The messages go to the tree's listeners, and this
            // pane's valueTreePropertyChanged(), once registered, uses them to set the fader and
            // the two buttons.
            for (const auto& key : { FX::Ids::gain, FX::Ids::solo, FX::Ids::isBypassed, FX::Ids::mute })
                slot.sendPropertyChangeMessage (key);
        }
        else
        {
            strip->setUid (-1);
            strip->update();
        }
    }

    auto* output = strips.getLast();
    output->setUid (MixerPlate::outputUid);
    output->update();
    // Set without notification, so that reading the gain does not write it back to the chain. A
    // chain without the property counts as 1.0, or 0 dB.
    output->getGainFader().setValue ((float) (double) chainTree.getProperty (FX::Ids::outputGain, 1.0),
                                     juce::dontSendNotification);

    resized();
}

void MixerList::resized()
{
    const int h = getHeight();

    for (int i = 0; i < strips.size(); ++i)
        strips[i]->setBounds (i * stripWidth, 0, stripWidth, h);

    // The content is as wide as all strips together and the viewport only as wide as the pane, so
    // further strips are reached by scrolling.
    content.setSize (stripWidth * strips.size(), h);
    viewport.setSize (getWidth(), h);
}

void MixerList::paint (juce::Graphics& g)
{
    g.fillAll (MixerPlate::COLOUR_MIXER_PLATE_BG);
}

MixerPlate* MixerList::firstStripWithUid (int uid) const
{
    for (auto* strip : strips)
        if (strip->getUid() == uid)
            return strip;

    return nullptr;
}

// Only the direct parent is tried. Without a document there, the result is null and the timer
// leaves the meters alone.
FilterGraph* MixerList::getShownGraph() const
{
    if (auto* document = dynamic_cast<GraphDocumentComponent*> (getParentComponent()))
        return document->getGraphShownOnCanvas();

    return nullptr;
}

void MixerList::timerCallback()
{
    auto* graph = getShownGraph();

    if (graph == nullptr)
        return;

    // A slot's uid is also the id of its graph node. The node may not exist although the slot
    // does, so it is looked up before its levels are read.
    const auto feed = [graph] (MixerPlate* strip, int nodeId)
    {
        if (strip == nullptr || graph->getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) nodeId)) == nullptr)
            return;

        strip->getMeter (0).setPeak ((float) graph->getNodeMeterValue (nodeId, FX::Ids::meterLevel_L));
        strip->getMeter (1).setPeak ((float) graph->getNodeMeterValue (nodeId, FX::Ids::meterLevel_R));
    };

    for (const auto& slot : chainTree)
    {
        const int uid = slot.getProperty (FX::Ids::uid, -1);

        if (slot.getChildWithName (FX::Ids::plugin).isValid() && uid > 0)
            feed (firstStripWithUid (uid), uid);
    }

    feed (firstStripWithUid (MixerPlate::outputUid), MixerPlate::outputUid);
}

void MixerList::mouseUp (const juce::MouseEvent& e)
{
    // A click on a strip's own area (not one of its controls) of an empty slot.
    auto* strip = dynamic_cast<MixerPlate*> (e.eventComponent);
    // Strip and slot share this index. An event from another component gives a null strip, which
    // is not in the array and yields -1; the click test then drops drags.
    const int index = strips.indexOf (strip);

    if (index < 0 || ! e.mouseWasClicked())
        return;

    if (chainTree.getChild (index).getNumChildren() == 0)
        showPluginMenu (strip);
}

void MixerList::showPluginMenu (juce::Component* strip)
{
    const int index = strips.indexOf (dynamic_cast<MixerPlate*> (strip));

    if (index < 0)
        return;

    ChannelsList::showPluginMenuFor (chainTree, index, instrumentSwitch, strip, 32, {});
}

//==============================================================================
void MixerList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! tree.hasType (FX::Ids::fx))
        return;

    const int uid = tree.getProperty (FX::Ids::uid, -1);
    // The uid is tested first because a search for -1 would find an empty strip.
    auto* strip = uid >= 0 ? firstStripWithUid (uid) : nullptr;

    if (strip == nullptr)
        return;

    if (property == FX::Ids::gain)
        strip->getGainFader().setValue ((float) (double) tree.getProperty (property, 1.0), juce::dontSendNotification);
    else if (property == FX::Ids::solo)
        strip->getSoloButton().setToggleState (tree.getProperty (property, false), juce::dontSendNotification);
    else if (property == FX::Ids::mute)
        strip->getMuteButton().setToggleState (tree.getProperty (property, false), juce::dontSendNotification);
}

// The tree reports children added at any depth, so this also runs when a plug-in is put into an
// existing slot and its strip needs a name and controls.
void MixerList::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    refreshFromTree();
    ChannelsList::keepOneEmptySlot (chainTree, [this] { addSlot(); });
    // The callback above may have appended strips after the refresh did its layout, and a new
    // strip has no bounds until this runs.
    resized();
}
