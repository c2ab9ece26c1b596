// The plug-in code's root skin and its combo-box and scroll-bar mix-ins, painted into images
// and measured.

#include "plugin/ui/kit/AppLookAndFeel.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AppSkinTestFile
{

namespace
{
    /** The popup item sizes the skin asks for. */
    std::pair<int, int> idealSize (AppLookAndFeel& skin, const juce::String& text, bool separator, int standard)
    {
        int w = 0, h = 0;
        skin.getIdealPopupMenuItemSize (text, separator, standard, w, h);
        return { w, h };
    }

    // Paints onto a clear image, so the pixels read back come from the skin alone. It also leaves
    // the box sized 120 by 24, which the later text placement test on the plain box relies on.
    juce::Image paintCombo (AppLookAndFeel& skin, juce::ComboBox& box)
    {
        box.setSize (120, 24);
        juce::Image image (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (image);
        skin.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box);
        return image;
    }
}

TEST (AppSkin, TitlesAreCentredInTheirSpaceAndCutToIt)
{
    // The space runs from 70 to 330 in a bar 400 wide, so it has 70 free on both sides and a title
    // centred in it is centred in the bar too. A width of 100 starts at 70 + (260 - 100) / 2 =
    // 150. A width of 300 does not fit and is cut to the 260 there are, starting at 70. On the
    // left it starts at 70 with its own width.
    struct Case { int textW; bool onLeft; int x, w; };
    for (const auto c : { Case { 100, false, 150, 100 }, Case { 300, false, 70, 260 }, Case { 100, true, 70, 100 } })
    {
        const auto placed = AppLookAndFeel::titlePlacement (70, 260, c.textW, 400, c.onLeft);
        EXPECT_EQ (placed.getStart(), c.x) << c.textW;
        EXPECT_EQ (placed.getLength(), c.w) << c.textW;
    }
}

TEST (AppSkin, PopupItemSizesAndTheEmbeddedTypeface)
{
    AppLookAndFeel skin;
    // The text width is measured here instead of written as a number, because it depends on the
    // font the machine supplies. The font must stay the one the skin measures with. In both cases
    // below the width added to the text is twice the item height: 2 * 27 = 54 and 2 * 34 = 68.
    const auto textW = juce::Font (13.0f, juce::Font::bold).getStringWidth ("Open");
    EXPECT_EQ (idealSize (skin, "Open", false, 0), std::make_pair (textW + 54, 27));
    EXPECT_EQ (idealSize (skin, "Open", false, 24), std::make_pair (textW + 68, 34));
    // A separator ignores the text width and is 50 wide. Its height is half the standard height,
    // 24 giving 12, and falls back to 10 when the standard height is 0.
    EXPECT_EQ (idealSize (skin, "", true, 0), std::make_pair (50, 10));
    EXPECT_EQ (idealSize (skin, "", true, 24), std::make_pair (50, 12));

    // Only a font naming the skin's own family gets its typeface.
    const juce::Font display (AppLookAndFeel::embeddedTypefaceName, 12.0f, juce::Font::plain);
    EXPECT_EQ (skin.getTypefaceForFont (display)->getName(), AppLookAndFeel::embeddedTypefaceName);
    EXPECT_NE (skin.getTypefaceForFont (juce::Font ("Liberation Sans", 12.0f, juce::Font::plain))->getName(),
               AppLookAndFeel::embeddedTypefaceName);

    // The alpha of 0xdf leaves popup menus slightly see-through, while alert windows are opaque.
    EXPECT_EQ (skin.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xdf424242));
    EXPECT_EQ (skin.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff343434));
}

