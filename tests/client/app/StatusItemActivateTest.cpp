// The status-notifier host's click on the client's icon, through the running application with
// a watcher and host of the test's own on a bus of the test's own: a click while the popup is
// open closes it, also when the press on the host's icon has already taken the popup's focus,
// and also when the message thread is busy as the Activate comes; a click that another
// program's panel passes on while the window is hidden opens a popup that stays, takes the
// keyboard focus and brings the window back.

#include "AppSession.h"

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "support/FakeStatusWatcher.h"
#include "support/OtherX11Clients.h"
#include "support/PeerPointer.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"

#include <atomic>
#include <cstdlib>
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

        /** Starts the client and waits until the host shows its icon. */
        void startShownByTheHost()
        {
            app = &s.start();
            ASSERT_NE (app->statusItem, nullptr);
            ASSERT_NE (app->launchWindow, nullptr);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
            ASSERT_EQ (watcher.items().size(), 1u);
            name = watcher.items()[0];
        }

        StatusItem& item()                    { return *app->statusItem; }
        KVBarsNotificationComponent& popup()  { return item().getPopup(); }

        kvtest::TrayTestLock serial;
        kvtest::PrivateSessionBus bus;
        kvtest::FakeStatusWatcher watcher { bus.address };
        kvtest::AppSession s;
        std::unique_ptr<kvtest::ScopedEnv> busEnv;
        kvtest::TestApplication* app = nullptr;
        std::string name;   // the icon's name on the bus
    };
}

TEST_F (StatusItemActivate, TheHostsClickTogglesThePopupAlsoWhenItsPressTookTheFocus)
{
    ASSERT_NO_FATAL_FAILURE (startShownByTheHost());
    auto& item = this->item();
    auto& popup = this->popup();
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

TEST_F (StatusItemActivate, AClickPassedOnByAnotherProgramsPanelOpensAPopupThatStaysAndBringsTheWindowBack)
{
    ASSERT_NO_FATAL_FAILURE (startShownByTheHost());
    auto& item = this->item();
    auto& popup = this->popup();
    auto& app = *this->app;

    // In the tray, the window's close button hides the window.
    app.launchWindow->closeButtonPressed();
    kvtest::pumpFor (100);
    ASSERT_FALSE (app.launchWindow->isVisible());

    // The desktop's panel is another program's window: the press on the icon gives it the
    // keyboard focus, the pointer stays on it, and the host passes the click on (Activate).
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const juce::Point<int> icon (screen.getRight() - 40, 14);
    kvtest::OtherProgramsWindow panel (screen.getRight() - 200, 0, 200, 28);
    ASSERT_TRUE (panel.isOpen());
    const auto clickTheIcon = [&]
    {
        juce::Desktop::setMousePosition (icon);
        panel.takeFocus();
        ASSERT_TRUE (panel.hasFocus());
        ASSERT_TRUE (watcher.activate (name, icon.x, 28));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 3000));
        kvtest::pumpFor (1500);
        ASSERT_TRUE (popup.isShowing()) << "the popup stays until the person is done with it";
        EXPECT_TRUE (popup.hasKeyboardFocus (true));
        EXPECT_TRUE (item.isHighlighted());
        EXPECT_FALSE (app.launchWindow->isVisible());
    };

    // Escape closes it.
    ASSERT_NO_FATAL_FAILURE (clickTheIcon());
    kvtest::writeScreenshot (popup, "StatusPopup-FromAnotherProgramsPanel");
    kvtest::PeerPointer (popup).key (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
    EXPECT_FALSE (item.isHighlighted());
    kvtest::pumpFor (500);   // the next click is a new one

    // A click on another program's window closes it.
    ASSERT_NO_FATAL_FAILURE (clickTheIcon());
    panel.takeFocus();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
    kvtest::pumpFor (500);

    // Its title, drawn as a link while the window is hidden, brings the window back.
    ASSERT_NO_FATAL_FAILURE (clickTheIcon());
    auto& title = popup.getTitleLabel();
    EXPECT_EQ (title.findColour (juce::Label::textColourId), juce::Colours::skyblue);
    kvtest::PeerPointer pointer (popup);
    pointer.click (pointer.at (title, title.getLocalBounds().getCentre()));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app.launchWindow->isVisible(); }, 3000));
    EXPECT_FALSE (popup.isShowing());
    EXPECT_EQ (app.quitRequests, 0);
}

TEST_F (StatusItemActivate, ThePopupsArrowPointsAtTheClickedIconWhereverThePanelHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE (startShownByTheHost());
    auto& popup = this->popup();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;

    struct Case { const char* panel; juce::Point<int> click; bool arrow; };
    const Case cases[] = {
        { "top, middle",          { 700, 28 },                                   true },
        { "top, at the right",    { screen.getRight() - 12, 28 },                true },
        { "top, at the left",     { screen.getX() + 6, 28 },                     true },
        { "bottom, at the right", { screen.getRight() - 12, screen.getBottom() - 14 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel);
        ASSERT_TRUE (watcher.activate (name, c.click.x, c.click.y));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 3000));
        kvtest::pumpFor (400);

        const auto place = popup.getScreenBounds();
        EXPECT_TRUE (screen.contains (place)) << place.toString();
        const auto arrow = popup.getArrowX();
        ASSERT_EQ (arrow.has_value(), c.arrow);
        if (c.arrow)
        {
            // Within the bubble's straight edge it points at the icon; an icon beyond it gets
            // the nearest point of that edge.
            const int tip = place.getX() + *arrow;
            EXPECT_EQ (tip, juce::jlimit (place.getX() + 22, place.getRight() - 23, c.click.x)) << "icon at " << c.click.x;
            EXPECT_LE (std::abs (tip - c.click.x), 22);
            EXPECT_GT (place.getY(), c.click.y) << "under the icon";
        }
        else
        {
            EXPECT_FALSE (place.contains (c.click)) << "beside the icon, not over it";
        }

        // The arrow is drawn where it is said to be, in the bubble's dark ground; without one
        // nothing stands above the bubble.
        const auto drawn = popup.createComponentSnapshot (popup.getLocalBounds());
        for (int x = 22; x < drawn.getWidth() - 22; ++x)
        {
            const bool dark = drawn.getPixelAt (x, 8).getAlpha() > 200 && drawn.getPixelAt (x, 8).getBrightness() < 0.4f;
            const int fromTip = arrow.has_value() ? std::abs (x - *arrow) : drawn.getWidth();
            if (fromTip <= 1 || fromTip > 6)
                EXPECT_EQ (dark, fromTip <= 1) << "x " << x;
        }
        if (c.click.x > 1000 && c.arrow)
            kvtest::writeScreenshot (popup, "StatusPopup-ArrowAtTheRightEdge");

        kvtest::PeerPointer (popup).key (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
        kvtest::pumpFor (500);   // the next click is a new one
    }
}

} // namespace StatusItemActivateTestFile
