// The tag binding dialog: its window and layout, the "List by..." filter, and the bind and
// unbind requests that "Save" sends over the link (none when nothing changed).

#include "plugin/presets/ui/binding/BindTagsDialog.h"
#include "support/Screenshots.h"
#include "support/plugin/TagFixtures.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BindTagsDialogTestFile
{

namespace
{
    // Fixture holding a link session, four tags and one item. Tests open the dialog themselves,
    // since some open it twice.
    struct Dialog : public ::testing::Test
    {
        void SetUp() override
        {
            // Done in SetUp and not in a constructor because the ASSERT macros need a function
            // that returns void. When it fails, the test body is skipped.
            ASSERT_TRUE (kvtest::connectOnline (session));
            rock = set.add (21, "genre", "Rock");
            pop = set.add (22, "genre", "Pop");
            calm = set.add (23, "mood", "Calm");
            // A tag without a type: it must vanish under a type filter and show again once no type
            // is ticked.
            loose = set.add (24, "", "loop");
            // Item 90 starts with Rock (21) and Calm (23) bound. "Save" is judged by the
            // difference from this state.
            item = kvtest::nodeWith (90, { rock, calm });
        }

        void TearDown() override
        {
            // Some tests leave the dialog open. It was given pointers to the item and the tags, so
            // it has to be gone before the fixture's members are destroyed.
            if (auto* open = dialog.getComponent())
                open->exitModalState (0);
            kvtest::pumpUntil ([this] { return dialog == nullptr; });
        }

        // Dereferences the dialog, so call it only between open() and the moment the dialog
        // closes.
        BindTagsDialogContent& content()   { return dialog->getContent(); }

        void open()
        {
            dialog = BindTagsDialog::show (item.get(), set.all(), nullptr);
            ASSERT_NE (dialog.getComponent(), nullptr);
        }

        // Waits until the SafePointer turns null, which means the window was deleted and not
        // merely hidden.
        bool closes()   { return kvtest::pumpUntil ([this] { return dialog == nullptr; }); }

        kvtest::LinkSession session;
        // Declared before the item that refers to its tags: members are destroyed in reverse
        // order, so the item goes first.
        kvtest::TagSet set;
        KVMediaLibTag *rock = nullptr, *pop = nullptr, *calm = nullptr, *loose = nullptr;
        std::unique_ptr<KVMediaLibFile> item;
        juce::Component::SafePointer<BindTagsDialog> dialog;
    };
}

TEST_F (Dialog, WindowAndLayout)
{
    open();
    EXPECT_EQ (dialog->getName(), "Bind/Unbind tags...");
    EXPECT_EQ (dialog->getWidth(), 500);
    EXPECT_EQ (dialog->getHeight(), 400);
    EXPECT_EQ (dialog->getTitleBarHeight(), 30);
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_NE (dialog->getCloseButton(), nullptr);
    EXPECT_EQ (dialog->getMinimiseButton(), nullptr);

    auto& c = content();
    EXPECT_EQ (c.getSearchTextEditor().getBounds(), juce::Rectangle<int> (0, 0, 330, 30));
    EXPECT_EQ (c.getListComboBox().getBounds(), juce::Rectangle<int> (330, 0, c.getWidth() - 330, 30));
    // The pool gives up 70 pixels: 30 above it for the search row and 40 below it for the buttons.
    EXPECT_EQ (c.getPool().getBounds(), juce::Rectangle<int> (0, 30, c.getWidth(), c.getHeight() - 70));
    // getBottom() is measured in the parent, so it includes the content's offset below the title
    // bar, while getY() of the button is measured in the content. The 64 therefore covers more
    // than the distance to the content's lower edge.
    EXPECT_EQ (c.getSaveButton().getY(), c.getBottom() - 64);
    // Save ends 5 pixels left of the middle and Cancel starts 5 pixels right of it, leaving a gap
    // of 10.
    EXPECT_EQ (c.getSaveButton().getRight(), c.getWidth() / 2 - 5);
    EXPECT_EQ (c.getCancelButton().getX(), c.getWidth() / 2 + 5);
    EXPECT_EQ (c.getSaveButton().getHeight(), 27);

    // Every tag shows (no type filter yet), the item's tags selected; "Group tags" ticked.
    for (auto* tag : set.all())
        EXPECT_TRUE (c.getPool().getButtonForTag (tag)->isVisible()) << tag->getValue();
    // The selection comes back in name order, so Calm precedes Rock although Rock was bound first.
    EXPECT_EQ (c.getPool().getSelectedTags(), (juce::Array<KVMediaLibTag*> { calm, rock }));
    // The number is a mask in which each ticked item adds its id. 8 is "Group tags" alone, which
    // selects no type, so it hides nothing.
    EXPECT_EQ (c.getSelectedListItem(), 8);
    EXPECT_EQ (c.getListComboBox().getShownText(), "Group tags");

    kvtest::pumpFor (50);
    kvtest::writeScreenshot (*dialog, "BindTagsDialog");
}

TEST_F (Dialog, ListByAndSearchRefilterThePool)
{
    open();
    auto& c = content();
    // Calls the menu's result callback directly with item id 2, so no popup has to be opened. The
    // callback toggles that item.
    KVMulticheckedComboBox::popupMenuFinishedCallback (2, &c.getListComboBox());   // Genre
    // 8 for "Group tags" plus 2 for "Genre".
    EXPECT_EQ (c.getSelectedListItem(), 10);
    for (auto* tag : set.all())
        EXPECT_EQ (c.getPool().getButtonForTag (tag)->isVisible(), tag->getType() == "genre") << tag->getValue();

    c.getSearchTextEditor().setText ("po", true);
    // The pool refilters some time after the text changes. Rock is the one to wait for, since it
    // was visible and must vanish; Pop is visible before and after and would end the wait at once.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! c.getPool().getButtonForTag (rock)->isVisible(); }));
    EXPECT_TRUE (c.getPool().getButtonForTag (pop)->isVisible());
    EXPECT_FALSE (c.getPool().getButtonForTag (rock)->isVisible());

    // Unticking every item passes mask 0: no type filter.
    KVMulticheckedComboBox::popupMenuFinishedCallback (2, &c.getListComboBox());
    // Toggles the second item off as well, so the mask goes from 10 to 8 to 0.
    KVMulticheckedComboBox::popupMenuFinishedCallback (8, &c.getListComboBox());
    EXPECT_EQ (c.getSelectedListItem(), 0);
    EXPECT_EQ (c.getListComboBox().getShownText(), "List by...");
    // Rock, Pop and loop all contain an "o". Rock was hidden by "po", so its return shows that the
    // new text has been applied.
    c.getSearchTextEditor().setText ("o", true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return c.getPool().getButtonForTag (rock)->isVisible(); }));
    for (auto* tag : { rock, pop, loose })
        EXPECT_TRUE (c.getPool().getButtonForTag (tag)->isVisible()) << tag->getValue();
}

