// The status-bar popup against the fake service: its size for the tabs, tasks and notification
// rows, its state line, the rows' buttons and clicks.

#include "client/app/StatusItem.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/comm/KVBNNotificationsView.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/model/UtilsManager.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeMembers.h"
#include "support/client/FakeReferenceData.h"
#include "support/client/ModalCloser.h"
#include "support/client/RecordedAlerts.h"
#include "support/client/RecordingTabsPanel.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NotificationViewsTestFile
{

namespace
{
    /** A task that runs until it is ended, with its row in the task panel. */
    struct IdleTask : public ServerTask
    {
        // The worker and its row are made here, so the constructor alone puts a busy task into the
        // panel. Its thread polls the exit flag every 2 ms and does nothing else, which means the
        // task count in a test changes only when the test ends a row.
        IdleTask() : ServerTask ("idle", downloadProgress, nullptr, {}, -1)
        {
            worker = new ThreadPassingAnyFunction ([] { while (! juce::Thread::currentThreadShouldExit()) juce::Thread::sleep (2); },
                                                   "IdleTask", false);
            row = new TaskComponent (this);
            TaskPanel::getInstance()->addTask (row);
        }
        // Deletes the task itself, so an IdleTask must come from new and no pointer to it may be
        // used after an abort. The tests that keep such pointers in a vector never read them back.
        void abort() override { delete this; }
    };

    // Builds a finished single click at the component's origin. The component is both the receiver
    // and the originator, press and event share one time stamp, and the drag flag is off; only the
    // modifiers tell a left click from a right one.
    juce::MouseEvent clickOn (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, 1, false);
    }

    // Gives each test a logged-in session, a fake reference service and a popup that is created on
    // first use. The singletons outlive a single test unless they are deleted, so TearDown removes
    // them and the next test starts with no tasks, rows or expanded state left over.
    struct StatusPopup : public ::testing::Test
    {
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            // The popup gets its task panel through this callback. With create false the answer
            // may be null, so merely asking whether there are tasks does not bring a panel into
            // being.
            KVBarsNotificationComponent::setTaskPanelSource ([] (bool create) -> juce::Component*
                                                             { return create ? TaskPanel::getInstance() : TaskPanel::getInstanceWithoutCreating(); });
            ASSERT_TRUE (session.logIn ("demo", 1));
        }

        // Runs before the fixture's members are destroyed, so the session and the fake service
        // still exist while the singletons are taken down.
        void TearDown() override
        {
            // Idle tasks never finish by themselves, so their rows have to be ended before the
            // panel is deleted. The getter that does not create keeps a test without tasks from
            // building a panel just to remove it.
            if (auto* panel = TaskPanel::getInstanceWithoutCreating())
                while (panel->getNumRows() > 0)
                    panel->endFirstOne();
            StatusItem::deleteInstance();
            TaskPanel::deleteInstance();
            ProgressBarPanel::deleteInstance();
            UtilsManager::deleteInstance();
            ProjectManager::deleteInstance();
            KVBarsNotificationComponent::setTaskPanelSource (nullptr);
            // JUCE holds only a pointer to the default look. It has to let go of this one here,
            // because the member is destroyed soon after TearDown returns.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        // Stores count notifications on the fake service and has the manager fetch them. Ids go on
        // from earlier calls: one notification gets 600, two more get 601 and 602. Since next
        // starts at 0 and grows by count, a test can also read it as the number added so far.
        void addNotifications (int count, const std::string& type = "new_comment", const std::string& content = "{}")
        {
            for (int i = 0; i < count; ++i)
                reference.addNotification (600 + next + i, FakeReferenceData::notificationJson (600 + next + i, type, content));
            next += count;
            UtilsManager::getInstance()->getNotifications();
            kvtest::pumpFor (10);
        }

        KVBarsNotificationComponent& popup()  { return StatusItem::getInstance()->getPopup(); }

        /** Opens the notifications tab and lays the rows out, as the popup does when shown. */
        void showNotificationsTab()
        {
            popup().getNotificationsButton().triggerClick();
            kvtest::pumpFor (20);
            // The rows must be brought up to date before the bounds, because the popup's height is
            // worked out from the total height of the rows.
            popup().getNotificationsView().update();
            popup().updateBounds();
            kvtest::pumpFor (20);
        }

        // Finds the component of a popup row, counted from the newest notification at 0. An index
        // without a row gives null, as does an item of another type, so callers check the result.
        // The tab must have been shown first, or there may be no rows to look in.
        KVBNNotificationsItemComponent* rowComponent (int index)
        {
            auto* item = dynamic_cast<KVBNNotificationsItem*> (popup().getNotificationsView().getTree().getRootItem()->getSubItem (index));
            return item != nullptr ? item->getComponent() : nullptr;
        }

        // Declared first and so destroyed last, after the session and everything that might still
        // draw with it.
        KVAppLookAndFeel look;
        kvtest::ClientSession session;
        // Built on the session's service, so it has to stay below session in this list.
        FakeReferenceData reference { session.service };
        int next = 0;
    };
}

