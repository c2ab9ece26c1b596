/*
 * Paints the kit's skins into small images and compares single pixels with the colours they should
 * have. Some tests let a whole component paint itself under a skin; others call one drawing method
 * on a white canvas, which allows states such as pressed or disabled to be passed in directly. A
 * pixel that is still white there shows that nothing was drawn at that point. The sample points
 * follow from the sizes given to the components, so changing a size means choosing the points
 * again. The last number given to the colour comparison is its tolerance, wider where smoothed
 * edges or blending shift the colour.
 */
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/kit/skins/CustomLookAndFeel.h"
#include "client/ui/kit/skins/KVBackButtonLookAndFeel.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/kit/skins/KVHeaderBarLookAndFeel.h"
#include "client/ui/kit/skins/KVSliderLookAndFeel.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/kit/skins/KVTabsLookAndFeel.h"
#include "support/client/KitPixels.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSkinsTestFile
{

using kvtest::colourNear;
using kvtest::paintOf;

namespace
{
    // The canvas is filled with opaque white before painting, so tests can tell untouched pixels
    // from painted ones, and half-transparent colours blend with a known background.
    juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        paint (g);
        return image;
    }
}

TEST (KVSkins, TabButtonsLightUpAndDrawEdgesOnlyWhereTheyAreNotConnected)
{
    KVTabsLookAndFeel look;
    juce::TextButton button ("tab");
    button.setSize (60, 24);

    auto idle = paintOf (button, &look);
    // Taken near the left edge, inside the border but clear of the centred caption.
    EXPECT_TRUE (colourNear (idle.getPixelAt (4, 12), KVAppColours::ChatButtonBackgroundColour, 1));
    EXPECT_TRUE (colourNear (idle.getPixelAt (30, 0), KVAppColours::ChatButtonBorderColour, 1));
    EXPECT_TRUE (colourNear (idle.getPixelAt (0, 12), KVAppColours::ChatButtonBorderColour, 1));

    // Connected on both sides: only the top and bottom lines.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    button.setToggleState (true, juce::dontSendNotification);
    auto on = paintOf (button, &look);
    // Column 0 was border colour in the idle button. Now that the left side is connected, the
    // selected background runs right to the edge; x 59 is the last of 60 columns and shows the
    // same on the right.
    EXPECT_TRUE (colourNear (on.getPixelAt (0, 12), KVAppColours::ChatButtonSelectedBackgroundColour, 1));
    EXPECT_TRUE (colourNear (on.getPixelAt (59, 12), KVAppColours::ChatButtonSelectedBackgroundColour, 1));
    EXPECT_TRUE (colourNear (on.getPixelAt (30, 23), KVAppColours::ChatButtonBorderColour, 1));
}

TEST (KVSkins, BackButtonAlwaysReadsBackAndHeaderButtonsIgnoreTheirState)
{
    auto* back = KVBackButtonLookAndFeel::getInstance();
    // The skin is a shared single instance, so asking twice must give the same object.
    EXPECT_EQ (back, KVBackButtonLookAndFeel::getInstance());

    juce::TextButton button ("backButton");
    button.setButtonText ("Something else");
    button.setSize (200, 33);
    const auto withOtherText = paintOf (button, back);
    button.setButtonText ("< Back");
    // The two captions would put different glyphs around this point, so equal pixels suggest that
    // the button's own text is not used.
    EXPECT_TRUE (withOtherText.getPixelAt (40, 16) == paintOf (button, back).getPixelAt (40, 16));

    KVHeaderBarLookAndFeel header;
    button.setButtonText ({});
    button.setSize (80, 24);
    // Calls the drawing method directly, because hover and press can then be passed as flags
    // without a mouse. Red is passed as the button's colour, and none of it may show in the
    // result.
    auto paintIn = [&] (bool over, bool down)
    {
        return drawn (80, 24, [&] (juce::Graphics& g) { header.drawButtonBackground (g, button, juce::Colours::red, over, down); });
    };
    const auto idle = paintIn (false, false);
    for (auto state : { std::pair<bool, bool> { true, false }, { false, true } })
        EXPECT_TRUE (paintIn (state.first, state.second).getPixelAt (40, 12) == idle.getPixelAt (40, 12));
    // The expected fill is derived from the standard button colour and not from the red passed in.
    EXPECT_TRUE (colourNear (idle.getPixelAt (40, 12), KVAppColours::ButtonStdBackgroundColour.darker (0.4f), 8));
}

