/*
 * Draws rotary sliders from pictures plus stroked or filled arcs. A knob's paint turns the slider
 * position into an angle, lays down the grey track, adds the value arc through a glow effect, and
 * finishes with the static picture and the rotated one on top. Whether the arc appears, and in
 * which colour, depends on hideValueArc and on the adapter, which may be null and then counts as
 * "not routed, no portamento". Pictures are fetched once, in the constructors. The three-position
 * selector uses none of this and just picks one of three pictures from the slider's value.
 */
#include "plugin/ui/editor/skins/VirorovKnobSkins.h"

#include "plugin/ui/editor/skins/VirorovSkinImages.h"

namespace
{
    const juce::Colour COLOUR_TRACK_ROUTED (0xffcd5a5b);
    const juce::Colour COLOUR_KNOB_TRACK (0xff939393);

    juce::Path arcPath (juce::Rectangle<float> bounds, float from, float to)
    {
        juce::Path p;
        // Angles are radians clockwise from the top of the dial, the same convention as the rotary
        // angles JUCE passes to drawRotarySlider, so they need no conversion.
        p.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), bounds.getWidth() * 0.5f, bounds.getHeight() * 0.5f,
                         0.0f, from, to, true);
        return p;
    }

    void strokeArc (juce::Graphics& g, juce::Rectangle<float> bounds, float from, float to, float thickness)
    {
        // The stroke is centred on the path, so half the thickness falls outside it, and the
        // rounded ends reach half a thickness past both angles.
        g.strokePath (arcPath (bounds, from, to),
                      juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    void drawRotated (juce::Graphics& g, const juce::Image& image, float cx, float cy, float angle)
    {
        // The order matters: the picture is first moved so that its middle lies on (cx, cy), then
        // turned about that point. Turned first, it would swing around the dial instead of
        // spinning in place.
        g.drawImageTransformed (image, juce::AffineTransform::translation (cx - image.getWidth() * 0.5f, cy - image.getHeight() * 0.5f)
                                           .rotated (angle, cx, cy));
    }
}

//==============================================================================
VirorovGlowingKnobBase::VirorovGlowingKnobBase (juce::uint32 accent, const Look& look) : accentColour (accent)
{
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (look.fillColour));
    setColour (juce::Slider::trackColourId, juce::Colour (look.trackColour));
    rotatorImage = VirorovSkinImages::get (look.rotatorImage);
    staticImage = VirorovSkinImages::get (look.staticImage);
    // The glow colour is set apart from the arc's own colour: this default stays the same whatever
    // the accent is, unless a subclass sets it again.
    normalGlow.setGlowProperties (0.2f, juce::Colour (0xffe18ff8));
    routedGlow.setGlowProperties (0.2f, COLOUR_TRACK_ROUTED);
}

juce::Colour VirorovGlowingKnobBase::arcColour (bool routed) const
{
    return routed ? COLOUR_TRACK_ROUTED : juce::Colour (accentColour);
}

void VirorovGlowingKnobBase::drawGlowing (juce::Graphics& g, const juce::Slider& slider,
                                          const std::function<void (juce::Graphics&)>& draw, bool routed)
{
    // The arc goes onto a transparent layer as large as the slider, because the glow is computed
    // from the layer's shape. The minimum of 1 keeps the image valid for a slider with no size
    // yet.
    juce::Image layer (juce::Image::ARGB, juce::jmax (1, slider.getWidth()), juce::jmax (1, slider.getHeight()), true);
    {
        juce::Graphics lg (layer);
        // The colour is set before the callback runs, so callers only add geometry. The callback
        // is used at once and not kept, which lets callers capture locals by reference.
        lg.setColour (arcColour (routed));
        draw (lg);
    }
    // The effect changes colour and opacity on g; restoring the state keeps that from reaching the
    // pictures drawn afterwards.
    juce::Graphics::ScopedSaveState state (g);
    (routed ? routedGlow : normalGlow).applyEffect (layer, g, 1.0f, 1.0f);
}

