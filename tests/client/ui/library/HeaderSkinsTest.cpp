// The header bar's skins, drawn into images: the flat search field, the picker fields' frame
// and focus face, and the centred popup menu with its edge shadows.

#include "client/ui/library/header/KVHeaderBarImages.h"
#include "client/ui/library/header/KVHeaderBarSkins.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HeaderSkinsTestFile
{

namespace
{
    const juce::Colour lightGrey (235, 238, 240);

    juce::Image canvas (int w, int h, juce::Colour fill)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics (image).fillAll (fill);
        return image;
    }

    /** The x range of the pixels noticeably darker than the background in a band of rows. */
    juce::Range<int> darkColumns (const juce::Image& image, int y0, int y1, juce::Colour background)
    {
        int left = image.getWidth(), right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < background.getBrightness() - 0.3f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return { left, right + 1 };
    }
}

TEST (HeaderSkins, TheSearchFieldSkinDrawsNothing)
{
    auto image = canvas (100, 30, juce::Colours::red);
    juce::Graphics g (image);
    juce::TextEditor editor;
    SearchTextEditorLookAndFeel::shared().fillTextEditorBackground (g, 100, 30, editor);
    SearchTextEditorLookAndFeel::shared().drawTextEditorOutline (g, 100, 30, editor);
    for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (50, 15), juce::Point<int> (99, 29) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colours::red);
    EXPECT_EQ (&SearchTextEditorLookAndFeel::shared(), &SearchTextEditorLookAndFeel::shared());
}

TEST (HeaderSkins, PickerFieldsHaveALightFrameAndTurnGreyOnlyWithTheirOwnFocus)
{
    juce::Component window;
    juce::TextEditor field;
    window.setSize (200, 40);
    window.addAndMakeVisible (field);
    field.setBounds (10, 5, 100, 30);
    field.setLookAndFeel (&TextEditorLookAndFeel::shared());
    window.addToDesktop (0);
    window.setVisible (true);

    auto paintField = [&]
    {
        auto image = canvas (100, 30, juce::Colours::red);
        juce::Graphics g (image);
        TextEditorLookAndFeel::shared().fillTextEditorBackground (g, 100, 30, field);
        TextEditorLookAndFeel::shared().drawTextEditorOutline (g, 100, 30, field);
        return image;
    };

    auto unfocused = paintField();
    EXPECT_EQ (unfocused.getPixelAt (50, 15), juce::Colours::white);
    for (auto point : { juce::Point<int> (0, 0), juce::Point<int> (1, 15), juce::Point<int> (98, 28), juce::Point<int> (50, 29) })
        EXPECT_EQ (unfocused.getPixelAt (point.x, point.y), lightGrey) << point.toString();
    EXPECT_EQ (unfocused.getPixelAt (2, 15), juce::Colours::white);

    // The focus of the field itself counts; a window may not get the focus under every
    // display server, so this half needs it to have arrived.
    field.grabKeyboardFocus();
    if (kvtest::pumpUntil ([&] { return field.hasKeyboardFocus (false); }, 2000))
        EXPECT_EQ (paintField().getPixelAt (50, 15), lightGrey);

    field.setLookAndFeel (nullptr);
}

TEST (HeaderSkins, CentredMenusColoursAndNoSystemShadow)
{
    auto& look = CenteredPopupMenuLookAndFeel::forMainPicker();
    EXPECT_NE (&look, &CenteredPopupMenuLookAndFeel::forTagPickers());
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), lightGrey);
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colours::black);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colours::white);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::black);
    EXPECT_EQ (look.getMenuWindowFlags(), 0);
}

TEST (HeaderSkins, TheMenuBackgroundHasShadowsAlongTopAndBottom)
{
    auto& look = CenteredPopupMenuLookAndFeel::forTagPickers();
    auto image = canvas (200, 120, juce::Colours::transparentBlack);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 200, 120);
    }
    const auto middle = image.getPixelAt (100, 60);
    EXPECT_EQ (middle, lightGrey);
    EXPECT_LT (image.getPixelAt (100, 1).getBrightness(), middle.getBrightness());
    EXPECT_LT (image.getPixelAt (100, 118).getBrightness(), middle.getBrightness());

    // Under a scroll arrow the edge and its shadow come back.
    for (bool up : { true, false })
    {
        auto arrows = canvas (200, 24, lightGrey);
        juce::Graphics g (arrows);
        look.drawPopupMenuUpDownArrow (g, 200, 24, up);
        const int edgeRow = up ? 0 : 23;
        EXPECT_LT (arrows.getPixelAt (5, edgeRow).getBrightness(), lightGrey.getBrightness()) << up;
    }
}

TEST (HeaderSkins, ItemTextIsCentredOverTheWholeItemBesideItsTick)
{
    auto& look = CenteredPopupMenuLookAndFeel::forMainPicker();
    const auto tick = KVHeaderBarImages::get (KVHeaderBarImages::Kind::orangeSelect, 15, 15);
    juce::DrawableImage icon;
    icon.setImage (tick);

    auto image = canvas (300, 30, lightGrey);
    {
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 300, 30 }, false, true, false, true, false, "Instruments", {}, &icon, nullptr);
    }

    // The text's dark pixels sit around the item's centre, not right of the icon column.
    const auto text = darkColumns (image, 0, 30, lightGrey);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR ((text.getStart() + text.getEnd()) / 2, 150, 3);

    // The tick shows in the icon column at the left.
    bool orangeAtLeft = false;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            orangeAtLeft = orangeAtLeft || (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getBlue() < 150);
    EXPECT_TRUE (orangeAtLeft);
}

} // namespace HeaderSkinsTestFile
