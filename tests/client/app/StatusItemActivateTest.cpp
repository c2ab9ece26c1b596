// The status-notifier host's click on the client's icon, through the running application with
// a watcher and host of the test's own on a bus of the test's own: a click while the popup is
// open closes it, also when the press on the host's icon has already taken the popup's focus,
// and also when the message thread is busy as the Activate comes.

#include "AppSession.h"

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "support/FakeStatusWatcher.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusItemActivateTestFile
{

namespace
{
    /** The desktop's panel that shows the host's icons: a window of its own, which takes the
        keyboard focus when it is pressed. */
    struct HostPanel : public juce::Component
    {
        HostPanel()
        {
            setWantsKeyboardFocus (true);
            setBounds (600, 0, 200, 28);
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
        }

        void press()
        {
            toFront (true);
            grabKeyboardFocus();
        }
    };

    struct StatusItemActivate : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            ASSERT_TRUE (bus.started);
            ASSERT_TRUE (watcher.isOwner());
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            busEnv = std::make_unique<kvtest::ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
        }

        kvtest::TrayTestLock serial;
        kvtest::PrivateSessionBus bus;
        kvtest::FakeStatusWatcher watcher { bus.address };
        kvtest::AppSession s;
        std::unique_ptr<kvtest::ScopedEnv> busEnv;
    };
}

TEST_F (StatusItemActivate, TheHostsClickTogglesThePopupAlsoWhenItsPressTookTheFocus)
{
    auto& app = s.start();
    ASSERT_NE (app.statusItem, nullptr);
    auto& item = *app.statusItem;
    auto& popup = item.getPopup();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item.isInTray(); }, 5000));
    ASSERT_EQ (watcher.items().size(), 1u);
    const auto name = watcher.items()[0];
    HostPanel panel;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (watcher.activate (name, 700, 28));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 3000));
        EXPECT_TRUE (item.isHighlighted());
        kvtest::pumpFor (400);   // the popup has the focus

        // The press on the icon in the panel takes the focus, which hides the popup; the host
        // sends the Activate of that same click as the button comes up, whatever the client's
        // message thread is busy with. It leaves the popup closed.
        std::atomic<bool> sent { false };
        std::thread host ([&] { juce::Thread::sleep (100); sent = watcher.activate (name, 700, 28); });
        panel.press();
        host.join();
        ASSERT_TRUE (sent.load());
        if (round == 1)
            juce::Thread::sleep (800);   // the message thread is busy (drawing) when the Activate comes
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
        kvtest::pumpFor (300);
        EXPECT_FALSE (popup.isShowing()) << "closed by the click, not opened again";
        EXPECT_FALSE (item.isHighlighted());
        kvtest::pumpFor (500);   // the next click is a new one
    }

    // A panel that leaves the focus alone: the click on the icon closes the open popup itself.
    ASSERT_TRUE (watcher.activate (name, 700, 28));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 3000));
    kvtest::pumpFor (400);
    ASSERT_TRUE (watcher.activate (name, 700, 28));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
    kvtest::pumpFor (500);
    ASSERT_TRUE (watcher.activate (name, 700, 28));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 3000));
    kvtest::pumpFor (350);   // the fade-in, for the picture
    kvtest::writeScreenshot (popup, "StatusPopup-FromTheHostsClick");
}

} // namespace StatusItemActivateTestFile