//==============================================================================
VirorovFilterMixLookAndFeel::VirorovFilterMixLookAndFeel (juce::uint32 accent)
    : VirorovGlowingKnobBase (accent, { accent, 0xbce1edf2, "filter_mix_knob_rotator_png", "filter_mix_knob_static_png" })
{
}

void VirorovFilterMixLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Linear between the end angles: with 1.2 pi and 2.8 pi, a position of 0.5 gives 2 pi, the top
    // of the dial.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto cx = x + width * 0.5f, cy = y + height * 0.5f;
    // The ring is sized by the width alone while the centre uses width and height, so ring and
    // pictures are concentric only in a square area.
    const juce::Rectangle<float> square ((float) x, (float) y, (float) width, (float) width);

    juce::Path track;
    // The 0.9 is the hole's share of the radius: a width of 40 gives a radius of 20, a hole of 18
    // and a ring 2 wide.
    track.addPieSegment (square, rotaryStartAngle, rotaryEndAngle, 0.9f);
    g.setColour (COLOUR_KNOB_TRACK);
    g.fillPath (track);

    // Portamento overrides hideValueArc and also forces the routed colour below, so the arc of an
    // otherwise hidden knob can still appear.
    const bool portamento = adapter != nullptr && adapter->isPortamentoOn (&slider);
    if (portamento || ! hideValueArc)
    {
        const bool routed = adapter != nullptr && (adapter->isRouted (&slider) || portamento);
        // A range symmetric around zero grows its pie from the top of the dial.
        const auto from = slider.getMinimum() + slider.getMaximum() == 0.0 ? juce::MathConstants<float>::twoPi : rotaryStartAngle;
        // On a symmetric range a value below zero has an angle smaller than the start, so the pie
        // runs back anticlockwise: a position of 0.25 between 1.2 pi and 2.8 pi fills from 2 pi
        // back to 1.6 pi.
        drawGlowing (g, slider, [&] (juce::Graphics& lg)
        {
            juce::Path pie;
            pie.addPieSegment (square, from, angle, 0.9f);
            lg.fillPath (pie);
        }, routed);
    }

    // The width serves for both axes, which presumes a square picture. With cx = 20 and a 30-wide
    // picture, x is 20 - 15 + 1 = 6.
    const auto w = (float) staticImage.getWidth();
    g.drawImageAt (staticImage, (int) (cx - w * 0.5f + 1.0f), (int) (cy - w * 0.5f + 1.0f));
    drawRotated (g, rotatorImage, cx, cy, angle);
}

//==============================================================================
void VirorovArcKnobBase::setThickness (float valueArc, float track)
{
    valueArcThickness = valueArc;
    // The track thickness also sets the inset in arcBounds(), so changing it moves the value arc
    // as well.
    trackThickness = track;
}

juce::Rectangle<float> VirorovArcKnobBase::arcBounds (int x, int y, int width) const
{
    // Insetting by half the track keeps the centred stroke inside the square: width 40 and track 4
    // give a radius of 18, with the stroke covering 16 to 20. A value arc thicker than the track
    // would reach past the square.
    const auto t = trackThickness;
    return { x + t * 0.5f, y + t * 0.5f, width - t, width - t };
}

void VirorovArcKnobBase::drawTrack (juce::Graphics& g, int x, int y, int width, float start, float end)
{
    g.setColour (COLOUR_KNOB_TRACK);
    strokeArc (g, arcBounds (x, y, width), start, end, trackThickness);
}

void VirorovArcKnobBase::drawGlowingTrack (juce::Graphics& g, juce::Slider& slider, int x, int y, int width,
                                           float start, float angle, bool routed)
{
    // Uses the track's own bounds, so the value arc runs along the middle of the track and leaves
    // a grey rim when it is thinner.
    const auto bounds = arcBounds (x, y, width);
    drawGlowing (g, slider, [&] (juce::Graphics& lg) { strokeArc (lg, bounds, start, angle, valueArcThickness); }, routed);
}

