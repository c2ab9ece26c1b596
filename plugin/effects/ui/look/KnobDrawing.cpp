/*
 * Draws the parts of a rotary knob: the track ring, the glowing value arc and the pointer dot. The
 * arc and the dot are first drawn into transparent pictures of their own, so that the arc can be
 * blurred and the dot turned as a whole.
 */
#include "plugin/effects/ui/look/KnobDrawing.h"

void KnobDrawing::fillTrack (juce::Graphics& g, juce::Colour colour, float x, float y, float width, float height,
                             float fromAngle, float toAngle, float innerCircleProportion)
{
    juce::Path track;
    // Angles are in radians, clockwise from the top. A proportion of 0.9 on a 44-wide ring has
    // radii of 22 and 19.8, so the band is 2.2 wide.
    track.addPieSegment (x, y, width, height, fromAngle, toAngle, innerCircleProportion);
    g.setColour (colour);
    g.fillPath (track);
}

void KnobDrawing::drawGlowingTrack (juce::Graphics& g, juce::GlowEffect& glow, juce::Colour colour, int imageWidth,
                                    int imageHeight, float x, float y, float width, float height, float fromAngle,
                                    float toAngle, float innerCircleProportion)
{
    // At least one pixel each way, so that a knob without size still gives a valid image.
    juce::Image arc (juce::Image::ARGB, juce::jmax (1, imageWidth), juce::jmax (1, imageHeight), true);
    {
        // The inner scope ends the drawing into the image before the glow reads it.
        juce::Graphics ig (arc);
        fillTrack (ig, colour, x, y, width, height, fromAngle, toAngle, innerCircleProportion);
    }

    juce::Graphics::ScopedSaveState state (g);
    glow.applyEffect (arc, g, 1.0f, 1.0f);
}

void KnobDrawing::drawPointerDot (juce::Graphics& g, juce::Colour colour, int width, int height, float cx, float cy,
                                  float angle)
{
    juce::Image dot (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        juce::Graphics ig (dot);
        ig.setColour (colour);
        // In a picture 40 high the dot's centre is at 10.8, which is 9.2 above the middle.
        ig.fillRect ((float) width / 2.0f - 1.0f, (float) height * 0.27f - 1.0f, 2.0f, 2.0f);
    }

    drawRotated (g, dot, cx, cy, angle);
}

void KnobDrawing::drawRotated (juce::Graphics& g, const juce::Image& image, float cx, float cy, float angle)
{
    // The order matters: the picture's centre is moved onto (cx, cy) first, so the turn about that
    // point leaves it in place.
    const auto transform = juce::AffineTransform::translation (cx - (float) image.getWidth() / 2.0f,
                                                               cy - (float) image.getHeight() / 2.0f)
                               .rotated (angle, cx, cy);
    g.drawImageTransformed (image, transform);
}
