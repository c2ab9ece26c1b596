// The client's commands from their Ctrl keys and from the launch window's menu bar, in a
// running application against the fake service.

#include "AppSession.h"
#include "support/client/ModalCloser.h"
#include "support/OtherX11Clients.h"
#include "support/ProgressBarTimer.h"

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/ChatWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/MainMenuModel.h"
#include "client/comm/ChatManager.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/dialogs/KVAddTagDialog.h"
#include "client/ui/dialogs/KVPluginsBackupDialog.h"
#include "client/ui/kit/KVAppLookAndFeel.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CommandsTestFile
{

namespace
{
    /** The popup menu on the desktop (the framework's menu window), or null. */
    juce::Component* openMenuWindow()
    {
        // The framework opens the popup in a window of its own, so it is found among the desktop's
        // components and not under the launch window. The menu is absent until it has opened and
        // after it is dismissed, so callers pump until this gives a pointer, or null again. The
        // window belongs to the framework: don't keep the pointer past the dismissal.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }

    /** The item of a menu window that shows this text. */
    juce::Component* menuItem (juce::Component& menu, const juce::String& text)
    {
        // The text is read from the accessibility title, which has to match exactly, so "Turn ON
        // projects tracking" is not found while the item says "Turn OFF". Just the window's direct
        // children are searched.
        for (auto* child : menu.getChildren())
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return child;
        return nullptr;
    }

    /** How many pixels of the item's row, where a menu shows keys (at its right end, as wide
        as "Ctrl+S"), differ from the row's background (taken in the margin left of its text). */
    int inkWhereKeysShow (const juce::Image& shot, juce::Component& item)
    {
        // Measuring with the application's own look and feel makes the strip follow the menu
        // font's real width.
        KVAppLookAndFeel look;
        const auto b = item.getBounds();
        // A row may reach past the image, so its right end is clamped first. With a row ending at
        // 210 in an image 200 wide, right is 190; if "Ctrl+S" is 40 wide, the strip starts at 190
        // - 40 - 6 = 144.
        const int right = juce::jmin (b.getRight(), shot.getWidth()) - 10;
        const int from = right - look.getPopupMenuFont().getStringWidth ("Ctrl+S") - 6;
        const auto background = shot.getPixelAt (b.getX() + 4, b.getY() + 2);
        int ink = 0;
        for (int y = b.getY() + 2; y < b.getBottom() - 2; ++y)
            for (int x = from; x < right; ++x)
                if (std::abs (shot.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.2f)
                    ++ink;
        return ink;
    }

    // Each test starts with a signed-in application and its launch window open. The sign-in takes
    // the path of a stored login: the password goes into the keyring and the application finds it
    // while starting.
    struct Commands : public ::testing::Test
    {
        void SetUp() override
        {
            // Skipping has to come before the keyring is touched. It leaves SetUp with app still
            // null, which does no harm because a skipped test's body isn't run.
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            // The login must be stored before start(), which runs initialise and waits for the
            // stored login's check. The nick and password are those AppSession registered with the
            // fake service, so the check can succeed.
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            app = &s.start();
            ASSERT_NE (app->launchWindow, nullptr);
            kvtest::pumpFor (30);
        }

        /** Presses Ctrl and the key in the launch window. */
        void press (juce::juce_wchar key)
        {
            // The key goes straight to the command manager's mappings with the launch window as
            // its origin, so no keyboard focus or window-system event is involved. keyPressed
            // returns false when no enabled command takes the key, which fails the test here.
            // Tests of the real keyboard path use kvtest::pressKeys instead.
            auto* mappings = app->commandManager->getKeyMappings();
            EXPECT_TRUE (mappings->keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0), app->launchWindow.get()));
            kvtest::pumpFor (20);
        }

        /** Chooses the item of the command in the launch window's menu bar. */
        void choose (juce::CommandID id)
        {
            auto* model = app->launchWindow->getMenuModel();
            ASSERT_NE (model, nullptr);
            for (int index = 0; index < model->getMenuBarNames().size(); ++index)
            {
                // The menu is built anew for each index, so its texts and command items reflect
                // the present state without a popup being opened. It is held in a local because
                // the iterator refers to it.
                auto menu = model->getMenuForIndex (index, model->getMenuBarNames()[index]);
                for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                {
                    auto& item = items.getItem();
                    // Items that were not added as commands have no command manager, so the null
                    // check comes before the invoke below. Submenus are not entered.
                    if (item.commandManager != nullptr && item.itemID == id)
                    {
                        // The false asks for a synchronous call, so the command has been performed
                        // when invoke returns; the pump after it handles what the command posted.
                        EXPECT_TRUE (item.commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (id), false));
                        kvtest::pumpFor (20);
                        return;
                    }
                }
            }
            ADD_FAILURE() << "no menu item for command " << id;
        }

        /** Closes whatever dialog becomes modal next and tells its type. */
        static std::shared_ptr<juce::String> closeNextDialog()
        {
            // Call this before the command that opens the dialog, then pump until the returned
            // string is filled. The Ctrl+K dialog matches neither cast, so the name its test
            // expects comes from closeNextModal and not from this function.
            return kvtest::closeNextModal ([] (juce::Component& modal) -> juce::String
            {
                if (dynamic_cast<KVAddTagDialog*> (&modal) != nullptr)         return "add tag";
                if (dynamic_cast<KVPluginsBackupDialog*> (&modal) != nullptr)  return "backup";
                return {};
            });
        }

        // The session owns the application; the pointer below only borrows it and is null until
        // SetUp has started it.
        kvtest::AppSession s;
        kvtest::TestApplication* app = nullptr;
    };
}

