/*
 * Exercises the launch window by pressing its buttons and calling its tab panel, then reads back
 * what the panel keeps: the active content, the current layer and the stack of layers. Layer 0
 * holds the main tabs and layer 1 the sound library's folders; the library button pushes layer 1
 * and the back button pops it. A test calls open() before it touches bars, panel or content. Some
 * tests also go through process-wide objects such as UtilsManager, StatusItem and
 * FileSystemWatcher, and where an effect arrives through the message loop they pump it until the
 * result shows.
 */
#include "LaunchWindowFixture.h"

#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/model/UtilsManager.h"
#include "common/db/DBConnector.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/ui/chat/invites/KVITSentReceivedView.h"
#include "support/client/RawDb.h"
#include "support/FakeStatusWatcher.h"
#include "support/PrivateSessionBus.h"
#include "support/Screenshots.h"
#include "support/XvfbTray.h"

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVLaunchWindowTestFile
{

using kvtest::LaunchWindowFixture;
using LaunchWindow = LaunchWindowFixture;

TEST_F (LaunchWindow, TabColumnShowsTheMainTabsInOrderAndStartsOnNewProject)
{
    open();

    // The three arrays run in parallel by button index. "Sound Library", at index 3, is the one
    // ButtonOnly entry and has no content, so its name in contents is empty; a new main tab needs
    // an entry in each array.
    const juce::StringArray texts { "New project", "Load project", "Browse", "Sound Library", "Invites", "Notifications" };
    const long types[] = { KVLaunchWindowTabBarButton::ButtonTab, KVLaunchWindowTabBarButton::ButtonTab,
                           KVLaunchWindowTabBarButton::ButtonTab, KVLaunchWindowTabBarButton::ButtonOnly,
                           KVLaunchWindowTabBarButton::ButtonTab, KVLaunchWindowTabBarButton::ButtonTab };
    const juce::StringArray contents { "newProjectTab", "loadProjectTab", "browseTab", "", "invitesTab", "notificationsTab" };

    ASSERT_EQ (bar (0).getNumOfButtons(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
    {
        auto* b = bar (0).buttonByIndex ((unsigned long) i);
        EXPECT_EQ (b->getButtonText(), texts[i]);
        EXPECT_EQ (b->getButtonType(), types[i]) << texts[i];
        EXPECT_TRUE (b->isShowing()) << texts[i];
        // Buttons follow each other every 33 pixels from the top of the bar, so "Sound Library" at
        // index 3 starts at 99.
        EXPECT_EQ (b->getY(), i * 33) << texts[i];

        auto* registered = panel->GetContentComponent (0, i);
        // A missing component reads as an empty string, which lets the button without content go
        // through the same comparison as the others.
        EXPECT_EQ (registered != nullptr ? registered->getName() : juce::String(), contents[i]) << texts[i];
        if (registered != nullptr)
        {
            EXPECT_EQ (registered->getIndex(), i);
            EXPECT_EQ (registered->getTabbedPanelInterface(), panel);
        }
    }

    EXPECT_EQ (content->getName(), "launchWindowInterface");
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 60, 830, 420));
    EXPECT_EQ (panel->getBarsViewport().getViewedComponent(), &bar (0));
    EXPECT_EQ (activeContent(), &content->getNewProjectTab());
    EXPECT_EQ (bar (0).getActiveTabButtonIndex(), 0u);
    // The stack lists layer numbers from the bottom up and holds the main layer from the start.
    EXPECT_EQ (stack(), (std::vector<long> { 0 }));
    EXPECT_EQ (StatusItem::getInstance()->tabsInterface, panel);

    // Without a side-bar table the sound library offers the five default folders.
    juce::StringArray side;
    for (int i = 0; i < bar (1).getNumOfButtons(); ++i)
        side.add (bar (1).buttonByIndex ((unsigned long) i)->getButtonText());
    EXPECT_EQ (side, KVLaunchWindowInterface::defaultSideButtons());
    EXPECT_EQ (panel->GetContentComponent (1, 0), &content->getSamplesTab());
}

TEST_F (LaunchWindow, SideButtonsAreTheNamedRowsOfTheSideBarTable)
{
    struct Case { const char* rows; juce::StringArray expected; };
    // The expected order follows the fourth value, and unnamed rows are left out: Keys has 1 and
    // Drums 2, so Keys comes first although Drums is inserted first, and the row with 3 has no
    // name. In the second case no row has a name, so the default folders appear.
    const Case cases[] = {
        { "('Drums',1,5,2,'/a'),('Keys',1,6,1,'/b'),('',1,7,3,'/c')", { "Keys", "Drums" } },
        { "('',1,5,1,'/a'),('',1,6,2,'/b')", KVLaunchWindowInterface::defaultSideButtons() },
    };

    // The table lies in the user's database, so the login comes before the rows are written.
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    for (const auto& c : cases)
    {
        kvtest::RawDb db (kvtest::ClientSession::userDatabase());
        ASSERT_EQ (db.exec ("DELETE FROM MEDIALEFT;"), SQLITE_OK);
        ASSERT_EQ (db.exec (std::string ("INSERT INTO MEDIALEFT VALUES") + c.rows + ";"), SQLITE_OK);

        open();
        juce::StringArray side;
        for (int i = 0; i < bar (1).getNumOfButtons(); ++i)
            side.add (bar (1).buttonByIndex ((unsigned long) i)->getButtonText());
        EXPECT_EQ (side, c.expected) << c.rows;
        // The window goes at the end of each round, so that the next open() builds a side bar from
        // the new rows.
        window.reset();
    }
}

TEST_F (LaunchWindow, SoundLibraryPushesItsLayerAndBackReturnsToTheMainTabs)
{
    open();
    // Browse is opened first because it is not the starting tab: the return at the end then shows
    // that the tab was remembered, not merely reset.
    click (button (0, "Browse"));
    ASSERT_EQ (activeContent(), &content->getBrowseTab());

    // One click arrives twice (from the button and through the panel): layer 1 stands twice.
    click (content->getSoundLibraryButton());
    EXPECT_EQ (stack(), (std::vector<long> { 0, 1, 1 }));
    EXPECT_EQ (panel->getCurrentLayer(), 1);
    EXPECT_EQ (panel->getBarsViewport().getViewedComponent(), &bar (1));
    ASSERT_NE (bar (1).getBackButton(), nullptr);
    // The back button takes the first place in the bar and moves the folders down one step, so
    // folder 0 sits at 33 instead of 0.
    EXPECT_EQ (bar (1).getBackButton()->getY(), 0);
    EXPECT_EQ (bar (1).buttonByIndex (0)->getY(), 33);
    EXPECT_EQ (activeContent(), &content->getSamplesTab());
    EXPECT_EQ (bar (1).getActiveTabButtonIndex(), 0u);
    EXPECT_EQ (KVTipsManager::getInstance()->getActiveTab(), 4);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return content->getSamplesTab().isVisible(); }, 2000));

    // A library folder updates the samples tab's empty view; the button stays highlighted
    // when the layer is left and entered again.
    const int updates = content->getSamplesTab().getEmptyScreenUpdates();
    click (button (1, "Favorites"));
    EXPECT_EQ (content->getSamplesTab().getEmptyScreenUpdates(), updates + 1);
    EXPECT_EQ (content->getSamplesTab().getChosenSideButton(), 4);
    EXPECT_EQ (bar (1).getActiveTabButtonIndex(), 4u);

    click (bar (1).getBackButton());
    // One press takes both entries of layer 1 off, from 0, 1, 1 to 0; removing a single entry
    // would leave the user on the layer they meant to leave.
    EXPECT_EQ (stack(), (std::vector<long> { 0 }));
    EXPECT_EQ (panel->getCurrentLayer(), 0);
    EXPECT_EQ (bar (1).getBackButton(), nullptr);
    EXPECT_FALSE (bar (1).isVisible());
    EXPECT_EQ (panel->getBarsViewport().getViewedComponent(), &bar (0));
    EXPECT_EQ (activeContent(), &content->getBrowseTab());
    EXPECT_EQ (KVTipsManager::getInstance()->getActiveTab(), 2);

    click (content->getSoundLibraryButton());
    EXPECT_EQ (bar (1).getActiveTabButtonIndex(), 4u);
}