TEST (KVSkins, HeaderRingShowsOnlyTheBackgroundRingOutsideZeroToOne)
{
    KVHeaderBarLookAndFeel look;
    // The bar keeps a reference to this variable, so it has to outlive the bar. The drawing calls
    // below are given their progress directly and do not depend on it.
    double value = 0.0;
    juce::ProgressBar bar (value);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::grey);
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::orange);

    struct Case { double p; bool arcAtRight; };
    // The arc runs clockwise from the top and passes the right-hand point at 0.25. So 0.3, or 108
    // degrees, covers it and so does a full 1.0, while 0.0 and the two values out of range leave
    // the background ring alone.
    for (const auto& c : { Case { 0.0, false }, Case { -0.5, false }, Case { 1.5, false }, Case { 0.3, true }, Case { 1.0, true } })
    {
        // The centre of the 46-pixel square is 23, so x 43 lies 20 pixels to its right, on the
        // ring. The tolerance of 40 allows for the ring's smoothed edges.
        const auto image = drawn (46, 46, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 46, 46, c.p, {}); });
        // The ring's right-hand point (x 43, y 23) lies a quarter turn from the top.
        EXPECT_TRUE (colourNear (image.getPixelAt (43, 23), c.arcAtRight ? juce::Colours::orange : juce::Colours::grey, 40)) << c.p;
        // The middle must be filled with the header's colour, not left white.
        EXPECT_TRUE (colourNear (image.getPixelAt (23, 23), KVAppColours::HeaderBarBackgroundColour, 1));
    }
}

TEST (KVSkins, StatusPopupBarShowsHalfAndTheRoundedPercentage)
{
    EXPECT_EQ (KVBarsNotificationsLookAndFeel::percentageText (0.5), " 50%");
    // 99.6 is rounded to 100; cutting off the fraction would give 99. The leading space is part of
    // the text.
    EXPECT_EQ (KVBarsNotificationsLookAndFeel::percentageText (0.996), " 100%");

    KVBarsNotificationsLookAndFeel look;
    double value = 0.0;
    juce::ProgressBar bar (value);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);

    const juce::Colour blue ((juce::uint8) 67, (juce::uint8) 184, (juce::uint8) 227);
    const juce::Colour track ((juce::uint8) 200, (juce::uint8) 204, (juce::uint8) 207);
    // Half of 200 pixels ends at x 100, so x 50 lies in the filled part and x 150 in the track.
    // Row 18 is near the bottom, below the label.
    const auto half = drawn (200, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 200, 20, 0.5, {}); });
    EXPECT_TRUE (colourNear (half.getPixelAt (50, 18), blue, 2));
    EXPECT_TRUE (colourNear (half.getPixelAt (150, 18), track, 2));

    // A negative progress stands for an unknown one: even x 50, blue at one half, must show the
    // bare track.
    const auto indeterminate = drawn (200, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 200, 20, -1.0, {}); });
    EXPECT_TRUE (colourNear (indeterminate.getPixelAt (50, 18), track, 2));
    // No label either: the top right stays the background.
    for (int x = 150; x < 200; ++x)
        ASSERT_TRUE (colourNear (indeterminate.getPixelAt (x, 8), juce::Colours::white, 1)) << x;
}

TEST (KVSkins, DialogTitleBarsCarryOnlyTheCloseButtonOrNone)
{
    KVAddRecipientsDialogLookAndFeel recipients;
    KVShareSoundLibDialogLookAndFeel share;

    // The framework's convention is that the caller owns the button created here, so it is held in
    // a smart pointer straight away.
    std::unique_ptr<juce::Button> close (recipients.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "closeButton");
    EXPECT_EQ (recipients.createDocumentWindowButton (juce::DocumentWindow::minimiseButton), nullptr);
    // This skin offers no button even for the close type, so its dialogs need another way to be
    // closed.
    EXPECT_EQ (share.createDocumentWindowButton (juce::DocumentWindow::closeButton), nullptr);

    juce::DocumentWindow window ("dialog", juce::Colours::white, juce::DocumentWindow::closeButton);
    // The minimise and maximise buttons are passed as null, since this skin creates no such
    // buttons, and positioning has to cope with that.
    recipients.positionDocumentWindowButtons (window, 0, 0, 300, 26, nullptr, nullptr, close.get(), false);
    // In a title bar of 300 by 26, a 10-pixel button is centred vertically at (26 - 10) / 2 = 8
    // and keeps the same 8 pixels from the right: 300 - 10 - 8 = 282.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (282, 8, 10, 10));
}

