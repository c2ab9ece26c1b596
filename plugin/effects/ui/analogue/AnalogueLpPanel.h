#pragma once

#include "plugin/effects/ui/analogue/AnalogueLpSkins.h"

#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

class AnalogueLpAudioProcessor;

/**
    The analogue filter's panel: a small hardware unit with cut-off, resonance, drive and gain
    knobs and a lever for low-pass (down) or high-pass (up). Knob moves go to the host as
    gestures; the processor's notifications move the controls without sending anything back.
*/
class AnalogueLpPanel : public juce::AudioProcessorEditor,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::AudioProcessorListener
{
public:
    explicit AnalogueLpPanel (AnalogueLpAudioProcessor* processor);
    ~AnalogueLpPanel() override;

    void paint (juce::Graphics&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** A click on the lever switches the mode; hovering or pressing alone changes nothing. */
    void buttonClicked (juce::Button*) override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    juce::Slider& getKnob (int parameter)       { return *knobs[(size_t) parameter]; }
    juce::ToggleButton& getModeSwitch()         { return modeSwitch; }

    static juce::Image backgroundImage();

private:
    int indexOf (const juce::Slider*) const;
    juce::String tooltipFor (int index, double value) const;

    AnalogueLpAudioProcessor& processor;
    juce::Image background;
    ControlCaptions captions { *this, juce::Font ("Liberation Sans", 10.0f, juce::Font::bold) };
    ControlCaptions switchCaptions { *this, juce::Font ("Liberation Sans", 8.0f, juce::Font::bold) };
    std::unique_ptr<juce::Slider> knobs[4];
    juce::ToggleButton modeSwitch;
    AnalogueLPKnobLookAndFeel knobSkin;
    AnalogueLPToggleLookAndFeel toggleSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogueLpPanel)
};
