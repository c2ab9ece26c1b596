/*
 * Draws a rotary slider in layers: the grey track, the glowing value arc over it, the knob picture
 * and last the pointer dot. The knob type picks fixed measurements and a picture, and one angle
 * worked out from the slider position sets both the arc's end and the dot.
 */
#include "plugin/effects/ui/look/LookAndFeelKnob.h"

#include "plugin/effects/ui/look/KnobDrawing.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

namespace
{
    const juce::Colour COLOUR_EMPTRY_TRACK (145, 150, 161);
    const juce::Colour COLOUR_DOT (108, 111, 114);
    const juce::Colour COLOUR_KNOB_FACE (208, 210, 214);
    const juce::Colour COLOUR_KNOB_RIM (70, 72, 76);
}

juce::Image LookAndFeelKnob::smallKnobImage()
{
    return PanelArtwork::get ("small_knob_png", []
    {
        return PanelArtwork::knobBody (24, COLOUR_KNOB_FACE, COLOUR_KNOB_RIM, false, {});
    });
}

juce::Image LookAndFeelKnob::bigKnobImage()
{
    return PanelArtwork::get ("big_knob_png", []
    {
        return PanelArtwork::knobBody (32, COLOUR_KNOB_FACE, COLOUR_KNOB_RIM, false, {});
    });
}

LookAndFeelKnob::LookAndFeelKnob()
    : smallKnobPicture (smallKnobImage()), bigKnobPicture (bigKnobImage())
{
}

LookAndFeelKnob::~LookAndFeelKnob() = default;

void LookAndFeelKnob::setTrackColour (const juce::Colour& colour)
{
    trackColour = colour;
    // The glow keeps a colour of its own, so it has to be set together with the arc's or the halo
    // would not match.
    glow.setGlowProperties (0.2f, colour);
}

void LookAndFeelKnob::drawGlowingTrack (juce::Graphics& g, int imageWidth, int imageHeight, float x, float y, float width,
                                        float height, float fromAngle, float toAngle, float innerCircleProportion, bool)
{
    KnobDrawing::drawGlowingTrack (g, glow, trackColour, imageWidth, imageHeight, x, y, width, height,
                                   fromAngle, toAngle, innerCircleProportion);
}

void LookAndFeelKnob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider&)
{
    // The two known knob types replace these with fixed sizes, whatever width and height the
    // slider has. Other types keep the given ones and use the big picture.
    int size = width, imageHeight = height, dx = 0, dy = 0;

    if (knobType == smallKnob)
    {
        size = 34; imageHeight = 30; dx = 1; dy = 4;
    }
    else if (knobType == bigKnob)
    {
        size = 44; imageHeight = 40; dx = 1; dy = 4;
    }

    const auto s = (float) size;
    KnobDrawing::fillTrack (g, COLOUR_EMPTRY_TRACK, (float) x, (float) y, s, s, startAngle, endAngle, 0.9f);

    // The position runs from 0 to 1: with angles from -2.4 to 2.4, a position of 0.25 gives -1.2.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    drawGlowingTrack (g, size, imageHeight, (float) x, (float) y, s, s, startAngle, angle, 0.9f, false);

    // The offsets move the knob within its ring: a small knob at 0, 0 is centred on 18, 19, a big
    // one on 23, 24.
    const float cx = (float) x + s / 2.0f + (float) dx;
    const float cy = (float) y + (float) imageHeight / 2.0f + (float) dy;
    const auto& knob = knobType == smallKnob ? smallKnobPicture : bigKnobPicture;
    g.drawImageAt (knob, (int) (cx - (float) knob.getWidth() / 2.0f), (int) (cy - (float) knob.getHeight() / 2.0f));

    // Drawn after the knob picture, which would otherwise cover it, and about the same centre, so
    // that the dot stays on the knob's face.
    KnobDrawing::drawPointerDot (g, COLOUR_DOT, size, imageHeight, cx, cy, angle);
}
