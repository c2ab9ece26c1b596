// The client's icon on a Linux desktop, through the running application: a status-notifier
// watcher and host of the test's own on a session bus of the test's own, no watcher and no
// tray (the launch window's header then opens the popup, and closing quits), a real X11 tray
// program with several of its options, a tray of the test's own that embeds the icon where
// hardly any of it shows, and a second start of the built program. Where a window manager
// changes what the person meets (the window's place after it was hidden, the focus a tap on
// the tray icon moves), the test runs one of its own.

#include "AppSession.h"

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVPointerPoll.h"
#include "client/app/KVStatusIcon.h"
#include "client/app/KVWindowEventQueue.h"
#include "client/app/KVWindowShape.h"
#include "client/app/StatusItem.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/model/records/GenericProject.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "platform/KVStatusNotifierItem.h"
#include "platform/KVSystemTray.h"
#include "support/FakeStatusWatcher.h"
#include "support/NothingShowsIcons.h"
#include "support/OtherX11Clients.h"
#include "support/PeerPointer.h"
#include "support/PrivateSessionBus.h"
#include "support/ProgramOfTheTest.h"
#include "support/Screenshots.h"
#include "support/XvfbTray.h"

#include <csignal>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <typeinfo>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusAreaTestFile
{

namespace
{
    /** A task row in the task panel, with no work behind it, for as long as it lives. */
    struct HeldTask : public ServerTask
    {
        HeldTask() : ServerTask ("held", uploadProgress, nullptr, {}, -1)
        {
            row = new TaskComponent (this);
            TaskPanel::getInstance()->addTask (row);
        }
        void abort() override {}
        using ServerTask::setMessage;
    };

    juce::MouseEvent clickOn (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, 1, false);
    }

    /** Runs the program with the arguments (no shell) while the message loop runs, and answers
        its exit code: 128 + the signal when a signal ended it (the framework's child process
        reads that as 0), -1 when it did not start, -2 when it was still running after 20 s
        (then it is killed, so it hands nothing over later). */
    int runToItsEnd (const char* program, const juce::StringArray& arguments)
    {
        std::vector<std::string> words { program };
        for (const auto& a : arguments)
            words.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back (w.data());
        argv.push_back (nullptr);

        pid_t child = 0;
        if (::posix_spawn (&child, program, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;

        int status = 0;
        if (! kvtest::pumpUntil ([&] { return ::waitpid (child, &status, WNOHANG) == child; }, 20000))
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return -2;
        }
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    struct StatusArea : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            ASSERT_TRUE (bus.started);
            // Each test brings the watcher or tray it counts on; none is left from another.
            ASSERT_TRUE (kvtest::nothingShowsIcons (bus.address));
        }

        void TearDown() override
        {
            if (auto* item = StatusItem::getInstanceWithoutCreating())
                item->hide();
            if (realDecoder != nullptr)
                KorvanthellClientApplication::shareTokenDecoder = realDecoder;
        }

        /** Starts the client with the stored login; the client meets the test's bus only (the
            keyring stays on the run's bus, which its library has already joined). */
        void start()
        {
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            busEnv = std::make_unique<kvtest::ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
            app = &s.start();
            ASSERT_NE (app->launchWindow, nullptr);
            ASSERT_NE (app->statusItem, nullptr);
            kvtest::pumpFor (30);
        }

        StatusItem& item()                    { return *app->statusItem; }
        KVBarsNotificationComponent& popup()  { return item().getPopup(); }
        KVLaunchWindowHeaderBar& header()     { return *app->launchWindow->getInterface()->getHeaderBar(); }

        /** Starts the client with no tray and puts it in front (its window has the keyboard
            focus, so the popup takes the focus when it opens), with the pointer on the header's
            button, as a person's is when clicking it. */
        void startInFrontWithThePointerOnTheHeaderButton()
        {
            ASSERT_NO_FATAL_FAILURE (start());
            kvtest::pumpFor (800);
            ASSERT_FALSE (item().isInTray());
            auto& button = header().getStatusPopupButton();
            ASSERT_TRUE (button.isShowing());
            app->launchWindow->grabKeyboardFocus();
            ASSERT_TRUE (kvtest::pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 3000));

            juce::Desktop::setMousePosition (button.getScreenBounds().getCentre());
            pointer = std::make_unique<kvtest::PeerPointer> (*app->launchWindow);
            onButton = pointer->at (button, button.getLocalBounds().getCentre());
        }

        /** The popup opened from the icon through the watcher's host, and its title (which
            brings a hidden window back) clicked as the pointer would. */
        void clickThePopupsTitle (kvtest::FakeStatusWatcher& watcher, const std::string& item)
        {
            ASSERT_TRUE (watcher.activate (item, 700, 30));
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
            kvtest::pumpFor (400);
            kvtest::PeerPointer inPopup (popup());
            auto& title = popup().getTitleLabel();
            juce::Desktop::setMousePosition (title.getScreenBounds().getCentre());
            inPopup.click (inPopup.at (title, title.getLocalBounds().getCentre()));
        }

        /** The window's close button, as the window manager passes it on. */
        void close()
        {
            app->launchWindow->closeButtonPressed();
            kvtest::pumpFor (20);
        }

        kvtest::TrayTestLock serial;
        kvtest::PrivateSessionBus bus;
        kvtest::AppSession s;
        std::unique_ptr<kvtest::ScopedEnv> busEnv;
        kvtest::TestApplication* app = nullptr;
        KVPullLink::TokenDecoder realDecoder;
        std::unique_ptr<kvtest::PeerPointer> pointer;
        juce::Point<int> onButton;
    };
}

/** A window manager of the test's own (openbox, as a desktop without one of its own runs it)
    on the test's display: it frames the client's windows, gives the focus, and places windows
    that it maps. However the test ends, it has gone, and the server has seen it go, before
    the display is another test's. */
struct WindowManager : public kvtest::ProgramOfTheTest
{
    WindowManager() : ProgramOfTheTest ({ "openbox", "--sm-disable" })
    {
        if (started())
            kvtest::pumpUntil ([] { return kvtest::aWindowManagerRuns(); }, 10000);
    }

    ~WindowManager()
    {
        end();
        kvtest::pumpUntil ([] { return ! kvtest::aWindowManagerRuns(); }, 5000);
    }

    bool runs() const { return started() && kvtest::aWindowManagerRuns(); }
};

