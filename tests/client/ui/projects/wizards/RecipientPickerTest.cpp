// The recipient picker, run modally under Xvfb with the application's contact tiles: what
// "Done", the close button and Escape give back, and where the window may be dragged.

#include "WizardTestSupport.h"

#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RecipientPickerTestFile
{

namespace
{
    struct RecipientPicker : public ::testing::Test
    {
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            ASSERT_TRUE (session.logIn ("demo", 1));
            session.users.setContacts ("[" + FakeUsers::userJson (7, "carol") + "," + FakeUsers::userJson (3, "alice") + ","
                                       + FakeUsers::userJson (5, "bob") + "]");
            contacts = UserInfoManager::getInstance()->GetContacts();
            ASSERT_EQ (contacts.size(), 3u);

            // The contact tiles, as the application installs them.
            KVNSPAddRecipientsDialog::setContactPickerFactory ([] (const juce::String& caption, const std::vector<KVUser*>* users)
            {
                auto collection = std::make_unique<KVContactsCollectionComponent> (KVContactsCollectionInfo::Grid, caption, users);
                auto* shown = collection.get();
                return KVNSPAddRecipientsDialog::ContactPicker { std::move (collection), [shown] { return shown->getChosenContacts(); } };
            });
        }

        void TearDown() override
        {
            KVNSPAddRecipientsDialog::setContactPickerFactory (nullptr);
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        static KVContactsCollection& tiles (KVNSPAddRecipientsDialog& dialog)
        {
            auto& collection = dynamic_cast<KVContactsCollectionComponent&> (dialog.getContent().getContactPicker());
            return dynamic_cast<KVContactsCollection&> (collection.getView());
        }

        /** Runs the picker's modal loop; the action runs inside it, once the picker is modal. */
        template <typename Action>
        static void runModally (KVNSPAddRecipientsDialog& dialog, Action&& action)
        {
            bool ran = false;
            juce::MessageManager::callAsync ([&]
            {
                ran = true;
                EXPECT_TRUE (dialog.isCurrentlyModal());
                EXPECT_TRUE (dialog.isVisible());
                action();
                EXPECT_FALSE (dialog.isCurrentlyModal());
                if (dialog.isCurrentlyModal())
                    dialog.exitModalState (0);
            });
            dialog.runModalLoop();
            EXPECT_TRUE (ran);
        }

        KVAppLookAndFeel look;
        kvtest::ClientSession session;
        std::vector<KVUser*> contacts;
    };
}

TEST_F (RecipientPicker, DoneReturnsTheTickedUsersInListOrder)
{
    KVNSPAddRecipientsDialog dialog (&contacts);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getName(), "Add recipients");
    EXPECT_EQ (dialog.getTitleBarHeight(), KVNSPAddRecipientsDialog::TITLE_BAR_HEIGHT);
    EXPECT_EQ (KVNSPAddRecipientsDialog::TITLE_BAR_HEIGHT, 30);

    auto& content = dialog.getContent();
    EXPECT_EQ (content.getWidth(), 300);
    EXPECT_EQ (content.getHeight(), 370);
    const auto done = content.getDoneButton().getBounds();
    EXPECT_EQ (done.getHeight(), 27);
    EXPECT_EQ (done.getRight(), 300 - 19);
    EXPECT_EQ (done.getY(), 370 - 46);
    EXPECT_EQ (content.getContactPicker().getBounds(), juce::Rectangle<int> (19, 0, done.getRight() - 19, done.getY() - 9));
    EXPECT_EQ (tiles (dialog).getNumTiles(), 3);

    runModally (dialog, [&]
    {
        // Ticked last-first; the answer keeps the list's order.
        tiles (dialog).getTile (2)->setToggleState (true, juce::sendNotificationSync);
        tiles (dialog).getTile (0)->setToggleState (true, juce::sendNotificationSync);
        kvtest::writeScreenshot (dialog, "RecipientPicker");
        EXPECT_FALSE (dialog.doneClicked);
        kvtest::click (content.getDoneButton());
    });
    EXPECT_TRUE (dialog.doneClicked);
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getChosenRecipients(), (std::vector<KVUser*> { contacts[0], contacts[2] }));
}

