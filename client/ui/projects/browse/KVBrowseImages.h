#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pictures of the browse tab, its header bar and its tiles, drawn once per process at the
    sizes the views expect and shared; and the font the tab's own painting uses. */
namespace KVBrowseImages
{
    juce::Image playRound();              // 30 x 30, a white disc with a dark triangle
    juce::Image comment();                // 16 x 14, a white speech bubble for dark covers
    juce::Image moreSoftwares();          // 16 x 16, three dots on a light square
    juce::Image boxDownArrow();           // 10 x 7, a grey down triangle
    juce::Image defaultItemThumbnail();   // 145 x 145, the cover of projects without one

    /** The client look-and-feel's default font (15 points), plain. */
    juce::Font appFont();
}