TEST_F (Commands, MenuBarListsFileAndHelpInTheWindow)
{
    auto* model = app->launchWindow->getMenuModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getMenuBarNames(), juce::StringArray ({ "File", "Help" }));
    EXPECT_NE (app->launchWindow->getMenuBarComponent(), nullptr);
    using C = ApplicationCommandDispatcher;
    // Arrays compare in order, so moving a command within its menu fails this as surely as
    // removing one. Index 0 is "File" and 1 is "Help", as in the names above.
    EXPECT_EQ (MainMenuModel::commandsOfMenu (0), juce::Array<juce::CommandID> ({ C::addTag, C::scanProjects, C::projectsTracking, C::editKeyMappings, C::logout,
                                                                            juce::StandardApplicationCommandIDs::quit }));
    EXPECT_EQ (MainMenuModel::commandsOfMenu (1), juce::Array<juce::CommandID> ({ C::showHideTips, C::helpCenter }));
    kvtest::writeScreenshot (*app->launchWindow, "LaunchWindowWithMenuBar");
}

TEST_F (Commands, TrackingAndScanFromKeysAndMenu)
{
    auto* watcher = FileSystemWatcher::getInstance();
    // Tracking is set to a known state first, because the item's text names the opposite action:
    // while on, it offers "Turn OFF".
    watcher->setProjectsWatching (true);
    juce::ApplicationCommandInfo info (ApplicationCommandDispatcher::projectsTracking);
    app->getCommandInfo (ApplicationCommandDispatcher::projectsTracking, info);
    EXPECT_EQ (info.shortName, "Turn OFF projects tracking");

    press ('s');
    EXPECT_FALSE (watcher->isProjectsWatchingEnabled());
    choose (ApplicationCommandDispatcher::projectsTracking);
    EXPECT_TRUE (watcher->isProjectsWatchingEnabled());

    ProjectScanner::getInstance()->stopScanning();
    ProjectScanner::getInstance()->canScanning();
    // These two lines check only that the key is mapped and that the menu item can be invoked. The
    // next test counts the scans that a key press causes.
    press ('b');
    choose (ApplicationCommandDispatcher::scanProjects);
}

TEST_F (Commands, AScanFromItsKeysLeavesNoRingTickingOnceItEnds)
{
    auto* scanner = ProjectScanner::getInstance();
    // A scan begun at the start would add to the count and move the ring too, so it must be over
    // before the baseline is taken and the watch is attached.
    ASSERT_TRUE (kvtest::pumpUntil ([scanner] { return ! scanner->isScanning(); }, 20000)) << "the start's own scan";
    const int before = scanner->getScanRequests();

    // The ring comes into the header when the scan starts and leaves it when the scan ends.
    struct RingWatch : public juce::ComponentListener
    {
        void componentParentHierarchyChanged (juce::Component& ring) override
        {
            if (ring.getParentComponent() != nullptr)
                entered = true;
            else
                left = entered;
        }
        bool entered = false, left = false;
    } watch;
    auto* ring = scanner->getProgressBar();
    ring->addComponentListener (&watch);
    // The watch is a local, so it must come off the ring even when a failed ASSERT returns early.
    // Declared after the watch, the guard runs before the watch is destroyed.
    const juce::ScopeGuard unwatch { [&] { ring->removeComponentListener (&watch); } };

    auto& window = *app->launchWindow;
    window.toFront (true);
    window.grabKeyboardFocus();
    // pressKeys sends real keys, which go to the focused window, so the focus must have arrived
    // first. A focused child of the window counts as well.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.hasKeyboardFocus (true); }));
    ASSERT_TRUE (kvtest::pressKeys ({ "Control_L", "b" }));

    // Both conditions are needed: the scanner alone is also idle before the key has arrived, and
    // the ring alone could leave before the scan ends.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return watch.left && ! scanner->isScanning(); }, 20000))
        << "scans " << scanner->getScanRequests() - before << ", the ring came " << watch.entered;
    EXPECT_EQ (scanner->getScanRequests(), before + 1);
    EXPECT_EQ (window.getInterface()->getHeaderBar()->getProjectScannerProgress(), nullptr);
    EXPECT_FALSE (ring->isVisible());
    EXPECT_FALSE (kvtest::progressBarTicks (*ring)) << "the ring's timer runs on with no scan";
}

