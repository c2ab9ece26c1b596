#pragma once

// The plug-in's spinning activity indicator: the activity image turned a little every frame
// (25 frames a second while visible, none while hidden), tinted with its tint colour.

#include <juce_gui_basics/juce_gui_basics.h>

class LoadingAnimating : public juce::Component,
                         private juce::Timer
{
public:
    LoadingAnimating();

    void setVisible (bool shouldBeVisible) override;
    void setTint (juce::Colour colour)              { tint = colour; repaint(); }
    /** Frames a second: 25 while visible, 0 while hidden. */
    int getFramesPerSecond() const                  { return isTimerRunning() ? 1000 / juce::jmax (1, getTimerInterval()) : 0; }

    void update();
    void paint (juce::Graphics&) override;
    void paintLoading (juce::Graphics&);

    /** Per cent of a turn, counting down. */
    int getAngle() const noexcept                   { return angle; }

private:
    juce::Image image;
    juce::Colour tint { juce::Colours::white.withAlpha ((juce::uint8) 5) };
    int angle = 0;

    void timerCallback() override                   { update(); repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingAnimating)
};