TEST (KVSkins, SoundLibraryFieldsIgnoreTheirOwnBackgroundAndToggleBoxesSitTopLeft)
{
    KVSoundLibLookAndFeel look;
    juce::TextEditor editor;
    // A colour the skin never uses: if the editor's own setting were respected, the middle of the
    // field would come out blue.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::blue);
    editor.setSize (100, 24);
    const auto field = paintOf (editor, &look);
    EXPECT_TRUE (colourNear (field.getPixelAt (50, 12), KVAppColours::TextEditorBackgroundColour, 1));
    EXPECT_TRUE (colourNear (field.getPixelAt (50, 0), KVAppColours::ChatButtonBorderColour, 1));

    juce::ToggleButton toggle ("caption that is never drawn");
    toggle.setSize (200, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto box = paintOf (toggle, &look);
    // The box starts at column 0, so its left border is the very first pixel of the row.
    EXPECT_TRUE (colourNear (box.getPixelAt (0, 5), KVAppColours::RadioTickBoxBorderColour, 3));
    EXPECT_TRUE (colourNear (box.getPixelAt (7, 25), juce::Colours::white, 1));   // not centred
    EXPECT_TRUE (colourNear (box.getPixelAt (100, 15), juce::Colours::white, 1)); // no caption
}

TEST (KVSkins, TickMarksOfCheckBoxesAndRadioMarks)
{
    // The drawing methods take the component they draw for; a plain one is enough here.
    juce::Component owner;
    KVCheckBoxLookAndFeel check;
    KVTagsPanelLookAndFeel tags (false);

    // Size 15: a 10 x 10 square from 3.5 and a 10-pixel dot from 4.
    const auto square = drawn (20, 20, [&] (juce::Graphics& g) { check.drawTickBox (g, owner, 7, 7, 15, 15, true, true, false, false); });
    EXPECT_TRUE (colourNear (square.getPixelAt (8, 8), KVAppColours::RadioTickBoxTickedBackgroundColour, 3));
    EXPECT_TRUE (colourNear (square.getPixelAt (2, 8), KVAppColours::RadioTickBoxBackgroundColour, 6));

    const auto dot = drawn (20, 20, [&] (juce::Graphics& g) { tags.drawTickBox (g, owner, 7, 7, 15, 15, true, true, false, false); });
    // The dot covers 4 to 14 with its centre at 9, and x 3 lies just outside it.
    EXPECT_TRUE (colourNear (dot.getPixelAt (9, 9), KVAppColours::RadioTickBoxTickedBackgroundBlueColour, 3));
    EXPECT_TRUE (colourNear (dot.getPixelAt (3, 9), KVAppColours::RadioTickBoxBackgroundColour, 6));
}

TEST (KVSkins, ComboPopupItemHeightsFollowTheFont)
{
    KVComboBoxPopupLookAndFeel look;
    int w = 0, h = 0;
    // Width and height are returned through the last two arguments. The flag before the standard
    // height says whether the item is a separator.
    look.getIdealPopupMenuItemSize ("Item", false, 0, w, h);
    EXPECT_EQ (h, 28);   // the 12-point font is below 28
    look.getIdealPopupMenuItemSize ("Item", true, 0, w, h);
    // A separator ignores its text and the 28-pixel minimum: it is 50 wide and a single pixel
    // high.
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 1);

    // A disabled item looks exactly like an enabled one.
    const auto enabled = drawn (120, 28, [&] (juce::Graphics& g) { look.drawPopupMenuItem (g, { 0, 0, 120, 28 }, false, true, false, false, false, "Item", {}, nullptr, nullptr); });
    // Differs from the call before it in one flag, the one that says whether the item is active.
    const auto disabled = drawn (120, 28, [&] (juce::Graphics& g) { look.drawPopupMenuItem (g, { 0, 0, 120, 28 }, false, false, false, false, false, "Item", {}, nullptr, nullptr); });
    for (int x = 0; x < 120; x += 3)
        for (int y = 0; y < 28; y += 3)
            ASSERT_EQ (enabled.getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << "," << y;
}

TEST (KVSkins, DropDownTriangleOnlyOnTheAutocompletionButton)
{
    KVComboBoxWithAutocompletionLookAndFeel look;
    juce::TextButton button;
    button.setSize (20, 20);
    const auto blank = drawn (20, 20, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, juce::Colours::red, false, false); });
    // Tolerance 0: without the matching ID the canvas must stay exactly as it was, with no
    // background from the red either.
    EXPECT_TRUE (colourNear (blank.getPixelAt (10, 10), juce::Colours::white, 0));

    // The skin picks out its button by this component ID, so the string here and the one in the
    // skin must stay the same.
    button.setComponentID ("ComboBox dropdown button");
    const auto arrow = drawn (20, 20, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, juce::Colours::red, false, false); });
    EXPECT_TRUE (colourNear (arrow.getPixelAt (10, 9), KVAppColours::ComboBoxTriangleColour, 4));
}