TEST_F (StatusArea, WithAWatcherTheItemRegistersAndActivateOpensThePopupThere)
{
    kvtest::FakeStatusWatcher watcher (bus.address);
    ASSERT_TRUE (watcher.isOwner());
    ASSERT_NO_FATAL_FAILURE (start());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    ASSERT_EQ (watcher.items().size(), 1u);
    const auto name = watcher.items()[0];
    EXPECT_EQ (name, item().getBusName().toStdString());
    EXPECT_EQ (watcher.text (name, "Title"), "Korvanthell ZOR");
    EXPECT_EQ (watcher.text (name, "Status"), "Active");

    // The icon goes by the name of a symbolic icon, which hosts draw in the panel's colours,
    // and the installed program's icon folder holds it.
    EXPECT_EQ (watcher.text (name, "IconName"), "korvanthell-zor-symbolic");
    const auto themes = watcher.text (name, "IconThemePath");
    if (! themes.empty())
        EXPECT_TRUE (juce::File (themes).getChildFile ("hicolor/scalable/apps/korvanthell-zor-symbolic.svg").existsAsFile()) << themes;

    // For the other hosts it travels as pixels too, 32-bit ARGB with alpha first: the mark on
    // a ground of its own (the disc's blue, the white letter and ring) within clear corners.
    const auto icons = watcher.pixmaps (name);
    ASSERT_EQ (icons.size(), 1u);
    EXPECT_EQ (icons[0].width, 32);
    EXPECT_EQ (icons[0].height, 32);
    ASSERT_EQ (icons[0].argb.size(), (size_t) (32 * 32 * 4));
    EXPECT_EQ (icons[0].argb[0], 0) << "a corner is clear";
    const auto middle = (size_t) (16 * 32 + 4) * 4;   // the disc, left of the letter
    EXPECT_EQ (icons[0].argb[middle], 255);
    EXPECT_LT (icons[0].argb[middle + 1], 64) << "a dark ground, for the white letter";
    bool opaqueWhite = false;
    for (size_t i = 0; i < icons[0].argb.size(); i += 4)
        opaqueWhite = opaqueWhite || (icons[0].argb[i] == 255 && icons[0].argb[i + 1] == 255 && icons[0].argb[i + 3] == 255);
    EXPECT_TRUE (opaqueWhite);

    // Shown by the host: no tray icon beside it, and no header button.
    EXPECT_EQ (item().iconWindow(), 0ul);
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());

    // The host's click opens the popup hanging from that point.
    ASSERT_TRUE (watcher.activate (name, 700, 30));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
    EXPECT_NEAR (popup().getScreenBounds().getCentreX(), 700, 1);
    EXPECT_EQ (popup().getY(), 32);
    ASSERT_TRUE (watcher.activate (name, 700, 30));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));

    // In the tray, closing only hides the window; the popup's title brings it back.
    close();
    EXPECT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (app->quitRequests, 0);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    ASSERT_TRUE (watcher.activate (name, screen.getRight() - 40, screen.getBottom() - 20, "ContextMenu"));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
    EXPECT_TRUE (screen.contains (popup().getScreenBounds())) << "a panel at the bottom keeps the popup on the screen";
    ASSERT_EQ (popup().getTitleLabel().findColour (juce::Label::textColourId), juce::Colours::skyblue);
    popup().mouseUp (clickOn (popup().getTitleLabel()));   // the popup hears its title's clicks
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->launchWindow->isVisible(); }, 3000));
    EXPECT_FALSE (popup().isShowing());
}

TEST_F (StatusArea, WithNeitherWatcherNorTrayTheHeaderOpensThePopupAndClosingQuits)
{
    ASSERT_NO_FATAL_FAILURE (start());
    // The first answer (nobody on the bus, no tray on the screen) comes, and leaves the icon nowhere.
    kvtest::pumpFor (800);
    EXPECT_FALSE (item().isInTray());
    EXPECT_EQ (item().iconWindow(), 0ul) << "no stray window where no tray embeds it";

    auto& button = header().getStatusPopupButton();
    ASSERT_TRUE (button.isShowing());

    // A push runs: its ring is in the header, and its row, with the text it ends with, in the popup.
    HeldTask push;
    push.setMessage ("Failed: 1 file could not be uploaded");
    kvtest::pumpFor (50);
    auto* ring = ProgressBarPanel::getInstanceWithoutCreating();
    ASSERT_NE (ring, nullptr);
    EXPECT_TRUE (ring->isShowing());
    EXPECT_EQ (ring->getCountLabel().getText(), "1");

    button.triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
    const auto under = button.getScreenBounds();
    EXPECT_EQ (popup().getY(), under.getBottom() + 1);
    EXPECT_NEAR (popup().getScreenBounds().getCentreX(), under.getCentreX(), 1);
    EXPECT_FALSE (popup().getScreenBounds().intersects (under)) << "the button stays in reach, to close it again";
    EXPECT_EQ (popup().getStateLine(), "Working on your files");
    ASSERT_NE (push.getRow(), nullptr);
    EXPECT_TRUE (push.getRow()->isShowing());
    EXPECT_EQ (popup().getDownloadsView().getHeight(), TaskPanel::rowHeight) << "the row has its place in the popup";
    EXPECT_EQ (push.getRow()->getStatusLabel().getText(), "Failed: 1 file could not be uploaded");
    kvtest::pumpFor (350);   // the fade-in, for the picture
    EXPECT_TRUE (kvtest::writeScreenshot (popup(), "StatusPopup-FromTheHeaderButton").existsAsFile());

    // A second task arriving while the popup is open gets its row there at once.
    {
        HeldTask download;
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return download.getRow()->isShowing()
                                                       && popup().getDownloadsView().getHeight() == 2 * TaskPanel::rowHeight; }, 3000));
    }

    button.triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));

    // Nothing would bring a hidden window back: closing quits, asking first while the push runs.
    s.alerts.answer = 0;   // "Quit"
    close();
    ASSERT_EQ (s.alerts.asked.size(), 1);
    EXPECT_TRUE (s.alerts.asked[0].startsWith ("Quit Korvanthell ZOR|"));
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (StatusArea, TheHeaderButtonHeldDownClosesThePopupAndLeavesItClosed)
{
    ASSERT_NO_FATAL_FAILURE (startInFrontWithThePointerOnTheHeaderButton());
    pointer->click (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
    kvtest::pumpFor (400);   // the fade-in

    // The press takes the focus from the popup, which hides it; the person holds the button
    // longer than a quick click (or a busy machine comes late to the release).
    pointer->press (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000)) << "the press hides the popup";
    kvtest::pumpFor (700);
    pointer->release();
    kvtest::pumpFor (300);
    EXPECT_FALSE (popup().isShowing()) << "the click that closed it does not open it again";

    // The next click opens it again, and a quick one closes it.
    pointer->click (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000));
    kvtest::pumpFor (400);
    pointer->click (onButton);
    kvtest::pumpFor (300);
    EXPECT_FALSE (popup().isShowing());
}

