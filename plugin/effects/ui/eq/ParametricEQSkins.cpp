/*
 * Draws the rotary knobs and the tab, Solo and Mute buttons of the equaliser's strips. A knob is
 * built up in layers from its position, using a track colour that the owner sets on the skin.
 * Buttons carry their own colours and connected edges, which decide their fill, outline and
 * corners.
 */
#include "plugin/effects/ui/eq/ParametricEQSkins.h"

#include "plugin/effects/ui/look/KnobDrawing.h"
#include "plugin/effects/ui/look/WendyFont.h"

namespace
{
    const juce::Colour COLOUR_EMPTRY_TRACK (145, 150, 161);
    const juce::Colour COLOUR_SKIN_BUTTON_OUTLINE_OFF (87, 88, 92);
}

ParametricEQLookAndFeelKnob::~ParametricEQLookAndFeelKnob() = default;

// Arc and glow change together. No repaint happens here, so the owner must repaint each knob that
// uses the skin, as FilterControlPanel does on a tab change.
void ParametricEQLookAndFeelKnob::setTrackColour (const juce::Colour& colour)
{
    trackColour = colour;
    glow.setGlowProperties (0.2f, colour);
}

void ParametricEQLookAndFeelKnob::drawGlowingTrack (juce::Graphics& g, int imageWidth, int imageHeight, float x, float y,
                                                    float width, float height, float fromAngle, float toAngle,
                                                    float innerCircleProportion, bool)
{
    KnobDrawing::drawGlowingTrack (g, glow, trackColour, imageWidth, imageHeight, x, y, width, height,
                                   fromAngle, toAngle, innerCircleProportion);
}

void ParametricEQLookAndFeelKnob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                                    float startAngle, float endAngle, juce::Slider&)
{
    const auto w = (float) width;
    // Width serves for both sides, so the arc stays round on a knob of 44 x 40.
    KnobDrawing::fillTrack (g, COLOUR_EMPTRY_TRACK, (float) x, (float) y, w, w, startAngle, endAngle, 0.9f);

    // The position runs 0..1 along the sweep: 0.25 between angles 1 and 5 gives 2. The lit track
    // ends there and the dot, drawn last, marks it.
    const float angle = startAngle + pos * (endAngle - startAngle);
    drawGlowingTrack (g, width, height, (float) x, (float) y, w, w, startAngle, angle, 0.9f, false);

    KnobDrawing::drawPointerDot (g, juce::Colours::white, width, height, (float) x + w / 2.0f,
                                 (float) y + (float) height / 2.0f, angle);
}

LookAndFeelButtons::~LookAndFeelButtons() = default;

void LookAndFeelButtons::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    const bool on = button.getToggleState();

    auto outline = [&] (float w)
    {
        juce::Path p;
        // The half-pixel offset centres the one-pixel stroke on whole pixels. A corner is rounded
        // only if neither edge meeting there is connected, so left and bottom leave just the top
        // right one round.
        p.addRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, w, bounds.getHeight() - 2.0f, 6.0f, 6.0f,
                               ! (top || left), ! (top || right), ! (bottom || left), ! (bottom || right));
        return p;
    };

    if (on)
    {
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
        g.fillPath (outline (bounds.getWidth() - 0.5f));
    }

    // A button that is on takes its outline from its "off" text colour, which for a tab is the
    // filter's colour.
    g.setColour (on ? button.findColour (juce::TextButton::textColourOffId) : COLOUR_SKIN_BUTTON_OUTLINE_OFF);
    g.strokePath (outline (bounds.getWidth() - 1.0f), juce::PathStrokeType (1.0f));
}

juce::Font LookAndFeelButtons::getTextButtonFont (juce::TextButton&, int)
{
    return WendyFont::getFont (14.0f);
}