TEST_F (Dialog, SaveWithoutChangesSendsNothingAndCloses)
{
    open();
    // triggerClick() posts the click instead of running it, so nothing happens until closes()
    // pumps messages.
    content().getSaveButton().triggerClick();
    EXPECT_TRUE (closes());
    EXPECT_EQ (kvtest::tagRequestsUntilMark (session, 6001).joinIntoString (", "), "");
}

TEST_F (Dialog, SaveSendsOneRequestPerChangedTag)
{
    open();
    auto& pool = content().getPool();
    // Changes the button states without notifying anyone, so "Save" has to read the states
    // themselves when it is pressed.
    pool.getButtonForTag (calm)->setToggleState (false, juce::dontSendNotification);
    pool.getButtonForTag (pop)->setToggleState (true, juce::dontSendNotification);
    pool.getButtonForTag (loose)->setToggleState (true, juce::dontSendNotification);
    content().getSaveButton().triggerClick();
    EXPECT_TRUE (closes());
    // Unbinds first, then binds in the pool's order (by name: "loop" before "Pop").
    EXPECT_EQ (kvtest::tagRequestsUntilMark (session, 6002).joinIntoString (", "), "unbind 90 23, bind 90 24, bind 90 22");
}

TEST_F (Dialog, CancelAndCloseSendNothing)
{
    open();
    // Leaves a real change pending, so an empty request list proves that cancelling discards it.
    content().getPool().getButtonForTag (pop)->setToggleState (true, juce::dontSendNotification);
    content().getCancelButton().triggerClick();
    EXPECT_TRUE (closes());

    open();
    content().getPool().getButtonForTag (pop)->setToggleState (true, juce::dontSendNotification);
    dialog->closeButtonPressed();
    EXPECT_TRUE (closes());
    // Read once at the end, so it covers both ways of closing.
    EXPECT_EQ (kvtest::tagRequestsUntilMark (session, 6003).joinIntoString (", "), "");
}

} // namespace BindTagsDialogTestFile
