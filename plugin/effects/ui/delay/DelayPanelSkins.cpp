/*
 * Draws the delay panel's knobs, switches and low/high cut slider by placing ready-made pictures
 * and adding vector rings and tracks. The helpers ask PanelArtwork for a picture by name and hand
 * it a painter; the look-and-feel classes then use those pictures in the draw calls JUCE makes
 * while painting. Knob and thumb pictures are fetched in the constructors and kept, whereas switch
 * pictures are looked up on each paint because they depend on the button's state. No control's
 * value is changed here, though a switch may be resized to fit its picture.
 */
#include "plugin/effects/ui/delay/DelayPanelSkins.h"

#include "plugin/effects/ui/look/KnobDrawing.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

namespace
{
    const juce::Colour COLOUR_TRACK (0xff939393);
    const juce::Colour COLOUR_GLOW (0xffe18ff8);
    const juce::Colour COLOUR_FILTER_TRACK (0xff404143);
    const juce::Colour COLOUR_FILTER_RANGE (0xffb96efc);

    // The name does not carry the size, so the two have to be paired by the caller: the large
    // knob's name goes with 46 and the small knob's with 32.
    juce::Image knobStatic (const char* name, int size)
    {
        return PanelArtwork::get (name, [size]
        {
            return PanelArtwork::knobBody (size, juce::Colour (52, 53, 58), juce::Colour (20, 20, 22), false, {});
        });
    }

    juce::Image knobRotator (const char* name, int size)
    {
        return PanelArtwork::get (name, [size]
        {
            return PanelArtwork::paintImage (size, size, [size] (juce::Graphics& g)
            {
                const float s = (float) size;
                g.setColour (juce::Colours::white);
                // The bar is centred across the picture and lies in its upper half, so unturned it
                // points straight up. At size 46 it spans x 21.5 to 24.5 and y 5.52 to 17.02.
                g.fillRoundedRectangle (s / 2.0f - 1.5f, s * 0.12f, 3.0f, s * 0.25f, 1.5f);
            });
        });
    }

    // The painter captures text as a pointer, so the characters must still exist when it runs; the
    // callers pass string literals, which last as long as the program. Word and state are both
    // part of the picture, so each combination needs its own name.
    juce::Image wideSwitch (const char* name, const char* text, bool on)
    {
        return PanelArtwork::get (name, [text, on]
        {
            return PanelArtwork::paintImage (64, 24, [text, on] (juce::Graphics& g)
            {
                g.setColour (on ? juce::Colour (185, 110, 252) : juce::Colour (70, 71, 76));
                g.fillRoundedRectangle (1.0f, 1.0f, 62.0f, 22.0f, 3.0f);
                g.setColour (on ? juce::Colours::white : juce::Colour (170, 170, 176));
                g.setFont (juce::Font ("Liberation Sans", 12.0f, juce::Font::bold));
                g.drawText (text, 0, 0, 64, 24, juce::Justification::centred, false);
            });
        });
    }

    juce::Image roundSwitch (bool on)
    {
        return PanelArtwork::get (on ? "delay_toggle_on_png" : "delay_toggle_off_png", [on]
        {
            return PanelArtwork::paintImage (11, 11, [on] (juce::Graphics& g)
            {
                g.setColour (juce::Colour (30, 30, 33));
                g.fillEllipse (0.5f, 0.5f, 10.0f, 10.0f);
                g.setColour (on ? COLOUR_FILTER_RANGE : juce::Colour (90, 91, 96));
                // Both circles are centred on 5.5, 5.5: the dark one spans 0.5 to 10.5 and this
                // one 2.5 to 8.5, leaving a 2 pixel rim.
                g.fillEllipse (2.5f, 2.5f, 6.0f, 6.0f);
            });
        });
    }

    // Runs inside a paint call, so the switch takes its picture's size the first time it is drawn,
    // whatever width and height the layout gave it; its top left corner stays put. The comparison
    // leaves the button alone on later paints, when the sizes already agree.
    void fitButtonTo (juce::Button& button, const juce::Image& picture)
    {
        if (button.getWidth() != picture.getWidth() || button.getHeight() != picture.getHeight())
            button.setSize (picture.getWidth(), picture.getHeight());
    }
}

DelayPanelKnobLookAndFeel::DelayPanelKnobLookAndFeel (juce::Image staticPicture, juce::Image rotatorPicture, float inner)
    : staticImage (std::move (staticPicture)), rotatorImage (std::move (rotatorPicture)), innerCircle (inner)
{
    setColour (juce::Slider::rotarySliderOutlineColourId, COLOUR_TRACK);
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xbce1edf2));
    glow.setGlowProperties (0.2f, COLOUR_GLOW);
}

void DelayPanelKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                                  float startAngle, float endAngle, juce::Slider&)
{
    // The rings use the width for both sides of their square, while the pictures below are centred
    // on half the height. Rings and knob therefore share a centre when the slider area is square.
    const auto w = (float) width;
    KnobDrawing::fillTrack (g, COLOUR_TRACK, (float) x, (float) y, w, w, startAngle, endAngle, innerCircle);

    // position is the slider's proportion from 0 to 1, mapped linearly onto the arc. With a start
    // of 1.2 pi and an end of 2.8 pi, 0.25 gives 1.6 pi and 0.5 gives 2 pi, which is straight up.
    const float angle = startAngle + position * (endAngle - startAngle);
    KnobDrawing::drawGlowingTrack (g, glow, COLOUR_GLOW, width, height, (float) x, (float) y, w, w, startAngle, angle,
                                   innerCircle);

    const float cx = (float) x + w / 2.0f, cy = (float) y + (float) height / 2.0f;
    // The body goes over the rings and the rotator over the body; in another order the body would
    // hide the pointer. The corner is cut to whole pixels: a 46 pixel picture in a 60 pixel area
    // at x 0 starts at 30 - 23 = 7.
    g.drawImageAt (staticImage, (int) (cx - (float) staticImage.getWidth() / 2.0f),
                   (int) (cy - (float) staticImage.getHeight() / 2.0f));
    KnobDrawing::drawRotated (g, rotatorImage, cx, cy, angle);
}

DelayPanelLargeKnobLookAndFeel::DelayPanelLargeKnobLookAndFeel()
    : DelayPanelKnobLookAndFeel (knobStatic ("delay_large_knob_static_png", 46),
                                 knobRotator ("delay_large_knob_rotator_png", 46), 0.94f)
{
    secondGlow.setGlowProperties (0.2f, COLOUR_TRACK);
}

DelayPanelSmallKnobLookAndFeel::DelayPanelSmallKnobLookAndFeel()
    : DelayPanelKnobLookAndFeel (knobStatic ("delay_small_knob_static_png", 32),
                                 knobRotator ("delay_small_knob_rotator_png", 32), 0.9f)
{
}

void DelayPanelLargeToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A disabled switch is shown as off even while its toggle state is on, so the state itself
    // survives being disabled.
    const bool lit = button.isEnabled() && button.getToggleState();
    // The component name picks the word, so it must match the name DelayPanel gives its time
    // button. A button with another name is drawn as HOST.
    const auto picture = button.getName() == "Time Radio Button"
                           ? wideSwitch (lit ? "delay_time_button_on_png" : "delay_time_button_off_png", "TIME", lit)
                           : wideSwitch (lit ? "delay_host_button_on_png" : "delay_host_button_off_png", "HOST", lit);
    fitButtonTo (button, picture);
    // JUCE draws images with the context's current opacity, so this has to come before the draw
    // call.
    g.setOpacity (0.9f);
    g.drawImageAt (picture, 0, 0);
}

void DelayPanelSmallToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto picture = roundSwitch (button.isEnabled() && button.getToggleState());
    fitButtonTo (button, picture);
    g.setOpacity (1.0f);
    g.drawImageAt (picture, 0, 0);
}

DelayPanelFilterSliderLookAndFeel::DelayPanelFilterSliderLookAndFeel()
    : thumb (PanelArtwork::get ("delay_filter_slider_knob_png", []
      {
          return PanelArtwork::knobBody (14, juce::Colour (205, 207, 212), juce::Colour (40, 40, 44), false, {});
      }))
{
}

void DelayPanelFilterSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The track goes first so that the thumbs lie on top of it and of the violet range.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width + thumb.getWidth() / 2, thumb.getHeight(), sliderPos, minSliderPos,
                           maxSliderPos, style, slider);
}

void DelayPanelFilterSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                                    float, float minSliderPos, float maxSliderPos,
                                                                    const juce::Slider::SliderStyle, juce::Slider&)
{
    // Puts the 2 pixel bar slightly above the middle: with y 0 and height 20 it runs from 7.5 to
    // 9.5.
    const float top = (float) y + (float) height / 2.0f - 2.5f;

    juce::Path track;
    track.addRoundedRectangle ((float) x, top, (float) width + 2.0f, 2.0f, 2.0f);
    g.setColour (COLOUR_FILTER_TRACK);
    g.fillPath (track);
    g.strokePath (track, juce::PathStrokeType (1.0f));

    juce::Path range;
    // The width is held at zero or more, in case the upper position is left of the lower one.
    range.addRoundedRectangle (minSliderPos, top, juce::jmax (0.0f, maxSliderPos - minSliderPos), 2.0f, 2.0f);
    g.setColour (COLOUR_FILTER_RANGE);
    // The stroke adds half its thickness on either side, making the range 3.5 pixels tall against
    // 3 for the grey track, so the violet covers the grey beneath it.
    g.strokePath (range, juce::PathStrokeType (1.5f));
    g.fillPath (range);
}

void DelayPanelFilterSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int y, int, int, float,
                                                               float minSliderPos, float maxSliderPos,
                                                               const juce::Slider::SliderStyle, juce::Slider&)
{
    const float half = (float) thumb.getHeight() / 2.0f;
    g.setOpacity (1.0f);
    // Both thumbs are shifted inwards from their positions. With a 14 pixel thumb, half is 7: a
    // lower position of 20 gives 21.5, cut to 21, and an upper position of 100 gives 89. The upper
    // thumb is drawn last and lies on top where they overlap.
    g.drawImageAt (thumb, (int) (minSliderPos - half / 2.0f + 5.0f), y);
    g.drawImageAt (thumb, (int) (maxSliderPos - half - 4.0f), y);
}
