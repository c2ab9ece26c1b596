#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    Tab-like text and image buttons: a flat face that lights up while hovered, pressed or on,
    with thin edge lines on every edge the button is not connected on.
*/
class KVTabsLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** The edge lines in the tabs' border colour: bottom, left, right, top, each unless the
        button is connected there. */
    static void drawEdgeLines (juce::Graphics&, const juce::Button&);

    /** The framework's image drawing: the image stretched into the given area, at the button's
        opacity unless the overlay is opaque, then tinted unless the overlay is transparent. */
    static void drawPlainImage (juce::Graphics&, const juce::Image*, int x, int y, int w, int h,
                                juce::Colour overlay, float opacity, const juce::ImageButton&);
};
