#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The spinning activity indicator: an image turning at 25 frames per second while shown.
    With no image and no size it uses its built-in 16 x 16 activity image at that size.
*/
class LoadingAnimating : public juce::AnimatedAppComponent,
                         public juce::ReferenceCountedObject
{
public:
    LoadingAnimating (int width = 0, int height = 0, juce::Image image = {});

    /** Shows it animated, or hides it and stops the animation. */
    void setVisible (bool shouldBeVisible) override;
    void setActive (bool shouldBeActive)  { active = shouldBeActive; }

    void update() override;
    void paint (juce::Graphics&) override;

    /** The built-in activity image, made once per process. */
    static juce::Image activityImage();

    float angle = 0.0f;          // hundredths of a turn
    bool fillBackground = true;
    bool active = false;
    juce::Image image;
    juce::Colour backgroundColour { juce::Colour::fromRGBA (255, 255, 255, 5) };
    juce::Colour overlayColour { juce::Colours::transparentBlack };
};