TEST_F (StatusArea, AFocusMovedAwayJustBeforeThePressIsThatClicksAndOneLongBeforeIsNot)
{
    ASSERT_NO_FATAL_FAILURE (startInFrontWithThePointerOnTheHeaderButton());
    auto& window = *app->launchWindow;
    const auto openThePopup = [&]
    {
        pointer->click (onButton);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing() && popup().hasKeyboardFocus (true); }, 3000));
        kvtest::pumpFor (400);
    };

    // A window manager gives the window the focus as the button goes down, and hands the
    // press over after that: the popup has hidden before the press arrives. Presses are heard
    // only from then on, for a moment (listening makes the framework poll the pointer).
    EXPECT_FALSE (item().isWatchingPresses());
    ASSERT_NO_FATAL_FAILURE (openThePopup());
    EXPECT_FALSE (item().isWatchingPresses());
    window.grabKeyboardFocus();
    ASSERT_FALSE (popup().isShowing()) << "the focus went to the window";
    EXPECT_TRUE (item().isWatchingPresses());
    pointer->press (onButton);
    kvtest::pumpFor (600);
    pointer->release();
    kvtest::pumpFor (300);
    EXPECT_FALSE (popup().isShowing()) << "that click closed it";
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! item().isWatchingPresses(); }, 3000));

    // The focus left the popup a while before the click: the click opens it again.
    ASSERT_NO_FATAL_FAILURE (openThePopup());
    window.grabKeyboardFocus();
    ASSERT_FALSE (popup().isShowing());
    kvtest::pumpFor (700);
    pointer->click (onButton);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 3000)) << "a new click opens it";
}

TEST_F (StatusArea, EscapeClosesThePopupAlsoFromItsSearchField)
{
    ASSERT_NO_FATAL_FAILURE (startInFrontWithThePointerOnTheHeaderButton());
    pointer->click (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing() && popup().hasKeyboardFocus (true); }, 3000));
    kvtest::pumpFor (400);   // the fade-in

    // The person clicks into the sounds' search field and types.
    auto* bar = popup().getMediaLibraryView().getSamplesTab().getHeaderBar();
    ASSERT_NE (bar, nullptr);
    auto& field = bar->getSearchField();
    ASSERT_TRUE (field.isShowing());
    kvtest::PeerPointer inPopup (popup());
    juce::Desktop::setMousePosition (field.getScreenBounds().getCentre());
    inPopup.click (inPopup.at (field, field.getLocalBounds().getCentre()));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return field.hasKeyboardFocus (false); }, 3000));
    inPopup.key (juce::KeyPress ('e', {}, 'e'));
    kvtest::pumpFor (50);
    EXPECT_EQ (field.getText(), "e");

    // Escape closes the popup, as it does where the popup itself has the focus.
    inPopup.key (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000)) << "Escape in the search field closes the popup";
    EXPECT_FALSE (item().isHighlighted());

    // Opened again, the popup closes on Escape from its own focus too.
    kvtest::pumpFor (500);
    pointer->click (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing() && popup().hasKeyboardFocus (true); }, 3000));
    kvtest::pumpFor (400);
    kvtest::PeerPointer (popup()).key (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
}

TEST_F (StatusArea, AnOpenPopupThatNobodyTouchesWakesNothing)
{
    ASSERT_NO_FATAL_FAILURE (startInFrontWithThePointerOnTheHeaderButton());
    pointer->click (onButton);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing() && popup().hasKeyboardFocus (true); }, 3000));
    kvtest::pumpFor (800);   // the fade-in ends, and what it read is handed on

    // Nobody touches it: nothing arrives from the window system, and the popup does not wake
    // to look for it.
    const auto before = KVWindowEventQueue::numWakeUps();
    kvtest::pumpFor (3000);
    EXPECT_LE (KVWindowEventQueue::numWakeUps() - before, 2) << "woken " << (KVWindowEventQueue::numWakeUps() - before) << " times";
    EXPECT_TRUE (popup().isShowing());
    EXPECT_TRUE (popup().hasKeyboardFocus (true));

    // What the window system tells it is still handed on: a click elsewhere closes it.
    kvtest::OtherProgramsWindow other (100, 600, 200, 100);
    ASSERT_TRUE (other.isOpen());
    other.takeFocus();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
}

TEST_F (StatusArea, WhatTheWindowSystemToldIsHandledAtOnceWithNoPopupOpen)
{
    // The window manager's release of a hidden window, read along with the answer to some
    // question, was left in the library's queue until something else came: the window was
    // then shown again where the framework wrongly thought it still was.
    ASSERT_NO_FATAL_FAILURE (start());
    auto& window = *app->launchWindow;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }, 5000));
    ASSERT_FALSE (popup().isShowing());

    kvtest::OtherProgramsWindow other (600, 100, 200, 100);
    ASSERT_TRUE (other.isOpen());
    other.takeFocus();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window.getPeer()->isFocused(); }, 3000));
    kvtest::pumpFor (300);
    ASSERT_FALSE (window.hasKeyboardFocus (true)) << "told that the focus went";

    // The focus comes back, and the question that follows brings the server's focus event in
    // with its answer; nothing else arrives.
    window.getPeer()->grabFocus();
    ASSERT_TRUE (window.getPeer()->isFocused());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window.hasKeyboardFocus (true); }, 1000));
    // Left in the library's queue, an event waits until something else comes; an event that
    // just came is handed on by the loop at once. On a busy machine one may arrive at the
    // moment of looking: the queue is looked at until the loop has had its turn.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return KVWindowEventQueue::numWaitingEvents() == 0; }, 1000))
        << KVWindowEventQueue::numWaitingEvents() << " events still wait";
}

