/*
 * Draws a linear slider in two passes, the track and then the thumb over it. Both passes derive
 * their thickness from the same base radius, so they shrink together in a small component. The
 * track is split by the slider's own value, while the thumb sits at the pixel position the
 * framework passes in.
 */
#include "client/ui/kit/skins/KVSliderLookAndFeel.h"

namespace
{
    // Alpha is 0, so the border strokes that use this colour leave no visible mark.
    const juce::Colour COLOUR_BORDER ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0);
    const juce::Colour COLOUR_THUMB_GRADIENT_TOP ((juce::uint8) 253, (juce::uint8) 253, (juce::uint8) 253, (juce::uint8) 255);
    const juce::Colour COLOUR_THUMB_GRADIENT_BOT ((juce::uint8) 226, (juce::uint8) 226, (juce::uint8) 226, (juce::uint8) 255);

    // The result is at most 9. From it the track takes 5 off and the thumb radius 2: a 200 x 20
    // slider has a 4 px track and a thumb of radius 7, an 8 px high one a 1 px track and radius 4.
    int baseThumbRadius (int width, int height)
    {
        return juce::jmin (7, height / 2, width / 2) + 2;
    }

    void fillPart (juce::Graphics& g, juce::Rectangle<float> part, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (part);
        g.setColour (COLOUR_BORDER);
        g.drawRect (part, 1.0f);
    }
}

void KVSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    // Rotary, bar and multi-thumb styles draw nothing at all.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return;

    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void KVSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                      float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float t = (float) (baseThumbRadius (width, height) - 5);
    // Asking the slider for the proportion keeps any skew of its range in the result.
    const float p = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto on = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto off = slider.findColour (juce::Slider::trackColourId);

    if (slider.isHorizontal())
    {
        // The track overhangs by half its thickness at both ends. With width 200, t = 4 and p =
        // 0.25 it is 204 long, split into 51 filled and 153 unfilled.
        juce::Rectangle<float> track ((float) x - t / 2.0f, (float) y + (float) height / 2.0f - t / 2.0f, (float) width + t, t);
        const float length = juce::jmin (track.getWidth(), p * track.getWidth());
        // removeFromLeft also shortens `track`, so the next line paints just the remainder; the
        // two calls cannot be swapped.
        fillPart (g, track.removeFromLeft (length), on);
        fillPart (g, track, off);
    }
    else
    {
        juce::Rectangle<float> track ((float) x + (float) width / 2.0f - t / 2.0f, (float) y - t / 2.0f, t, (float) height + t);
        const float length = juce::jmin (track.getHeight(), p * track.getHeight());
        // Vertical sliders grow upwards, so the filled part is cut from the bottom.
        fillPart (g, track.removeFromBottom (length), on);
        fillPart (g, track, off);
    }
}

void KVSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float r = (float) (baseThumbRadius (width, height) - 2);
    // Along the slider's axis sliderPos is already a pixel coordinate; across it the thumb is
    // centred.
    const float kx = slider.isHorizontal() ? sliderPos : (float) x + (float) width * 0.5f;
    const float ky = slider.isHorizontal() ? (float) y + (float) height * 0.5f : sliderPos;
    // The last argument is the outline thickness, which is taken off the diameter: at r = 7 the
    // thumb is 13.2 wide when enabled and 13.7 when disabled.
    drawRoundThumb (g, kx - r, ky - r, 2.0f * r, juce::Colours::white, slider.isEnabled() ? 0.8f : 0.3f);
}

void KVSliderLookAndFeel::drawRoundThumb (juce::Graphics& g, float x, float y, float diameter, const juce::Colour&, float o)
{
    const float d = diameter - o;
    juce::Path thumb;
    // Inset by half the outline so that the stroke's outer edge stays within the given diameter.
    thumb.addEllipse (x + o / 2.0f, y + o / 2.0f, d, d);

    // The shadow must precede the fill, which hides the part under the thumb and leaves the soft
    // edge, shifted right and down.
    juce::DropShadow (juce::Colours::black, 3, { 1, 1 }).drawForPath (g, thumb);

    g.setGradientFill (juce::ColourGradient::vertical (COLOUR_THUMB_GRADIENT_TOP, y + o / 2.0f, COLOUR_THUMB_GRADIENT_BOT, y + o / 2.0f + d));
    g.fillPath (thumb);

    g.setColour (COLOUR_BORDER);
    g.strokePath (thumb, juce::PathStrokeType (o));
}
