#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The rotary knob of the algorithmic reverb's panel: a grey pie track, a glowing value arc in
    the track colour, a knob picture and a small pointer dot turning with the value.
*/
class LookAndFeelKnob : public juce::LookAndFeel_V2
{
public:
    enum KnobType
    {
        smallKnob = 0,      // drawn in a 34 x 30 area
        bigKnob = 1         // drawn in a 44 x 40 area
        // any other value: the slider's own area, with the big picture
    };

    LookAndFeelKnob();
    ~LookAndFeelKnob() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The value arc's colour, and its glow. */
    void setTrackColour (const juce::Colour& colour);
    juce::Colour getTrackColour() const noexcept        { return trackColour; }

    void setKnobType (KnobType type)                    { knobType = type; }
    KnobType getKnobType() const noexcept               { return knobType; }

    void drawGlowingTrack (juce::Graphics&, int imageWidth, int imageHeight, float x, float y, float width, float height,
                           float fromAngle, float toAngle, float innerCircleProportion, bool);

    /** The pictures of the two knob sizes. */
    static juce::Image smallKnobImage();
    static juce::Image bigKnobImage();

private:
    juce::Image smallKnobPicture, bigKnobPicture;
    juce::GlowEffect glow;
    juce::Colour trackColour { 0x00000000 };
    KnobType knobType = smallKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelKnob)
};