TEST_F (Commands, DialogCommandsOpenTheirDialogsFromKeysAndMenu)
{
    auto seen = closeNextDialog();
    press ('t');
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "add tag");

    // Each opening needs a new watcher and string; the old string is already filled, so waiting on
    // it would end at once.
    seen = closeNextDialog();
    choose (ApplicationCommandDispatcher::addTag);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "add tag");

    seen = closeNextDialog();
    press ('p');
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "backup");

    seen = closeNextDialog();
    press ('k');
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "Keyboard Shortcuts");
}

TEST_F (Commands, HelpAndLogout)
{
    juce::StringArray opened;
    ProjectManager::setWebPageOpener ([&opened] (const juce::String& address) { opened.add (address); });
    press ('h');
    // The opener refers to the local list, so it is taken out before the ASSERT below can leave
    // the test.
    ProjectManager::setWebPageOpener (nullptr);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://"));
    EXPECT_TRUE (opened[0].endsWith ("/how-it-works/#faqs-desktop-app"));

    choose (ApplicationCommandDispatcher::logout);
    // TestApplication counts the quit request instead of ending the message loop, so the test can
    // go on to look at the keyring.
    EXPECT_EQ (app->quitRequests, 1);
    juce::String user, pass;
    EXPECT_FALSE (s.storedLogin (user, pass)) << "the stored password goes before quitting";
}

namespace
{
    std::vector<ChatWindow*> chatWindows()
    {
        std::vector<ChatWindow*> found;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<ChatWindow*> (juce::Desktop::getInstance().getComponent (i)))
                found.push_back (window);
        return found;
    }
}

TEST_F (Commands, OpenChatWindowOpensTheGeneralWorkspacesRoomOrNothing)
{
    // The chat tab's conversation view is the general workspace.
    KVChatTabWorkspaceView chatTab;
    chatTab.type = "workspace";
    auto* general = ChatManager::getInstance()->getGeneralWorkspace();
    ASSERT_NE (general, nullptr);

    // An empty conversation stands for a workspace with no room chosen. The key is still taken by
    // its command, but no window may appear.
    general->room = KVConversation();
    press ('m');
    EXPECT_TRUE (chatWindows().empty());

    s.session.service.on ("GET", "/api/rooms/77", FakeReply::json (R"({"id": 77, "title": "Band", "type": "group"})"));
    general->room = KVConversation (juce::JSON::parse (R"({"id": 77, "title": "Band", "type": "group"})"));
    press ('m');
    auto windows = chatWindows();
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_EQ (windows[0]->getName(), "Chat");
    ASSERT_NE (windows[0]->getView(), nullptr);
    EXPECT_EQ (windows[0]->getView()->type, "wnd");
    EXPECT_EQ (windows[0]->getView()->getRoomId(), 77);
    EXPECT_TRUE (windows[0]->isOnDesktop());

    // A second one may open on the same room; closing deletes each.
    press ('m');
    EXPECT_EQ (chatWindows().size(), 2u);
    // The loop runs over a copy of the list, so windows leaving the desktop don't disturb it.
    // Their pointers must not be used after closing.
    for (auto* window : chatWindows())
        window->closeButtonPressed();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return chatWindows().empty(); }));
}


