#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The analogue filter's metal knob: a ring track, a glowing value ring, the knob body turned
    with the value and its cap on top. */
class AnalogueLPKnobLookAndFeel : public juce::LookAndFeel_V2
{
public:
    AnalogueLPKnobLookAndFeel();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion,
                           float startAngle, float endAngle, juce::Slider&) override;
    void drawGlowingTrack (juce::Graphics&, int width, int height, float x, float y, float w, float h,
                           float startAngle, float endAngle, float innerProportion, bool glowing);

    static juce::Image rotatorImage();
    static juce::Image capImage();

private:
    juce::Image rotator, cap;
    juce::GlowEffect glow;

    JUCE_DECLARE_NON_COPYABLE (AnalogueLPKnobLookAndFeel)
};

/** The analogue filter's lever switch: lever down when on, up when off; the button takes the
    picture's size. */
class AnalogueLPToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    static juce::Image leverDownImage();
    static juce::Image leverUpImage();
};
