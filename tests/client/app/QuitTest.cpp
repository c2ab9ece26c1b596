// Quitting as users of Linux desktops expect: "Quit" with Ctrl+Q in the File menu, and the
// launch window's close button, which quits when no icon is shown to bring the window back
// (asking first while tasks run) and only hides the window when one is.

#include "AppSession.h"

#include "client/app/MainMenuModel.h"
#include "client/app/StatusItem.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "support/FakeStatusWatcher.h"
#include "support/NothingShowsIcons.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace QuitTestFile
{

namespace
{
    /** A task row in the task panel, with no work behind it, for as long as it lives. */
    struct HeldTask : public ServerTask
    {
        HeldTask() : ServerTask ("held", downloadProgress, nullptr, {}, -1)
        {
            row = new TaskComponent (this);
            TaskPanel::getInstance()->addTask (row);
        }
        void abort() override {}
    };

    struct Quit : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
        }

        void start()
        {
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            app = &s.start();
            ASSERT_NE (app->launchWindow, nullptr);
            kvtest::pumpFor (30);
        }

        kvtest::TrayTestLock serial;
        kvtest::AppSession s;
        kvtest::TestApplication* app = nullptr;
    };
}

TEST_F (Quit, CtrlQAndTheFileMenuQuitAndKeepTheStoredLogin)
{
    start();
    const auto quit = juce::StandardApplicationCommandIDs::quit;
    juce::ApplicationCommandInfo info (quit);
    app->getCommandInfo (quit, info);
    EXPECT_EQ (info.shortName, "Quit");
    EXPECT_TRUE (info.defaultKeypresses.contains (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (MainMenuModel::commandsOfMenu (0).getLast(), quit);

    auto* mappings = app->commandManager->getKeyMappings();
    EXPECT_TRUE (mappings->keyPressed (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0), app->launchWindow.get()));
    kvtest::pumpFor (20);
    EXPECT_EQ (app->quitRequests, 1);

    // The File menu's last item is the same command.
    auto* model = app->launchWindow->getMenuModel();
    auto menu = model->getMenuForIndex (0, "File");
    const juce::PopupMenu::Item* last = nullptr;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        last = &items.getItem();
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->itemID, quit);
    EXPECT_EQ (last->text, "Quit");
    ASSERT_NE (last->commandManager, nullptr);
    EXPECT_TRUE (last->commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (quit), false));
    kvtest::pumpFor (20);
    EXPECT_EQ (app->quitRequests, 2);

    juce::String user, pass;
    EXPECT_TRUE (s.storedLogin (user, pass)) << "quitting is not a logout";
}

TEST_F (Quit, WithoutATrayTheCloseButtonQuitsAskingWhileTasksRun)
{
    // Nobody on a bus of the test's own (the keyring stays on the run's bus, which its library
    // has joined when the login was stored), and no tray on the display.
    kvtest::PrivateSessionBus bus;
    ASSERT_TRUE (bus.started);
    ASSERT_TRUE (kvtest::nothingShowsIcons (bus.address));
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    kvtest::ScopedEnv busEnv ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
    start();
    ASSERT_NE (app->statusItem, nullptr);
    ASSERT_FALSE (app->statusItem->isInTray());

    app->launchWindow->closeButtonPressed();
    EXPECT_EQ (app->quitRequests, 1);
    EXPECT_TRUE (s.alerts.asked.isEmpty()) << "nothing runs: no question";

    {
        HeldTask task;
        s.alerts.answer = 1;   // "Cancel"
        app->launchWindow->closeButtonPressed();
        ASSERT_EQ (s.alerts.asked.size(), 1);
        EXPECT_TRUE (s.alerts.asked[0].startsWith ("Quit Korvanthell ZOR|"));
        EXPECT_EQ (app->quitRequests, 1);
        EXPECT_TRUE (app->launchWindow->isVisible());

        s.alerts.answer = 0;   // "Quit"
        app->launchWindow->closeButtonPressed();
        EXPECT_EQ (app->quitRequests, 2);
    }
}

TEST_F (Quit, WithTheIconShownTheCloseButtonHidesTheWindow)
{
    // A status-notifier host shows the icon, on a bus of the test's own (the keyring stays on
    // the run's bus, which its library has joined when the login was stored).
    kvtest::PrivateSessionBus bus;
    kvtest::FakeStatusWatcher watcher (bus.address);
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    kvtest::ScopedEnv busEnv ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
    start();
    ASSERT_NE (app->statusItem, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return app->statusItem->isInTray(); }, 5000));

    app->launchWindow->closeButtonPressed();
    EXPECT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (app->quitRequests, 0);
}

} // namespace QuitTestFile
