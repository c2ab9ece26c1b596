/*
 * Ties the equaliser's parameters to the nodes, the strips and the curve. A moved node, knob or
 * switch arrives as a listener call, is turned into a normalised value and is written through the
 * host. The parameter notification that follows is passed to the message thread, where the whole
 * panel is read back from the equaliser. That way back sets controls without notification, since
 * otherwise each refresh would write the parameters again.
 */
#include "plugin/effects/ui/eq/ParametricEQEditor.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/HostParameterWriter.h"
#include "plugin/effects/ui/MessageThreadCall.h"

namespace
{
    // Indexed by filter number, with the high pass first and the low pass last, both in the same
    // light grey.
    const juce::Colour COLOURS_FILTERS[ParametricEQ::numFilters] =
    {
        { 232, 232, 232 }, { 252, 66, 27 }, { 43, 192, 214 }, { 249, 229, 18 }, { 202, 69, 231 },
        { 51, 213, 101 }, { 246, 148, 37 }, { 83, 109, 255 }, { 232, 232, 232 },
    };

    // Slot numbers double as knob numbers in the control panel, where slot 1 is the curve.
    constexpr int frequencySlot = 0, gainSlot = 2;
}

juce::AudioProcessorEditor* EffectPanels::createParametricEQPanel (ParametricEQ& eq)
{
    return new ParametricEQEditor (&eq);
}

juce::Colour ParametricEQEditor::getColourForFilter (int filter)
{
    return juce::isPositiveAndBelow (filter, ParametricEQ::numFilters) ? COLOURS_FILTERS[filter] : juce::Colours::white;
}

ParametricEQEditor::ParametricEQEditor (ParametricEQ* e)
    : AudioProcessorEditor (e), eq (*e), display (*e), controlPanel (*e), highPass (*e, 0), lowPass (*e, 8)
{
    // Children added later lie on top, so the nodes must follow the display and the strips must
    // follow the nodes.
    addAndMakeVisible (display);
    eq.addListener (this);
    nodeEditor.addListener (this);
    nodeEditor.setNumNodes (ParametricEQ::numFilters);
    addAndMakeVisible (nodeEditor);

    addAndMakeVisible (controlPanel);
    controlPanel.addListener (this);
    // Comes after addListener, so that the callback loads the first filter's values into the
    // knobs.
    controlPanel.setActiveFilterIdx (0);

    for (auto* component : { &highPass, &lowPass })
    {
        addAndMakeVisible (component);
        component->addListener (this);
    }

    updateFilterControlComponents();
    // Last, because resized() places the nodes, which must exist by then.
    setSize (585, 386);
}

// The equaliser is held by reference and isn't owned here; left registered, it would go on calling
// an editor that is gone.
ParametricEQEditor::~ParametricEQEditor()
{
    eq.removeListener (this);
    nodeEditor.removeListener (this);
    controlPanel.removeListener (this);
    highPass.removeListener (this);
    lowPass.removeListener (this);
}

void ParametricEQEditor::resized()
{
    // The display gets its size first, since updateAllNodes converts values with its width and
    // height.
    display.setBounds (getLocalBounds());
    nodeEditor.setBounds (display.getBounds());
    // The strips stand on the panel's bottom edge, whole.
    const int stripsY = getHeight() - highPass.getHeight() - 2;
    // With strips 80 and 232 wide, the three start at 103, 176 and 401, so each neighbour overlaps
    // the one before by 7 pixels.
    highPass.setTopLeftPosition (103, stripsY);
    controlPanel.setTopLeftPosition (highPass.getWidth() + 96, stripsY);
    lowPass.setTopLeftPosition (highPass.getWidth() + controlPanel.getWidth() + 89, stripsY);
    updateAllNodes();
}

void ParametricEQEditor::paint (juce::Graphics&)
{
    updateAllNodes();
}

// Places nodes by the parameters' real values, in hertz and decibels, not the normalised ones the
// knobs take. A filter without a gain parameter sits on the 0 dB line.
void ParametricEQEditor::updateAllNodes()
{
    for (int filter = 0; filter < ParametricEQ::numFilters; ++filter)
    {
        if (auto* frequency = eq.getFilterParameter (filter, frequencySlot))
            nodeEditor.setNodeXPosition (filter, (float) display.getXpositionForFrequency (frequency->getValue()),
                                         juce::dontSendNotification);

        auto* gain = eq.getFilterParameter (filter, gainSlot);
        nodeEditor.setNodeYPosition (filter, (float) display.getYpositionFordB (gain != nullptr ? gain->getValue() : 0.0),
                                     juce::dontSendNotification);

        nodeEditor.setNodeVisible (filter, eq.isFilterActive (filter));
    }
}

void ParametricEQEditor::updateFilterControlComponents()
{
    for (auto* component : { &highPass, &lowPass })
    {
        const int filter = component->getFilterIndex();
        component->setSolo (eq.isSoloed (filter), juce::dontSendNotification);
        component->setMute (eq.isMuted (filter), juce::dontSendNotification);

        if (auto* frequency = eq.getFilterParameter (filter, frequencySlot))
            component->setSlider (frequency->getNormed(), juce::dontSendNotification);
    }
}

