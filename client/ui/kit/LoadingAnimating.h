#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A component that an indicator repaints together with itself (chat views whose own
    painting shows the turning image). */
class LoadingAnimatingHandler : public juce::Component
{
public:
    bool repaintWithIndicator = false;
};

/**
    The spinning activity indicator: an image turning anticlockwise, three quarters of a turn
    per second (25 frames per second) while shown and active. With no image it shows the
    built-in 16 x 16 activity image; with a size, the image is scaled to it once. It turns only
    in sight: visible, in a window on the desktop that is shown. Hidden, at rest, in no window
    (made but not yet placed, or taken off its parent) or in a hidden window, it runs no timer
    and never repaints: many of them stand hidden in the windows, and a window closed to the
    icon is to cost nothing. (A hidden part of a shown window tells its children nothing, so
    there it follows its own visibility only.)
*/
class LoadingAnimating : public juce::Component,
                         public juce::ReferenceCountedObject,
                         private juce::Timer
{
public:
    LoadingAnimating (int width = 0, int height = 0, juce::Image image = {});

    /** Shows it animated, or hides it and stops the animation. */
    void setVisible (bool shouldBeVisible) override;
    /** Shows or hides it; the animation runs while `active`. */
    void setActive (bool shouldBeActive, bool shouldBeVisible);
    void setOverlayColour (juce::Colour);

    /** One frame on: the angle turns back by 3 hundredths. */
    void update();
    void paint (juce::Graphics&) override;
    void resized() override {}
    void visibilityChanged() override;
    /** Taken off its parent or put on one, or its window shown or hidden. */
    void parentHierarchyChanged() override;

    /** Whether it turns now (in sight and running); else its timer is stopped. */
    bool isAnimating() const { return isTimerRunning(); }

    /** Draws the image turned by the current angle, its unturned top-left at (x, y). */
    void paintLoading (juce::Graphics&, int x, int y);

    /** The built-in activity image, made once per process. */
    static juce::Image activityImage();

    float angle = 0.0f;          // hundredths of a turn, 0 <= angle < 100
    bool fillBackground = true;
    bool active = false;
    juce::Image image;
    juce::Colour backgroundColour { juce::Colour::fromRGBA (255, 255, 255, 5) };
    juce::Colour overlayColour { juce::Colours::transparentBlack };
    LoadingAnimatingHandler* handler = nullptr;   // not owned

    static constexpr int framesPerSecond = 25;

private:
    void timerCallback() override;
    void run (bool shouldRun);
    /** The timer runs exactly while it is running and in sight. */
    void followState();
    /** Visible, and its window (the top of its parents) is on the desktop and shown. */
    bool isInSight() const;
    bool running = false;
};
