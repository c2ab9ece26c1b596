/*
 * Draws straight sliders, picture toggles, popup plates and a resizer bar. The two slider skins
 * override drawLinearSlider to paint the background first and the thumb over it, handing each the
 * geometry it needs. The toggles choose their picture at every paint and fit the button to it. The
 * menu background and the tooltip share one plate routine, so a change to the plate shows in both.
 */
#include "plugin/ui/editor/skins/VirorovLinearSkins.h"

#include "plugin/ui/editor/skins/VirorovSkinImages.h"

namespace
{
    // Same value as the knobs' routed red, but private to this source, so a new shade has to be
    // entered in both places.
    const juce::Colour COLOUR_LINEAR_TRACK_ROUTED (0xffcd5a5b);
    const juce::Colour COLOUR_BG (0xdf424242);
    // Derived from COLOUR_BG, which must therefore stay defined above it. Darkening divides the
    // channels by 1.4, so 66 becomes 47, and the alpha is kept.
    const juce::Colour COLOUR_BORDER = COLOUR_BG.darker (0.4f);
}

//==============================================================================
VirorovKeyboardKnobLookAndFeel::VirorovKeyboardKnobLookAndFeel()
{
    wheelImage = VirorovSkinImages::get ("virorov_keyboard_wheel_static_png");
    indentImage = VirorovSkinImages::get ("virorov_keyboard_wheel_indent_png");
}

void VirorovKeyboardKnobLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                       float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                       juce::Slider& slider)
{
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    // The thumb routine ignores the size passed here and places the indent by x and sliderPos
    // alone.
    drawLinearSliderThumb (g, x, y, indentImage.getWidth(), indentImage.getHeight(), sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void VirorovKeyboardKnobLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                                                 juce::Slider::SliderStyle, juce::Slider&)
{
    g.drawImageAt (wheelImage, x, y);
}

void VirorovKeyboardKnobLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int, int, int, float sliderPos, float, float,
                                                            juce::Slider::SliderStyle, juce::Slider&)
{
    // Pictures are drawn with the context's current opacity, so it is reset in case earlier
    // drawing lowered it.
    g.setOpacity (1.0f);
    // sliderPos is the indent's top edge, not its middle: at 30, a 10-high indent covers 30 to 39.
    g.drawImageAt (indentImage, x, (int) sliderPos);
}

//==============================================================================
VirorovHorizontalSliderLookAndFeel::VirorovHorizontalSliderLookAndFeel()
{
    thumbImage = VirorovSkinImages::get ("delay_filter_slider_knob_png");
    // Only a default: the bar looks this id up through the slider, so a colour set on the slider
    // itself wins.
    setColour (juce::Slider::trackColourId, juce::Colour (0xff404143));
}

juce::Colour VirorovHorizontalSliderLookAndFeel::valueColour (bool routed)
{
    return routed ? COLOUR_LINEAR_TRACK_ROUTED : juce::Colour (0xff00e097);
}

int VirorovHorizontalSliderLookAndFeel::thumbX (int x, int width, float sliderPos) const
{
    // Below the limit the thumb's left edge sits exactly at sliderPos. With x = 0, width = 100 and
    // a 14-high thumb the limit is 100 - 7 - 13 = 80, so 60 stays 60 and 90 becomes 80. There is
    // no lower limit.
    return (int) juce::jmin ((float) x + (float) width - thumbImage.getHeight() * 0.5f - 13.0f, sliderPos);
}

void VirorovHorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                           juce::Slider& slider)
{
    drawLinearSliderBackground (g, x + 2, y, width, height - 2, sliderPos, minSliderPos, maxSliderPos, style, slider);
    // The width is extended by half the thumb, which moves the limit in thumbX() right by as much:
    // a 14-wide thumb raises the 80 of that example to 87.
    drawLinearSliderThumb (g, x, y, width + thumbImage.getWidth() / 2, thumbImage.getHeight(), sliderPos, minSliderPos,
                           maxSliderPos, style, slider);
}

void VirorovHorizontalSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int w, int h, float sliderPos,
                                                                     float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool routed = adapter != nullptr && adapter->isRouted (&slider);
    // Puts the 2-high bar slightly above the middle: y = 0 and h = 20 give 7.5 to 9.5.
    const auto barY = y + h * 0.5f - 2.5f;

    juce::Path track;
    track.addRoundedRectangle ((float) x, barY, (float) w, 2.0f, 2.0f);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillPath (track);
    // The outline adds half a pixel all round; the value bar's 1.5 stroke adds 0.75, so the value
    // fully covers the track beneath it.
    g.strokePath (track, juce::PathStrokeType (1.0f));

    juce::Path value;
    // sliderPos serves as a length from x, capped at the track's width. With x = 2 and sliderPos =
    // 60 the bar ends at 62, just under a thumb that starts at 60.
    value.addRoundedRectangle ((float) x, barY, (float) juce::jmin (w, (int) sliderPos), 2.0f, 2.0f);
    g.setColour (valueColour (routed));
    g.setOpacity (1.0f);
    g.strokePath (value, juce::PathStrokeType (1.5f));
    g.fillPath (value);
}

void VirorovHorizontalSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int w, int, float sliderPos, float,
                                                                float, juce::Slider::SliderStyle, juce::Slider&)
{
    g.setOpacity (1.0f);
    g.drawImageAt (thumbImage, thumbX (x, w, sliderPos), y + 1);
}

//==============================================================================
void VirorovHorizontalToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // currentImage belongs to the skin, not the button, so with several buttons on one skin it
    // holds the picture painted last.
    currentImage = VirorovSkinImages::get (button.getToggleState() ? "virorov_switch_toggle_right_png" : "virorov_switch_toggle_left_png");
    // The size follows the picture during painting, so a different size given by a layout lasts
    // only until the next paint.
    button.setSize (currentImage.getWidth(), currentImage.getHeight());
    g.drawImageAt (currentImage, 0, 0);
}

void VirorovSquareToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Enablement is tested along with the state, so a disabled button looks off while its toggle
    // state is left untouched.
    currentImage = VirorovSkinImages::get (button.isEnabled() && button.getToggleState() ? "delay_toggle_on_png" : "delay_toggle_off_png");
    button.setSize (currentImage.getWidth(), currentImage.getHeight());
    g.drawImageAt (currentImage, 0, 0);
}

//==============================================================================
VirorovPopupMenuLookAndFeel::VirorovPopupMenuLookAndFeel()
{
    // JUCE makes the menu window non-opaque when this colour is not opaque, which lets the
    // translucent plate show what lies behind it.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
}

void VirorovPopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (COLOUR_BG);
    g.fillRect (0, 0, width, height);
    g.setColour (COLOUR_BORDER);
    // The one-pixel border lies inside the plate and is drawn over the fill; being translucent
    // too, it blends with it.
    g.drawRect (0, 0, width, height, 1);
}

void VirorovPopupMenuLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawPopupMenuBackground (g, width, height);
    // The text is laid out afresh at each paint and drawn into the given size, so the window
    // should be sized from the same layout or the lines may not fit.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

juce::TextLayout VirorovPopupMenuLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, juce::Font (13.0f, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Wraps at 400 at most, then narrows the wrap width so that the lines come out similar in
    // length instead of leaving a short last one.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

//==============================================================================
void VirorovWaveformEditorLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                                        bool isMouseDragging)
{
    // A faint blue wash of about 10% opacity (0x19 is 25 of 255); at rest nothing is painted and
    // the background shows through.
    if (isMouseOver || isMouseDragging)
        g.fillAll (juce::Colour (0x190000ff));
}