TEST_F (StatusPopup, SizeFollowsTheTabTheTasksAndTheRows)
{
    auto& p = popup();
    p.updateBounds();
    EXPECT_EQ (p.getWidth(), 363);
    EXPECT_EQ (p.getDownloadsView().getY(), 50);
    // The popup starts on the Sounds tab: 50 above the content plus 548 for the library, 598 in
    // all. The same sum must come back at the end, whatever the notifications tab needed
    // meanwhile.
    EXPECT_EQ (p.getHeight(), 50 + 548) << "Sounds, the tab it opens with";

    showNotificationsTab();
    EXPECT_EQ (p.getHeight(), 50 + 26 + 47) << "no tasks, no notifications";
    EXPECT_FALSE (p.getNotificationsView().isVisible());

    // The numbers are totals, not steps. With next at 0, 1 and 3, the rounds add 1, 2 and 9
    // notifications.
    for (int wanted : { 1, 3, 12 })
    {
        addNotifications (wanted - next);
        showNotificationsTab();
        auto& view = p.getNotificationsView();
        ASSERT_EQ (view.getNumItems(), wanted);
        const int rows = view.getTotalHeightOfAllItems();
        EXPECT_GT (rows, 0);
        // The view asks for its rows plus 32, up to 350. Rows of 100 would give 50 + 26 + 132 + 47
        // = 255; once the rows pass 318 the popup stays at 473.
        EXPECT_EQ (p.getHeight(), 50 + 26 + juce::jmin (rows + 32, 350) + 47) << wanted;
        EXPECT_TRUE (view.isVisible());
        EXPECT_EQ (view.getCountLabel().getText(), juce::String (wanted) + " unread");
    }
    EXPECT_EQ (p.getHeight(), 50 + 26 + 350 + 47) << "many rows scroll inside the view";
    kvtest::writeScreenshot (p, "StatusPopupNotifications");

    p.getSoundsButton().triggerClick();
    kvtest::pumpFor (20);
    EXPECT_EQ (p.getHeight(), 50 + 548);
    EXPECT_TRUE (p.getMediaLibraryView().isVisible());
    EXPECT_FALSE (p.getNotificationsView().isVisible());
    kvtest::writeScreenshot (p, "StatusPopupSounds");
}

