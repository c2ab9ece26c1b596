/*
 * Paints the named bitmaps with vector calls. A table ties each name to a pixel size and a paint
 * function. sizeOf reads only the size, while get looks up the name, asks the image cache, and on
 * a miss runs the painter on a new image and stores it there. Painters receive the full bounds of
 * their picture, so most shapes follow the size in the table, but panel and threeWay draw with
 * fixed pixel measures that suit only their own entries.
 */
#include "plugin/ui/editor/skins/VirorovSkinImages.h"

#include <functional>
#include <map>

namespace VirorovSkinImages
{
    namespace
    {
        using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

        // The size fixes the bitmap handed to the painter. The painter should give the same result
        // each time it runs, because the image cache may release an unused picture and get then
        // paints it again.
        struct Picture
        {
            int width, height;
            Painter paint;
        };

        // These sit at namespace scope so that the lambdas in the table can use them without a
        // capture.
        const juce::Colour knobBody (60, 62, 64), knobRim (96, 98, 100), mark (230, 230, 230);

        void knobStatic (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillEllipse (r.reduced (1.0f));
            g.setColour (knobRim);
            // A stroke is centred on its outline, so an inset of 1.5 with a width of 1 covers the
            // band from 1.0 to 2.0 inside the edge. Its outer side meets the edge of the disc
            // filled above.
            g.drawEllipse (r.reduced (1.5f), 1.0f);
        }

        void knobRotator (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // Both gradient points share the centre x, so the shading runs straight down from
            // light to dark. It is part of the bitmap and turns along with the mark if the picture
            // is rotated.
            g.setGradientFill (juce::ColourGradient (knobRim, r.getCentreX(), r.getY(), knobBody, r.getCentreX(), r.getBottom(), false));
            g.fillEllipse (r.reduced (1.0f));
            g.setColour (mark);
            // The mark points straight up, so the unrotated picture stands at twelve o'clock. Its
            // length follows the size: 10.2 pixels on the 34 pixel knob, 3.9 on the 13 pixel one.
            g.fillRoundedRectangle (r.getCentreX() - 1.0f, r.getY() + 2.0f, 2.0f, r.getHeight() * 0.3f, 1.0f);
        }

        void toggleSquare (juce::Graphics& g, juce::Rectangle<float> r, bool on)
        {
            g.setColour (juce::Colour (40, 40, 40));
            g.fillRoundedRectangle (r, 2.0f);
            g.setColour (juce::Colour (110, 110, 110));
            // The inset of half the stroke width keeps the whole line inside the bitmap; without
            // it the outer half would be clipped.
            g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
            if (on)
            {
                g.setColour (juce::Colour (53, 224, 142));
                // On the 11 by 11 pictures this leaves a lit square of 5 by 5 in the middle.
                g.fillRoundedRectangle (r.reduced (3.0f), 1.0f);
            }
        }

        void switchToggle (juce::Graphics& g, juce::Rectangle<float> r, bool right)
        {
            g.setColour (juce::Colour (40, 40, 40));
            // A corner radius of half the height turns the rectangle into a capsule.
            g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
            g.setColour (right ? juce::Colour (53, 224, 142) : juce::Colour (150, 150, 150));
            // The thumb is two pixels smaller than the track, which leaves one pixel above and
            // below. For 24 by 10 the diameter is 8, and x is 1 on the left or 24 - 8 - 1 = 15 on
            // the right.
            const auto d = r.getHeight() - 2.0f;
            g.fillEllipse (right ? r.getRight() - d - 1.0f : r.getX() + 1.0f, r.getY() + 1.0f, d, d);
        }

        // The angle is in radians, zero is up and positive turns clockwise. The table uses 0 and
        // plus or minus 0.6 of a quarter turn, which is 54 degrees.
        void threeWay (juce::Graphics& g, juce::Rectangle<float> r, float angle)
        {
            // The centre is moved down to make room for the mark. In the 26 by 30 picture it is
            // (13, 17), the disc spans y 7 to 27, and the upright mark starts at y 6, one pixel
            // above the disc.
            const auto c = r.getCentre().translated (0.0f, 2.0f);
            g.setColour (knobBody);
            g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (c));
            g.setColour (mark);
            juce::Path p;
            p.addRoundedRectangle (c.x - 1.0f, c.y - 11.0f, 2.0f, 8.0f, 1.0f);
            // The rotation needs the disc's centre as its pivot; without it the mark would swing
            // around the corner of the image.
            g.fillPath (p, juce::AffineTransform::rotation (angle, c.x, c.y));
        }