TEST (AppSkin, ComboBoxesUseTheirOwnColoursOnlyWhenTheirIdSaysSo)
{
    AppLookAndFeel skin;
    juce::ComboBox plain, custom;
    // The marker stands among other words in the ID, so the skin has to look for it inside the ID
    // and not compare the whole text.
    custom.setComponentID ("Preset pool ComboBox | useCustomColours");
    // Both boxes get the same colours, so a difference between the two images can only come from
    // the component ID.
    for (auto* box : { &plain, &custom })
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff103070));
        box->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff00ff00));
        box->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));
    }

    const auto fixedLook = paintCombo (skin, plain);
    const auto ownLook = paintCombo (skin, custom);
    // The point (40, 12) lies on the face, clear of the outline and the arrow.
    EXPECT_EQ (fixedLook.getPixelAt (40, 12), ComboBoxLookAndFeel::COLOUR_BG_DEFAULT);
    EXPECT_EQ (ownLook.getPixelAt (40, 12), juce::Colour (0xff103070));
    EXPECT_EQ (ownLook.getPixelAt (120 - 9, 9), juce::Colour (0xffff0000));   // the arrow

    // An arrow colour of ARGB 0 gives the text the whole box less a pixel.
    juce::Label label;
    // A default-made colour has the value ARGB 0. This must come after the painting above, which
    // needs the red arrow colour still set.
    plain.setColour (juce::ComboBox::arrowColourId, juce::Colour());
    skin.positionComboBoxText (plain, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 118, 22));
    custom.setSize (120, 24);
    skin.positionComboBoxText (custom, label);
    // With an arrow colour set, the text ends at 1 + 99 = 100 and leaves the last 20 pixels of the
    // box to the arrow.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 99, 22));
}

TEST (AppSkin, ScrollBarsAreSlimWithoutButtonsAndTheirThumbCornersFollowTheThickness)
{
    AppLookAndFeel skin;
    EXPECT_EQ (skin.getDefaultScrollbarWidth(), 8);
    EXPECT_FALSE (skin.areScrollbarButtonsVisible());
    EXPECT_EQ (ScrollBarLookAndFeel::thumbCornerSize (8), 2);
    EXPECT_EQ (ScrollBarLookAndFeel::thumbCornerSize (10), 3);

    // Hover and press change nothing; a thumb shorter than its margins draws no thumb.
    juce::ScrollBar bar (true);
    // The first image is the idle bar, the second has the mouse over it and pressed, and the third
    // has a thumb of length 0. The first two share a thumb of 40 starting at 10.
    juce::Image a (juce::Image::ARGB, 8, 100, true), b (juce::Image::ARGB, 8, 100, true), c (juce::Image::ARGB, 8, 100, true);
    { juce::Graphics g (a); skin.drawScrollbar (g, bar, 0, 0, 8, 100, true, 10, 40, false, false); }
    { juce::Graphics g (b); skin.drawScrollbar (g, bar, 0, 0, 8, 100, true, 10, 40, true, true); }
    { juce::Graphics g (c); skin.drawScrollbar (g, bar, 0, 0, 8, 100, true, 10, 0, false, false); }
    // Samples the middle column every seventh row, so both the track and the thumb (rows 14 to 49)
    // are compared.
    for (int y = 0; y < 100; y += 7)
        EXPECT_EQ (a.getPixelAt (4, y), b.getPixelAt (4, y)) << y;
}

TEST (AppSkin, TitleBarButtonsStartWithCloseAtFifteen)
{
    AppLookAndFeel skin;
    // The window is created without title bar buttons of its own, so the ones placed below are
    // those made here.
    juce::DocumentWindow window ("Hosted", juce::Colours::black, 0);
    // The skin hands over a new button as a bare pointer that the caller must delete, hence the
    // smart pointers.
    std::unique_ptr<juce::Button> close (skin.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> minimise (skin.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "Close");
    // An unknown button type gives null, so a caller has to check the result before using it.
    EXPECT_EQ (skin.createDocumentWindowButton (99), nullptr);

    // The flag for the side makes no difference: the buttons sit at the left for both values.
    // Close takes 15 to 35, and minimise follows directly at 15 + 20 = 35. Buttons passed as null
    // are skipped, and close keeps its place without the others.
    for (const bool onLeft : { true, false })
    {
        skin.positionDocumentWindowButtons (window, 0, 0, 400, 26, minimise.get(), nullptr, close.get(), onLeft);
        EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (15, 0, 20, 26));
        EXPECT_EQ (minimise->getX(), 35);
        skin.positionDocumentWindowButtons (window, 0, 0, 400, 26, nullptr, nullptr, close.get(), onLeft);
        EXPECT_EQ (close->getX(), 15);
    }
}

} // namespace AppSkinTestFile