// Back behaves differently here because the link makes layer 0 current without touching the stack.
// From layer 1 one press clears both entries; from layer 0 the first press removes one, 0, 1, 1 to
// 0, 1, and makes layer 1 current again, and the second reaches 0. The main tab opened by the link
// is the active content at the end.
TEST_F (LaunchWindow, BackAfterAMainTabWasOpenedDirectlyStopsAtTheBottomLayer)
{
    open();
    click (content->getSoundLibraryButton());
    ASSERT_EQ (stack(), (std::vector<long> { 0, 1, 1 }));

    // A view opens a project while the sound library shows: layer 0 is current, bar 1 stays.
    EXPECT_FALSE (panel->linkProject (42));
    EXPECT_EQ (content->getLoadProjectTab().getLastLinkedProject(), 42u);
    EXPECT_EQ (activeContent(), &content->getLoadProjectTab());
    EXPECT_EQ (panel->getCurrentLayer(), 0);
    EXPECT_EQ (panel->getBarsViewport().getViewedComponent(), &bar (1));

    auto* back = bar (1).getBackButton();
    ASSERT_NE (back, nullptr);
    click (back);
    EXPECT_EQ (stack(), (std::vector<long> { 0, 1 }));
    EXPECT_EQ (panel->getCurrentLayer(), 1);

    // The button is asked for again, so the test does not depend on the first press having kept
    // the same button object.
    click (bar (1).getBackButton());
    EXPECT_EQ (stack(), (std::vector<long> { 0 }));
    EXPECT_EQ (panel->getCurrentLayer(), 0);
    EXPECT_EQ (bar (1).getBackButton(), nullptr);
    EXPECT_EQ (panel->getBarsViewport().getViewedComponent(), &bar (0));
    EXPECT_TRUE (bar (0).isVisible());
    EXPECT_EQ (activeContent(), &content->getLoadProjectTab());

    panel->popLayer();   // the bottom alone: nothing to leave
    EXPECT_EQ (stack(), (std::vector<long> { 0 }));
    EXPECT_EQ (panel->getCurrentLayer(), 0);
}

