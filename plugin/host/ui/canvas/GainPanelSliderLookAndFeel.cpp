/*
 * Paints a rotary slider as a fixed 20 x 20 knob picture with a white mark laid over it. The
 * picture is fetched once, when the look-and-feel is built, and only the mark depends on the
 * slider's value.
 */
#include "plugin/host/ui/canvas/GainPanelSliderLookAndFeel.h"

#include "plugin/host/ui/canvas/RoutingImages.h"

GainPanelSliderLookAndFeel::GainPanelSliderLookAndFeel()
    : knob (routing_panel_gain_knob_png())
{
}

juce::Image GainPanelSliderLookAndFeel::routing_panel_gain_knob_png()
{
    return RoutingImages::cachedPicture ("routing_panel_gain_knob_png", 20, 20, [] (juce::Graphics& g)
    {
        const juce::Rectangle<float> area (1.0f, 1.0f, 18.0f, 18.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (95, 95, 95), 0.0f, 0.0f,
                                                 juce::Colour (40, 40, 40), 0.0f, 20.0f, false));
        g.fillEllipse (area);
        g.setColour (juce::Colour (25, 25, 25));
        g.drawEllipse (area, 1.0f);
    });
}

void GainPanelSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto area = juce::Rectangle<int> (x, y, width, height);
    g.drawImageAt (knob, area.getCentreX() - knob.getWidth() / 2, area.getCentreY() - knob.getHeight() / 2);

    // A JUCE image needs a positive width and height, so an empty area ends here with just the
    // knob picture.
    if (width <= 0 || height <= 0)
        return;

    // The mark is painted upright on an image of the area's size, then turned with the value.
    juce::Image mark (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics mg (mark);
        mg.setColour (juce::Colours::white);
        // In a 40 x 40 area the mark covers x 19 to 21 and y 9.8 to 13.8, straight above the
        // centre, so an angle of 0 points up.
        mg.fillRect ((float) width * 0.5f - 1.0f, (float) height * 0.27f - 1.0f, 2.0f, 4.0f);
    }

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const float cx = (float) area.getCentreX() - 1.0f, cy = (float) area.getCentreY() - 1.0f;
    // The image's centre is moved onto (cx, cy) before the turn about that same point, which keeps
    // the mark at a constant distance from it.
    const auto transform = juce::AffineTransform::translation (cx - (float) width * 0.5f, cy - (float) height * 0.5f)
                               .rotated (angle, cx, cy);
    g.drawImageTransformed (mark, transform);
}
