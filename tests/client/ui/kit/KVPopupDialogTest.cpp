#include "client/ui/kit/KVPopupDialog.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPopupDialogTestFile
{

namespace
{
    struct ClosedCounter : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            if (message == "KVPopupDialogClosed")
                ++count;
        }
        int count = 0;
    };

    struct Content : public juce::Component
    {
        explicit Content (bool* deletedFlag = nullptr) : deleted (deletedFlag) { setSize (100, 50); }
        ~Content() override { if (deleted != nullptr) *deleted = true; }
        bool* deleted;
    };

    /** A parent window on the desktop, 1000 x 800 at the screen's origin. */
    struct PopupFixture : public ::testing::Test
    {
        void SetUp() override
        {
            KVPopupDialog::setForegroundCheck ([] { return true; });
            parent.setBounds (0, 0, 1000, 800);
            parent.addToDesktop (0);
            parent.setVisible (true);
        }

        void TearDown() override
        {
            KVPopupDialog::setForegroundCheck ({});
        }

        juce::Component parent;
    };
}

TEST_F (PopupFixture, ArrowGoesToTheSideThatKeepsTheBoxNearestToTheTarget)
{
    // Content 100 x 50: the popup is 122 x 72 with an 11-pixel border.
    struct Case { const char* edge; juce::Rectangle<int> target; juce::Point<float> tip; juce::Point<int> position; };
    const Case cases[] = {
        { "top edge: opens below",    { 450, 0, 100, 20 },   { 500.0f, 20.0f },  { 439, 20 } },
        { "bottom edge: opens above", { 450, 780, 100, 20 }, { 500.0f, 780.0f }, { 439, 708 } },
        { "left edge: opens right",   { 0, 0, 20, 800 },     { 20.0f, 400.0f },  { 20, 364 } },
        { "right edge: opens left",   { 980, 0, 20, 800 },   { 980.0f, 400.0f }, { 858, 364 } },
        { "middle: opens below",      { 450, 380, 100, 40 }, { 500.0f, 420.0f }, { 439, 420 } },
    };

    for (const auto& c : cases)
    {
        Content content;
        KVPopupDialog popup (content, c.target, &parent);
        EXPECT_EQ (popup.getWidth(), 122) << c.edge;
        EXPECT_EQ (popup.getHeight(), 72) << c.edge;
        EXPECT_EQ (content.getPosition(), juce::Point<int> (11, 11)) << c.edge;
        EXPECT_EQ (popup.getTargetPoint(), c.tip) << c.edge;
        EXPECT_EQ (popup.getPosition(), c.position) << c.edge;
        EXPECT_TRUE (parent.getLocalBounds().contains (popup.getBounds())) << c.edge;
    }
}

TEST_F (PopupFixture, WithNoRoomAnywhereTheNearestCandidateWins)
{
    juce::Component small;
    small.setBounds (0, 0, 100, 60);
    Content content;
    // Every candidate line lies outside the area the centre may take: each carries the same
    // penalty and the tip nearest to the one possible centre (61, 36) wins, the right one.
    KVPopupDialog popup (content, { 40, 20, 20, 20 }, &small);
    EXPECT_EQ (popup.getTargetPoint(), juce::Point<float> (60.0f, 30.0f));
    EXPECT_EQ (popup.getPosition(), juce::Point<int> (0, 0));
}

TEST_F (PopupFixture, ZeroArrowKeepsThePlaceUntilTheContentChangesSize)
{
    Content content;
    content.setSize (300, 270);
    KVPopupDialog popup (content, { 450, 0, 100, 20 }, &parent);
    EXPECT_EQ (popup.getBounds().getWidth(), 322);
    EXPECT_EQ (popup.getBounds().getHeight(), 292);

    popup.setArrowSize (0.0f);
    EXPECT_EQ (popup.getWidth(), 322);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (11, 11));
    EXPECT_EQ (popup.getOutline().getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 302.0f, 272.0f));

    content.setSize (200, 100);
    EXPECT_EQ (popup.getWidth(), 202);
    EXPECT_EQ (popup.getHeight(), 102);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (1, 1));
}

TEST_F (PopupFixture, ClicksOutsideTheBubbleFallThrough)
{
    Content content;
    KVPopupDialog popup (content, { 450, 380, 100, 40 }, &parent);
    EXPECT_FALSE (popup.hitTest (121, 71));   // a corner beside the bubble
    EXPECT_TRUE (popup.hitTest (60, 40));
    EXPECT_TRUE (popup.hitTest (61, 2));      // the arrow, on the top edge
}

TEST_F (PopupFixture, DismissAndEscapeCloseAndAnnounceIt)
{
    Content content;
    ClosedCounter listener;
    KVPopupDialog popup (content, { 450, 380, 100, 40 }, &parent);
    popup.addActionListener (&listener);

    EXPECT_FALSE (popup.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (popup.isVisible());

    popup.dismiss();
    EXPECT_TRUE (popup.isVisible());   // the command is posted
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 1; }));
    EXPECT_FALSE (popup.isVisible());

    KVPopupDialog second (content, { 450, 380, 100, 40 }, &parent);
    second.addActionListener (&listener);
    EXPECT_TRUE (second.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 2; }));
    EXPECT_FALSE (second.isVisible());
}

TEST_F (PopupFixture, AClickOnTheTargetClosesLaterAClickElsewhereAtOnce)
{
    Content content;
    const juce::Rectangle<int> target { 450, 380, 100, 40 };

    KVPopupDialog onTarget (content, target, &parent);
    juce::Desktop::setMousePosition (parent.localPointToGlobal (target.getCentre()));
    onTarget.inputAttemptWhenModal();
    EXPECT_TRUE (onTarget.isVisible());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! onTarget.isVisible(); }));

    KVPopupDialog elsewhere (content, target, &parent);
    juce::Desktop::setMousePosition (parent.localPointToGlobal (juce::Point<int> (900, 50)));
    elsewhere.inputAttemptWhenModal();
    EXPECT_FALSE (elsewhere.isVisible());
}

TEST_F (PopupFixture, LaunchedPopupDeletesItsContentAndItsListenersHearOfIt)
{
    bool deleted = false;
    ClosedCounter listener;
    auto& popup = KVPopupDialog::launchAsynchronously (new Content (&deleted), { 450, 380, 100, 40 }, &parent);
    popup.addActionListener (&listener);
    EXPECT_TRUE (popup.isCurrentlyModal());

    popup.dismiss();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));
    EXPECT_EQ (listener.count, 1);
}

TEST_F (PopupFixture, LaunchedPopupClosesWhenTheApplicationGoesToTheBackground)
{
    bool deleted = false;
    KVPopupDialog::launchAsynchronously (new Content (&deleted), { 450, 380, 100, 40 }, &parent);
    kvtest::pumpFor (50);
    EXPECT_FALSE (deleted);

    KVPopupDialog::setForegroundCheck ([] { return false; });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));
}

} // namespace KVPopupDialogTestFile