TEST_F (StatusArea, TheWindowComesBackWhereItWas)
{
    // A window manager that frames the window (with a title bar) and lets go of it when hidden.
    WindowManager manager;
    ASSERT_TRUE (manager.runs()) << "openbox is in scripts/packages.txt";
    auto watcher = std::make_unique<kvtest::FakeStatusWatcher> (bus.address);
    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    auto& window = *app->launchWindow;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.getPeer() != nullptr && window.getPeer()->getFrameSizeIfPresent()
                                                   && (*window.getPeer()->getFrameSizeIfPresent()).getTop() > 0; }, 5000))
        << "framed by the window manager";
    const auto name = watcher->items()[0];
    kvtest::pumpFor (300);

    // Where the person sees it: the framework's idea, and the window system's.
    const auto placeOnScreen = [&]
    {
        return window.getScreenBounds().toString() + " / " + kvtest::windowPlaceOnScreen ((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle());
    };
    // The person has moved it away from where the window manager would put a new window.
    window.setTopLeftPosition (window.getX() - 300, window.getY() - 150);
    auto where = placeOnScreen();
    for (int look = 0; look < 20; ++look)
    {
        kvtest::pumpFor (150);
        const auto now = placeOnScreen();
        if (now == where)
            break;
        where = now;
    }

    // Hidden with the close button and brought back by the popup's title, several times.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        close();
        ASSERT_FALSE (window.isVisible());
        kvtest::pumpFor (200);
        ASSERT_NO_FATAL_FAILURE (clickThePopupsTitle (*watcher, name));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isVisible(); }, 3000));
        kvtest::pumpFor (300);
        EXPECT_EQ (placeOnScreen(), where);
    }

    // Hidden, and the desktop's host goes away: the window comes back, in the same place.
    close();
    ASSERT_FALSE (window.isVisible());
    kvtest::pumpFor (200);
    watcher.reset();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isVisible(); }, 5000));
    kvtest::pumpFor (300);
    EXPECT_EQ (placeOnScreen(), where);
}

TEST_F (StatusArea, ClosedToTheIconTheClientKeepsNoNativeWindowAndStopsLookingAtThePointer)
{
    // The framework wakes the program at the display's refresh rate for every native window,
    // shown or not, and looks where the pointer is fifty times a second once it has moved.
    auto watcher = std::make_unique<kvtest::FakeStatusWatcher> (bus.address);
    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    auto& window = *app->launchWindow;
    const auto name = watcher->items()[0];

    // The person works in the window, and the pointer moves over it.
    juce::Desktop::setMousePosition (window.getScreenBounds().getCentre());
    kvtest::pumpFor (300);
    juce::Desktop::setMousePosition (window.getScreenBounds().getCentre() + juce::Point<int> (40, 20));
    kvtest::pumpFor (300);
    ASSERT_TRUE (KVPointerPoll::isPolling()) << "the text fields listen to every press";

    const auto putAway = [&]
    {
        // The item listens for a closing click a while after the popup hid.
        kvtest::pumpUntil ([&] { return ! item().isWatchingPresses(); }, 3000);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 0);
        EXPECT_TRUE (kvtest::pumpUntil ([] { return ! KVPointerPoll::isPolling(); }, 3000));
        kvtest::pumpFor (500);
        EXPECT_FALSE (KVPointerPoll::isPolling()) << "and it stays stopped";
    };

    close();
    ASSERT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());
    putAway();

    // The popup opened from the icon and closed again.
    ASSERT_TRUE (watcher->activate (name, 700, 30));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing() && popup().hasKeyboardFocus (true); }, 3000));
    kvtest::pumpFor (400);
    kvtest::PeerPointer (popup()).key (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
    putAway();

    // Brought back by the popup's title, the window has a native window again and takes keys.
    ASSERT_NO_FATAL_FAILURE (clickThePopupsTitle (*watcher, name));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr
                                                   && window.hasKeyboardFocus (true); }, 3000));
    EXPECT_TRUE (window.getPeer()->isFocused());
}

TEST_F (StatusArea, TheWatcherComingAndGoingIsFollowed)
{
    ASSERT_NO_FATAL_FAILURE (start());
    kvtest::pumpFor (500);
    ASSERT_FALSE (item().isInTray());
    ASSERT_TRUE (header().getStatusPopupButton().isShowing());

    auto watcher = std::make_unique<kvtest::FakeStatusWatcher> (bus.address);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());

    // A host that leaves takes the icon with it.
    watcher->setHost (false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! item().isInTray(); }, 5000));
    watcher->setHost (true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));

    close();
    ASSERT_FALSE (app->launchWindow->isVisible());

    // The watcher ends while the window is hidden: the window comes back, with the button.
    watcher.reset();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! item().isInTray(); }, 5000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->launchWindow->isVisible(); }, 3000));
    EXPECT_TRUE (header().getStatusPopupButton().isShowing());
    EXPECT_EQ (app->quitRequests, 0);
}

TEST_F (StatusArea, ASecondStartBringsTheWindowBackAndStillPullsItsLink)
{
    realDecoder = KorvanthellClientApplication::shareTokenDecoder;
    KorvanthellClientApplication::shareTokenDecoder = [] (const juce::String& token) -> juce::int64 { return token == "goodToken" ? 5 : -1; };
    kvtest::FakeStatusWatcher watcher (bus.address);
    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (app->becomeTheRunningInstance ({}));
    std::vector<int> pulled;
    app->startPull = [&] (GenericProject& revision, const juce::File&) { pulled.push_back (revision.getID()); };

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    close();
    ASSERT_FALSE (app->launchWindow->isVisible());

    // The program, started again as a person starts it, hands over and ends.
    const auto startAgain = [] (const juce::StringArray& arguments) { return runToItsEnd (KV_CLIENT_EXECUTABLE, arguments); };

    EXPECT_EQ (startAgain ({}), 0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->launchWindow->isVisible(); }, 5000));
    EXPECT_FALSE (app->launchWindow->isMinimised());
    EXPECT_TRUE (pulled.empty());

    // A start that asks to stay hidden (the plug-in's) leaves the window where it is; its link
    // is pulled all the same.
    close();
    ASSERT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (startAgain ({ "-h", "true", "korvan://pull?t=goodToken&b=7&r=14&s=2&f=Songs&n=take" }), 0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! pulled.empty(); }, 5000));
    EXPECT_EQ (pulled, std::vector<int> { 14 });
    EXPECT_FALSE (app->launchWindow->isVisible());
}

/** A tray program of the test's own. However the test ends, the program has gone, and the
    X server has seen it go (its tray selection has no owner), before the test's tray lock and
    display are another test's. */