TEST_F (Commands, TheFileMenuShowsTheTrackingKeysWhichSwitchTracking)
{
    auto* watcher = FileSystemWatcher::getInstance();
    watcher->setProjectsWatching (false);
    auto& window = *app->launchWindow;
    window.toFront (true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing(); }));

    // "File" opens under a click on the bar, as a hand clicks it.
    auto* bar = window.getMenuBarComponent();
    ASSERT_NE (bar, nullptr);
    // The click needs screen coordinates: 12 pixels in from the bar's left end, where the first
    // menu is, and halfway down.
    const auto onFile = bar->getScreenPosition() + juce::Point<int> (12, bar->getHeight() / 2);
    ASSERT_TRUE (kvtest::clickAt (onFile.x, onFile.y));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return openMenuWindow() != nullptr; }));
    auto* menu = openMenuWindow();
    kvtest::pumpFor (100);

    const juce::String tracking ("Turn ON projects tracking");
    auto* trackingItem = menuItem (*menu, tracking);
    auto* logoutItem = menuItem (*menu, "Logout");
    ASSERT_NE (trackingItem, nullptr);
    ASSERT_NE (logoutItem, nullptr);
    // At scale 1 and over the whole menu, image pixels equal the items' coordinates, which
    // inkWhereKeysShow relies on.
    const auto shot = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    kvtest::writeScreenshot (*menu, "FileMenu");
    EXPECT_GT (inkWhereKeysShow (shot, *trackingItem), 20) << "its keys are shown";
    EXPECT_EQ (inkWhereKeysShow (shot, *logoutItem), 0) << "a command without keys shows none";
    // The framework describes keys in two forms, with modifiers or as a single quoted character;
    // both are shortened for display.
    EXPECT_EQ (KVMenuBarLookAndFeel::keysText ("ctrl + S"), "Ctrl+S");
    EXPECT_EQ (KVMenuBarLookAndFeel::keysText ("shortcut: 'T'"), "T");

    // The keys the menu shows do what the item does, pressed on the keyboard.
    juce::PopupMenu::dismissAllActiveMenus();
    // An open menu is modal and would take the keys itself, so it must be gone before the window
    // gets the focus.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return openMenuWindow() == nullptr; }));
    window.toFront (true);
    window.grabKeyboardFocus();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.hasKeyboardFocus (true); }));
    ASSERT_TRUE (kvtest::pressKeys ({ "Control_L", "s" }));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return watcher->isProjectsWatchingEnabled(); }));
    ProjectScanner::getInstance()->stopScanning();
    ASSERT_TRUE (kvtest::pressKeys ({ "Control_L", "s" }));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! watcher->isProjectsWatchingEnabled(); }));
}


TEST_F (Commands, DialogsOpenCentredOverTheLaunchWindowWhereverTheWindowManagerPutsThem)
{
    // A window manager that puts every new window at the screen's top-left corner.
    kvtest::TopLeftPlacingWindowManager manager;
    ASSERT_TRUE (manager.isRunning());
    const auto centre = app->launchWindow->getScreenBounds().getCentre();

    struct Case { juce::juce_wchar key; const char* dialog; };
    for (const auto& c : { Case { 'p', "Plugins Backup..." }, Case { 't', "Add tags" } })
    {
        SCOPED_TRACE (c.dialog);
        const int placedBefore = manager.windowsPlaced();
        // The rectangle is shared with the callback, which fills it while the dialog is open; the
        // test reads it after the dialog has closed.
        auto place = std::make_shared<juce::Rectangle<int>>();
        auto seen = kvtest::closeNextModal ([place, placedBefore, &manager] (juce::Component& modal) -> juce::String
        {
            // Where the window system shows it, once the manager has placed it.
            const auto window = (unsigned long) (juce::pointer_sized_uint) modal.getWindowHandle();
            const auto onScreen = [window]
            {
                juce::StringArray numbers;
                numbers.addTokens (juce::String (kvtest::windowPlaceOnScreen (window)), " ", {});
                // Four numbers are read as x, y, width and height: "100 50 400 300" has its centre
                // at (300, 200). Any other answer gives an empty rectangle, which keeps the wait
                // below going.
                return numbers.size() == 4 ? juce::Rectangle<int> (numbers[0].getIntValue(), numbers[1].getIntValue(),
                                                                   numbers[2].getIntValue(), numbers[3].getIntValue())
                                           : juce::Rectangle<int>();
            };
            // The manager first puts the dialog at (0, 0), so the wait goes on until it has left
            // that corner. If it never does, the wait ends after five seconds, the corner is
            // recorded and the distance check fails.
            kvtest::pumpUntil ([&] { return manager.windowsPlaced() > placedBefore && ! onScreen().isEmpty()
                                            && onScreen().getPosition() != juce::Point<int>(); }, 5000);
            *place = onScreen();
            kvtest::writeScreenshot (modal, "CentredDialog " + modal.getName());
            return modal.getName();
        });
        press (c.key);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return seen->isNotEmpty(); }));
        EXPECT_EQ (*seen, c.dialog);
        EXPECT_GT (manager.windowsPlaced(), placedBefore) << "the manager placed it";
        // One pixel is allowed for rounding: a dialog 301 wide at x 249 has its centre at 249 +
        // 150 = 399, beside a launch window centre of 400.
        EXPECT_LE (place->getCentre().getDistanceFrom (centre), 1.0f)
            << place->toString() << " over the launch window " << app->launchWindow->getScreenBounds().toString();
    }
}

} // namespace CommandsTestFile