TEST_F (StatusPopup, StateLineAndMoreButtonFollowTheTasks)
{
    auto& p = popup();
    EXPECT_EQ (p.getStateLine(), "Ready to roll");
    EXPECT_FALSE (p.getBusyIndicator().isVisible());

    std::vector<IdleTask*> tasks;
    tasks.push_back (new IdleTask());
    kvtest::pumpFor (20);
    EXPECT_EQ (p.getStateLine(), "Working on your files");
    EXPECT_TRUE (p.getBusyIndicator().isVisible());

    // Makes six tasks with the first one. The collapsed list shows three of them in its 165
    // pixels, which leaves three for the button's text.
    for (int i = 0; i < 5; ++i)
        tasks.push_back (new IdleTask());
    showNotificationsTab();
    p.resized();
    EXPECT_EQ (p.getDownloadsView().getHeight(), 165);
    // Comes to 338: the 123 of an empty notifications tab, 165 for the tasks and a further 50 that
    // is there while the list is cut short.
    EXPECT_EQ (p.getHeight(), 50 + 165 + 26 + 47 + 50);
    ASSERT_TRUE (p.getMoreButton().isVisible());
    EXPECT_EQ (p.getMoreButton().getText(), "Show 3 more");

    // Expanding gives the room to the tasks: both tab views are hidden and the list grows past
    // 165. The next click must bring back the same button text as before.
    p.getMoreButton().triggerClick();
    kvtest::pumpFor (10);
    EXPECT_TRUE (p.isExpanded());
    EXPECT_EQ (p.getMoreButton().getText(), "Hide all tasks");
    EXPECT_FALSE (p.getNotificationsView().isVisible());
    EXPECT_FALSE (p.getMediaLibraryView().isVisible());
    EXPECT_GT (p.getDownloadsView().getHeight(), 165);

    p.getMoreButton().triggerClick();
    kvtest::pumpFor (10);
    EXPECT_EQ (p.getMoreButton().getText(), "Show 3 more");

    // Expanded once more on purpose, so that the tasks drop to three while the popup is open wide.
    // It then has to fold by itself, since the button that would do it disappears.
    p.getMoreButton().triggerClick();
    kvtest::pumpFor (10);
    auto* panel = TaskPanel::getInstance();
    while (panel->getNumRows() > 3)
        panel->endFirstOne();
    p.resized();
    EXPECT_FALSE (p.isExpanded());
    EXPECT_FALSE (p.getMoreButton().isVisible());

    while (panel->getNumRows() > 0)
        panel->endFirstOne();
    kvtest::pumpFor (20);
    EXPECT_EQ (p.getStateLine(), "Ready to roll");
}

TEST_F (StatusPopup, OpensUnderTheIconOrAtThePointerAndClosesOnTheSecondClick)
{
    auto* item = StatusItem::getInstance();
    item->togglePopup();
    ASSERT_TRUE (popup().isShowing());
    EXPECT_TRUE (item->isHighlighted());
    EXPECT_EQ (popup().getWidth(), 363);
    // The height settles only after some messages have run, so it is waited for and not read
    // straight after the toggle.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().getHeight() == 50 + 548; }));

    // The pointer is read from the desktop because its place differs between machines. The
    // expected position is then worked out by the same static function, with nothing given for the
    // icon and the popup's width of 363.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    EXPECT_EQ (popup().getPosition(), StatusItem::popupPosition ({}, 363, mouse));
    kvtest::pumpFor (350);   // the fade-in, for the picture
    kvtest::writeScreenshot (popup(), "StatusPopup");

    item->togglePopup();
    EXPECT_FALSE (popup().isShowing());
    EXPECT_FALSE (item->isHighlighted());
}