        void icon (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& glyph)
        {
            g.setColour (juce::Colour (200, 204, 208));
            // The glyph scales with the box it is given: a 28 pixel high picture reduced by 4 on
            // each side leaves 20, so the font is 16 high.
            g.setFont (juce::Font (r.getHeight() * 0.8f, juce::Font::bold));
            g.drawText (glyph, r, juce::Justification::centred, false);
        }

        // The boxes are fixed pixels for the 713 by 445 entry in the table and do not follow a
        // change of that size. Neighbours are 3 apart, as in 6 + 237 = 243 with the next box at
        // 246, and each row ends at x 707, which leaves 6 on the right as on the left.
        void panel (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (64, 66, 68), 0.0f, 0.0f, juce::Colour (46, 48, 50), 0.0f, r.getBottom(), false));
            g.fillRect (r);
            g.setColour (juce::Colour (36, 36, 36));
            // The sections of the panel: waveform, amplitude envelope, effects; filter, LFOs;
            // voice modes; keyboard.
            for (auto box : { juce::Rectangle<float> (6, 28, 237, 124), juce::Rectangle<float> (246, 28, 186, 124),
                              juce::Rectangle<float> (435, 28, 272, 124), juce::Rectangle<float> (6, 155, 358, 143),
                              juce::Rectangle<float> (367, 155, 340, 143), juce::Rectangle<float> (6, 301, 701, 36),
                              juce::Rectangle<float> (6, 340, 701, 102) })
                g.fillRoundedRectangle (box, 4.0f);
        }

        const std::map<juce::String, Picture>& table()
        {
            // Built on the first call and kept for the life of the process; C++ makes the
            // initialisation of a local static thread-safe. The bypass pictures run opposite to
            // the toggles: "off" gets the green look and "on" the grey one, because an effect that
            // is not bypassed is the one shown as lit.
            static const std::map<juce::String, Picture> pictures {
                { "virorov_panel_png", { 713, 445, panel } },
                { "virorov_full_screen_bg_png", { 713, 300, [] (auto& g, auto r) { g.setColour (juce::Colour (44, 46, 48)); g.fillRoundedRectangle (r.reduced (4.0f, 20.0f), 4.0f); } } },
                { "filter_mix_knob_rotator_png", { 13, 13, knobRotator } },
                { "filter_mix_knob_static_png", { 15, 15, knobStatic } },
                { "virorov_small_knob_rotator_png", { 26, 26, knobRotator } },
                { "virorov_small_knob_static_png", { 30, 30, knobStatic } },
                { "virorov_large_knob_rotator_png", { 34, 34, knobRotator } },
                { "virorov_large_knob_static_png", { 38, 38, knobStatic } },
                { "virorov_three_way_toggle_left_png", { 26, 30, [] (auto& g, auto r) { threeWay (g, r, -juce::MathConstants<float>::halfPi * 0.6f); } } },
                { "virorov_three_way_toggle_up_png", { 26, 30, [] (auto& g, auto r) { threeWay (g, r, 0.0f); } } },
                { "virorov_three_way_toggle_right_png", { 26, 30, [] (auto& g, auto r) { threeWay (g, r, juce::MathConstants<float>::halfPi * 0.6f); } } },
                { "virorov_keyboard_wheel_static_png", { 12, 44, [] (auto& g, auto r) { g.setGradientFill (juce::ColourGradient (juce::Colour (30, 30, 30), 0, 0, juce::Colour (80, 80, 80), 0, r.getCentreY(), true)); g.fillRoundedRectangle (r, 3.0f); } } },
                { "virorov_keyboard_wheel_indent_png", { 12, 8, [] (auto& g, auto r) { g.setColour (mark); g.fillRect (r.reduced (1.0f, 3.0f)); } } },
                { "delay_filter_slider_knob_png", { 20, 21, [] (auto& g, auto r) { g.setColour (knobRim); g.fillEllipse (r.reduced (3.0f)); g.setColour (mark); g.drawEllipse (r.reduced (3.5f), 1.0f); } } },
                { "virorov_switch_toggle_right_png", { 24, 10, [] (auto& g, auto r) { switchToggle (g, r, true); } } },
                { "virorov_switch_toggle_left_png", { 24, 10, [] (auto& g, auto r) { switchToggle (g, r, false); } } },
                { "delay_toggle_on_png", { 11, 11, [] (auto& g, auto r) { toggleSquare (g, r, true); } } },
                { "delay_toggle_off_png", { 11, 11, [] (auto& g, auto r) { toggleSquare (g, r, false); } } },
                { "virorov_menu_checkbox_off_png", { 11, 11, [] (auto& g, auto r) { toggleSquare (g, r, false); } } },
                { "virorov_menu_checkbox_on_png", { 11, 11, [] (auto& g, auto r) { toggleSquare (g, r, true); } } },
                { "virorov_bypass_off_png", { 12, 12, [] (auto& g, auto r) { g.setColour (juce::Colour (53, 224, 142)); g.drawEllipse (r.reduced (2.0f), 1.5f); } } },
                { "virorov_bypass_on_png", { 12, 12, [] (auto& g, auto r) { g.setColour (juce::Colour (120, 120, 120)); g.drawEllipse (r.reduced (2.0f), 1.5f); } } },
                { "virorov_bypass_fxlist_off_png", { 23, 13, [] (auto& g, auto r) { switchToggle (g, r.reduced (1.0f), true); } } },
                { "virorov_bypass_fxlist_on_png", { 23, 13, [] (auto& g, auto r) { switchToggle (g, r.reduced (1.0f), false); } } },
                { "fx_btn_off_png", { 12, 12, [] (auto& g, auto r) { icon (g, r, "+"); } } },
                { "virorov_options_button_png", { 13, 14, [] (auto& g, auto r) { icon (g, r, "="); } } },
                { "close_icon_png", { 8, 8, [] (auto& g, auto r) { g.setColour (mark); g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, 1.5f); g.drawLine ({ r.getTopRight(), r.getBottomLeft() }, 1.5f); } } },
                { "virorov_favorite_icon_png", { 30, 28, [] (auto& g, auto r) { icon (g, r.reduced (4.0f), juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5"))); } } },
                { "vstShareIcon_2_png", { 30, 28, [] (auto& g, auto r) { icon (g, r.reduced (4.0f), "<"); } } },
                { "vstBrowse_png", { 27, 28, [] (auto& g, auto r) { icon (g, r.reduced (4.0f), "#"); } } },
                { "vstSaveIcon_2_png", { 30, 28, [] (auto& g, auto r) { icon (g, r.reduced (4.0f), "v"); } } },
                { "vstImport_png", { 30, 28, [] (auto& g, auto r) { icon (g, r.reduced (4.0f), "+"); } } },
                { "kit_header_previous_btn_png", { 5, 6, [] (auto& g, auto r) { juce::Path p; p.addTriangle (r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getCentreY()); g.setColour (mark); g.fillPath (p); } } },
                { "kit_header_next_btn_png", { 5, 6, [] (auto& g, auto r) { juce::Path p; p.addTriangle (r.getX(), r.getY(), r.getX(), r.getBottom(), r.getRight(), r.getCentreY()); g.setColour (mark); g.fillPath (p); } } },
            };
            return pictures;
        }
    }

    // Answers from the table alone, so asking for a size neither paints a picture nor touches the
    // cache.
    juce::Rectangle<int> sizeOf (const juce::String& name)
    {
        const auto& pictures = table();
        const auto found = pictures.find (name);
        return found == pictures.end() ? juce::Rectangle<int>() : juce::Rectangle<int> (found->second.width, found->second.height);
    }

    juce::Image get (const juce::String& name)
    {
        const auto& pictures = table();
        const auto found = pictures.find (name);
        if (found == pictures.end())
            return {};

        // The image cache is shared by the whole process and knows only numbers, so the prefix
        // keeps these keys apart from hashes that other code makes from plain names.
        const auto key = (juce::int64) juce::String ("VirorovSkinImages/" + name).hashCode64();
        auto image = juce::ImageCache::getFromHashCode (key);
        if (image.isValid())
            return image;

        // The last argument clears the pixels. It is needed because many painters leave parts
        // untouched, such as the corners around a knob, and these must stay transparent.
        image = juce::Image (juce::Image::ARGB, found->second.width, found->second.height, true);
        {
            // The inner scope ends the graphics context before the image is cached and returned,
            // so drawing is complete by then.
            juce::Graphics g (image);
            found->second.paint (g, image.getBounds().toFloat());
        }
        // An Image is a counted handle to shared pixels. The cache and every caller see the same
        // bitmap, so a caller that wants to draw on it must make a copy first.
        juce::ImageCache::addImageToCache (image, key);
        return image;
    }
}