TEST_F (LaunchWindow, LinksOpenTheirTabsAndNothingWithoutOne)
{
    open();

    panel->linkInvitation (9);
    EXPECT_TRUE (content->getInvitesTab().getListView().isVisible());
    EXPECT_EQ (activeContent(), &content->getInvitesTab());
    EXPECT_EQ (KVTipsManager::getInstance()->getActiveTab(), 4);

    panel->linkWorkspace (3);   // the launch window has no chat tab
    EXPECT_EQ (activeContent(), &content->getInvitesTab());

    // A false result does not mean the old tab stays in place: the active content becomes null
    // until a tab with content is chosen.
    EXPECT_FALSE (panel->setActiveTab (0, 3, false));   // the command button has no content
    EXPECT_EQ (activeContent(), nullptr);
    EXPECT_TRUE (panel->setActiveTab (0, 5, false));
    EXPECT_EQ (activeContent(), &content->getNotificationsTab());
}

TEST_F (LaunchWindow, BadgesShowTheirCountsInARedDisc)
{
    open();
    // The main buttons run from 0 to 5, so only the first call finds a target; an index out of
    // range is ignored and leaves the counts as they were.
    panel->setNumEventsForTab (0, 5, 3);
    panel->setNumEventsForTab (0, 9, 7);   // no such button
    panel->setNumEventsForTab (4, 0, 7);   // no such layer

    auto* notifications = button (0, "Notifications");
    auto* invites = button (0, "Invites");
    EXPECT_EQ (notifications->getNumEvents(), 3u);
    EXPECT_EQ (invites->getNumEvents(), 0u);

    const juce::Colour badge ((juce::uint8) 213, (juce::uint8) 89, (juce::uint8) 116);
    // Samples one pixel at half height, 24 in from the right edge: in a button 200 wide that is x
    // 176. It has the badge colour when there is a count and another when there is none. Whole
    // ARGB values are compared, so a pixel blended at the disc's edge would not match.
    auto badgeAt = [] (juce::Component& b) { return b.createComponentSnapshot (b.getLocalBounds()).getPixelAt (b.getWidth() - 27 + 3, b.getHeight() / 2); };
    EXPECT_EQ (badgeAt (*notifications).getARGB(), badge.getARGB());
    EXPECT_NE (badgeAt (*invites).getARGB(), badge.getARGB());

    panel->setNumEventsForTab (0, 5, 0);
    EXPECT_NE (badgeAt (*notifications).getARGB(), badge.getARGB());
}