TEST_F (StatusPopup, RowsOfferTheirButtonsAndAcceptAnsweresTheServer)
{
    FakeMembers members { session.service };
    members.addInvitation (77, 5, 2, 1);
    // The manager has to know invitation 77 before the row's Accept is pressed; the notification
    // itself carries only the id.
    ASSERT_TRUE (ProjectManager::getInstance()->getInvites());

    addNotifications (1, "project_invitation", R"({"invite_id":77,"project_title":"Tape","sender_username":"mira"})");
    addNotifications (1, "project_application", R"({"project_id":5})");
    addNotifications (1, "new_comment", R"({"sender_username":"mira"})");
    showNotificationsTab();

    // Newest first: the comment, the application, the invitation.
    auto* comment = rowComponent (0);
    auto* application = rowComponent (1);
    auto* invitation = rowComponent (2);
    ASSERT_NE (comment, nullptr);
    ASSERT_NE (application, nullptr);
    ASSERT_NE (invitation, nullptr);

    comment->showButtons();
    EXPECT_TRUE (comment->getPanel().isVisible());
    EXPECT_EQ (comment->getPanel().getWidth(), comment->getWidth() / 2);
    EXPECT_FALSE (comment->getAcceptButton().isVisible());
    EXPECT_FALSE (comment->getPullButton().isVisible());

    // Must exist before the buttons are pressed, so that an alert is noted as text.
    kvtest::RecordedAlerts alerts;
    application->showButtons();
    ASSERT_TRUE (application->getDeclineButton().isVisible());
    // The application's content has a project_id but no invite_id, so declining finds no
    // invitation to answer and ends in the alert.
    application->getDeclineButton().triggerClick();
    kvtest::pumpFor (10);
    EXPECT_EQ (alerts.shown, juce::StringArray ("Error!|Invalid invite in notification"));

    invitation->showButtons();
    ASSERT_TRUE (invitation->getAcceptButton().isVisible());
    invitation->getAcceptButton().triggerClick();
    kvtest::pumpFor (10);
    EXPECT_TRUE (members.invitationIds().empty()) << "the invitation was accepted on the service";
    EXPECT_FALSE (invitation->getPanel().isVisible());
    // Still the one alert from the declined application, which shows that accepting raised none of
    // its own.
    EXPECT_EQ (alerts.shown.size(), 1);
}

TEST_F (StatusPopup, PullOpensThePullDialogForAnUntrackedRevision)
{
    addNotifications (1, "revision_commited", R"({"revision_id":9,"branch_id":4,"room_id":{"id":31}})");
    showNotificationsTab();
    auto* row = rowComponent (0);
    ASSERT_NE (row, nullptr);
    // A committed revision puts the row in pull mode. Its panel is then a fixed 140 wide, where
    // the comment row's panel takes half of the row.
    EXPECT_EQ (row->getButtonMode(), KVBNNotificationsItemComponent::pull);

    row->showButtons();
    ASSERT_TRUE (row->getPullButton().isVisible());
    EXPECT_EQ (row->getPanel().getWidth(), 140);

    // Set up before the click, because the dialog would otherwise open with nothing to close it.
    // The title is filled in later, when the modal has been seen, hence the wait for a text that
    // is not empty.
    auto modalTitle = kvtest::closeNextModal();
    row->getPullButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return modalTitle->isNotEmpty(); }));
    EXPECT_EQ (*modalTitle, "Pull Revision - Select path");
}

TEST_F (StatusPopup, ClicksOpenTheTargetAndRightClickMarksRead)
{
    kvtest::RecordingTabsPanel panel;
    // A plain pointer to a local object. It is cleared again below, before the panel goes out of
    // scope, as the StatusItem lives on until TearDown.
    StatusItem::getInstance()->tabsInterface = &panel;

    addNotifications (1, "revision_commited", R"({"room_id":{"id":31}})");
    addNotifications (1, "project_invitation", R"({"invite_id":12})");
    addNotifications (1, "branch_access_changed", R"({"project":{"id":5}})");
    showNotificationsTab();

    auto& view = popup().getNotificationsView();
    auto* root = view.getTree().getRootItem();
    for (int i = 0; i < 3; ++i)
        view.notificationsItemClicked (dynamic_cast<KVBNNotificationsItem*> (root->getSubItem (i)),
                                       clickOn (view, juce::ModifierKeys::leftButtonModifier));
    // Newest first again: the access change was added last and opens first. Each type finds its
    // target in another field: project.id, invite_id and room_id.id.
    EXPECT_EQ (panel.opened, juce::StringArray ({ "project 5", "invitation 12", "room 31" }));
    StatusItem::getInstance()->tabsInterface = nullptr;

    // A right click in the notifications tab marks read: the popup's row goes with it.
    auto* utils = UtilsManager::getInstance();
    // The three left clicks opened their targets without marking anything read.
    EXPECT_EQ (utils->getNumUnreadNotifications(), 3);
    utils->markRead (utils->accessNotifications()[0]);
    EXPECT_EQ (utils->getNumUnreadNotifications(), 2);
    // The view drops the row as soon as the manager marks it; no new fetch or update call comes in
    // between.
    EXPECT_EQ (view.getNumItems(), 2);
}