struct TrayProgram : public kvtest::ProgramOfTheTest
{
    using ProgramOfTheTest::ProgramOfTheTest;

    ~TrayProgram()
    {
        end();
        kvtest::pumpUntil ([] { return kvtest::systemTrayOwner().empty(); }, 5000);
    }
};

/** trayer started with the arguments: the client counts the icon as shown exactly when a
    person can see it. */
struct StatusAreaWithTrayer : public StatusArea, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P (StatusAreaWithTrayer, TheIconCountsOnlyWhereItCanBeSeen)
{
    std::vector<std::string> command { "trayer" };
    for (const auto* argument : GetParam())
        command.push_back (argument);
    TrayProgram tray (command);
    ASSERT_TRUE (tray.started()) << "trayer is in scripts/packages.txt";
    KVSystemTray x;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return x.managerWindow() != 0; }, 10000));

    // No status-notifier watcher: the icon goes to the tray, and counts only once it is in.
    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().iconWindow() != 0; }, 5000)) << "the icon asks to be docked";
    kvtest::pumpUntil ([&] { return item().isInTray(); }, 12000);
    EXPECT_FALSE (item().isShownByAHost());
    const auto icon = [&] { return item().iconWindow(); };

    if (! item().isInTray())
    {
        // Not embedded, or where hardly any of it shows: the client does not count on the tray.
        EXPECT_FALSE (x.isDocked (icon()));
        EXPECT_TRUE (header().getStatusPopupButton().isShowing());
        close();
        EXPECT_EQ (app->quitRequests, 1);
        return;
    }

    // The tray reads the icon's size hints: the person sees all of it.
    const auto seen = x.visibleExtent (icon());
    EXPECT_GE (seen.width, 22);
    EXPECT_GE (seen.height, 22);
    EXPECT_TRUE (x.isDocked (icon()));
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());

    // What the person sees there is the mark, drawn whole at the size the tray gave the
    // icon's window.
    std::string mismatch = "nothing shown";
    const bool showsTheMark = kvtest::pumpUntil ([&]
    {
        const auto shown = kvtest::shownPixels (icon());
        if (shown.width == 0)
            return false;
        juce::Image mark (juce::Image::ARGB, shown.width, shown.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (mark);
            KVStatusIcon::paintOpaque (g, mark.getBounds());
        }
        int differing = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                differing += (mark.getPixelAt (x, y).getARGB() & 0xffffff) != shown.rgb[(size_t) (y * shown.width + x)];
        mismatch = std::to_string (differing) + " of " + std::to_string (shown.width) + " x " + std::to_string (shown.height) + " pixels differ";
        return differing == 0;
    }, 5000);
    EXPECT_TRUE (showsTheMark) << mismatch;

    close();
    EXPECT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (app->quitRequests, 0);

    // The tray ends: nothing shows the icon any more, and the hidden window comes back with
    // the header's button.
    tray.end();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! item().isInTray(); }, 5000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->launchWindow->isVisible(); }, 3000));
    EXPECT_TRUE (header().getStatusPopupButton().isShowing());
    EXPECT_EQ (item().iconWindow(), 0ul) << "no stray window left behind by the tray";
}

INSTANTIATE_TEST_SUITE_P (StatusArea, StatusAreaWithTrayer,
    ::testing::Values (std::vector<const char*> { "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                  "--width", "120", "--height", "28", "--SetDockType", "true" },
                       std::vector<const char*> {},   // as a person starts it
                       std::vector<const char*> { "--widthtype", "request" }));

/** The client's modal windows, which take every press meant for another window: "none", or
    their kinds, the topmost first. */
std::string modalWindows()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    std::string kinds;
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        kinds += (kinds.empty() ? "" : ", ") + std::string (typeid (*manager->getModalComponent (i)).name());
    return kinds.empty() ? "none" : kinds;
}

/** The client started on a desktop with a window manager that gives the focus and trayer,
    its icon docked. */
struct StatusAreaInTrayer : public StatusArea
{
    void SetUp() override
    {
        StatusArea::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE (manager->runs()) << "openbox is in scripts/packages.txt";
        tray = std::make_unique<TrayProgram> (trayerCommand());
        ASSERT_TRUE (tray->started()) << "trayer is in scripts/packages.txt";
        KVSystemTray x;
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return x.managerWindow() != 0; }, 10000));
        ASSERT_NO_FATAL_FAILURE (start());
        // Bounded only so that a tray that never docks ends the test; a busy machine takes its time.
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 60000)) << "docked where it can be seen";
        icon = item().iconWindow();
    }

    void TearDown() override
    {
        StatusArea::TearDown();
        tray.reset();
        manager.reset();
    }

    /** trayer as it starts by default: along the bottom of the screen. */
    virtual std::vector<std::string> trayerCommand() const   { return { "trayer" }; }

    /** The middle of the icon on the screen once the tray has laid its icons out (it does so
        again after one docks): the place the person's finger goes. Two looks 200 ms apart that
        agree count as at rest; (-1, -1) when it never comes to rest where it can be seen. */
    juce::Point<int> iconAtRest()
    {
        auto place = kvtest::windowPlaceOnScreen (icon);
        for (int look = 0; look < 100; ++look)
        {
            kvtest::pumpFor (200);
            const auto now = kvtest::windowPlaceOnScreen (icon);
            if (now == place && now != "none")
            {
                juce::StringArray numbers;
                numbers.addTokens (juce::String (now), " ", {});
                return { numbers[0].getIntValue() + numbers[2].getIntValue() / 2,
                         numbers[1].getIntValue() + numbers[3].getIntValue() / 2 };
            }
            place = now;
        }
        return { -1, -1 };
    }

    /** A click on the icon as a hand makes it: the press, some 100 ms with the client's loop
        running (the press moves the focus meanwhile), and the release. */
    bool handClickOnTheIcon()
    {
        const auto at = iconAtRest();
        if (at.x < 0 || ! kvtest::pressAt (at.x, at.y))
            return false;
        kvtest::pumpFor (100);
        return kvtest::releaseAt (at.x, at.y);
    }

    std::unique_ptr<WindowManager> manager;
    std::unique_ptr<TrayProgram> tray;
    unsigned long icon = 0;
};