TEST_F (LaunchWindow, SharedLibraryItemNoticesAreCountedOnTheSoundLibraryButton)
{
    open();
    auto* utils = UtilsManager::getInstance();
    {
        // The lock covers only the filling of the list and is released at the closing brace,
        // before the broadcast goes out, so that a listener on another thread can take it.
        const juce::ScopedLock lock (utils->getNotificationsLock());
        for (auto* type : { "media_item_shared", "project_shared", "media_item_shared" })
        {
            // All three records share id 1 and are marked read, yet both media_item_shared ones
            // are counted: neither a repeated id nor the read flag lowers the number, and
            // project_shared adds nothing to it.
            auto record = juce::JSON::parse (juce::String (R"({"id":1,"type":")") + type + R"(","read":true})");
            utils->accessNotifications().add (new KVNotification (record));
        }
    }

    // The poller's broadcast, as every list of the window hears it.
    utils->sendActionMessage ("Notifications");
    auto* library = button (0, "Sound Library");
    ASSERT_TRUE (kvtest::pumpUntil ([library] { return library->getNumEvents() == 2u; }));
    EXPECT_EQ (button (0, "New project")->getNumEvents(), 0u);
    EXPECT_EQ (button (0, "Load project")->getNumEvents(), 0u);

    // The list belongs to the shared UtilsManager and would outlast this test, so it is emptied,
    // under the same lock as it was filled.
    const juce::ScopedLock lock (utils->getNotificationsLock());
    utils->accessNotifications().clear();
}

TEST_F (LaunchWindow, FilesDroppedOnASideButtonReachItsDelegate)
{
    open();
    click (content->getSoundLibraryButton());

    auto* personal = button (1, "Personal");
    ASSERT_NE (personal, nullptr);
    EXPECT_TRUE (personal->isInterestedInFileDrag ({ "/tmp/a.wav" }));
    EXPECT_FALSE (content->getSoundLibraryButton()->isInterestedInFileDrag ({ "/tmp/a.wav" }));

    // Through the window's peer, as the desktop's drag and drop delivers them.
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ComponentPeer::DragInfo drag;
    drag.files = { "/tmp/a.wav", "/tmp/b.wav" };
    // The peer expects the point relative to the window, so the button's centre is converted from
    // screen coordinates; a null source component stands for the screen.
    drag.position = window->getLocalPoint (nullptr, personal->getScreenBounds().getCentre());

    EXPECT_TRUE (peer->handleDragMove (drag));
    EXPECT_TRUE (personal->isCurrentDragDropTarget());
    EXPECT_TRUE (peer->handleDragDrop (drag));
    // JUCE hands the drop to its target in a posted message, so the loop must run before the
    // samples tab can know of the files.
    kvtest::pumpFor (20);

    EXPECT_EQ (content->getSamplesTab().getLastDropIndex(), 1);
    EXPECT_EQ (content->getSamplesTab().getLastDroppedFiles(), drag.files);

    // Another button becoming the target takes the mark from the first.
    button (1, "Shared")->setCurrentDragDropTarget (true);
    EXPECT_FALSE (personal->isCurrentDragDropTarget());
}

TEST_F (LaunchWindow, EmptyProjectListButtonWatchesScansAndShowsNewProject)
{
    open();
    click (button (0, "Load project"));
    // Watching must be off beforehand, or finding it on after the click would prove nothing.
    ASSERT_FALSE (FileSystemWatcher::getInstance()->isProjectsWatchingEnabled());

    click (&content->getLoadProjectTab().getEmptyScreen().getButton());
    EXPECT_TRUE (FileSystemWatcher::getInstance()->isProjectsWatchingEnabled());
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), 1);
    EXPECT_EQ (activeContent(), &content->getNewProjectTab());
}

TEST_F (LaunchWindow, WithTheIconShownClosingHidesAndSetVisibleWithDockBringsItBack)
{
    // The order matters: the watcher needs the address of the bus, and the variable names that bus
    // before open(), so that connections made from then on go to it. Destruction runs backwards,
    // which drops the variable's override while the bus still exists.
    kvtest::TrayTestLock serial;
    kvtest::PrivateSessionBus bus;
    kvtest::FakeStatusWatcher watcher (bus.address);
    kvtest::ScopedEnv busEnv ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
    open();
    EXPECT_EQ (window->getName(), "Korvanthell ZOR");
    EXPECT_TRUE (window->isUsingNativeTitleBar());

    juce::Image icon (juce::Image::ARGB, 40, 43, true);
    auto* item = StatusItem::getInstance();
    item->showIcon (icon);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item->isInTray(); }, 5000));
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());

    window->setVisibleWithDock (true);
    EXPECT_FALSE (window->isVisible());   // posted, also on the message thread
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->isVisible(); }, 2000));
    EXPECT_FALSE (window->isMinimised());

    // The plug-in link asks from its socket thread.
    std::thread link ([this] { window->setVisibleWithDock (false); });
    // Joining before pumping works because the call only posts its request; if it waited for the
    // message thread, which is blocked here, the two would wait for each other.
    link.join();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window->isVisible(); }, 2000));
}

TEST_F (LaunchWindow, ScreenshotsForReview)
{
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    open();
    // Counts of one and two digits, so that the picture shows the badge with both.
    panel->setNumEventsForTab (0, 4, 2);
    panel->setNumEventsForTab (0, 5, 12);
    content->getHeaderBar()->getProjectsComponent()->setNumProjects (3);
    // Gives posted updates and repaints time to run before the picture is taken.
    kvtest::pumpFor (400);

    const auto main = kvtest::writeScreenshot (*window, "KVLaunchWindow");
    EXPECT_TRUE (main.existsAsFile());

    click (content->getSoundLibraryButton());
    kvtest::pumpFor (500);
    EXPECT_TRUE (kvtest::writeScreenshot (*window, "KVLaunchWindow-SoundLibrary").existsAsFile());
}

} // namespace KVLaunchWindowTestFile
