/*
 * Lays out a generic editor for a processor: a grid with a labelled knob per parameter. Turning a
 * knob writes the parameter and notifies the host. In the other direction the processor's callback
 * only sets a flag, and the cell's timer later copies the parameter into the knob, without
 * notification so that it is not written back. Releasing the mouse on a knob opens its MIDI learn
 * menu.
 */
#include "plugin/host/ui/PluginAudioProcessorEditor.h"

#include "plugin/effects/ui/look/WendyFont.h"
#include "plugin/host/MidiLearn.h"

namespace
{
    juce::AudioProcessorParameter* parameterOf (juce::AudioProcessor& processor, int index)
    {
        // An index out of range gives null, not an error, so callers test the result.
        return processor.getParameters()[index];
    }
}

//==============================================================================
ProcessorParameterComp::ParamSlider::ParamSlider (juce::AudioProcessor& p, int i, MidiLearn& l)
    : processor (p), parameterIndex (i), learn (l)
{
    const auto* parameter = parameterOf (processor, parameterIndex);
    const int steps = parameter != nullptr ? parameter->getNumSteps() : 0;

    // Fewer than two steps would make the division below fail, and the default step count means a
    // continuous parameter. Five steps give an interval of 1 / 4 = 0.25.
    if (steps < 2 || steps == juce::AudioProcessor::getDefaultNumParameterSteps())
        setRange (0.0, 1.0, 0.0);
    else
        setRange (0.0, 1.0, 1.0 / (steps - 1));

    // The cast selects the alpha overload that runs from 0 to 255, where 127 is about half; the
    // float overload expects 0 to 1.
    setColour (rotarySliderFillColourId, juce::Colour (162, 218, 167).withAlpha ((juce::uint8) 127));
    setColour (rotarySliderOutlineColourId, juce::Colour (159, 163, 162).withAlpha ((juce::uint8) 102));
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setScrollWheelEnabled (true);
    setPopupDisplayEnabled (true, false, nullptr);
}

void ProcessorParameterComp::ParamSlider::valueChanged()
{
    auto* parameter = parameterOf (processor, parameterIndex);

    if (parameter == nullptr)
        return;

    const auto value = (float) getValue();

    // Skips the host notification when the parameter already holds this value. The text is
    // refreshed after the write because getTextFromValue() reads the parameter, not the slider.
    if (parameter->getValue() != value)
    {
        parameter->setValueNotifyingHost (value);
        updateText();
    }
}

// Ignores the value passed in and shows the parameter's own text and unit, so it is right only
// once the parameter has been set.
juce::String ProcessorParameterComp::ParamSlider::getTextFromValue (double)
{
    const auto* parameter = parameterOf (processor, parameterIndex);

    if (parameter == nullptr)
        return {};

    return parameter->getCurrentValueAsText() + " " + parameter->getLabel().trimEnd();
}

juce::PopupMenu ProcessorParameterComp::ParamSlider::createLearnMenu() const
{
    // A parameter has a mapping when the table holds one for its index; the mapping values
    // themselves also carry the channel and controller.
    const bool mapped = learn.GetMapping (&processor, parameterIndex) > 0;

    juce::PopupMenu menu;
    menu.addItem (1, mapped ? TRANS ("MIDI Unlearn") : TRANS ("MIDI Learn"));
    return menu;
}

void ProcessorParameterComp::ParamSlider::mouseUp (const juce::MouseEvent& e)
{
    // The slider ends its drag (and takes its value bubble away) before the menu opens.
    juce::Slider::mouseUp (e);

    // The menu is asynchronous and the knob may be deleted while it is open; the weak reference
    // then gives null and the choice is dropped.
    juce::WeakReference<ParamSlider> self (this);
    createLearnMenu().showMenuAsync (juce::PopupMenu::Options(), [self] (int result)
    {
        optionMenuInvocationCall (result, self.get());
    });
}

