#pragma once

#include "plugin/host/ui/skins/MixerSkins.h"
#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PitchShifterAudioProcessor;

/**
    The pitch shifter's panel, 400 x 50: semitone, cent and mix knobs and a label with the value
    last changed. Knob moves go to the host as gestures; the processor's notifications move the
    knobs without sending anything back.
*/
class PitchShifterPanel : public juce::AudioProcessorEditor,
                          public juce::Slider::Listener,
                          public juce::AudioProcessorListener
{
public:
    explicit PitchShifterPanel (PitchShifterAudioProcessor* processor);
    ~PitchShifterPanel() override;

    void paint (juce::Graphics&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    juce::Slider& getKnob (int parameter)       { return knobs[parameter]; }
    juce::Label& getValueLabel()                { return valueLabel; }

private:
    int indexOf (const juce::Slider*) const;
    void showValueOf (int index);

    PitchShifterAudioProcessor& processor;
    MixerBalanceSliderLookAndFeel knobSkin;
    juce::Slider knobs[3];
    juce::Label valueLabel;
    ControlCaptions captions { *this, juce::Font (8.0f) };     // the knobs' captions under them, and tooltips

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShifterPanel)
};
