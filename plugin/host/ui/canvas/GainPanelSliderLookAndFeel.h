#pragma once

// The skin of a node box's gain knob: a 20 x 20 knob picture with a small white mark that turns
// with the value.

#include <juce_gui_basics/juce_gui_basics.h>

class GainPanelSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    GainPanelSliderLookAndFeel();

    /** The knob picture, 20 x 20. */
    static juce::Image routing_panel_gain_knob_png();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    juce::Image knob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainPanelSliderLookAndFeel)
};