//==============================================================================
VirorovSmallKnobLookAndFeel::VirorovSmallKnobLookAndFeel (juce::uint32 accent)
    : VirorovArcKnobBase (accent, { accent, 0xbce1edf2, "virorov_small_knob_rotator_png", "virorov_small_knob_static_png" })
{
}

void VirorovSmallKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto cx = x + width * 0.5f, cy = y + height * 0.5f;

    drawTrack (g, x, y, width, rotaryStartAngle, rotaryEndAngle);

    const bool portamento = adapter != nullptr && adapter->isPortamentoOn (&slider);
    if (portamento || ! hideValueArc)
    {
        const bool routed = adapter != nullptr && (adapter->isRouted (&slider) || portamento);
        // Starts from the first angle whatever the range, unlike the filter-mix pie, which starts
        // at the top for symmetric ranges.
        drawGlowingTrack (g, slider, x, y, width, rotaryStartAngle, angle, routed);
    }

    const auto w = (float) staticImage.getWidth();
    g.drawImageAt (staticImage, (int) (cx - w * 0.5f + 2.0f), (int) (cy - w * 0.5f + 2.0f));
    drawRotated (g, rotatorImage, cx, cy, angle);
}

//==============================================================================
VirorovLargeKnobLookAndFeel::VirorovLargeKnobLookAndFeel (juce::uint32 accent)
    : VirorovArcKnobBase (accent, { 0xff939393, 0xff858585, "virorov_large_knob_rotator_png", "virorov_large_knob_static_png" })
{
    // Replaces the glow set by the base constructor, which has already run; the routed glow stays
    // red. The greys passed to the base are only colour ids, and the arc still takes the accent.
    normalGlow.setGlowProperties (0.2f, juce::Colour (accent));
}

void VirorovLargeKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto cx = x + width * 0.5f, cy = y + height * 0.5f;

    drawTrack (g, x, y, width, rotaryStartAngle, rotaryEndAngle);

    // The routing adapter has no portamento question, so here hideValueArc removes the arc without
    // exception.
    if (! hideValueArc)
        drawGlowingTrack (g, slider, x, y, width, rotaryStartAngle, angle, adapter != nullptr && adapter->isRouted (&slider));

    g.drawImageAt (staticImage, (int) (cx - staticImage.getWidth() * 0.5f + 2.0f), (int) (cy - staticImage.getHeight() * 0.5f + 2.0f));
    drawRotated (g, rotatorImage, cx, cy, angle);
}

//==============================================================================
Virorov3WayToggleLookAndFeel::Virorov3WayToggleLookAndFeel()
{
    leftImage = VirorovSkinImages::get ("virorov_three_way_toggle_left_png");
    upImage = VirorovSkinImages::get ("virorov_three_way_toggle_up_png");
    rightImage = VirorovSkinImages::get ("virorov_three_way_toggle_right_png");
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::trackColourId, juce::Colour (0x00000000));
}

int Virorov3WayToggleLookAndFeel::positionFor (double value, double minimum, double maximum)
{
    // A value on a boundary belongs to the upper position. On a range of 0 to 2 a third is about
    // 0.67, so 0, 1 and 2 give left, up and right. An empty range has a third of 0 and yields 2.
    const auto v = value - minimum;
    const auto third = (maximum - minimum) / 3.0;
    return v < third ? 0 : (v < 2.0 * third ? 1 : 2);
}

void Virorov3WayToggleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                                     juce::Slider& slider)
{
    // Works from the value and not from sliderPos, so on a skewed slider the thirds are those of
    // the value range, not of the travel.
    const auto position = positionFor (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    g.drawImageAt (position == 0 ? leftImage : (position == 1 ? upImage : rightImage), x, y);
}