TEST_F (StatusAreaInTrayer, ATapOnTheTrayIconOpensThePopupWhileTheWindowHasTheFocus)
{
    auto& window = *app->launchWindow;

    // A touchpad's tap sends the press and the release back to back; the person works in the
    // client's window each time before tapping the icon.
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("tap " + std::to_string (round + 1));
        ASSERT_NE (iconAtRest().x, -1) << "the icon comes to rest where it can be seen";

        window.toFront (true);
        window.grabKeyboardFocus();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.getPeer() != nullptr && window.getPeer()->isFocused()
                                                       && window.hasKeyboardFocus (true); }, 3000));

        // Should the popup not open, the failure tells where the icon was and what lay under
        // the pointer.
        const auto placeAtTap = kvtest::windowPlaceOnScreen (icon);
        ASSERT_TRUE (kvtest::tapOnWindow (icon)) << "the server's test extension (XTest)";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 20000))
            << "the tap opens the popup (the icon 0x" << std::hex << icon << std::dec << " at " << placeAtTap
            << " as it was tapped, at " << kvtest::windowPlaceOnScreen (icon) << " now; "
            << kvtest::windowsUnderThePointer() << "; modal windows: " << modalWindows() << ")";
        kvtest::pumpFor (700);
        ASSERT_TRUE (popup().isShowing()) << "and it stays open";
        EXPECT_TRUE (popup().hasKeyboardFocus (true));

        kvtest::PeerPointer (popup()).key (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 3000));
        kvtest::pumpFor (500);   // the next tap is a new click
    }
}

TEST_F (StatusAreaInTrayer, AHandsClickOnTheIconClosesTheOpenPopupAndTheNextOpensIt)
{
    // The press moves the focus to the tray, which hides the popup before the release comes:
    // that release belongs to the click that closed it.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        ASSERT_TRUE (handClickOnTheIcon()) << "the icon at rest, and the server's test extension (XTest)";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 20000)) << "the click opens the popup";
        kvtest::pumpFor (700);
        ASSERT_TRUE (popup().isShowing()) << "and it stays open";

        ASSERT_TRUE (handClickOnTheIcon());
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 5000)) << "the next click closes it";
        kvtest::pumpFor (700);
        ASSERT_FALSE (popup().isShowing()) << "and it stays closed";
        EXPECT_FALSE (item().isHighlighted());
        kvtest::pumpFor (500);   // the next click is a new one
    }
}

TEST_F (StatusAreaInTrayer, ClosedToTheTrayIconTheClientKeepsNoFrameworkWindow)
{
    // The framework wakes the program at the display's refresh rate for each window of its
    // own. The icon the tray embeds is a plain window of the item's: closed to it, the client
    // keeps none of the framework's, and the icon still opens and closes the popup.
    close();
    ASSERT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 0);

    ASSERT_TRUE (handClickOnTheIcon()) << "the icon at rest, and the server's test extension (XTest)";
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup().isShowing(); }, 20000)) << "the click opens the popup";
    ASSERT_TRUE (handClickOnTheIcon());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup().isShowing(); }, 5000)) << "the next click closes it";
    EXPECT_TRUE (kvtest::pumpUntil ([] { return juce::ComponentPeer::getNumPeers() == 0; }, 3000));
    EXPECT_TRUE (item().isInTray());
}

/** trayer at the top right of the screen: the popup hangs below the icon, its arrow pointing
    up at it. */
struct StatusAreaInTrayerAtTheTop : public StatusAreaInTrayer
{
    std::vector<std::string> trayerCommand() const override
    {
        return { "trayer", "--edge", "top", "--align", "right", "--widthtype", "request" };
    }
};

/** Opens the popup with a hand's click on the icon, without and with a compositing manager, over
    another program's window, and looks at what the screen shows round the popup's bubble. */
void lookRoundThePopupOnTheScreen (StatusAreaInTrayer& t, const juce::String& screenshot)
{
    // Closed to the tray, the client shows only its popup. Another program's window, in a
    // colour of its own, lies under where the popup opens, beneath all others; the tray's row
    // stays free for the click on the icon.
    t.close();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    ASSERT_NE (t.iconAtRest().x, -1);
    juce::StringArray place;
    place.addTokens (juce::String (kvtest::windowPlaceOnScreen (t.icon)), " ", {});
    ASSERT_EQ (place.size(), 4) << "the icon is shown";
    const juce::Rectangle<int> iconPlace (place[0].getIntValue(), place[1].getIntValue(), place[2].getIntValue(), place[3].getIntValue());
    const auto beneath = iconPlace.getCentreY() > screen.getCentreY() ? screen.withBottom (iconPlace.getY() - 1)
                                                                       : screen.withTop (iconPlace.getBottom() + 1);
    constexpr unsigned int otherColour = 0xd0a020;
    kvtest::OtherProgramsWindow other (beneath.getX(), beneath.getY(), beneath.getWidth(), beneath.getHeight(), otherColour);
    ASSERT_TRUE (other.isOpen());
    other.lower();

    auto& popup = t.popup();
    struct Case { const char* desktop; bool compositing; };
    for (auto c : { Case { "openbox and trayer alone", false }, Case { "with a compositing manager", true } })
    {
        SCOPED_TRACE (c.desktop);
        std::unique_ptr<kvtest::FakeCompositingManager> compositor;
        if (c.compositing)
            compositor = std::make_unique<kvtest::FakeCompositingManager>();

        ASSERT_TRUE (t.handClickOnTheIcon()) << "the icon at rest, and the server's test extension (XTest)";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 20000)) << "the click opens the popup";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&popup); }, 5000));
        kvtest::pumpFor (300);   // drawn, and its window's place settled
        EXPECT_EQ (popup.drawsShadow(), c.compositing);

        ASSERT_NE (popup.getPeer(), nullptr);
        const auto shown = kvtest::shownPixels ((unsigned long) (juce::pointer_sized_uint) popup.getPeer()->getNativeHandle());
        ASSERT_EQ (shown.width, popup.getWidth()) << "the popup lies wholly on the screen";
        const auto pixel = [&shown] (juce::Point<int> at) { return shown.rgb[(size_t) (at.y * shown.width + at.x)]; };
        const auto dark = [&pixel] (juce::Point<int> at)
        {
            const auto rgb = pixel (at);
            const int r = (int) (rgb >> 16) & 0xff, g = (int) (rgb >> 8) & 0xff, b = (int) rgb & 0xff;
            return std::abs (r - 60) + std::abs (g - 60) + std::abs (b - 60) <= 9;   // the bubble's ground
        };

        juce::Image picture (juce::Image::RGB, shown.width, shown.height, false);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | pixel ({ x, y }))));
        kvtest::writeScreenshot (picture, screenshot + (c.compositing ? "-Composited" : "-NoCompositor"));

        // The room round the bubble, which its shadow takes: the sides, the corners, and above
        // the bubble away from its arrow. Without a compositing manager the window beneath
        // shows there as it is; with one, the popup's window covers it (a compositing manager
        // would show it through the shadow).
        const int w = shown.width, h = shown.height;
        const auto tip = popup.getArrowX();
        const int aboveX = tip.has_value() && *tip < w / 2 ? w - 40 : 40;
        int looked = 0;
        for (auto at : { juce::Point<int> (1, h / 2), juce::Point<int> (w - 2, h / 2), juce::Point<int> (aboveX, 3),
                         juce::Point<int> (1, 1), juce::Point<int> (w - 2, 1), juce::Point<int> (w - 2, h - 2) })
        {
            // Only where the other window lies (the popup may reach over the tray's row).
            if (! beneath.contains (popup.getScreenPosition() + at))
                continue;
            ++looked;
            if (c.compositing)
                EXPECT_NE (pixel (at), otherColour) << at.toString();
            else
                EXPECT_EQ (pixel (at), otherColour) << at.toString() << " shows 0x" << juce::String::toHexString ((int) pixel (at));
        }
        EXPECT_GE (looked, 4) << "the popup at " << popup.getScreenBounds().toString() << " lies over the other window";

        // The bubble shows its dark ground above the title, and its arrow, where it has one,
        // points up at the icon in that ground.
        EXPECT_TRUE (dark ({ w / 2, 19 })) << "0x" << juce::String::toHexString ((int) pixel ({ w / 2, 19 }));
        if (tip.has_value())
            EXPECT_TRUE (dark ({ *tip, 11 })) << "the arrow at " << *tip;

        kvtest::PeerPointer (popup).key (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
        kvtest::pumpFor (700);   // the next click is a new one
    }
}

