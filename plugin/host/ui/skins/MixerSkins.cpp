/*
 * Draws a fader, a knob with its bar form, and a button background for the framework's
 * look-and-feel callbacks. The fader and knob keep part of their geometry in separate functions
 * (grooveBounds, handlePosition, valueArc), which the drawing methods call and which can be used
 * without a Graphics context. Nothing changes between paints: the fader skin holds just its handle
 * picture, and the other two hold no instance data, so the result depends on the arguments and the
 * control passed in.
 */
#include "plugin/host/ui/skins/MixerSkins.h"

#include "plugin/host/ui/canvas/RoutingImages.h"

//==============================================================================
MixerGainSliderLookAndFeel::MixerGainSliderLookAndFeel()
    : handle (mixer_plugin_host_handle_png())
{
}

juce::Image MixerGainSliderLookAndFeel::mixer_plugin_host_handle_png()
{
    // A fader cap: a grey block with a light grip line across its middle.
    return RoutingImages::cachedPicture ("mixer_plugin_host_handle_png", 22, 35, [] (juce::Graphics& g)
    {
        // The cap is inset by one pixel in the 22 x 35 picture, which leaves room for the outline
        // stroked along its edge.
        const juce::Rectangle<float> cap (1.0f, 1.0f, 20.0f, 33.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (120, 120, 120), 0.0f, 0.0f,
                                                 juce::Colour (70, 70, 70), 0.0f, 35.0f, false));
        g.fillRoundedRectangle (cap, 2.0f);
        g.setColour (juce::Colour (35, 35, 35));
        g.drawRoundedRectangle (cap, 2.0f, 1.0f);
        g.setColour (juce::Colour (230, 230, 230));
        g.fillRect (3, 17, 16, 1);
    });
}

// For a width of 40 and a height of 200 this gives x 18, y 6, width 2 and height 183.
juce::Rectangle<int> MixerGainSliderLookAndFeel::grooveBounds (int width, int sliderHeight)
{
    return { width / 2 - 2, 6, 2, (int) std::floor (sliderHeight * 0.915) };
}

// The handle is centred across the width. With width 40 and position 100 its top-left is at (9,
// 77): 20 less half of 22, and 0.77 of 100.
juce::Point<int> MixerGainSliderLookAndFeel::handlePosition (int width, float sliderPos) const
{
    // The handle's top follows the value position scaled down, so the 35-pixel handle stays
    // inside the groove over the whole travel.
    return { width / 2 - handle.getWidth() / 2, (int) std::floor (0.77f * sliderPos) };
}

void MixerGainSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                   float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::ignoreUnused (x, y);
    g.setColour (COLOUR_SLIDER_BG_TRACK);
    // The groove takes the slider's whole height, not the height argument, and starts from the
    // component's own origin because x and y are ignored.
    g.fillRect (grooveBounds (width, slider.getHeight()));

    // The thumb method receives the handle's top-left in place of the slider area's x and y, and
    // draws there without further offset.
    const auto thumb = handlePosition (width, sliderPos);
    drawLinearSliderThumb (g, thumb.x, thumb.y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void MixerGainSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                                        juce::Slider::SliderStyle, juce::Slider&)
{
    g.drawImageAt (handle, x, y, false);
}

//==============================================================================
juce::Path MixerBalanceSliderLookAndFeel::valueArc (int x, int y, int width, int height, float sliderPos,
                                                    float rotaryStartAngle, float rotaryEndAngle)
{
    juce::Path arc;
    // The angle runs linearly between the two ends: from 4 to 8 radians, position 0.25 gives 5.
    const float angle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * sliderPos;

    // The arc is a ring segment whose inner edge lies at 0.8 of the outer radius, inset by one
    // pixel from the knob's area.
    if (sliderPos > 0.0f)
        arc.addPieSegment ((float) x + 1.0f, (float) y + 1.0f, (float) width - 2.0f, (float) height - 2.0f,
                           rotaryStartAngle, angle, 0.8f);

    return arc;
}

void MixerBalanceSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (COLOUR_KNOB_BODY);
    g.fillEllipse (fx, fy, fw, fh);

    // The ring shows only on the lower half, fading in towards the bottom.
    juce::ColourGradient ring (COLOUR_KNOB_RING.withAlpha (0.0f), 0.0f, 0.0f, COLOUR_KNOB_RING, 0.0f, fh, false);
    // This extra stop keeps the ring transparent down to the middle; without it the fade would
    // begin at the top.
    ring.addColour (0.5, COLOUR_KNOB_RING.withAlpha (0.0f));
    g.setGradientFill (ring);
    g.drawEllipse (fx + 0.5f, fy + 0.5f, fw - 1.0f, fh - 1.0f, 1.0f);

    g.setColour (COLOUR_VALUE_ARC);
    g.fillPath (valueArc (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle));

    // The cap goes on last, over the arc's inner edge. On a 40-pixel knob the arc spans radii 15.2
    // to 19 and the cap reaches 16, so 3 pixels of arc stay visible.
    g.setColour (COLOUR_KNOB_CAP);
    g.fillEllipse (fx + 4.0f, fy + 4.0f, fw - 8.0f, fh - 8.0f);
}

void MixerBalanceSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                                      float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (fx, fy, fw, fh, 3.0f);

    // A slider whose maximum is 0 has no proportion to show.
    const double maximum = slider.getMaximum();
    // The proportion is value over maximum; the slider's minimum plays no part.
    const float r = maximum != 0.0 ? (float) (slider.getValue() / maximum) : 0.0f;
    // 29 pixels are taken off the proportional height. At half value and height 200 the bar is 71
    // high; at height 100 no bar appears until the proportion exceeds 0.29.
    const float barHeight = r * fh - 1.0f - 28.0f;

    if (barHeight <= 0.0f || fw <= 2.0f)
        return;

    juce::Path bar;
    bar.addRoundedRectangle (fx + 1.0f, fh - r * fh - 1.0f + 6.0f, fw - 2.0f, barHeight, 2.0f);
    g.fillPath (bar);
    juce::DropShadow (juce::Colours::black, 1, {}).drawForPath (g, bar);
}

//==============================================================================
void MixerFXButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const int w = button.getWidth(), h = button.getHeight();

    g.setFont (juce::Font ("Liberation Sans", 12.0f, juce::Font::plain));
    g.setColour (COLOUR_BUTTON_TEXT);
    g.drawFittedText ("FX", 4, 1, w, h, juce::Justification::left, 1);

    // The flat edge lies on the button's middle row and the tip 4 pixels below it. At height 20
    // the corners are (23, 10), (31, 10) and (27, 14); the x values are fixed, whatever the width.
    const float c = (float) (h / 2);
    juce::Path triangle;
    triangle.addTriangle (23.0f, c, 31.0f, c, 27.0f, c + 4.0f);
    g.setColour (COLOUR_BUTTON_TRIANGLE);
    g.fillPath (triangle);

    juce::Path frame;
    frame.addRectangle (button.getLocalBounds().toFloat());
    g.strokePath (frame, juce::PathStrokeType (0.5f));
}
