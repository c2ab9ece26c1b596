// The notices the desktop could not show, in the status-bar popup: the newest twenty, newest at
// the top among the service's notifications, each row telling its age anew when the popup
// opens again.

#include "client/app/StatusItem.h"
#include "client/comm/KVBNNotificationsView.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/model/UtilsManager.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeReferenceData.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KeptNoticesTestFile
{

namespace
{
    struct KeptNotices : public ::testing::Test
    {
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            ASSERT_TRUE (session.logIn ("demo", 1));
        }

        void TearDown() override
        {
            StatusItem::deleteInstance();
            UtilsManager::deleteInstance();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        /** The notices of the popup's rows, top first ("-" for a service notification's row). */
        static juce::StringArray rows()
        {
            juce::StringArray texts;
            auto& tree = StatusItem::getInstance()->getPopup().getNotificationsView().getTree();
            for (int i = 0; i < tree.getRootItem()->getNumSubItems(); ++i)
            {
                auto* kept = dynamic_cast<KVBNKeptNoticeItem*> (tree.getRootItem()->getSubItem (i));
                texts.add (kept == nullptr ? juce::String ("-") : kept->getTitle() + " " + kept->getText());
            }
            return texts;
        }

        /** What the top row shows, once the tree has made it. */
        static juce::String topRowText()
        {
            auto& tree = StatusItem::getInstance()->getPopup().getNotificationsView().getTree();
            auto* top = dynamic_cast<KVBNKeptNoticeItem*> (tree.getRootItem()->getSubItem (0));
            kvtest::pumpUntil ([top] { return top != nullptr && top->getComponent() != nullptr && top->getComponent()->isShowing(); }, 3000);
            return top != nullptr && top->getComponent() != nullptr ? top->getComponent()->getRowText().trim() : juce::String();
        }

        KVAppLookAndFeel look;
        kvtest::ClientSession session;
        FakeReferenceData reference { session.service };
    };
}

TEST_F (KeptNotices, TheNewestTwentyAreRowsAmongTheNotificationsAndTellTheirAgeAnew)
{
    auto& item = *StatusItem::getInstance();
    auto& popup = item.getPopup();
    auto& kept = item.getKeptNotices();
    EXPECT_FALSE (kept.hasUnseen());

    kept.add ("Success!", "Revision pulled");
    reference.addNotification (601, FakeReferenceData::notificationJson (601, "new_comment", "{}"));
    UtilsManager::getInstance()->getNotifications();
    for (int i = 1; i <= 21; ++i)
        kept.add ("Oops!", "failure " + juce::String (i));
    EXPECT_TRUE (kept.hasUnseen());
    ASSERT_EQ (kept.getNotices().size(), KVKeptNotices::maxKept);
    EXPECT_EQ (kept.getNotices().front().text, "failure 2");

    // Opened, the popup shows them on its notification list and they count as seen.
    item.togglePopup();
    ASSERT_TRUE (popup.isShowing());
    EXPECT_EQ (topRowText(), "Oops! failure 21");
    EXPECT_TRUE (popup.getNotificationsButton().getToggleState());
    EXPECT_FALSE (kept.hasUnseen());
    const auto shown = rows();
    ASSERT_EQ (shown.size(), 21) << shown.joinIntoString (" / ");
    EXPECT_EQ (shown[0], "Oops! failure 21");
    EXPECT_EQ (shown[19], "Oops! failure 2");
    EXPECT_EQ (shown[20], "-") << "the service's notification, older than the failures";
    EXPECT_FALSE (shown.contains ("Success! Revision pulled")) << "the oldest notice went";
    kvtest::writeScreenshot (popup, "StatusPopup-KeptNotices");

    // A notice that comes while the list is open is seen at once.
    kept.add ("Success!", "New revision is registered");
    EXPECT_EQ (topRowText(), "Success! New revision is registered");
    EXPECT_FALSE (kept.hasUnseen());

    // Opened again a while later, the rows tell their new age.
    item.hide();
    auto* newest = dynamic_cast<KVBNKeptNoticeItem*> (popup.getNotificationsView().getTree().getRootItem()->getSubItem (0));
    ASSERT_NE (newest, nullptr);
    ASSERT_NE (newest->getComponent(), nullptr);
    const auto before = newest->getComponent()->getDateText();
    juce::Thread::sleep (1100);
    item.togglePopup();
    ASSERT_TRUE (popup.isShowing());
    EXPECT_NE (newest->getComponent()->getDateText(), before);
    EXPECT_TRUE (newest->getComponent()->getDateText().endsWith (" ago"));
    item.hide();
}

} // namespace KeptNoticesTestFile