TEST_F (StatusAreaInTrayer, WithoutACompositingManagerNothingDarkShowsRoundThePopupBesideTheIcon)
{
    lookRoundThePopupOnTheScreen (*this, "StatusPopupOnTheScreen-Beside");
}

TEST_F (StatusAreaInTrayerAtTheTop, WithoutACompositingManagerNothingDarkShowsRoundThePopupUnderTheIcon)
{
    ASSERT_NO_FATAL_FAILURE (lookRoundThePopupOnTheScreen (*this, "StatusPopupOnTheScreen-Under"));
    EXPECT_TRUE (popup().getArrowX().has_value()) << "it hung below the icon, with its arrow";
}

/** Whether a program of that name lies in a folder on PATH. */
bool isOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (folder.isNotEmpty() && juce::File (folder).getChildFile (program).existsAsFile())
            return true;
    return false;
}

/** Opens the popup under the icon with a hand's click over a window of another program (xlogo,
    one colour all over), with no compositing manager and with each real one installed, and
    looks at what the X server shows round the bubble: the other program's colour (through the
    shadow's shade where a compositing manager draws one), never black. */
TEST_F (StatusAreaInTrayerAtTheTop, TheRoomRoundThePopupShowsAnotherProgramsWindowBeneath)
{
    if (! isOnPath ("xlogo"))
        GTEST_SKIP() << "xlogo (x11-apps, in scripts/packages.txt) is not installed";

    close();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    ASSERT_NE (iconAtRest().x, -1);

    // The other program lies just below the tray's row, over the whole width, beneath the
    // popup, unframed (a panel's way) so that its colour reaches right up to the row.
    juce::StringArray place;
    place.addTokens (juce::String (kvtest::windowPlaceOnScreen (icon)), " ", {});
    ASSERT_EQ (place.size(), 4) << "the icon is shown";
    const int top = place[1].getIntValue() + place[3].getIntValue();
    constexpr unsigned int backdrop = 0xd0a020;
    const auto colour = "#" + juce::String::toHexString ((int) backdrop).paddedLeft ('0', 6);
    const auto beneath = screen.withTop (top);
    const auto geometry = juce::String (beneath.getWidth()) + "x" + juce::String (beneath.getHeight()) + "+0+" + juce::String (top);
    kvtest::ProgramOfTheTest other (std::vector<std::string> { "xlogo", "-bg", colour.toStdString(), "-fg", colour.toStdString(),
                                                               "-geometry", geometry.toStdString(), "-xrm", "*overrideRedirect: true" });
    ASSERT_TRUE (other.started());
    ASSERT_TRUE (kvtest::pumpUntil ([&]
                                    {
                                        const auto all = kvtest::shownPixels (kvtest::rootWindow());
                                        return all.width == screen.getWidth() && all.rgb[(size_t) (all.width * 300 + 300)] == backdrop;
                                    }, 10000)) << "xlogo shows its colour";
    ASSERT_TRUE (kvtest::lowerTheWindowAt (300, 300)) << "xlogo goes beneath the popup";

    auto& popup = this->popup();
    for (const auto* compositing : { "", "xcompmgr", "picom" })
    {
        SCOPED_TRACE (*compositing == 0 ? "no compositing manager" : compositing);
        std::unique_ptr<kvtest::ProgramOfTheTest> compositor;
        if (*compositing != 0)
        {
            if (! isOnPath (compositing))
            {
                std::cout << "[ SKIPPED  ] the row with " << compositing << ": it is not installed\n";
                continue;
            }
            compositor = std::make_unique<kvtest::ProgramOfTheTest> (std::string (compositing) == "picom"
                                                                          ? std::vector<std::string> { "picom", "--backend", "xrender" }
                                                                          : std::vector<std::string> { "xcompmgr" });
            ASSERT_TRUE (compositor->started());
            ASSERT_TRUE (kvtest::pumpUntil ([] { return KVWindowShape::screenIsComposited(); }, 10000)) << "it owns the screen's selection";
            kvtest::pumpFor (500);   // it has drawn the screen once
        }

        ASSERT_TRUE (handClickOnTheIcon());
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return popup.isShowing(); }, 20000)) << "the click opens the popup";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&popup); }, 5000));
        kvtest::pumpFor (500);   // drawn, its window's place settled, and composited

        ASSERT_NE (popup.getPeer(), nullptr);
        const auto shown = kvtest::shownPixels ((unsigned long) (juce::pointer_sized_uint) popup.getPeer()->getNativeHandle());
        ASSERT_EQ (shown.width, popup.getWidth()) << "the popup lies wholly on the screen";
        const auto pixel = [&shown] (juce::Point<int> at) { return shown.rgb[(size_t) (at.y * shown.width + at.x)]; };
        juce::Image picture (juce::Image::RGB, shown.width, shown.height, false);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | pixel ({ x, y }))));
        kvtest::writeScreenshot (picture, juce::String ("StatusPopupOverXlogo-") + (*compositing == 0 ? "NoCompositor" : compositing));

        // Every pixel of the room round the bubble that lies over the other program: above the
        // bubble beside its arrow, and at its sides. A shadow may shade the colour, by no more
        // than half; black is no shade of it.
        const auto bubble = popup.getLocalBounds().reduced (5).withTrimmedTop (12);
        const auto tip = popup.getArrowX();
        int looked = 0, wrong = 0;
        juce::String first;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
            {
                const juce::Point<int> at (x, y);
                const bool nearTheArrow = tip.has_value() && y < bubble.getY() && std::abs (x - *tip) <= 14;
                if (bubble.contains (at) || nearTheArrow || ! beneath.contains (popup.getScreenPosition() + at))
                    continue;
                ++looked;
                const auto rgb = pixel (at);
                bool shade = true;
                for (int shift : { 16, 8, 0 })
                {
                    const int seen = (int) (rgb >> shift) & 0xff, own = (int) (backdrop >> shift) & 0xff;
                    shade = shade && seen <= own + 2 && seen * 2 >= own;
                }
                if (compositor == nullptr)
                    shade = rgb == backdrop;
                if (! shade && wrong++ == 0)
                    first = at.toString() + " shows 0x" + juce::String::toHexString ((int) rgb).paddedLeft ('0', 6);
            }
        EXPECT_GT (looked, 1000) << "the popup at " << popup.getScreenBounds().toString() << " lies over the other window";
        EXPECT_EQ (wrong, 0) << "of " << looked << " pixels round the bubble, the first " << first;

        kvtest::PeerPointer (popup).key (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! popup.isShowing(); }, 3000));
        compositor.reset();
        kvtest::pumpUntil ([] { return ! KVWindowShape::screenIsComposited(); }, 5000);
        kvtest::pumpFor (700);   // the next click is a new one
    }
}

