// A box that comes up while the client is closed to its icon (a preview's "No audio output",
// a failed task's message, a question) and is answered there: once it has gone, the client is
// as idle as before it came. The application runs with its icon in a status-notifier watcher
// of the test's own on a bus of the test's own; the boxes are the framework's windows the
// client shows, answered with the pointer through their own window.

#include "AppSession.h"

#include "client/app/KVPointerPoll.h"
#include "client/app/StatusItem.h"
#include "client/net/KVAlertPresenter.h"
#include "support/FakeStatusWatcher.h"
#include "support/NothingShowsIcons.h"
#include "support/PeerPointer.h"
#include "support/PrivateSessionBus.h"
#include "support/Screenshots.h"

#include <functional>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace IdleAfterABoxTestFile
{

namespace
{
    /** The box on the desktop, if one is there. */
    juce::AlertWindow* boxOnTheDesktop()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (&juce::ComponentPeer::getPeer (i)->getComponent()))
                return box;
        return nullptr;
    }

    juce::Button* buttonNamed (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && (text.isEmpty() || button->getButtonText() == text))
                return button;
            if (auto* inside = buttonNamed (*child, text))
                return inside;
        }
        return nullptr;
    }

    juce::String buttonsIn (juce::Component& parent)
    {
        juce::StringArray texts;
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
                texts.add ("\"" + button->getButtonText() + "\"");
            if (const auto inside = buttonsIn (*child); inside.isNotEmpty())
                texts.add (inside);
        }
        return texts.joinIntoString (", ");
    }

    struct IdleAfterABox : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            ASSERT_TRUE (bus.started);
            ASSERT_TRUE (kvtest::nothingShowsIcons (bus.address));
        }

        void TearDown() override
        {
            KVAlertPresenter::install (&s.alerts);
            if (auto* item = StatusItem::getInstanceWithoutCreating())
                item->hide();
        }

        /** Starts the client with its icon in the watcher and closes its window to the icon,
            until the client has put everything away. */
        void startClosedToTheIcon()
        {
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            busEnv = std::make_unique<kvtest::ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
            watcher = std::make_unique<kvtest::FakeStatusWatcher> (bus.address);
            app = &s.start();
            ASSERT_NE (app->statusItem, nullptr);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->statusItem->isInTray(); }, 5000));
            kvtest::pumpFor (500);

            app->launchWindow->closeButtonPressed();
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! app->launchWindow->isVisible(); }, 3000));
            kvtest::pumpUntil ([&] { return ! app->statusItem->isWatchingPresses(); }, 3000);
            ASSERT_TRUE (kvtest::pumpUntil ([] { return ! KVPointerPoll::isPolling(); }, 3000));
        }

        kvtest::PrivateSessionBus bus;
        kvtest::AppSession s;
        std::unique_ptr<kvtest::ScopedEnv> busEnv;
        std::unique_ptr<kvtest::FakeStatusWatcher> watcher;
        kvtest::TestApplication* app = nullptr;
    };
}

TEST_F (IdleAfterABox, ABoxAnsweredWhileTheWindowIsClosedLeavesNothingLookingAtThePointer)
{
    ASSERT_NO_FATAL_FAILURE (startClosedToTheIcon());

    // The boxes the client shows, not the test's record of them.
    KVAlertPresenter::install (nullptr);

    struct Case
    {
        const char* what;
        std::function<void()> bringUp;   // on the message thread; the box comes up soon after
        const char* answer;              // the button clicked; null: the box's only one
    };
    std::thread asking;
    const std::vector<Case> cases {
        { "a preview's message", []
          {
              KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "No audio output",
                                                   "There is no audio output, so nothing can be played.");
          }, nullptr },
        { "a message with an address to copy", []
          {
              KVAlertPresenter::get().showAddress (juce::MessageBoxIconType::InfoIcon, "Sign in",
                                                   "Open this address in a web browser:", "https://example.org/sign-in");
          }, "OK" },
        { "a worker's question", [&asking]
          {
              asking = std::thread ([] { KVAlertPresenter::get().ask (juce::MessageBoxIconType::QuestionIcon, "Replace",
                                                                      "Replace the file?", { "Replace", "Keep" }); });
          }, "Keep" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.bringUp();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return boxOnTheDesktop() != nullptr && boxOnTheDesktop()->isShowing(); }, 5000));
        auto& box = *boxOnTheDesktop();
        kvtest::writeScreenshot (box, "BoxWhileClosedToTheIcon");

        // The person moves to the button and clicks it: the framework looks at the pointer again.
        auto* button = buttonNamed (box, c.answer != nullptr ? c.answer : "");
        ASSERT_NE (button, nullptr) << "buttons: " << buttonsIn (box) << "; children " << box.getNumChildComponents();
        kvtest::PeerPointer pointer (box);
        pointer.click (pointer.at (*button, button->getLocalBounds().getCentre()));
        ASSERT_TRUE (kvtest::pumpUntil ([] { return boxOnTheDesktop() == nullptr; }, 5000));
        if (asking.joinable())
            asking.join();

        // Once the box has gone, nothing of the client looks at the pointer, and it stays so.
        EXPECT_TRUE (kvtest::pumpUntil ([] { return ! KVPointerPoll::isPolling(); }, 3000));
        kvtest::pumpFor (500);
        EXPECT_FALSE (KVPointerPoll::isPolling());
        EXPECT_FALSE (app->launchWindow->isVisible());
    }
}

} // namespace IdleAfterABoxTestFile
