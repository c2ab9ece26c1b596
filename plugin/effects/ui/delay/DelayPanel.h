#pragma once

#include "plugin/effects/ui/delay/DelayPanelSkins.h"
#include "plugin/effects/ui/look/LookAndFeelGlobal.h"

#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DelayAudioProcessor;

/**
    The delay's panel, 322 x 168: delay time, feedback, saturation and mix knobs, a low and high
    cut slider, Time / Host switches and the note kinds (plain, dotted, triplet), with the delay
    time shown as a value and a unit. Moves go to the host as gestures; every parameter change
    of the processor moves the controls without sending anything back.
*/
class DelayPanel : public juce::AudioProcessorEditor,
                   public juce::Slider::Listener,
                   public juce::Button::Listener,
                   public juce::AudioProcessorListener
{
public:
    explicit DelayPanel (DelayAudioProcessor* processor);
    ~DelayPanel() override;

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    void updateTimeDisplay();
    void enableSyncTypeButtons (bool on);

    static juce::Image backgroundImage();

    juce::Slider delayTimeSlider { "Delay Time Slider" }, feedbackSlider { "Feedback Slider" },
                 filterSlider { "Filter Slider" }, saturationSlider { "Saturation Slider" }, mixSlider { "Mix Slider" };
    juce::ToggleButton timeButton { "Time Radio Button" }, hostButton { "Host Radio Button" },
                       noteButton { "Note Radio Button" }, dottedButton { "Dotted Radio Button" },
                       tripletButton { "Triplet Radio Button" };
    juce::Label valueLabel { "Delay Time Value Label" }, unitLabel { "Delay Time Unit Label" };

private:
    /** The parameter of a knob; -1 for the filter slider and others. */
    int parameterOf (const juce::Slider*) const;
    juce::String tooltipFor (juce::Slider&) const;
    void setParameter (int index, float value);

    DelayAudioProcessor& processor;
    juce::Image background;
    LookAndFeelGlobal globalSkin;
    DelayPanelLargeKnobLookAndFeel largeKnobSkin;
    DelayPanelSmallKnobLookAndFeel smallKnobSkin;
    DelayPanelLargeToggleLookAndFeel largeToggleSkin;
    DelayPanelSmallToggleLookAndFeel smallToggleSkin;
    DelayPanelFilterSliderLookAndFeel filterSkin;
    ControlCaptions captions { *this, juce::Font ("Liberation Sans", 9.0f, juce::Font::bold) };
    ControlCaptions switchTips { *this };      // the time and host switches show their words themselves

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPanel)
};