void ParametricEQEditor::updateFilterControlPanel()
{
    const int filter = controlPanel.getActiveFilterIdx() + 1;

    // Slots without a parameter are passed over, and setSlider ignores slots beyond its three
    // knobs.
    for (int slot = 0; slot < ParametricEQ::maxSlots; ++slot)
        if (auto* control = eq.getFilterParameter (filter, slot))
            controlPanel.setSlider (slot, control->getNormed(), juce::dontSendNotification);

    controlPanel.setSolo (eq.isSoloed (filter), juce::dontSendNotification);
    controlPanel.setMute (eq.isMuted (filter), juce::dontSendNotification);
}

void ParametricEQEditor::refreshFromProcessor()
{
    display.repaint();
    updateAllNodes();
    updateFilterControlComponents();
    updateFilterControlPanel();
}

// The index is ignored, because one parameter can affect the curve, a node and a strip at once.
// The refresh touches components, so it has to run on the message thread.
void ParametricEQEditor::audioProcessorParameterChanged (juce::AudioProcessor* processor, int, float)
{
    if (processor != &eq)
        return;

    callOnMessageThread<ParametricEQEditor> (this, [] (ParametricEQEditor& editor) { editor.refreshFromProcessor(); });
}

void ParametricEQEditor::setSlot (int filter, int slot, double normalised)
{
    // A negative index means the filter has no such parameter, and the write is dropped.
    const int index = ParametricEQ::getParameterNumber (filter, slot);

    if (index >= 0)
        HostParameterWriter::setNotifyingHost (eq, index, (float) juce::jlimit (0.0, 1.0, normalised));
}

void ParametricEQEditor::setSwitch (int filter, int slot, bool on)
{
    const int index = ParametricEQ::getParameterNumber (filter, slot);

    if (index >= 0)
        HostParameterWriter::setNotifyingHost (eq, index, on ? 1.0f : 0.0f);
}

void ParametricEQEditor::nodeMoved (XYmultiNodeEditor* editor, int i)
{
    if (editor != &nodeEditor)
        return;

    // Copied before the writes: a refresh set off by the frequency write could put the node back
    // at the old gain before the new one is read.
    const auto position = nodeEditor.getNodePosition (i);

    if (auto* frequency = eq.getFilterParameter (i, frequencySlot))
        setSlot (i, frequencySlot, frequency->getNormedValueFromValue (display.getFrequencyForXposition (position.x)));

    // Height 386 and y = 96.5 give (0.25 - 0.5) * -60 = +15 dB, which is then normalised by the
    // parameter itself.
    if (auto* gain = eq.getFilterParameter (i, gainSlot))
        setSlot (i, gainSlot, gain->getNormedValueFromValue (display.getdBforYposition (position.y)));

    // Nodes 0 and 8 have strips of their own and leave the tab alone; node 3, for example, brings
    // up tab 2.
    if (i >= 1 && i <= 7 && controlPanel.getActiveFilterIdx() != i - 1)
        controlPanel.setActiveFilterIdx (i - 1);
}

// Goes by k, because the panel may still report the old tab during this call. With notifications
// on, the new filter's values would then be written to the old filter.
void ParametricEQEditor::controlPanelActiveFilterNumberChanged (FilterControlPanel* panel, int k)
{
    if (k < 0)
        return;

    const int filter = k + 1;

    for (int slot = 0; slot < ParametricEQ::maxSlots; ++slot)
        if (auto* control = eq.getFilterParameter (filter, slot))
            panel->setSlider (slot, control->getNormed(), juce::dontSendNotification);

    panel->setSolo (eq.isSoloed (filter), juce::dontSendNotification);
    panel->setMute (eq.isMuted (filter), juce::dontSendNotification);
}

void ParametricEQEditor::controlPanelMuteButtonClicked (FilterControlPanel* panel, bool on)
{
    setSwitch (panel->getActiveFilterIdx() + 1, ParametricEQ::muteSlot, on);
}

void ParametricEQEditor::controlPanelSoloButtonClicked (FilterControlPanel* panel, bool on)
{
    setSwitch (panel->getActiveFilterIdx() + 1, ParametricEQ::soloSlot, on);
}

void ParametricEQEditor::controlPanelSliderValueChanged (FilterControlPanel* panel, int slot, double value)
{
    setSlot (panel->getActiveFilterIdx() + 1, slot, value);
}

// Brackets a drag so the host can take it as one change. The index comes from the active tab at
// both ends, so begin and end match as long as the tab stays the same.
void ParametricEQEditor::controlPanelSliderDragged (FilterControlPanel* panel, int slot, bool started)
{
    const int index = ParametricEQ::getParameterNumber (panel->getActiveFilterIdx() + 1, slot);
    started ? HostParameterWriter::beginGesture (eq, index) : HostParameterWriter::endGesture (eq, index);
}

void ParametricEQEditor::controlComponentMuteButtonClicked (FilterControlComponent* component, bool on)
{
    setSwitch (component->getFilterIndex(), ParametricEQ::muteSlot, on);
}

void ParametricEQEditor::controlComponentSoloButtonClicked (FilterControlComponent* component, bool on)
{
    setSwitch (component->getFilterIndex(), ParametricEQ::soloSlot, on);
}

void ParametricEQEditor::controlComponentSliderValueChanged (FilterControlComponent* component, double value)
{
    setSlot (component->getFilterIndex(), frequencySlot, value);
}

void ParametricEQEditor::controlComponentSliderDragged (FilterControlComponent* component, bool started)
{
    const int index = ParametricEQ::getParameterNumber (component->getFilterIndex(), frequencySlot);
    started ? HostParameterWriter::beginGesture (eq, index) : HostParameterWriter::endGesture (eq, index);
}
