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
    built-in 16 x 16 activity image; with a size, the image is scaled to it once.
*/
class LoadingAnimating : public juce::AnimatedAppComponent,
                         public juce::ReferenceCountedObject
{
public:
    LoadingAnimating (int width = 0, int height = 0, juce::Image image = {});

    /** Shows it animated, or hides it and stops the animation. */
    void setVisible (bool shouldBeVisible) override;
    /** Shows or hides it; the animation runs while `active`. */
    void setActive (bool shouldBeActive, bool shouldBeVisible);
    void setOverlayColour (juce::Colour);

    void update() override;
    void paint (juce::Graphics&) override;
    void resized() override {}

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

private:
    void run (bool shouldRun);
    bool running = false;
};
