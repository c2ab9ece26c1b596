/*
 * Connects three knobs to the pitch shifter's first three parameters, using the array index as the
 * parameter index in both directions. Slider callbacks send values and gestures through
 * HostParameterWriter. Processor notifications move to the message thread, read the current value
 * again and update the knob silently. The label follows whichever of the two changed a value last.
 */
#include "plugin/effects/ui/pitch/PitchShifterPanel.h"

#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/effects/ui/EffectPanels.h"
#include "plugin/effects/ui/HostParameterWriter.h"
#include "plugin/effects/ui/MessageThreadCall.h"

juce::AudioProcessorEditor* EffectPanels::createPitchShifterPanel (PitchShifterAudioProcessor& processor)
{
    return new PitchShifterPanel (&processor);
}

PitchShifterPanel::PitchShifterPanel (PitchShifterAudioProcessor* p)
    : AudioProcessorEditor (p), processor (*p)
{
    // A step of 1/24 gives the first knob 25 positions, with 0.5 as the twelfth step above zero.
    // An interval of 0 leaves the other two continuous.
    const double steps[] = { 1.0 / 24.0, 0.0, 0.0 };
    const int xs[] = { 5, 45, 85 };

    for (int i = 0; i < 3; ++i)
    {
        auto& knob = knobs[i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0, steps[i]);
        knob.setBounds (xs[i], 2, 30, 30);
        knob.setLookAndFeel (&knobSkin);
        knob.addListener (this);
        addAndMakeVisible (knob);
    }

    valueLabel.setBounds (125, 5, 200, 30);
    valueLabel.setFont (juce::Font (12.0f));
    valueLabel.setText ("---", juce::dontSendNotification);
    addAndMakeVisible (valueLabel);

    setSize (400, 50);
    processor.addListener (this);
    // Loads the starting values through the normal notification path. The knobs begin at 0, so a
    // parameter that is also 0 leaves the label alone, and the last one that differs is the one
    // shown.
    audioProcessorChanged (&processor, ChangeDetails());

    // Each knob says its parameter's name as a host shows it, under it.
    for (int i = 0; i < 3; ++i)
        captions.add (knobs[i], processor.getParameters()[i]->getName (64), ControlCaptions::Place::below, 40);
}

PitchShifterPanel::~PitchShifterPanel()
{
    // Unregistering comes first, so the processor no longer calls a panel whose knobs are being
    // taken down.
    processor.removeListener (this);

    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);
}

void PitchShifterPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (66, 66, 66));
    captions.paint (g, juce::Colours::lightgrey);
}

void PitchShifterPanel::showValueOf (int index)
{
    // The last knob moved, by its name, and its value as the effect shows it.
    const auto* parameter = processor.getParameters()[index];
    valueLabel.setText (parameter->getName (64) + ": " + parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

// Matches by address, so the result is also the parameter index. The slider callbacks ignore -1.
int PitchShifterPanel::indexOf (const juce::Slider* slider) const
{
    for (int i = 0; i < 3; ++i)
        if (&knobs[i] == slider)
            return i;

    return -1;
}

void PitchShifterPanel::sliderValueChanged (juce::Slider* slider)
{
    if (const int i = indexOf (slider); i >= 0)
    {
        // The processor converts the knob's 0 to 1 position into the value the host expects. The
        // write must precede showValueOf, which takes its text from the parameter and not from the
        // knob.
        HostParameterWriter::setNotifyingHost (processor, i, processor.toHostValue (i, (float) slider->getValue()));
        showValueOf (i);
    }
}

void PitchShifterPanel::sliderDragStarted (juce::Slider* slider)
{
    if (const int i = indexOf (slider); i >= 0)
        HostParameterWriter::beginGesture (processor, i);
}

void PitchShifterPanel::sliderDragEnded (juce::Slider* slider)
{
    if (const int i = indexOf (slider); i >= 0)
        HostParameterWriter::endGesture (processor, i);
}

// The value argument is ignored and read again from the processor below. A posted call therefore
// shows the value current at delivery, and the 0.0f it passes has no effect.
void PitchShifterPanel::audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float)
{
    // A host may set parameters from its audio thread; the panel follows on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        callOnMessageThread<PitchShifterPanel> (this, [p, index] (PitchShifterPanel& panel) { panel.audioProcessorParameterChanged (p, index, 0.0f); });
        return;
    }

    // The index test also protects the knob array when audioProcessorChanged walks a parameter
    // list longer than three.
    if (p != &processor || ! juce::isPositiveAndBelow (index, 3))
        return;

    const double value = processor.getParameter (index);
    auto& knob = knobs[index];

    if (knob.getValue() != value)
    {
        // Without dontSendNotification this would reach sliderValueChanged and send the host's own
        // change back to it as an edit.
        knob.setValue (value, juce::dontSendNotification);
        showValueOf (index);
    }
}

void PitchShifterPanel::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails&)
{
    if (p != &processor)
        return;

    for (int i = 0; i < processor.getNumParameters(); ++i)
        audioProcessorParameterChanged (p, i, processor.getParameter (i));
}
