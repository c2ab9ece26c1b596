// A push from the Load project tree, through the running application, on a desktop with no
// tray, no status-notifier host and no notification service: the push popup waits for a
// title, and the push's progress and its end (a failure, then "Success!") are found in the
// status-bar popup that the header's button opens.

#include "NoIconDesktopFixture.h"

#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PushEndsWithoutATrayTestFile
{

namespace
{
    struct PushEndsWithoutATray : public kvtest::NoIconDesktop
    {
        ~PushEndsWithoutATray() override
        {
            // Every popup goes the way the user closes it, before the application does.
            for (auto* popup : openPopups())
                popup->dismiss();
            kvtest::pumpUntil ([] { return openPopups().empty(); }, 5000);
            s.app.reset();
        }

        static std::vector<KVPopupDialog*> openPopups()
        {
            std::vector<KVPopupDialog*> found;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)); popup != nullptr && popup->isVisible())
                    found.push_back (popup);
            return found;
        }

        /** The task row with that status, in the popup. */
        static TaskComponent* taskRowSaying (const juce::String& status)
        {
            if (auto* panel = TaskPanel::getInstanceWithoutCreating())
                for (int i = 0; i < panel->getNumRows(); ++i)
                    if (auto* row = panel->getRow (i); row != nullptr && row->getStatusLabel().getText() == status)
                        return row;
            return nullptr;
        }

        /** The person pushes the revision from its row's "Push" button, types the title and
            presses "Next"; the first time, "Next" is pressed before typing. */
        void pushFromTheTree (const juce::String& title, bool firstTryWithoutATitle)
        {
            auto* rowComponent = revisionRowInLoadProject ("Push");
            ASSERT_NE (rowComponent, nullptr);
            clickInWindow (*rowComponent->getActionButton());

            KVCreateOrSelectProjectBranchComponent* form = nullptr;
            ASSERT_TRUE (kvtest::pumpUntil ([&]
            {
                const auto popups = openPopups();
                form = popups.size() == 1 ? findDescendantOfClass<KVCreateOrSelectProjectBranchComponent> (*popups[0]) : nullptr;
                return form != nullptr && form->isShowing();
            }, 5000));
            ASSERT_EQ (form->getForm(), KVCreateOrSelectProjectBranchComponent::Form::push);
            auto& dialog = *openPopups()[0];
            kvtest::PeerPointer pointer (dialog);
            auto& next = form->getDoneButton();
            ASSERT_EQ (next.getButtonText(), "Next");

            if (firstTryWithoutATitle)
            {
                // No title: "Next" looks disabled, says why, and pressing it pushes nothing.
                pointer.click (pointer.at (next, next.getLocalBounds().getCentre()));
                kvtest::pumpFor (300);
                EXPECT_FALSE (next.isEnabled());
                EXPECT_LT (next.getAlpha(), 0.5f);
                EXPECT_EQ (next.getTooltip(), "Enter a title for the revision first");
                EXPECT_TRUE (projects.posts().empty());
                EXPECT_EQ (openPopups().size(), 1u) << "the popup stays for the title";
                kvtest::writeScreenshot (dialog, "PushPopup-NextWaitsForATitle");
            }

            auto& titleEditor = form->getTitleEditor();
            pointer.click (pointer.at (titleEditor, titleEditor.getLocalBounds().getCentre()));
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return titleEditor.hasKeyboardFocus (true); }, 3000));
            for (auto c : title)
                pointer.key (juce::KeyPress ((int) c, 0, c));
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return next.isEnabled(); }, 3000)) << titleEditor.getText();
            EXPECT_EQ (next.getAlpha(), 1.0f);
            EXPECT_TRUE (next.getTooltip().isEmpty());

            pointer.click (pointer.at (next, next.getLocalBounds().getCentre()));
            ASSERT_TRUE (kvtest::pumpUntil ([] { return openPopups().empty(); }, 5000)) << "Next pushes and closes the popup";
        }

    };
}

