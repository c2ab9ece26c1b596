#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The delay panel's knobs: a grey ring track, a glowing violet value ring, a static knob
    picture and a rotator picture turned with the value. The two sizes differ in pictures and
    ring width. */
class DelayPanelKnobLookAndFeel : public juce::LookAndFeel_V2
{
public:
    DelayPanelKnobLookAndFeel (juce::Image staticPicture, juce::Image rotatorPicture, float innerCircle);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

private:
    juce::Image staticImage, rotatorImage;
    float innerCircle;
    juce::GlowEffect glow;
};

class DelayPanelLargeKnobLookAndFeel : public DelayPanelKnobLookAndFeel
{
public:
    DelayPanelLargeKnobLookAndFeel();

private:
    juce::GlowEffect secondGlow;
};

class DelayPanelSmallKnobLookAndFeel : public DelayPanelKnobLookAndFeel
{
public:
    DelayPanelSmallKnobLookAndFeel();
};

/** The Time and Host switches: one picture per button and state, drawn at opacity 0.9. */
class DelayPanelLargeToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};

/** The note-kind switches: a small round picture, lit when on. */
class DelayPanelSmallToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};

/** The low and high cut slider: a thin dark track, the chosen range in violet and two thumbs. */
class DelayPanelFilterSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    DelayPanelFilterSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                juce::Slider&) override;

private:
    juce::Image thumb;
};