//==============================================================================
// The notifications tab's list.

namespace
{
    /** The list inside a tab content, as the notifications tab holds it. */
    struct ListInTab
    {
        ListInTab()
        {
            tab.setTabbedPanelInterface (&panel);
            tab.setLayer (0);
            tab.setIndex (5);
            tab.setSize (500, 400);
            list = std::make_unique<KVNotificationsListComponent>();
            list->setTabContent (&tab);
            list->setBounds (tab.getLocalBounds());
            tab.addAndMakeVisible (*list);
        }

        ~ListInTab() { list.reset(); }

        // Looks the row up afresh on each call. Marking a notification read removes its row, so
        // index 0 may name another notification afterwards and a kept pointer could be stale.
        KVNotificationsListItem* row (int index)
        {
            return dynamic_cast<KVNotificationsListItem*> (list->getTree().getRootItem()->getSubItem (index));
        }

        kvtest::RecordingTabsPanel panel;
        KVLaunchWindowTabContentComponent tab;
        std::unique_ptr<KVNotificationsListComponent> list;
    };
}

TEST_F (StatusPopup, TabListShowsNewestFirstOpensTargetsAndRightClickMarksRead)
{
    addNotifications (1, "pull_request", R"({"project_id":8,"sender_username":"mira"})");
    addNotifications (1, "project_invitation", R"({"invite_id":12,"sender_username":"demo","project_title":"Tape"})");

    ListInTab view;
    ASSERT_EQ (view.list->getNumRows(), 2);
    EXPECT_EQ (view.row (0)->getNotification()->getType(), "project_invitation");
    // The sender is "demo", the name the fixture logged in with, so the row says "You" in place of
    // the name.
    EXPECT_EQ (KVNotificationsListItem::whoOf (*view.row (0)->getNotification()), "You");

    auto component = view.row (0)->createItemComponent();
    auto* drawn = dynamic_cast<KVNotificationListItemComponent*> (component.get());
    ASSERT_NE (drawn, nullptr);
    drawn->setSize (480, 82);
    EXPECT_TRUE (drawn->getRowText().startsWith ("You invited you to project"));
    EXPECT_TRUE (drawn->getAttributedText().getAttribute (0).font.isBold());
    // The drawn component is released before the clicks, because the right click below takes away
    // the row it was made from.
    component.reset();

    view.row (0)->itemClicked (clickOn (*view.list, juce::ModifierKeys::leftButtonModifier));
    view.row (1)->itemClicked (clickOn (*view.list, juce::ModifierKeys::leftButtonModifier));
    // Here the order is that of the clicks: row 0 is the invitation, added last, and row 1 the
    // pull request.
    EXPECT_EQ (view.panel.opened, juce::StringArray ({ "invitation 12", "project 8" }));

    view.row (0)->itemClicked (clickOn (*view.list, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (view.list->getNumRows(), 1);
    EXPECT_EQ (view.row (0)->getNotification()->getType(), "pull_request");

    view.list->actionListenerCallback ("Notifications");
    EXPECT_EQ (view.panel.events, 1) << "the badge follows on the next broadcast";
}

TEST_F (StatusPopup, TabRowDateLineCarriesTheExtraText)
{
    addNotifications (1, "branch_access_changed", R"({"project":{"id":5,"title":"Tape"},"branch":{"title":"main"},"new_access":2})");
    ListInTab view;
    auto component = view.row (0)->createItemComponent();
    auto* drawn = dynamic_cast<KVNotificationListItemComponent*> (component.get());
    ASSERT_NE (drawn, nullptr);
    // The access value 2 reads as "write". The two spaces before the word are part of the expected
    // text, and the date follows after the dash.
    EXPECT_EQ (drawn->getDateLine(), "Now you can  write. - " + drawn->getDateText());
    EXPECT_FALSE (drawn->getLinkButton().isVisible());
}

} // namespace NotificationViewsTestFile
