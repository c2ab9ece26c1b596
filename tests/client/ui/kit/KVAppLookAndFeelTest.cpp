/*
 * Draws widgets through the client's look and feel and reads single pixels back, so that colours,
 * corners and sizes are judged by what reaches the image. The drawing tests share a fixture that
 * owns the look. They either call a draw method on a cleared image or let a whole component paint
 * itself through snapshot() with the look attached. Pixel colours are compared with near(), which
 * leaves room for shading and smoothed edges. Alerts and carets also need the message loop, and
 * the caret test needs real keyboard focus, so it is skipped where the display gives none.
 */
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/KVCaretComponent.h"
#include "client/ui/kit/KVIntervalBar.h"
#include "client/ui/projects/KVComponentSearch.h"

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVAppLookAndFeelTestFile
{

namespace
{
    /** Equal red, green and blue within a small tolerance (gradients and edge smoothing). */
    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
    {
        // Alpha takes no part in the comparison, so a test that depends on transparency has to
        // read getAlpha() itself. With the default tolerance of 6, an expected channel of 68
        // accepts 62 to 74.
        const int dr = std::abs ((int) actual.getRed() - (int) expected.getRed());
        const int dg = std::abs ((int) actual.getGreen() - (int) expected.getGreen());
        const int db = std::abs ((int) actual.getBlue() - (int) expected.getBlue());
        if (dr <= tolerance && dg <= tolerance && db <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not near " << expected.toDisplayString (true);
    }

    // GoogleTest builds a new fixture for each test, so no test sees a look that another one has
    // changed. The look outlives the components, which are locals of the test body.
    struct LookTest : public ::testing::Test
    {
        KVAppLookAndFeel look;

        /** An image the size given, cleared, and a context drawing into it. */
        juce::Image canvas (int width, int height) { return juce::Image (juce::Image::ARGB, width, height, true); }

        // Lends the look to the component for one painting. It has to be set before the snapshot,
        // because a component finds its draw methods through its look, and it is taken off
        // afterwards so that the component keeps no link to the fixture.
        juce::Image snapshot (juce::Component& component)
        {
            component.setLookAndFeel (&look);
            // At scale 1.0 image and component coordinates agree: getPixelAt (40, 15) is the
            // middle of an 80 x 30 button.
            auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
            component.setLookAndFeel (nullptr);
            return image;
        }
    };
}

// Compares whole ARGB values, because the look tells colours apart by alpha too. An alpha of 0xFE
// is 254, one step short of opaque, and even the fully transparent 0x00FFFFFF must keep its white
// channels.
TEST (KVAppColours, ValuesCarryThePalettesOwnAlpha)
{
    struct Case { juce::Colour colour; juce::uint32 argb; };
    const Case cases[] = {
        { KVAppColours::HeaderBarBackgroundColour,          0xFECCCCCC },
        { KVAppColours::TabContentBackground,               0xFFE5E5E5 },
        { KVAppColours::TabBarButtonSelectedTextColour,     0xFEFFFFFF },
        { KVAppColours::ChatButtonBackgroundColour,         0xFEFEFEFE },
        { KVAppColours::PopupMenuBackgroundColour,          0xE84D4D4D },
        { KVAppColours::ButtonMainBackgroundColour,         0xFE44B3E2 },
        { KVAppColours::TagsPanelEditBackgroundColour,      0x00FFFFFF },
        { KVAppColours::ProgressBarTrackProgressedColour,   0xFEFF9042 },
        { KVAppColours::PushPullButtonBackgroundColour,     0xFED93C55 },
        { KVAppColours::blueButtonBackgroundColour,         0xFE44B4E3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.colour.toDisplayString (true);

    // Same red, green and blue as the opaque framework colour, yet not equal to it.
    EXPECT_NE (KVAppColours::TabBarButtonSelectedTextColour, juce::Colours::white);
    EXPECT_TRUE (KVAppColours::TabContentBackground.isOpaque());
    EXPECT_FALSE (KVAppColours::StdTextColour.isOpaque());
}

// The fill depends on an exact match with the main colour, alpha included. The "main, opaque" case
// has the same red, green and blue but alpha 255 instead of 254, and it comes out grey like the
// red one.
TEST_F (LookTest, TextButtonsAreGreyUnlessTheyAskForExactlyTheMainColour)
{
    // An empty "asked" means that no colour is set on the button, which is different from setting
    // the standard one.
    struct Case { const char* name; juce::Optional<juce::Colour> asked; bool enabled; juce::Colour expected; };
    const Case cases[] = {
        { "default",          {},                                       true,  KVAppColours::ButtonStdBackgroundColour },
        { "red",              juce::Colours::red,                       true,  KVAppColours::ButtonStdBackgroundColour },
        { "main",             KVAppColours::ButtonMainBackgroundColour, true,  KVAppColours::ButtonMainBackgroundColour },
        { "main, opaque",     KVAppColours::ButtonMainBackgroundColour.withAlpha ((juce::uint8) 255), true, KVAppColours::ButtonStdBackgroundColour },
        { "main, disabled",   KVAppColours::ButtonMainBackgroundColour, false, KVAppColours::ButtonMainBackgroundColour },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;   // no text: the middle shows the fill alone
        button.setSize (80, 30);
        button.setEnabled (c.enabled);
        if (c.asked.hasValue())
            button.setColour (juce::TextButton::buttonColourId, *c.asked);

        const auto image = snapshot (button);
        EXPECT_TRUE (near (image.getPixelAt (40, 15), c.expected, 12)) << c.name;
    }
}

// Sets red and green as text colours and expects neither in any of the four combinations of
// enabled and toggled: the text stays in ButtonTextColour.
TEST_F (LookTest, ButtonTextKeepsItsColourWhenDisabledOrToggled)
{
    juce::TextButton button ("W");
    button.setSize (60, 40);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::green);

    for (bool enabled : { true, false })
        for (bool on : { false, true })
        {
            button.setEnabled (enabled);
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = snapshot (button);

            // The lightest pixel of the middle is the text's.
            juce::Colour lightest = juce::Colours::black;
            // Glyph edges are smoothed into the fill, so a fixed pixel could hold a mixture.
            // Searching the middle 20 x 20 block finds a pixel wholly covered by a stroke. This
            // works only while the text is lighter than the button behind it.
            for (int y = 10; y < 30; ++y)
                for (int x = 20; x < 40; ++x)
                    if (image.getPixelAt (x, y).getBrightness() > lightest.getBrightness())
                        lightest = image.getPixelAt (x, y);

            EXPECT_TRUE (near (lightest, KVAppColours::ButtonTextColour, 8)) << "enabled " << enabled << ", on " << on;
        }
}

TEST_F (LookTest, TickBoxIsARoundBoxAtTheComponentsCornerWithADiscWhenTicked)
{
    juce::ToggleButton toggle;
    // With its corner at (1, 1) the box ends at 17.5 and has its centre at 9.25, so pixel (9, 9)
    // falls in the disc when ticked and in the bare box when not.
    toggle.setSize (120, 20);   // font 15, tick box 16.5 across

    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (snapshot (toggle).getPixelAt (9, 9), KVAppColours::RadioTickBoxTickedBackgroundColour));

    toggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (near (snapshot (toggle).getPixelAt (9, 9), KVAppColours::RadioTickBoxBackgroundColour));

    // Asked for at (20, 30), it is still drawn at (1, 1).
    auto image = canvas (60, 60);
    {
        // The context ends with this block, so drawing is finished before the image is read. The
        // other tests that draw on a canvas keep the same order.
        juce::Graphics g (image);
        look.drawTickBox (g, toggle, 20.0f, 30.0f, 16.0f, 16.0f, true, true, false, false);
    }
    EXPECT_TRUE (near (image.getPixelAt (9, 9), KVAppColours::RadioTickBoxTickedBackgroundColour));
    // The centre of the requested box would be (20 + 8, 30 + 8). The canvas starts out cleared, so
    // alpha 0 there proves that nothing was drawn at the requested place.
    EXPECT_EQ (image.getPixelAt (28, 38).getAlpha(), 0);
}

// A progress outside 0 to 1 is not clamped: 1.5 leaves the track empty instead of filling it, just
// as -1.0 does.
TEST_F (LookTest, ProgressBarsShowProgressOnTheTrackOnlyWithinZeroToOne)
{
    double value = 0.0;
    // The bar keeps a reference to the value, which therefore has to be declared first. The
    // progress drawn below comes from the argument, not from this variable.
    juce::ProgressBar bar (value);
    struct Case { double progress; juce::Colour left; };
    const Case cases[] = {
        { 0.5,  KVAppColours::ProgressBarTrackProgressedColour },
        { -1.0, KVAppColours::ProgressBarTrackColour },
        { 1.5,  KVAppColours::ProgressBarTrackColour },
    };

    for (const auto& c : cases)
    {
        auto image = canvas (200, 20);
        {
            juce::Graphics g (image);
            look.drawProgressBar (g, bar, 200, 20, c.progress, "50%");
        }
        // At 0.5 the progressed part ends near x 100 of 200, so x 60 lies inside it and x 180
        // beyond it.
        EXPECT_TRUE (near (image.getPixelAt (60, 9), c.left)) << c.progress;
        EXPECT_TRUE (near (image.getPixelAt (180, 9), KVAppColours::ProgressBarTrackColour)) << c.progress;
    }
}

TEST_F (LookTest, ButtonedBarDrawsNoSecondaryPartBeyondOne)
{
    KVButtonedProgressBar bar (1.0, 1);   // player thumb, 3 wide: 2-pixel margins
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);

    // At 0.8 the secondary part reaches about x 160 and covers the sample at 100. At 1.2 it must
    // vanish, not fill the track. The main progress of 0.1 ends near x 20, so it covers x 10 in
    // both rounds and stays clear of the sample.
    for (double secondary : { 0.8, 1.2 })
    {
        bar.secondaryProgress = secondary;
        auto image = canvas (200, 20);
        {
            juce::Graphics g (image);
            look.drawProgressBar (g, bar, 200, 20, 0.1, {});
        }
        // Track row 8: the secondary part is the progressed colour at a low alpha over the track.
        const auto atHalf = image.getPixelAt (100, 8);
        // The low alpha shifts the track colour only slightly, so the tolerance is cut to 2; with
        // the default of 6 the secondary part could pass for plain track.
        if (secondary <= 1.0)
            EXPECT_FALSE (near (atHalf, KVAppColours::ProgressBarTrackColour, 2)) << secondary;
        else
            EXPECT_TRUE (near (atHalf, KVAppColours::ProgressBarTrackColour, 2)) << secondary;
        EXPECT_TRUE (near (image.getPixelAt (10, 8), KVAppColours::ProgressBarTrackProgressedColour));
    }
}

TEST_F (LookTest, EditorsAndComboBoxesAreRoundedBoxesOnTheTabBackground)
{
    juce::TextEditor editor;
    auto image = canvas (100, 24);
    {
        juce::Graphics g (image);
        look.fillTextEditorBackground (g, 100, 24, editor);
        look.drawTextEditorOutline (g, 100, 24, editor);
    }
    // The corner pixel lies outside the rounded box and shows the tab background, so the look
    // paints the corners too instead of leaving them clear.
    EXPECT_TRUE (near (image.getPixelAt (0, 0), KVAppColours::TabContentBackground, 2));
    EXPECT_TRUE (near (image.getPixelAt (50, 12), KVAppColours::TextEditorBackgroundColour, 2));
    // The top edge is a thin smoothed line that mixes with its surroundings, hence the wider
    // tolerance.
    EXPECT_TRUE (near (image.getPixelAt (50, 0), KVAppColours::TextEditorOutlineColour, 12));

    // While its list is open the combo box has square bottom corners.
    juce::ComboBox box;
    // "open" is passed as the button-down flag. It may change the bottom corner alone: the top
    // corner and the triangle are expected to be the same in both rounds.
    for (bool open : { false, true })
    {
        auto drawn = canvas (120, 24);
        {
            juce::Graphics g (drawn);
            look.drawComboBox (g, 120, 24, open, 96, 0, 24, 24, box);
        }
        EXPECT_TRUE (near (drawn.getPixelAt (0, 23), open ? KVAppColours::TextEditorOutlineColour
                                                          : KVAppColours::TabContentBackground, 3)) << open;
        EXPECT_TRUE (near (drawn.getPixelAt (0, 0), KVAppColours::TabContentBackground, 3)) << open;
        EXPECT_TRUE (near (drawn.getPixelAt (105, 11), KVAppColours::ComboBoxTriangleColour, 3)) << open;
    }
}

TEST_F (LookTest, PopupMenusAreTranslucentDarkGreyWithNarrowSeparators)
{
    auto image = canvas (100, 50);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 100, 50);
    }
    const auto inside = image.getPixelAt (50, 25);
    // near() ignores alpha, so the translucency is checked here: 0xE8 is 232. One step is allowed
    // for rounding.
    EXPECT_NEAR (inside.getAlpha(), 232, 1);
    EXPECT_TRUE (near (inside, KVAppColours::PopupMenuBackgroundColour, 2));

    // A separator ignores the standard height of 20 and its text, giving 50 x 1. An item is 28
    // high, and its width adds 2 * 28 + 22 = 78 to the text: a text 30 wide would give 108.
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Scan", true, 20, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 1);

    look.getIdealPopupMenuItemSize ("Scan", false, 20, width, height);
    EXPECT_EQ (height, 28);
    EXPECT_EQ (width, look.getPopupMenuFont().getStringWidth ("Scan") + 2 * 28 + 22);
}

