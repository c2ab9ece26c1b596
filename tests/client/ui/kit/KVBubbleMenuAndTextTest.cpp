// The bubble menu of text buttons and the multi-lined label with its paragraphs and bullets.

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/containers/BobblePopupMenu.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "support/KVTestUtils.h"
#include "support/client/KitPixels.h"

#include <gtest/gtest.h>

#include <stdexcept>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVBubbleMenuAndTextTestFile
{

TEST (BobblePopupMenu, ANullAnchorIsRefused)
{
    // The exception has to come from the constructor itself, so no menu without an anchor can
    // exist.
    EXPECT_THROW (BobblePopupMenu ("menu", nullptr), std::invalid_argument);
}

// Adding an id a second time does nothing, so three calls leave two buttons. The edge flags follow
// the final list: the first button joins downwards and the last upwards.
TEST (BobblePopupMenu, ItemsAreNamedByTheirIdsOnceAndJoinedEdgeToEdge)
{
    // Declared before the menus that are anchored to it, so it outlives them.
    juce::Component panel;
    BobblePopupMenu share ("share_button_bobble_popup_menu", &panel);
    share.addItem ("Everyone", "everyone_share_menu_item");
    share.addItem ("Everyone", "everyone_share_menu_item");
    share.addItem ("Contacts", "contacts_share_menu_item");

    ASSERT_EQ (share.getButtons().size(), 2);
    EXPECT_EQ (share.getButtons()[0]->getName(), "everyone_share_menu_item");
    EXPECT_EQ (share.getButtons()[0]->getButtonText(), "Everyone");
    EXPECT_EQ (share.getButtons()[0]->getHeight(), 28);
    EXPECT_EQ (share.getButtons()[0]->getConnectedEdgeFlags(), juce::Button::ConnectedOnBottom);
    EXPECT_EQ (share.getButtons()[1]->getConnectedEdgeFlags(), juce::Button::ConnectedOnTop);
    EXPECT_EQ (share.getButtons()[1]->findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFB9B9B9));

    BobblePopupMenu fresh ("fresh", &panel);
    // Without an id the name is the menu's own name plus the item's index. Two such items do not
    // count as duplicates of one another.
    fresh.addItem ("One", {});
    fresh.addItem ("Two", {});
    EXPECT_EQ (fresh.getButtons()[0]->getName(), "fresh0");
    EXPECT_EQ (fresh.getButtons()[1]->getName(), "fresh1");
}

TEST (BobblePopupMenu, TheListenerHearsEveryItemAndHidingTakesTheCompanion)
{
    // Records the names of clicked buttons in order. Both recorders are declared before the menu,
    // so they are still there when its buttons go.
    struct Clicks : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* b) override { names.add (b->getName()); }
        juce::StringArray names;
    } first, second;

    juce::Component panel;
    BobblePopupMenu menu ("m", &panel);
    menu.addItem ("A", "a");
    // The listener is set between the two items and then replaced, which covers three things:
    // items added earlier are reached, later items are reached, and the old listener is dropped.
    menu.setListener (&first);
    menu.addItem ("B", "b");
    menu.setListener (&second);

    for (auto* b : menu.getButtons())
        b->triggerClick();
    // triggerClick() only posts a message, so no listener has heard anything until the loop runs.
    kvtest::pumpFor (30);
    EXPECT_TRUE (first.names.isEmpty());
    EXPECT_EQ (second.names.joinIntoString (","), "a,b");

    menu.setVisible (true);
    menu.getCompanion().setVisible (true);
    // One call has to hide both: the companion is a separate component with its own visibility.
    menu.hide();
    EXPECT_FALSE (menu.isVisible());
    EXPECT_FALSE (menu.getCompanion().isVisible());
}

