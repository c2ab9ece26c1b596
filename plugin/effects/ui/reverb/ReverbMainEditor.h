#pragma once

#include "plugin/effects/ui/look/LookAndFeelKnob.h"
#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ReverbAudioProcessor;

/**
    The algorithmic reverb's panel: seven knobs on a grey panel with a "PARAMETRIC" footer,
    126 x 275. Knob moves go to the host as gestures; a 30 ms poll brings automation and
    restored states onto the knobs without sending anything back.
*/
class ReverbMainEditor : public juce::AudioProcessorEditor,
                         public juce::Slider::Listener,
                         public juce::Button::Listener,
                         private juce::Timer
{
public:
    explicit ReverbMainEditor (ReverbAudioProcessor* processor);
    ~ReverbMainEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override {}

    /** The parameter a knob edits; -1 for any other slider. */
    int getParameterIndex (const juce::Slider*) const;

    /** Copies the processor's values onto the knobs without notification. */
    void timerCallback() override;

private:
    ReverbAudioProcessor& processor;
    LookAndFeelKnob smallKnobSkin, bigKnobSkin;
    std::unique_ptr<juce::Slider> lowDecaySlider, highDecaySlider, sizeSlider, preDelaySlider, widthSlider,
                                  feedbackSlider, dryWetSlider;
    ControlCaptions captions;               // the knobs' captions under them; tooltips: parameter and value

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbMainEditor)
};