TEST_F (StatusArea, ABusyTrayFindsTheIconUnshownAndShowsItWhereItTakesItIn)
{
    // A tray that takes its time, as one on a busy machine does. An icon that showed itself
    // before the tray took it in would sit on the desktop meanwhile, and a tray that then
    // hides it to take it in may count it as hidden for good (one pixel wide in trayer).
    kvtest::EmbeddingTray tray (22, 22, 1500);
    ASSERT_TRUE (tray.isRunning());
    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().iconWindow() != 0; }, 5000)) << "the icon asks to be docked";
    const auto icon = item().iconWindow();

    for (int look = 0; look < 200 && tray.iconsEmbedded() == 0; ++look)
    {
        // The tray counts an icon before it maps it: a place read while the count is still 0
        // afterwards is one the tray has not made.
        const auto place = kvtest::windowPlaceOnScreen (icon);
        if (tray.iconsEmbedded() == 0)
            ASSERT_EQ (place, "none") << "nothing of the icon shows before the tray has it";
        kvtest::pumpFor (20);
    }
    ASSERT_EQ (tray.iconsEmbedded(), 1);
    EXPECT_EQ (tray.iconsMappedBeforeTheyWereEmbedded(), 0);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    EXPECT_EQ (item().iconWindow(), icon) << "asked once";
    EXPECT_NE (kvtest::windowPlaceOnScreen (icon), "none");
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());
}

TEST_F (StatusArea, AnIconEmbeddedWhereHardlyAnyOfItShowsDoesNotCountUntilItCanBeSeen)
{
    // A tray that puts the icon, at its own size, into a socket one pixel wide: a white line.
    kvtest::EmbeddingTray tray (1, 22);
    ASSERT_TRUE (tray.isRunning());

    ASSERT_NO_FATAL_FAILURE (start());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return tray.iconsEmbedded() >= 1; }, 5000));
    kvtest::pumpFor (1000);
    EXPECT_FALSE (item().isInTray());
    EXPECT_TRUE (header().getStatusPopupButton().isShowing()) << "the header offers the popup";

    // Nothing a person can see would bring a hidden window back: closing quits.
    close();
    EXPECT_EQ (app->quitRequests, 1);
    EXPECT_TRUE (app->launchWindow->isVisible());

    // The tray gives its sockets room: the icon counts as soon as it can be seen.
    tray.resizeSockets (22, 22);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 5000));
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());
    close();
    EXPECT_FALSE (app->launchWindow->isVisible());
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (StatusArea, WithoutAHostTheItemHearsOfTraysOnOneConnectionAndAsksNothingWhileSettled)
{
    const auto opened = KVSystemTray::connectionsOpened();
    ASSERT_NO_FATAL_FAILURE (start());

    // Neither watcher nor tray: the item settles, then only waits.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().getTrayConnection() != nullptr; }, 5000));
    const auto& x = *item().getTrayConnection();
    kvtest::pumpFor (300);
    EXPECT_FALSE (item().isInTray());
    auto requests = x.requestsSent();
    kvtest::pumpFor (2000);
    EXPECT_EQ (x.requestsSent(), requests) << "nothing is asked while nothing changes";

    // A tray that starts is heard of at once, and docks the icon.
    auto tray = std::make_unique<kvtest::EmbeddingTray> (22, 22);
    ASSERT_TRUE (tray->isRunning());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item().isInTray(); }, 3000));
    EXPECT_FALSE (header().getStatusPopupButton().isVisible());
    kvtest::pumpFor (300);
    requests = x.requestsSent();
    kvtest::pumpFor (2000);
    EXPECT_EQ (x.requestsSent(), requests) << "docked, the item only listens";

    // The tray ends: heard of at once too.
    close();
    tray.reset();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! item().isInTray(); }, 3000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->launchWindow->isVisible(); }, 3000));
    EXPECT_TRUE (header().getStatusPopupButton().isShowing());
    EXPECT_EQ (item().iconWindow(), 0ul);

    EXPECT_EQ (&x, item().getTrayConnection());
    EXPECT_EQ (KVSystemTray::connectionsOpened(), opened + 1) << "one connection for the item's life";
}

} // namespace StatusAreaTestFile
