/*
 * Draws the small pictures in code, so no image files are needed, and applies them to buttons.
 * Each public getter keeps its picture in a static local that is drawn on the first call.
 */
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"

namespace
{
    juce::Image drawAdd()
    {
        // The last argument clears the pixels, so whatever lies outside the shapes stays
        // transparent.
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (200, 200, 200));
        // Lengths in turn: 3 pixels drawn, 2 left out.
        const float dashes[] = { 3.0f, 2.0f };
        juce::Path outline;
        outline.addRoundedRectangle (1.0f, 1.0f, 30.0f, 30.0f, 4.0f);
        juce::Path dashed;
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.fillPath (dashed);
        g.setColour (juce::Colour (140, 140, 140));
        // The bars are 14 long and 2 thick and cross at (16, 16), the middle of the picture.
        g.fillRect (15.0f, 9.0f, 2.0f, 14.0f);
        g.fillRect (9.0f, 15.0f, 14.0f, 2.0f);
        return image;
    }

    juce::Image drawDelete()
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (225, 70, 70));
        g.fillEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        g.setColour (juce::Colours::white);
        // Both strokes run between 3 and 7, which centres the cross on the disc at (5, 5).
        g.drawLine (3.0f, 3.0f, 7.0f, 7.0f, 1.4f);
        g.drawLine (7.0f, 3.0f, 3.0f, 7.0f, 1.4f);
        return image;
    }

    juce::Image drawHelp()
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (150, 150, 150));
        g.fillEllipse (0.0f, 0.0f, 16.0f, 16.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText ("?", 0, 0, 16, 16, juce::Justification::centred);
        return image;
    }
}

namespace KVSoftwareImages
{
    // A returned juce::Image shares its pixels with the static one, so painting into it would
    // change the picture for every user.
    juce::Image addSoftware()     { static const juce::Image image = drawAdd(); return image; }
    juce::Image deleteIndicator() { static const juce::Image image = drawDelete(); return image; }
    juce::Image help()            { static const juce::Image image = drawHelp(); return image; }

    void setShadedImages (juce::ImageButton& button, const juce::Image& image, bool sizeToImage)
    {
        // The three states share one picture and differ only in the overlay colour; the normal
        // state has none.
        button.setImages (sizeToImage, true, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    }
}
