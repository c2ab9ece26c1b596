#pragma once

// The generic editor of any plug-in in an effect chain: a grid of small cells, one per
// parameter, each with the parameter's name above a knob. The grid has a fixed number of rows
// and as many columns as the parameters need. Every knob follows its parameter (also when the
// plug-in's own window, the host or MIDI moves it) and writes to it when turned; a mouse release
// on a knob offers MIDI learn for that parameter.
//
// Parameter changes may arrive on any thread (MIDI learn sets parameters on the audio thread):
// a cell only raises an atomic flag there and reads the parameter on its own timer, every 20 ms
// while it moves and backing off to every 250 ms while it rests.

#include "plugin/ui/editor/skins/VirorovKnobSkins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class MidiLearn;

class ProcessorParameterComp : public juce::Component,
                               public juce::AudioProcessorListener,
                               public juce::Timer
{
public:
    static constexpr int fastPollMs = 20;
    static constexpr int slowestPollMs = 250;

    class ParamSlider : public juce::Slider
    {
    public:
        ParamSlider (juce::AudioProcessor& processor, int parameterIndex, MidiLearn& learn);

        void valueChanged() override;
        juce::String getTextFromValue (double value) override;
        void mouseUp (const juce::MouseEvent&) override;

        /** "MIDI Learn", or "MIDI Unlearn" when the parameter has a mapping (item 1). */
        juce::PopupMenu createLearnMenu() const;

        /** Completion of the knob's menu: item 1 opens the MIDI-learn dialog. */
        static void optionMenuInvocationCall (int result, ParamSlider* knob);

    private:
        juce::AudioProcessor& processor;
        const int parameterIndex;
        MidiLearn& learn;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ParamSlider)
    };

    ProcessorParameterComp (const juce::String& name, juce::AudioProcessor& processor, int parameterIndex, MidiLearn& learn);
    ~ProcessorParameterComp() override;

    const juce::String& getParameterName() const noexcept   { return name; }
    juce::Label& getLabel() noexcept                        { return label; }
    ParamSlider& getKnob() noexcept                         { return knob; }

    static juce::Font FONT_PROJECT();

    void resized() override;
    void timerCallback() override;

    // Any thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

private:
    VirorovSmallKnobLookAndFeel knobSkin { 0xff00e097 };
    juce::String name;
    juce::AudioProcessor& processor;
    const int index;
    std::atomic<bool> changed { true };
    juce::Label label;
    ParamSlider knob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterComp)
};

class PluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** The devices pane passes 3 rows, its width as height and a margin of 10. */
    PluginAudioProcessorEditor (juce::AudioProcessor* processor, int rows, int height, int margin, MidiLearn& learn);
    ~PluginAudioProcessorEditor() override;

    int getCellSize() const noexcept                        { return cellSize; }
    int getNumCells() const noexcept                        { return cells.size(); }
    ProcessorParameterComp* getCell (int index) const       { return cells[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::OwnedArray<ProcessorParameterComp> cells;
    const int rows;
    const int cellSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditor)
};
