// The sampler editor's widgets and skins as tables: value texts, envelope curves, keyboard
// marks, tempo-synced texts, and the positions the skins pick.

#include "plugin/ui/editor/skins/VirorovKnobSkins.h"
#include "plugin/ui/editor/skins/VirorovLinearSkins.h"
#include "plugin/ui/editor/widgets/EnvelopeDisplay.h"
#include "plugin/ui/editor/widgets/PianoKeyboardComponent.h"
#include "plugin/ui/editor/widgets/SliderWithValueDisplay.h"
#include "plugin/ui/editor/widgets/VirorovMenuSkins.h"
#include "plugin/ui/editor/skins/VirorovSkinImages.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorWidgetsTestFile
{

namespace
{
    // The expected texts hold their padding spaces literally, so a change in column width fails
    // the row as surely as a wrong digit.
    struct ValueCase { float value; const char* suffix; const char* expected; };

    TEST (SliderWithValueDisplay, ValueTextsAreCutToFourDigitsWithPrefixes)
    {
        // Digits beyond the fourth are dropped, not rounded: 12.3456 gives 12.34, where rounding
        // would give 12.35. The number is padded to four characters, or five when it has a point,
        // and then comes one space before prefix and suffix; a minus sign uses up one character,
        // as in -50. The k prefix starts at exactly 1000. The m prefix is seen with 0.0005, while
        // 0.001 and 0.25 keep their plain form.
        const ValueCase cases[] = {
            { 12.3456f, "", "12.34 " },
            { 1234.5f, "", "1.234 k" },
            { 1000.0f, "", "1    k" },
            { 0.0005f, "S", "0.5   mS" },
            { 0.001f, "", "0.001 " },
            { 0.0f, "", "0    " },
            { 0.25f, "S", "0.25  S" },
            { 1500.0f, "Hz", "1.5   kHz" },
            { -50.0f, "%", "-50  %" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (SliderWithValueDisplay::formatValue (c.value, 4, c.suffix), juce::String (c.expected)) << c.value;
    }

    TEST (SliderWithValueDisplay, ShowsTheConvertedValueWithItsSuffix)
    {
        SliderWithValueDisplay slider ("knob");
        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 1.0);
        slider.setTextValueSuffix ("Hz");
        // The slider itself stays in 0..1 and the function only changes what the text shows: 0.5 *
        // 20000 = 10000, which the formatter writes as 10 with a k before the Hz.
        slider.setFromNormalizedFunc ([] (float x) { return x * 20000.0f; });
        EXPECT_EQ (slider.getTextFromValue (0.5), "10   kHz");
        // Clearing the function must bring back the raw slider value, so the same 0.5 is now shown
        // unconverted while the suffix stays.
        slider.setFromNormalizedFunc (nullptr);
        EXPECT_EQ (slider.getTextFromValue (0.5), "0.5   Hz");
    }

    TEST (TempoSyncedSliderWithDisplay, NoteLengthTexts)
    {
        using KVVirorov::TempoSyncedSliderWithDisplay;
        // The argument is a power of two relative to a whole note: 1 doubles it, and -4 gives
        // 1/2^4, hence 1/16.
        EXPECT_EQ (TempoSyncedSliderWithDisplay::noteLengthText (0), "Whole");
        EXPECT_EQ (TempoSyncedSliderWithDisplay::noteLengthText (1), "2x Whole");
        EXPECT_EQ (TempoSyncedSliderWithDisplay::noteLengthText (-1), "1/2");
        EXPECT_EQ (TempoSyncedSliderWithDisplay::noteLengthText (-4), "1/16");
    }

    //==============================================================================
    /** The curve's points (without the closing ones) as levels 0..1. */
    std::vector<float> levels (const EnvelopeDisplay& d)
    {
        std::vector<float> result;
        // Only line segments are counted, so the sub-path's starting point is skipped, and reading
        // stops after one point per pixel of width, which leaves out the points that close the
        // shape. Component y grows downwards, so it is flipped: in a display 50 high, y = 0 reads
        // as level 1 and y = 50 as level 0.
        juce::Path::Iterator it (d.getCurve());
        while (it.next() && (int) result.size() < d.getWidth())
            if (it.elementType == juce::Path::Iterator::lineTo)
                result.push_back (1.0f - it.y1 / (float) d.getHeight());
        return result;
    }

    TEST (EnvelopeDisplay, CurvesForTheEdgeCases)
    {
        EnvelopeDisplay d;
        d.setSize (100, 50);
        // Both flags start as true so that the check passes only if the call really writes false
        // into them.
        bool self = true, children = true;
        d.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);

        // Zero attack: the attack ends on its first pixel, at level 0.
        d.calculateAndPaintCurve (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f);
        // Decay and release are both 1 and the attack is 0, so each gets about half of the 100
        // pixels. Pixel 60 therefore lies in the release, already below the sustain level of 0.5,
        // and pixel 99 is close to the end without having reached zero.
        auto l = levels (d);
        ASSERT_EQ (l.size(), 100u);
        EXPECT_FLOAT_EQ (l[0], 0.0f);
        EXPECT_NEAR (l[1], 1.0f, 1.0e-6f);          // the decay starts at the top
        EXPECT_LT (l[60], 0.5f);                    // the release follows the decay at once
        EXPECT_LT (l[99], 0.1f);
        EXPECT_GT (l[99], 0.0f);

        // Sustain 1: the decay takes no room and ends on its first pixel at level 1.
        d.calculateAndPaintCurve (1.0f, 0.0f, 5.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        l = levels (d);
        ASSERT_EQ (l.size(), 100u);
        // The decay time of 5 is left out of the total at sustain 1. Attack and release, 1 each,
        // share the width, so the attack fills pixels 0 to 50 and is halfway up at pixel 25. Were
        // the decay counted, the attack would get only a seventh of the width.
        EXPECT_NEAR (l[25], 0.5f, 0.03f);           // linear attack over half the width
        const auto peak = *std::max_element (l.begin(), l.end());
        EXPECT_NEAR (peak, 1.0f, 0.03f);

        // All times zero: the previous curve stays.
        const auto before = d.getCurve();
        // The path kept above is a copy, because plain auto drops a reference, so a curve rebuilt
        // by this call would show up as a difference.
        d.calculateAndPaintCurve (0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f);
        EXPECT_TRUE (d.getCurve() == before);
    }

    //==============================================================================
    TEST (PianoKeyboardComponent, MarksAsTable)
    {
        // The keyboard component keeps a reference to this state, so the state is declared first
        // and outlives it.
        juce::MidiKeyboardState state;
        PianoKeyboardComponent keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);

        // No playable notes: every key is shaded.
        for (int note : { 0, 60, 127 })
            EXPECT_TRUE (keyboard.marksFor (note).shaded);

        std::vector<int> active { 60, 61, 62 }, roots { 61 };
        keyboard.setActiveNotes (active);
        keyboard.setRootNotes (roots);
        // A high end below the low end is raised to the low end: 60..50 becomes the single note
        // 60.
        keyboard.setCurrentRegionRange (60, 50);
        EXPECT_EQ (keyboard.getCurrentRegionLow(), 60);
        EXPECT_EQ (keyboard.getCurrentRegionHigh(), 60);
        keyboard.setCurrentRegionRange (60, 62);
        keyboard.setCurrentRegionRootNote (61);

        struct Row { int note; bool root, shaded, inRange, regionRoot; };
        // Notes 59 and 63 lie just outside both the active notes and the region, which pins both
        // ends of the region as inclusive. Shading is the opposite of being active.
        const Row rows[] = { { 59, false, true, false, false }, { 60, false, false, true, false },
                             { 61, true, false, true, true }, { 62, false, false, true, false }, { 63, false, true, false, false } };
        for (const auto& r : rows)
        {
            const auto m = keyboard.marksFor (r.note);
            EXPECT_EQ (m.root, r.root) << r.note;
            EXPECT_EQ (m.shaded, r.shaded) << r.note;
            EXPECT_EQ (m.inRange, r.inRange) << r.note;
            EXPECT_EQ (m.isRegionRoot, r.regionRoot) << r.note;
        }
    }

    //==============================================================================
    TEST (VirorovSkins, ThreeWaySelectorThresholds)
    {
        struct Row { double value, minimum, maximum; int position; };
        // The rows fit a range cut into equal thirds, with each boundary belonging to the upper
        // part. For 1..4 the cuts are at 2 and 3, so 1.9 gives 0, 2 gives 1 and 3 gives 2. The
        // maximum stays in the last position instead of opening a fourth.
        const Row rows[] = { { 0, 0, 2, 0 }, { 1, 0, 2, 1 }, { 2, 0, 2, 2 }, { 1.9, 1, 4, 0 }, { 2, 1, 4, 1 }, { 3, 1, 4, 2 } };
        for (const auto& r : rows)
            EXPECT_EQ (Virorov3WayToggleLookAndFeel::positionFor (r.value, r.minimum, r.maximum), r.position) << r.value;
    }

    TEST (VirorovSkins, HorizontalThumbStopsBeforeTheEnd)
    {
        VirorovHorizontalSliderLookAndFeel skin;
        EXPECT_EQ (skin.thumbImage.getHeight(), 21);
        EXPECT_EQ (skin.thumbX (0, 80, 10.0f), 10);
        // A position past the end is held at 80 - 10.5 - 13 = 56.5, which the cast cuts to 56; the
        // position 10 above is within the limit and passes unchanged.
        EXPECT_EQ (skin.thumbX (0, 80, 200.0f), (int) (80 - 10.5f - 13.0f));
        EXPECT_EQ (VirorovHorizontalSliderLookAndFeel::valueColour (false), juce::Colour (0xff00e097));
        EXPECT_EQ (VirorovHorizontalSliderLookAndFeel::valueColour (true), juce::Colour (0xffcd5a5b));
    }

    // Despite the name, both answers start as false; a test sets the fields between two paintings
    // to change what the skin is told.
    struct AlwaysRouted : VirorovSmallKnobLookAndFeel::ColoringAdapter
    {
        bool routed = false, portamento = false;
        bool isRouted (juce::Slider*) const override        { return routed; }
        bool isPortamentoOn (juce::Slider*) const override  { return portamento; }
    };

    /** Paints a knob and answers whether any pixel is close to the colour. */
    bool paintsColour (juce::Slider& knob, juce::Colour colour)
    {
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Each channel may differ by up to 11, which lets slightly blended pixels count:
                // for a red of 205, values 194 to 216 match. The channel bytes are promoted to int
                // before subtracting, so a negative difference does not wrap. The alpha limit
                // rejects faint edge pixels.
                if (std::abs (p.getRed() - colour.getRed()) < 12 && std::abs (p.getGreen() - colour.getGreen()) < 12
                    && std::abs (p.getBlue() - colour.getBlue()) < 12 && p.getAlpha() > 200)
                    return true;
            }
        return false;
    }

    TEST (VirorovSkins, SmallKnobArcFollowsHideFlagAndPortamento)
    {
        VirorovSmallKnobLookAndFeel skin (0xff35e08e);
        skin.setThickness (2.0f, 2.0f);
        // The rectangle is inset by half the thickness of 2 on every side, so the stroke's outer
        // edge stays inside the 34 pixels: 34 - 2 = 32.
        EXPECT_EQ (skin.arcBounds (0, 0, 34), juce::Rectangle<float> (1.0f, 1.0f, 32.0f, 32.0f));

        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 1.0);
        // The value sits at the top of the range, so a value arc, when drawn, has its full length
        // and is easy to find in the pixels.
        knob.setValue (1.0);
        knob.setSize (34, 34);
        knob.setLookAndFeel (&skin);

        const juce::Colour red (0xffcd5a5b);
        EXPECT_FALSE (paintsColour (knob, red));     // no adapter: never red

        AlwaysRouted adapter;
        skin.adapter = &adapter;
        skin.hideValueArc = true;
        EXPECT_FALSE (paintsColour (knob, red));
        adapter.portamento = true;
        EXPECT_TRUE (paintsColour (knob, red));      // hidden arc shows while portamento is on
        // The knob does not own its skin, so it is detached while the skin and the adapter are
        // both still alive.
        knob.setLookAndFeel (nullptr);
    }

    TEST (VirorovSkins, SquareToggleShowsOffWhenDisabled)
    {
        VirorovSquareToggleLookAndFeel skin;
        juce::ToggleButton toggle ("t");
        toggle.setLookAndFeel (&skin);
        toggle.setSize (96, 24);
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setEnabled (false);
        // The skin picks its image while painting, so a snapshot has to come before each look at
        // currentImage; the returned picture is not needed. Painting also narrows the button from
        // 96 to 11, as the width check shows. The toggle state stays on throughout, and only the
        // enabled flag changes.
        toggle.createComponentSnapshot ({ 0, 0, 11, 11 });
        EXPECT_TRUE (skin.currentImage == VirorovSkinImages::get ("delay_toggle_off_png"));
        EXPECT_EQ (toggle.getWidth(), 11);
        toggle.setEnabled (true);
        toggle.createComponentSnapshot ({ 0, 0, 11, 11 });
        EXPECT_TRUE (skin.currentImage == VirorovSkinImages::get ("delay_toggle_on_png"));
        toggle.setLookAndFeel (nullptr);
    }

    TEST (VirorovSkins, ImagesHaveTheirSizesAndAreShared)
    {
        const std::pair<const char*, juce::Rectangle<int>> sizes[] = {
            { "virorov_panel_png", { 713, 445 } }, { "virorov_full_screen_bg_png", { 713, 300 } },
            { "virorov_small_knob_static_png", { 30, 30 } }, { "virorov_large_knob_rotator_png", { 34, 34 } },
            { "virorov_three_way_toggle_up_png", { 26, 30 } }, { "virorov_keyboard_wheel_static_png", { 12, 44 } },
            { "virorov_switch_toggle_left_png", { 24, 10 } } };
        for (auto [name, size] : sizes)
        {
            const auto image = VirorovSkinImages::get (name);
            EXPECT_EQ (image.getBounds(), size) << name;
            // Comparing two juce::Image objects asks whether they share the same pixel data, not
            // whether the pixels look alike, so this holds only if both calls hand out one shared
            // image.
            EXPECT_TRUE (image == VirorovSkinImages::get (name)) << name;
        }
        // An unknown name yields an invalid image that the caller can test for.
        EXPECT_FALSE (VirorovSkinImages::get ("no such picture").isValid());
    }

    TEST (VirorovWaveformOptionsLookAndFeel, CheckBoxSitsRightOfTheText)
    {
        KVVirorov::VirorovWaveformOptionsLookAndFeel skin (VirorovSkinImages::get ("virorov_menu_checkbox_off_png"),
                                                           VirorovSkinImages::get ("virorov_menu_checkbox_on_png"));
        const juce::Rectangle<int> item (0, 0, 200, 22);
        // Margins of 6 at the sides and 2 above and below leave 188 by 18, and 17 more are taken
        // from the width for the check box, leaving 171.
        EXPECT_EQ (skin.textArea (item), juce::Rectangle<int> (6, 2, 188 - 17, 18));
        // The box starts 6 after the text's right edge, at x = 183, and is centred in height with
        // integer division: 11 / 2 = 5.
        EXPECT_EQ (skin.checkBoxPosition (item), juce::Point<int> (6 + 171 + 6, (22 - 11) / 2));
        // An item too small for the margins would give 5 - 12 - 17 = -24 for the width and -1 for
        // the height; both are held at zero while the position stays.
        EXPECT_EQ (skin.textArea ({ 0, 0, 5, 3 }), juce::Rectangle<int> (6, 2, 0, 0));
    }
}

} // namespace EditorWidgetsTestFile
