// A push from the Load project tree, through the running application, on a desktop with no
// tray, no status-notifier host and no notification service: the push popup waits for a
// title, and the push's progress and its end (a failure, then "Success!") are found in the
// status-bar popup that the header's button opens.

#include "ReachableViewsFixture.h"

#include "client/app/StatusItem.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/comm/KVBNNotificationsView.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/net/TaskComponent.h"
#include "client/projects/IProjectManager.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"
#include "support/PeerPointer.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"
#include "support/client/RawDb.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PushEndsWithoutATrayTestFile
{

namespace
{
    /** Night Drive, with revision r900 on its master branch, made in Ardour. */
    const char* const projectList = R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200,
        "branches": [{"id": 90, "project_id": 9, "version_name": "master", "user_id": 1,
                      "revisions": [{"id": 900, "software_id": 2, "version_id": 90, "commit_date": "10", "title": "r900"}]}]}])";

    struct PushEndsWithoutATray : public kvtest::ReachableViews
    {
        ~PushEndsWithoutATray() override
        {
            // Every popup goes the way the user closes it, before the application does.
            for (auto* popup : openPopups())
                popup->dismiss();
            kvtest::pumpUntil ([] { return openPopups().empty(); }, 5000);
            s.app.reset();
        }

        void SetUp() override
        {
            ReachableViews::SetUp();
            if (IsSkipped())
                return;
            ASSERT_TRUE (bus.started);
            // The notices go to the desktop's service, which the test's bus does not have.
            KVNotificationCenter::install (nullptr);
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

        StatusItem& item()                    { return *s.app->statusItem; }
        KVBarsNotificationComponent& popup()  { return item().getPopup(); }
        KVLaunchWindowHeaderBar& header()     { return *s.app->launchWindow->getInterface()->getHeaderBar(); }

        /** A click of the person on a component of the launch window. */
        void clickInWindow (juce::Component& target)
        {
            ASSERT_TRUE (target.isShowing());
            kvtest::PeerPointer pointer (*s.app->launchWindow);
            pointer.click (pointer.at (target, target.getLocalBounds().getCentre()));
            kvtest::pumpFor (50);
        }

        /** The texts of the popup's notice rows that the desktop did not show, newest first. */
        juce::StringArray keptRowTexts()
        {
            juce::StringArray texts;
            auto& tree = popup().getNotificationsView().getTree();
            for (int i = 0; tree.getRootItem() != nullptr && i < tree.getRootItem()->getNumSubItems(); ++i)
                if (auto* kept = dynamic_cast<KVBNKeptNoticeItem*> (tree.getRootItem()->getSubItem (i)))
                    if (auto* shown = tree.getItemComponent (kept); shown != nullptr && shown->isShowing())
                        if (auto* row = findDescendantOfClass<KVNotificationListItemComponent> (*shown))
                            texts.add (row->getRowText().trim());
            return texts;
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
            auto* rowComponent = revisionRowInLoadProject();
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

        /** The row of r900 in the Load project tree, once it offers "Push" (the tree is
            rebuilt whenever the service's list changes, so it is found anew each time). */
        ProjectTreeViewItem::ProjectItemComponent* revisionRowInLoadProject()
        {
            auto* list = s.app->launchWindow->getInterface()->getLoadProjectTab().getContent().getProjectList();
            if (list == nullptr)
                return nullptr;
            auto& tree = list->getTreeView();
            ProjectTreeViewItem::ProjectItemComponent* found = nullptr;
            kvtest::pumpUntil ([&]
            {
                found = nullptr;
                auto* project = kvtest::topRowNamed<ProjectTreeViewItem> (tree, "Night Drive", [] (ProjectTreeViewItem& r) { return r.name; });
                if (project == nullptr || project->getNumSubItems() == 0)
                    return false;
                project->setOpen (true);   // as its row's arrow opens it
                auto* branch = static_cast<ProjectTreeViewItem*> (project->getSubItem (0));
                if (branch->getNumSubItems() == 0)
                    return false;
                branch->setOpen (true);
                auto* revision = static_cast<ProjectTreeViewItem*> (branch->getSubItem (0));
                found = revision->getItemComponent();
                return found != nullptr && found->isShowing() && found->getActionButton() != nullptr
                    && found->getActionCaption() == "Push";
            }, 10000);
            return found != nullptr && found->getActionCaption() == "Push" ? found : nullptr;
        }

        /** The person opens the popup from the header's button; it shows its notice rows. */
        void openThePopupFromTheHeader()
        {
            clickInWindow (header().getStatusPopupButton());
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
            kvtest::pumpFor (400);   // the fade-in and the rows' layout
        }

        /** The person closes it with the same button; the press takes the popup's focus first. */
        void closeThePopupFromTheHeader()
        {
            clickInWindow (header().getStatusPopupButton());
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
            kvtest::pumpFor (500);   // a later click is a new one
        }

        kvtest::TrayTestLock serial;
        kvtest::PrivateSessionBus bus;
        std::unique_ptr<kvtest::ScopedEnv> busEnv;
    };
}

TEST_F (PushEndsWithoutATray, NextWaitsForATitleAndThePushesEndsAreInThePopupTheHeaderOpens)
{
    projects.setProjectList (projectList);
    projects.setUploadDelayMs (300);
    const auto folder = s.session.productFolder().getParentDirectory().getChildFile ("Music/Night Drive");
    ASSERT_TRUE (folder.getChildFile ("audio").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Night Drive.ardour").replaceWithText ("<Session name=\"Night Drive\"/>"));
    ASSERT_TRUE (folder.getChildFile ("audio/take.wav").replaceWithText ("take two"));

    // The client meets the test's bus only: no status-notifier watcher, no notification service.
    busEnv = std::make_unique<kvtest::ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
    auto access = start();
    ASSERT_NE (s.app->statusItem, nullptr);
    kvtest::pumpFor (800);
    ASSERT_FALSE (item().isInTray());
    ASSERT_TRUE (header().getStatusPopupButton().isShowing());
    EXPECT_FALSE (header().getNewNoticeMark().isVisible());

    // An earlier run found Ardour in use, and a pull left the revision in the folder.
    kvtest::RawDb database (kvtest::ClientSession::userDatabase());
    ASSERT_EQ (database.exec ("INSERT OR REPLACE INTO SOFTWARES VALUES (2, 1, 0);"), 0);
    ASSERT_EQ (database.exec ("INSERT INTO TRACKEDBRANCHES VALUES (90, 2, '" + folder.getFullPathName().toStdString() + "', 'h', 900, '', 0);"), 0);

    access.openProjectTree();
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