TEST (KVSkins, SliderSkinDrawsLinearSlidersOnly)
{
    KVSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0);
    slider.setValue (50.0);
    // Two colours that are easy to tell apart: the fill colour marks the part up to the value, the
    // track colour the rest.
    slider.setColour (juce::Slider::trackColourId, juce::Colours::red);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
    slider.setSize (18, 136);

    const auto vertical = paintOf (slider, &look);
    // With 50 out of 100 the two parts meet near the middle of the 136 pixels, at about y 68, so y
    // 125 lies well within the lower part and y 15 well within the upper.
    EXPECT_TRUE (colourNear (vertical.getPixelAt (9, 125), juce::Colours::blue, 10));   // the on part at the bottom
    EXPECT_TRUE (colourNear (vertical.getPixelAt (9, 15), juce::Colours::red, 10));

    // Same skin and colours, so a change in the picture comes from the style alone.
    slider.setSliderStyle (juce::Slider::LinearBar);
    const auto bar = paintOf (slider, &look);
    // The bar style's value text is the framework's; no track is drawn.
    for (int y = 0; y < 136; y += 5)
    {
        // The wide tolerance makes this stricter, since even a paler or blended blue or red down
        // the middle column would fail.
        ASSERT_FALSE (colourNear (bar.getPixelAt (9, y), juce::Colours::blue, 60)) << y;
        ASSERT_FALSE (colourNear (bar.getPixelAt (9, y), juce::Colours::red, 60)) << y;
    }
}

TEST (KVSkins, IconedTextButtonsOnTheStatusPopupPaintOnlyThemselves)
{
    KVBarsNotifIconedTextButtonLAF look;
    juce::TextButton plain ("plain");
    plain.setSize (80, 24);
    const auto image = drawn (80, 24, [&] (juce::Graphics& g) { look.drawButtonBackground (g, plain, juce::Colours::red, false, false); });
    // A button of another class gets no background at all, not even the red passed in.
    EXPECT_TRUE (colourNear (image.getPixelAt (40, 12), juce::Colours::white, 0));

    KVIconedTextButton pull ({}, "Pull", KVAppColours::PushPullButtonBackgroundColour);
    pull.setSize (80, 24);
    const auto filled = drawn (80, 24, [&] (juce::Graphics& g) { look.drawButtonBackground (g, pull, KVAppColours::PushPullButtonBackgroundColour, false, false); });
    // Close to the left edge, away from the caption, so the sample hits the plain fill.
    EXPECT_TRUE (colourNear (filled.getPixelAt (5, 12), KVAppColours::PushPullButtonBackgroundColour, 2));
}

TEST (KVSkins, DarkTabsShowTheirIconHalfOrTheirCaption)
{
    CustomLookAndFeel look;
    EXPECT_TRUE (look.getTabButtonIconByName ("Home").isValid());
    // The lookup is case-sensitive, and an unknown name gives an invalid image instead of a
    // failure.
    EXPECT_FALSE (look.getTabButtonIconByName ("home").isValid());
    EXPECT_EQ (look.getTabButtonIconByName ("Media Library").getWidth(), 80);

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
    bar.setLookAndFeel (&look);
    bar.addTab ("Home", juce::Colours::black, -1);
    bar.addTab ("Other", juce::Colours::black, -1);
    bar.setBounds (0, 0, 63, 200);
    bar.setCurrentTabIndex (0);

    auto* home = bar.getTabButton (0);
    // The skin gives 61 and does not follow the 99 passed as the bar's depth. In a bar at the left
    // this is the tab's height.
    EXPECT_EQ (look.getTabButtonBestWidth (*home, 99), 61);

    // No skin is passed, because the bar already carries it and hands it down to its tab buttons.
    const auto image = paintOf (bar);
    // The active area is relative to its tab and the tab to the bar, so both offsets are added to
    // get a point in the picture of the whole bar.
    const auto area = home->getBounds().getTopLeft() + home->getActiveArea().getTopLeft();
    // A 3-pixel separator at the bottom of each tab at the left.
    EXPECT_TRUE (colourNear (image.getPixelAt (area.x + 20, area.y + 60), juce::Colour (59, 59, 59), 1));
    bar.setLookAndFeel (nullptr);

    juce::ToggleButton toggle ("long caption");
    toggle.setSize (300, 20);
    const auto off = paintOf (toggle, &look);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = paintOf (toggle, &look);
    EXPECT_TRUE (colourNear (off.getPixelAt (10, 10), juce::Colours::grey, 30));
    // The same point as in the off state: switching on changes the mark from grey to blue.
    EXPECT_TRUE (colourNear (on.getPixelAt (10, 10), juce::Colour (0xFF0069AC), 30));
    // Where the long caption would run the canvas stays pure white, so the skin draws the switch
    // without its text.
    EXPECT_TRUE (colourNear (on.getPixelAt (100, 10), juce::Colours::white, 0));
}

} // namespace KVSkinsTestFile
