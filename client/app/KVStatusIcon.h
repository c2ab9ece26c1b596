#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The client's mark in the desktop's status area: the product's disc with a white "K". Linux
    panels are dark or light, and a host draws a picture as it is: the picture brings a ground
    of its own (the disc, dark enough for the white "K" and for a light panel) and a light ring
    around it (for a dark panel). Hosts that take an icon by name draw the symbolic one in the
    panel's own colours instead.
*/
namespace KVStatusIcon
{
    /** The symbolic icon's name in the icon theme (installed with the program). */
    juce::String symbolicName();

    /** The folder of icon themes beside the program (<prefix>/share/icons of the installed
        program, <build>/share/icons of a build) when it holds the symbolic icon; empty where
        it does not, and the desktop's own theme folders are searched. */
    juce::String themePath();

    /** The picture for hosts that draw pixels, side x side, on a clear ground. */
    juce::Image picture (int side);

    /** The tray icon, whose window is opaque: every pixel of the area is the mark's, the disc's
        colour to its edges, ringed with the light line. */
    void paintOpaque (juce::Graphics&, juce::Rectangle<int> area);

    /** The disc's colour, and the colour of the "K" and the ring. */
    juce::Colour groundColour();
    juce::Colour markColour();
}
