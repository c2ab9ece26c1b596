#pragma once

// The running application on a desktop with no tray, no status-notifier host and no
// notification service (the client meets only a session bus of the test's own): the header's
// button opens the status-bar popup, and the notices the desktop cannot show wait there.

#include "ReachableViewsFixture.h"

#include "client/app/StatusItem.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/comm/KVBNNotificationsView.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/NothingShowsIcons.h"
#include "support/PeerPointer.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"
#include "support/client/RawDb.h"

namespace kvtest
{
    /** Night Drive, with revision r900 on its master branch, made in Ardour. */
    inline const char* const nightDriveProjectList = R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200,
        "branches": [{"id": 90, "project_id": 9, "version_name": "master", "user_id": 1,
                      "revisions": [{"id": 900, "software_id": 2, "version_id": 90, "commit_date": "10", "title": "r900"}]}]}])";

    struct NoIconDesktop : public ReachableViews
    {
        void SetUp() override
        {
            ReachableViews::SetUp();
            if (IsSkipped())
                return;
            ASSERT_TRUE (bus.started);
            // The notices go to the desktop's service, which the test's bus does not have.
            KVNotificationCenter::install (nullptr);
        }

        /** The person logs in; the client meets the test's bus only, and the header offers
            the popup. */
        void startWithoutAnIcon()
        {
            ASSERT_TRUE (kvtest::nothingShowsIcons (bus.address));
            busEnv = std::make_unique<ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
            start();
            ASSERT_NE (s.app->statusItem, nullptr);
            pumpFor (800);
            ASSERT_FALSE (item().isInTray());
            ASSERT_TRUE (header().getStatusPopupButton().isShowing());
        }

        TestApplicationAccess access() { return { *s.app }; }

        /** An earlier run found Ardour in use, so the project tree shows its revisions. */
        static void markArdourUsed()
        {
            RawDb database (ClientSession::userDatabase());
            ASSERT_EQ (database.exec ("INSERT OR REPLACE INTO SOFTWARES VALUES (2, 1, 0);"), 0);
        }

        StatusItem& item()                    { return *s.app->statusItem; }
        KVBarsNotificationComponent& popup()  { return item().getPopup(); }
        KVLaunchWindowHeaderBar& header()     { return *s.app->launchWindow->getInterface()->getHeaderBar(); }

        /** A click of the person on a component of the launch window. */
        void clickInWindow (juce::Component& target)
        {
            ASSERT_TRUE (target.isShowing());
            PeerPointer pointer (*s.app->launchWindow);
            pointer.click (pointer.at (target, target.getLocalBounds().getCentre()));
            pumpFor (50);
        }

        /** The row of r900 in the Load project tree, once it offers the action (the tree is
            rebuilt whenever the service's list changes, so it is found anew each time). */
        ProjectTreeViewItem::ProjectItemComponent* revisionRowInLoadProject (const juce::String& action)
        {
            auto* list = s.app->launchWindow->getInterface()->getLoadProjectTab().getContent().getProjectList();
            if (list == nullptr)
                return nullptr;
            auto& tree = list->getTreeView();
            ProjectTreeViewItem::ProjectItemComponent* found = nullptr;
            pumpUntil ([&]
            {
                found = nullptr;
                auto* project = topRowNamed<ProjectTreeViewItem> (tree, "Night Drive", [] (ProjectTreeViewItem& r) { return r.name; });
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
                    && found->getActionCaption() == action;
            }, 10000);
            return found != nullptr && found->getActionCaption() == action ? found : nullptr;
        }

        /** The person opens the popup from the header's button. */
        void openThePopupFromTheHeader()
        {
            clickInWindow (header().getStatusPopupButton());
            ASSERT_TRUE (pumpUntil ([&] { return popup().isShowing(); }, 3000));
            pumpFor (400);   // the fade-in and the rows' layout
        }

        /** The person closes it with the same button; the press takes the popup's focus first. */
        void closeThePopupFromTheHeader()
        {
            clickInWindow (header().getStatusPopupButton());
            ASSERT_TRUE (pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
            pumpFor (500);   // a later click is a new one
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

        TrayTestLock serial;
        PrivateSessionBus bus;
        std::unique_ptr<ScopedEnv> busEnv;
    };
}