TEST_F (RecipientPicker, CloseButtonAndEscapeLeaveDoneClickedFalse)
{
    const std::vector<std::pair<const char*, std::function<void (KVNSPAddRecipientsDialog&)>>> ways {
        { "close button", [] (KVNSPAddRecipientsDialog& d) { kvtest::click (*d.getCloseButton()); } },
        { "Escape", [] (KVNSPAddRecipientsDialog& d) { EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "close()", [] (KVNSPAddRecipientsDialog& d) { d.close(); } },
    };

    // Named members rather than a structured binding: C++17 does not let the lambda below
    // capture a binding.
    for (const auto& way : ways)
    {
        const auto& closeIt = way.second;
        SCOPED_TRACE (way.first);
        KVNSPAddRecipientsDialog dialog (&contacts);
        ASSERT_NE (dialog.getCloseButton(), nullptr);
        runModally (dialog, [&]
        {
            tiles (dialog).getTile (1)->setToggleState (true, juce::sendNotificationSync);
            closeIt (dialog);
            kvtest::pumpFor (20);
            EXPECT_FALSE (dialog.isCurrentlyModal());
        });
        EXPECT_FALSE (dialog.doneClicked);
        EXPECT_FALSE (dialog.isVisible());
    }
}

TEST_F (RecipientPicker, ANullListOffersTheContactsAndAListExactlyItsUsers)
{
    KVNSPAddRecipientsDialog fromContacts (nullptr);
    EXPECT_EQ (tiles (fromContacts).getNumTiles(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tiles (fromContacts).getTile (i)->getTileUser(), contacts[(size_t) i]);

    const std::vector<KVUser*> one { contacts[1] };
    KVNSPAddRecipientsDialog fromList (&one);
    ASSERT_EQ (tiles (fromList).getNumTiles(), 1);
    EXPECT_EQ (tiles (fromList).getTile (0)->getTileUser(), contacts[1]);

    // Done with nothing ticked is an empty choice, not a cancel.
    runModally (fromList, [&] { kvtest::click (fromList.getContent().getDoneButton()); });
    EXPECT_TRUE (fromList.doneClicked);
    EXPECT_TRUE (fromList.getChosenRecipients().empty());
}

TEST_F (RecipientPicker, DraggingKeepsTheWholeWindowOnScreen)
{
    // The window follows the live pointer (moved for real on the X server), as it does for a
    // person's drag; the press that starts the drag is on the content's background.
    KVNSPAddRecipientsDialog dialog (&contacts);
    runModally (dialog, [&]
    {
        auto& content = dialog.getContent();
        const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (dialog.getScreenBounds())->userArea;
        const auto dragTo = [&] (juce::Point<int> pointer)
        {
            dialog.mouseDown (kvtest::ProjectViews::mouseEvent (content, { 150, 100 }, 1, false).getEventRelativeTo (&dialog));
            juce::Desktop::setMousePosition (pointer);
            dialog.mouseDrag (kvtest::ProjectViews::mouseEvent (content, { 151, 101 }, 1, true).getEventRelativeTo (&dialog));
        };

        for (const auto corner : { screen.getTopLeft(), screen.getBottomRight() - juce::Point<int> (1, 1),
                                   screen.getBottomLeft() - juce::Point<int> (0, 1), screen.getTopRight() - juce::Point<int> (1, 0) })
        {
            SCOPED_TRACE (corner.toString());
            dragTo (corner);
            EXPECT_TRUE (screen.contains (dialog.getScreenBounds())) << dialog.getScreenBounds().toString();
        }

        // Within the screen the press point stays under the pointer.
        dragTo (screen.getCentre());
        const auto pressPoint = content.localPointToGlobal (juce::Point<int> (150, 100));
        EXPECT_LE (pressPoint.getDistanceFrom (screen.getCentre()), 1);
        dialog.close();
    });
    EXPECT_FALSE (dialog.doneClicked);
}

} // namespace RecipientPickerTestFile
