/*
 * Draws the analogue filter's knobs and lever switch from pictures made by PanelArtwork and tracks
 * made by KnobDrawing. The knob skin fetches its body and cap once, on construction, then layers
 * track, value ring, turned body and fixed cap at each paint. The lever skin picks one of two
 * pictures by the button's toggle state and brings the button to that picture's size.
 */
#include "plugin/effects/ui/analogue/AnalogueLpSkins.h"

#include "plugin/effects/ui/look/KnobDrawing.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

namespace
{
    juce::Image lever (bool down)
    {
        return PanelArtwork::paintImage (8, 20, [down] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (40, 40, 42));
            g.fillRoundedRectangle (1.0f, 7.0f, 6.0f, 6.0f, 2.0f);
            // Down puts the tip at 14 to 20 and the stick at 9 to 20; up puts the tip at 0 to 6
            // and the stick at 0 to 11. Either way the stick overlaps the slot at 7 to 13 and the
            // drawing stays within 20 pixels.
            const float tipY = down ? 14.0f : 0.0f;
            g.setColour (juce::Colour (200, 203, 207));
            g.fillRoundedRectangle (2.0f, juce::jmin (tipY, 9.0f), 4.0f, 11.0f, 2.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (1.0f, tipY, 6.0f, 6.0f);
        });
    }
}

AnalogueLPKnobLookAndFeel::AnalogueLPKnobLookAndFeel()
    : rotator (rotatorImage()), cap (capImage())
{
    glow.setGlowProperties (0.1f, juce::Colours::white);
    // The colours are stored under the slider's own ids, where the drawing methods fetch them with
    // findColour.
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (147, 147, 147));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour::fromRGBA (225, 237, 242, 188));
}

juce::Image AnalogueLPKnobLookAndFeel::rotatorImage()
{
    return PanelArtwork::get ("analogue_LP_knob_rotator_png", []
    {
        return PanelArtwork::knobBody (47, juce::Colour (30, 30, 32), juce::Colour (10, 10, 10), true, juce::Colours::white);
    });
}

juce::Image AnalogueLPKnobLookAndFeel::capImage()
{
    return PanelArtwork::get ("analogue_LP_knob_cap_png", []
    {
        return PanelArtwork::paintImage (46, 46, [] (juce::Graphics& g)
        {
            // The circle sits centred in the picture, 11 + 24 + 11 = 46, so centring the picture
            // on the knob centres the cap.
            const juce::Rectangle<float> cap (11.0f, 11.0f, 24.0f, 24.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (235, 236, 238), cap.getX(), cap.getY(),
                                                     juce::Colour (120, 122, 126), cap.getRight(), cap.getBottom(), false));
            g.fillEllipse (cap);
        });
    });
}

void AnalogueLPKnobLookAndFeel::drawGlowingTrack (juce::Graphics& g, int width, int height, float x, float y, float w,
                                                  float h, float startAngle, float endAngle, float innerProportion,
                                                  bool glowing)
{
    // withAlpha replaces the stored alpha of 188, so the ring is drawn at 0.9 when glowing and at
    // 1.0 otherwise.
    const auto colour = findColour (juce::Slider::rotarySliderFillColourId);
    KnobDrawing::drawGlowingTrack (g, glow, colour.withAlpha (glowing ? 0.9f : 1.0f), width, height, x, y, w, h,
                                   startAngle, endAngle, innerProportion);
}

void AnalogueLPKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                                  float startAngle, float endAngle, juce::Slider& slider)
{
    // Both sides of the track come from the width alone, so it stays round: a knob 55 pixels wide
    // gets a track of 54 by 54.
    const auto size = (float) (width - 1);
    KnobDrawing::fillTrack (g, findColour (juce::Slider::rotarySliderOutlineColourId), (float) x, (float) y, size, size,
                            startAngle, endAngle, 0.94f);

    // With the panel's range of 1.25 pi to 2.75 pi, a proportion of 0.5 gives 2 pi, which points
    // straight up. The value ring ends at this angle and the body turns with it.
    const float angle = startAngle + proportion * (endAngle - startAngle);
    const bool glowing = slider.isEnabled() && slider.isMouseOverOrDragging();
    drawGlowingTrack (g, width, height, (float) x, (float) y, size, size, startAngle, angle, 0.94f, glowing);

    const float cx = (float) x + (float) width / 2.0f, cy = (float) y + (float) height / 2.0f;
    KnobDrawing::drawRotated (g, rotator, cx, cy, angle + juce::MathConstants<float>::pi);
    // The cap is drawn last and unturned, so its shading stays still while the body rotates
    // beneath it.
    g.drawImageAt (cap, (int) (cx - (float) cap.getWidth() / 2.0f), (int) (cy - (float) cap.getHeight() / 2.0f));
}

juce::Image AnalogueLPToggleLookAndFeel::leverDownImage()
{
    return PanelArtwork::get ("analogue_LP_toggle_down_png", [] { return lever (true); });
}

juce::Image AnalogueLPToggleLookAndFeel::leverUpImage()
{
    return PanelArtwork::get ("analogue_LP_toggle_up_png", [] { return lever (false); });
}

void AnalogueLPToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto picture = button.getToggleState() ? leverDownImage() : leverUpImage();

    // Changing the size during painting causes another paint, so it happens only when the sizes
    // differ; after that the branch is skipped.
    if (button.getWidth() != picture.getWidth() || button.getHeight() != picture.getHeight())
        button.setSize (picture.getWidth(), picture.getHeight());

    // The focus frame goes down before the picture, so the lever covers it where they meet.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight(), 1);
    }

    g.drawImageAt (picture, 0, 0);
}