// A leading underscore picks the main button and is cut from the caption; without one the first
// button is the main one. "OK" is shown as "Okay", with or without the mark.
TEST_F (LookTest, AlertsMarkTheMainButtonAndSayOkay)
{
    struct Case
    {
        juce::String b1, b2, b3;
        int count;
        juce::StringArray texts;          // in the order of adding
        // Results count up from 1 in the order of adding, except that the last button gives 0:
        // three buttons give 1, 2, 0 and a single one gives 0.
        std::vector<int> results;
        int mainIndex;
    };
    const Case cases[] = {
        { "_Delete", "Cancel", {}, 2, { "Delete", "Cancel" }, { 1, 0 }, 0 },
        { "OK", {}, {}, 1, { "Okay" }, { 0 }, 0 },
        { "Keep", "_OK", "Later", 3, { "Keep", "Okay", "Later" }, { 1, 2, 0 }, 1 },
        { "Yes", "No", {}, 2, { "Yes", "No" }, { 1, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        // The look hands back a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", c.b1, c.b2, c.b3,
                                                                          juce::MessageBoxIconType::WarningIcon, c.count, nullptr));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getNumButtons(), c.count);
        EXPECT_EQ (alert->findColour (juce::AlertWindow::backgroundColourId), juce::Colours::white);

        for (int i = 0; i < c.texts.size(); ++i)
        {
            juce::TextButton* found = nullptr;
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    if (button->getButtonText() == c.texts[i])
                        found = button;

            ASSERT_NE (found, nullptr) << c.texts[i];
            // AlertWindow stores a button's result as its command ID, which lets the test read the
            // result without clicking.
            EXPECT_EQ (found->getCommandID(), c.results[(size_t) i]) << c.texts[i];
            // Exact equality on purpose: the look paints a button in the main colour only when the
            // colour matches to the last bit, so a near match would be drawn grey.
            EXPECT_EQ (found->findColour (juce::TextButton::buttonColourId) == KVAppColours::ButtonMainBackgroundColour,
                       i == c.mainIndex) << c.texts[i];
        }

        // Neither key answers for the user: the alert stays open.
        alert->enterModalState (false);
        // keyPressed is called through Component, where it is public; virtual dispatch still
        // reaches the alert's own handler.
        auto& asComponent = static_cast<juce::Component&> (*alert);
        asComponent.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        asComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // A button triggered by a key answers through a posted message, so the loop has to run
        // before the alert can be said to have stayed open.
        kvtest::pumpFor (20);
        EXPECT_TRUE (alert->isCurrentlyModal());
        // Ends the modal state before the unique_ptr deletes the alert and the next case opens its
        // own.
        alert->exitModalState (0);
    }
}