TEST (BobblePopupMenu, UpsideDownTheArrowHangsAtTheLowerRightCorner)
{
    juce::Component panel;
    BobblePopupMenu menu ("m", &panel);
    menu.setSize (200, 60);
    const auto image = kvtest::paintOf (menu);

    // Body over the top 55 pixels, the arrow below it near the right edge only.
    EXPECT_TRUE (kvtest::colourNear (image.getPixelAt (100, 30), juce::Colour (0xFF222222), 40));
    EXPECT_EQ (image.getPixelAt (100, 58), juce::Colours::white);
    // Starts beyond the menu's width, so that if no arrow is drawn at all the upper bound of 200
    // fails.
    int leftmostBelowBody = 1000;
    // Starts one row below the body's 55, so that the smoothed lower edge is not taken for the
    // arrow.
    for (int y = 56; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.getPixelAt (x, y) != juce::Colours::white)
                leftmostBelowBody = juce::jmin (leftmostBelowBody, x);
    EXPECT_GT (leftmostBelowBody, 180);
    EXPECT_LT (leftmostBelowBody, 200);
    EXPECT_FLOAT_EQ (menu.getArrowX(), 0.0f);

    menu.flipped = false;
    menu.arrowOffset = 40;
    // This gives 179 at width 200. At width 30 the same sum would be 9, left of the middle, and
    // the arrow is held at the middle, 15.
    EXPECT_FLOAT_EQ (menu.getArrowX(), 200.0f - 20.0f - 1.0f);
    menu.setSize (30, 60);
    EXPECT_FLOAT_EQ (menu.getArrowX(), 15.0f);

    // Nothing is compared here: painting a menu without any area just has to get through.
    menu.setSize (0, 0);
    kvtest::paintOf (menu);
}

namespace
{
    // Lends the look to the label for the length of a test. The label is declared after the look
    // and is therefore destroyed first.
    struct LabelTest : public ::testing::Test
    {
        void SetUp() override    { label.setLookAndFeel (&look); }
        void TearDown() override { label.setLookAndFeel (nullptr); }

        KVAppLookAndFeel look;
        KVMultilinedLabel label { "ignored" };
    };
}

TEST_F (LabelTest, ParagraphsWithBulletsBreakAtEveryLineEnd)
{
    label.setSize (300, 200);
    label.setBreaksTextOnParagraphs (true, true);
    label.setText ("first\r\nsecond", juce::Colours::black);

    EXPECT_EQ (label.getParagraphs().joinIntoString ("|"), "first|second");
    // A paragraph is followed by a line end and a space, and a further pair makes the blank line
    // between two paragraphs. The single spaces are part of the expected text.
    EXPECT_EQ (label.getAttributedText().getText(), "first\r\n \r\n second\r\n ");
    EXPECT_EQ (label.getNumBulletsDrawn(), 2);
    ASSERT_EQ (label.getBulletOffsets().size(), 2);
    EXPECT_EQ (label.getBulletOffsets()[0], 0);
    // The second bullet sits below the first paragraph's measured height plus 18. If "first"
    // measured 14 pixels, the offset would be 32.
    EXPECT_EQ (label.getBulletOffsets()[1], 15 + 3 + (int) label.calculateHeight ("first", 300));
    EXPECT_GT (label.calculateHeight(), 0);
    // The constructor's text does not become the component's name.
    EXPECT_EQ (label.getName(), "");

    const auto image = kvtest::paintOf (label);
    EXPECT_EQ (image.getPixelAt (4, 7), juce::Colours::black);   // the first bullet, 8 pixels wide
}

TEST_F (LabelTest, OneParagraphHasNoBulletAndPlainTextIsJustified)
{
    label.setSize (300, 200);
    label.setBreaksTextOnParagraphs (true, true);
    label.setText ("Only one paragraph", juce::Colours::black);
    // Bullets were asked for, but a list of one gets none, and its text ends in a space without a
    // line end.
    EXPECT_EQ (label.getNumBulletsDrawn(), 0);
    EXPECT_EQ (label.getAttributedText().getText(), "Only one paragraph ");

    KVMultilinedLabel plain;
    plain.setLookAndFeel (&look);
    plain.setSize (120, 100);
    plain.setText ("A text long enough to need a few lines at this width", juce::Colour (175, 175, 175));
    EXPECT_EQ (plain.getAttributedText().getJustification(), juce::Justification (juce::Justification::horizontallyJustified));
    // A narrow width wraps the text into more lines, so the height must grow as the width shrinks.
    EXPECT_GT (plain.calculateHeight (120), plain.calculateHeight (1000));
    EXPECT_GT (plain.calculateHeight(), 15);

    plain.setSize (0, 0);
    kvtest::paintOf (plain);
    // TearDown() looks after the fixture's label alone, so this local one has to give the look
    // back itself.
    plain.setLookAndFeel (nullptr);
}

} // namespace KVBubbleMenuAndTextTestFile
