#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pictures of the music-program items and the applications grid, drawn once per process. */
namespace KVSoftwareImages
{
    juce::Image addSoftware();       // 32 x 32, the add item
    juce::Image deleteIndicator();   // 10 x 10, an item's delete button
    juce::Image help();              // 16 x 16, a program without an icon in the grid

    /** The picture for every state of the button, at full opacity, rescaled with its
        proportions kept, with black over it at alpha 0.07 while hovered and 0.2 while pressed;
        with the flag the button takes the picture's size. */
    void setShadedImages (juce::ImageButton& button, const juce::Image& image, bool sizeToImage = false);
}