void ProcessorParameterComp::ParamSlider::optionMenuInvocationCall (int result, ParamSlider* knob)
{
    // A dismissed menu returns 0. Learn and unlearn share item 1 and lead to the same call.
    if (result == 1 && knob != nullptr)
        knob->learn.ShowMappings (&knob->processor, knob->parameterIndex, nullptr);
}

//==============================================================================
juce::Font ProcessorParameterComp::FONT_PROJECT()
{
    return WendyFont::getFont (12.0f);
}

ProcessorParameterComp::ProcessorParameterComp (const juce::String& parameterName, juce::AudioProcessor& p,
                                                int parameterIndex, MidiLearn& learn)
    : name (parameterName), processor (p), index (parameterIndex), knob (p, parameterIndex, learn)
{
    knob.setLookAndFeel (&knobSkin);
    addAndMakeVisible (knob);

    label.setFont (FONT_PROJECT());
    label.setJustificationType (juce::Justification::centred);
    label.setText (name, juce::dontSendNotification);
    addAndMakeVisible (label);

    startTimer (100);
    processor.addListener (this);
}

ProcessorParameterComp::~ProcessorParameterComp()
{
    // Unregisters first, so that no parameter callback reaches a cell that is being taken down.
    processor.removeListener (this);
    stopTimer();
    knob.setLookAndFeel (nullptr);
}

void ProcessorParameterComp::resized()
{
    const int w = getWidth(), h = getHeight();
    label.setBounds (0, 0, w, 13);
    // The 45 is the 13-pixel label plus the 32-pixel knob. In a 100 x 100 cell the knob lands at x
    // 34 and y 27 + 13 = 40.
    knob.setBounds ((w - 32) / 2, (h - 45) / 2 + 13, 32, 32);
}

// May be called on the audio thread, so it touches no component and leaves the update to
// timerCallback().
void ProcessorParameterComp::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    if (parameterIndex == index)
        changed.store (true);
}

void ProcessorParameterComp::timerCallback()
{
    // Reads and clears the flag in one step, so a change that arrives during the update is kept
    // for the next tick.
    if (changed.exchange (false))
    {
        if (const auto* parameter = parameterOf (processor, index))
            knob.setValue (parameter->getValue(), juce::dontSendNotification);

        startTimer (fastPollMs);
    }
    else
    {
        // While nothing changes, the wait grows by 10 ms a tick up to the slowest rate; a change
        // returns it to the fast one.
        startTimer (juce::jmin (slowestPollMs, getTimerInterval() + 10));
    }
}

//==============================================================================
PluginAudioProcessorEditor::PluginAudioProcessorEditor (juce::AudioProcessor* processor, int numRows, int height,
                                                        int margin, MidiLearn& learn)
    : juce::AudioProcessorEditor (processor),
      rows (juce::jmax (1, numRows)),
      cellSize ((height - margin) / juce::jmax (1, numRows))
{
    setOpaque (true);
    int columns = 0;
    const int numParameters = processor->getParameters().size();

    for (int i = 0; i < numParameters; ++i)
    {
        auto name = processor->getParameters()[i]->getName (64);

        if (name.trim().isEmpty())
            name = "Unnamed";

        addAndMakeVisible (cells.add (new ProcessorParameterComp (name, *processor, i, learn)));

        // Counts the columns after the first. With 4 rows and 9 parameters it steps at 4 and 8, so
        // the editor is 3 cells wide; even without parameters it is one cell wide.
        if (i > 0 && i % rows == 0)
            ++columns;
    }

    // Comes after the cells are made, because it triggers the resized() that places them.
    setSize ((columns + 1) * cellSize, height);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    cells.clear();
}

void PluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);
}

void PluginAudioProcessorEditor::resized()
{
    // Fills column by column, as the width count in the constructor assumes: with 4 rows, cell 5
    // goes to column 1, row 1.
    for (int i = 0; i < cells.size(); ++i)
        cells[i]->setBounds ((i / rows) * cellSize, (i % rows) * cellSize, cellSize, cellSize);
}
