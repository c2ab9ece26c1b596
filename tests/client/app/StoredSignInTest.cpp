// The stored login at start, checked while the service takes its time: the login window shows
// the stored name with its spinner, the message thread keeps running, and each outcome (signed
// in, refused, offline, cancelled, quit) ends where a person expects it.

#include "AppSession.h"
#include "support/client/StalledRequests.h"

#include "client/model/UserInfoManager.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StoredSignInTestFile
{

namespace
{
    struct Ticks : private juce::Timer
    {
        Ticks()  { startTimer (20); }
        ~Ticks() override { stopTimer(); }
        void timerCallback() override { ++count; }
        int count = 0;
    };

    struct StoredSignIn : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
        }

        void TearDown() override { UserInfoManager::setSignInWaitSeconds (30); }

        /** Starts the client while the service holds the stored login's check; false when
            the start waited for the service or showed no window that waits. */
        ::testing::AssertionResult beginWhileHeld (kvtest::StalledRequests& held, const juce::String& commandLine = {})
        {
            app = &s.begin (commandLine);
            if (held.areReleased())
                return ::testing::AssertionFailure() << "the start waited for the service";
            if (app->loginWindow == nullptr)
                return ::testing::AssertionFailure() << "no login window while the stored login is checked";
            if (! kvtest::pumpUntil ([&] { return held.haveArrived(); }))
                return ::testing::AssertionFailure() << "the stored login was never checked";
            return ::testing::AssertionSuccess();
        }

        KVLoginWindowContentComponent& form() { return app->loginWindow->getForm(); }

        kvtest::AppSession s;
        kvtest::TestApplication* app = nullptr;
    };
}

TEST_F (StoredSignIn, TheLoginWindowTurnsItsSpinnerWhileTheServiceHoldsTheCheckAndTheMessageThreadRuns)
{
    kvtest::StalledRequests held (s.session.service, "GET", "/api/users/self");
    Ticks ticks;
    ASSERT_TRUE (beginWhileHeld (held));

    auto& window = *app->loginWindow;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing(); }));
    EXPECT_TRUE (window.isChecking());
    EXPECT_TRUE (form().getActivityIndicator().isShowing());
    EXPECT_EQ (form().getUserNameEditor().getText(), kvtest::AppSession::nick);
    EXPECT_TRUE (form().getPasswordEditor().isEmpty());   // the stored password is never shown
    EXPECT_FALSE (form().getSubmitButton().isEnabled());
    EXPECT_FALSE (app->isLoggedIn());

    const int before = ticks.count;
    kvtest::pumpFor (300);
    EXPECT_GE (ticks.count, before + 5) << "the message thread waited for the service";
    EXPECT_FALSE (held.areReleased());
    kvtest::writeScreenshot (window, "KVLoginWindow-stored-sign-in");

    held.release();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn() && app->loginWindow == nullptr; }, 10000));
    EXPECT_TRUE (UserInfoManager::getInstance()->IsOnlineMode());
    ASSERT_NE (app->launchWindow, nullptr);
    EXPECT_TRUE (app->launchWindow->isVisible());
    EXPECT_TRUE (s.alerts.shown.isEmpty());
}

TEST_F (StoredSignIn, ARefusedStoredLoginLeavesTheLoginWindowWithTheStoredNameShownOrHidden)
{
    s.storeLogin (kvtest::AppSession::nick, "an old password");

    for (const char* commandLine : { "", "-h true" })
    {
        SCOPED_TRACE (commandLine);
        auto& refused = s.start (commandLine);
        ASSERT_NE (refused.loginWindow, nullptr);
        EXPECT_TRUE (refused.loginWindow->isVisible());
        EXPECT_FALSE (refused.loginWindow->isChecking());
        EXPECT_FALSE (refused.isLoggedIn());
        EXPECT_EQ (refused.launchWindow, nullptr);

        auto& fields = refused.loginWindow->getForm();
        EXPECT_EQ (fields.getUserNameEditor().getText(), kvtest::AppSession::nick);
        EXPECT_TRUE (fields.getPasswordEditor().isEmpty());
        EXPECT_TRUE (fields.getSubmitButton().isEnabled());
        EXPECT_FALSE (fields.getActivityIndicator().isVisible());
        EXPECT_TRUE (s.alerts.shown.isEmpty());   // nobody typed it: no "Login failed"
        s.app.reset();
    }
}

TEST_F (StoredSignIn, StartedHiddenTheStoredLoginIsCheckedOutOfSightAndSignsIn)
{
    kvtest::StalledRequests held (s.session.service, "GET", "/api/users/self");
    ASSERT_TRUE (beginWhileHeld (held, "-h true"));
    EXPECT_FALSE (app->loginWindow->isVisible());
    EXPECT_TRUE (app->loginWindow->isChecking());

    held.release();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn() && app->loginWindow == nullptr; }, 10000));
    ASSERT_NE (app->launchWindow, nullptr);
    EXPECT_FALSE (app->launchWindow->isVisible());
}

TEST_F (StoredSignIn, ClosingTheWindowCancelsTheStoredLoginAndSignsNobodyIn)
{
    kvtest::StalledRequests held (s.session.service, "GET", "/api/users/self");
    ASSERT_TRUE (beginWhileHeld (held));

    auto& window = *app->loginWindow;
    auto* closeButton = window.getCloseButton();
    ASSERT_NE (closeButton, nullptr);
    closeButton->triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window.isChecking(); }, 15000));
    EXPECT_FALSE (held.areReleased()) << "the cancel waited for the service";
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (form().getUserNameEditor().getText(), kvtest::AppSession::nick);
    EXPECT_TRUE (form().getSubmitButton().isEnabled());
    EXPECT_TRUE (s.alerts.shown.isEmpty());
    EXPECT_TRUE (s.alerts.asked.isEmpty());   // no quit question either
    EXPECT_EQ (app->quitRequests, 0);

    // The service's late answer to the abandoned check signs nobody in.
    held.release();
    kvtest::pumpFor (300);
    EXPECT_FALSE (app->isLoggedIn());
    EXPECT_EQ (app->launchWindow, nullptr);
    EXPECT_EQ (app->loginWindow.get(), &window);
}

TEST_F (StoredSignIn, AServiceThatNeverAnswersSendsTheStoredLoginTheOfflineRoadAfterItsWait)
{
    // The person has used this computer before; the service holds the check far beyond the
    // sign-in's wait.
    s.makeUserFolder();
    UserInfoManager::setSignInWaitSeconds (1);
    kvtest::StalledRequests silent (s.session.service, "GET", "/api/users/self");
    ASSERT_TRUE (beginWhileHeld (silent));
    EXPECT_TRUE (app->loginWindow->isChecking());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn() && app->loginWindow == nullptr; }, 15000));
    EXPECT_FALSE (silent.areReleased()) << "the sign-in waited for the service";
    EXPECT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());
    ASSERT_NE (app->launchWindow, nullptr);
    EXPECT_TRUE (app->launchWindow->isVisible());
    EXPECT_TRUE (s.alerts.shown.isEmpty());
}

TEST_F (StoredSignIn, QuittingWhileTheServiceHoldsTheCheckStopsItsWorkerWithoutWaiting)
{
    kvtest::StalledRequests held (s.session.service, "GET", "/api/users/self");
    ASSERT_TRUE (beginWhileHeld (held));

    s.app.reset();
    EXPECT_FALSE (held.areReleased()) << "the quit waited for the service";
    EXPECT_EQ (UserInfoManager::getInstanceWithoutCreating(), nullptr);
}

} // namespace StoredSignInTestFile
