#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps the knob skins of the effect panels share. */
namespace KnobDrawing
{
    /** Fills a pie-segment ring (the track of a knob). */
    void fillTrack (juce::Graphics& g, juce::Colour colour, float x, float y, float width, float height,
                    float fromAngle, float toAngle, float innerCircleProportion);

    /** Draws one ring segment in colour into a transparent imageWidth x imageHeight picture and
        paints that through the glow effect (a blurred halo, then the arc itself). */
    void drawGlowingTrack (juce::Graphics& g, juce::GlowEffect& glow, juce::Colour colour, int imageWidth, int imageHeight,
                           float x, float y, float width, float height, float fromAngle, float toAngle,
                           float innerCircleProportion);

    /** A 2 x 2 dot at (width / 2 - 1, 0.27 height - 1) of a width x height picture, drawn with the
        picture's centre on (cx, cy) and turned by angle about it (0: straight above the centre). */
    void drawPointerDot (juce::Graphics& g, juce::Colour colour, int width, int height, float cx, float cy, float angle);

    /** Draws a picture with its centre on (cx, cy), turned by angle about that centre. */
    void drawRotated (juce::Graphics& g, const juce::Image& image, float cx, float cy, float angle);
}
