#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The volume slider: a thin two-colour track (filled up to the value) and a light round
    thumb with a soft shadow. Only linear sliders are drawn.
*/
class KVSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** The thumb at (x, y) with the given diameter; `colour` is not used. */
    void drawRoundThumb (juce::Graphics&, float x, float y, float diameter, const juce::Colour& colour, float outlineThickness);
};