TEST_F (PushEndsWithoutATray, NextWaitsForATitleAndThePushesEndsAreInThePopupTheHeaderOpens)
{
    projects.setProjectList (kvtest::nightDriveProjectList);
    projects.setUploadDelayMs (300);
    const auto folder = s.session.productFolder().getParentDirectory().getChildFile ("Music/Night Drive");
    ASSERT_TRUE (folder.getChildFile ("audio").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Night Drive.ardour").replaceWithText ("<Session name=\"Night Drive\"/>"));
    ASSERT_TRUE (folder.getChildFile ("audio/take.wav").replaceWithText ("take two"));

    // The client meets the test's bus only: no status-notifier watcher, no notification service.
    ASSERT_NO_FATAL_FAILURE (startWithoutAnIcon());
    EXPECT_FALSE (header().getNewNoticeMark().isVisible());

    // An earlier run found Ardour in use, and a pull left the revision in the folder.
    ASSERT_NO_FATAL_FAILURE (markArdourUsed());
    kvtest::RawDb database (kvtest::ClientSession::userDatabase());
    ASSERT_EQ (database.exec ("INSERT INTO TRACKEDBRANCHES VALUES (90, 2, '" + folder.getFullPathName().toStdString() + "', 'h', 900, '', 0);"), 0);

    access().openProjectTree();
    IProjectManager::GetManager()->updateProjectsInfo();   // as Load project asks for the list

    // The first push fails at its registration: its row stays, failed, and the failure notice,
    // which no desktop service shows, waits in the popup; the header's button tells of it.
    projects.setRegistrationReply (R"({"success": false, "errorDescription": "Server busy"})");
    ASSERT_NO_FATAL_FAILURE (pushFromTheTree ("Take two", true));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ProgressBarPanel::getInstanceWithoutCreating() != nullptr
                                                 && ProgressBarPanel::getInstanceWithoutCreating()->isShowing(); }, 5000))
        << "the push's ring is in the header";
    ASSERT_TRUE (kvtest::pumpUntil ([] { return taskRowSaying ("Failed") != nullptr; }, 20000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return header().getNewNoticeMark().isShowing(); }, 5000));

    ASSERT_NO_FATAL_FAILURE (openThePopupFromTheHeader());
    EXPECT_TRUE (popup().getNotificationsButton().getToggleState()) << "it opens on the notices";
    EXPECT_TRUE (taskRowSaying ("Failed")->isShowing());
    EXPECT_EQ (keptRowTexts(), juce::StringArray ("Oops! Something went wrong creating your revision, please try again, it'll work for sure :)"));
    EXPECT_FALSE (header().getNewNoticeMark().isVisible()) << "seen";
    kvtest::writeScreenshot (popup(), "StatusPopup-APushFailedWithoutATray");
    ASSERT_NO_FATAL_FAILURE (closeThePopupFromTheHeader());

    // Pushed again, it is registered: the row closes and "Success!" waits in the popup.
    projects.setRegistrationReply ("");
    ASSERT_NO_FATAL_FAILURE (pushFromTheTree ("Take three", false));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return header().getNewNoticeMark().isShowing(); }, 20000));
    ASSERT_EQ (projects.registrations().size(), 2u);
    EXPECT_EQ (projects.registrations()[1].description["title"].toString(), "Take three");

    ASSERT_NO_FATAL_FAILURE (openThePopupFromTheHeader());
    EXPECT_TRUE (popup().getNotificationsButton().getToggleState());
    EXPECT_EQ (keptRowTexts(), juce::StringArray ({ "Success! New revision is registered",
                                                    "Oops! Something went wrong creating your revision, please try again, it'll work for sure :)" }));
    kvtest::writeScreenshot (popup(), "StatusPopup-APushEndedWithoutATray");
    ASSERT_NO_FATAL_FAILURE (closeThePopupFromTheHeader());
    EXPECT_FALSE (header().getNewNoticeMark().isVisible());
}

} // namespace PushEndsWithoutATrayTestFile