TEST_F (LookTest, AvatarsAreDiscsWithAPresenceDotAtTheLowerRight)
{
    struct Case { bool online; juce::Colour dot; };
    for (const auto& c : { Case { true, KVAppColours::OnlineColour }, Case { false, KVAppColours::NotOnlineColour } })
    {
        auto image = canvas (63, 63);
        {
            juce::Graphics g (image);
            look.paintAvatarOnOff (g, nullptr, 38, 63, 11, 19, c.online, true);
        }
        // With null as the second argument the disc is plain HeaderBarUserAvaBackground, which
        // gives the test a known colour to look for.
        EXPECT_TRUE (near (image.getPixelAt (25, 25), KVAppColours::HeaderBarUserAvaBackground, 2));
        EXPECT_TRUE (near (image.getPixelAt (43, 42), c.dot, 2)) << c.online;
        // The ring around the dot, in the chat background.
        EXPECT_TRUE (near (image.getPixelAt (43, 34), KVAppColours::ChatTabContentColour, 3)) << c.online;
    }
}

// Values map linearly onto the track, except when minimum equals maximum: such a range cannot
// place a value, and the whole track counts as chosen.
TEST_F (LookTest, IntervalBarWithNoRangeShowsTheWholeTrackChosen)
{
    KVIntervalBar bar;
    bar.setSize (215, 20);   // thumb 15 wide: the track runs from 7.5 to 207.5

    struct Case { juce::int64 minimum, maximum, left, right; int x; juce::Colour expected; };
    // The track is 200 pixels for 100 units, so 10 lies at 7.5 + 20 = 27.5 and 80 at 7.5 + 160 =
    // 167.5. Of the samples, x 100 is between them, x 12 before and x 200 after. In the last case
    // x 200 is chosen although left and right are both 0.
    const Case cases[] = {
        { 0, 100, 10, 80, 100, KVAppColours::ProgressBarTrackProgressedColour },
        { 0, 100, 10, 80, 200, KVAppColours::ProgressBarTrackColour },
        { 0, 100, 10, 80, 12,  KVAppColours::ProgressBarTrackColour },
        { 50, 50, 0, 0,   200, KVAppColours::ProgressBarTrackProgressedColour },
    };

    for (const auto& c : cases)
    {
        auto image = canvas (215, 20);
        {
            juce::Graphics g (image);
            look.drawIntervalBar (g, bar, 215, 20, c.left, c.right, c.minimum, c.maximum, false);
        }
        EXPECT_TRUE (near (image.getPixelAt (c.x, 9), c.expected, 2)) << c.x << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST (KVCaret, ATextFieldBlinksOnlyWhileItHasTheKeyboardFocus)
{
    // The framework's caret keeps blinking, unseen, in every field that ever showed text.
    KVAppLookAndFeel look;
    // Declared after the look, so the window and its fields are destroyed before the look they
    // draw with.
    juce::Component window;
    juce::TextEditor first, second;
    // Set on the window before the fields are added: they have no look of their own and take the
    // parent's, which is where their carets come from.
    window.setLookAndFeel (&look);
    window.setBounds (100, 100, 300, 100);
    for (auto* field : { &first, &second })
    {
        window.addAndMakeVisible (*field);
        field->setText ("some text");
    }
    first.setBounds (10, 10, 200, 24);
    second.setBounds (10, 50, 200, 24);

    // Looks the caret up afresh on each call, because a text editor can replace its caret, for
    // instance when its look changes.
    const auto caretOf = [] (juce::TextEditor& field) { return findDescendantOfClass<KVCaretComponent> (field); };
    ASSERT_NE (caretOf (first), nullptr) << "the look makes the client's caret";
    EXPECT_FALSE (caretOf (first)->isBlinking());
    EXPECT_FALSE (caretOf (second)->isBlinking());

    // Keyboard focus needs a native window, so being visible inside a parent is not enough here.
    window.addToDesktop (0);
    window.setVisible (true);
    first.grabKeyboardFocus();
    if (! kvtest::pumpUntil ([&] { return first.hasKeyboardFocus (false); }, 5000))
        GTEST_SKIP() << "the display gave the window no keyboard focus";
    EXPECT_TRUE (caretOf (first)->isBlinking());
    EXPECT_FALSE (caretOf (second)->isBlinking());

    second.grabKeyboardFocus();
    // An assertion instead of a skip: the display has already given focus once, so a failure to
    // move it is a real one.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return second.hasKeyboardFocus (false); }, 5000));
    EXPECT_FALSE (caretOf (first)->isBlinking());
    // The caret that loses focus must be hidden as well as stopped, or it would stay in the field
    // as a still line.
    EXPECT_FALSE (caretOf (first)->isVisible());
    EXPECT_TRUE (caretOf (second)->isBlinking());

    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}

} // namespace KVAppLookAndFeelTestFile
