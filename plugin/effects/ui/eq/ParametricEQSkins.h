#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The equaliser's knob: a grey ring, a glowing value ring in the band's colour and a white
    pointer dot; no knob picture. */
class ParametricEQLookAndFeelKnob : public juce::LookAndFeel_V2
{
public:
    ~ParametricEQLookAndFeelKnob() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float pos,
                           float startAngle, float endAngle, juce::Slider&) override;

    void setTrackColour (const juce::Colour& colour);
    juce::Colour getTrackColour() const noexcept        { return trackColour; }

    void drawGlowingTrack (juce::Graphics&, int imageWidth, int imageHeight, float x, float y, float width, float height,
                           float fromAngle, float toAngle, float innerCircleProportion, bool);

private:
    juce::GlowEffect glow;
    juce::Colour trackColour { 0x00000000 };
};

/** The equaliser's tab, Solo and Mute buttons: an outline rounded where the button is not
    connected to a neighbour, filled when on, with the text in the "Wendy" face. */
class LookAndFeelButtons : public juce::LookAndFeel_V2
{
public:
    ~LookAndFeelButtons() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
