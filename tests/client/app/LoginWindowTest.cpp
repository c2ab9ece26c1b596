// The login window under Xvfb: the check runs on a worker, a failure keeps the window, a
// success stores the login only after the server confirmed it, closes the window and shows
// the launch window.

#include "AppSession.h"
#include "support/client/StalledRequests.h"

#include "client/model/UserInfoManager.h"
#include "client/net/Web.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/KVTipsManager.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LoginWindowTestFile
{

namespace
{
    struct LoginWindow : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            app = &s.start();
            ASSERT_NE (app->loginWindow, nullptr);
            window = app->loginWindow.get();
        }

        void TearDown() override { UserInfoManager::setSignInWaitSeconds (30); }

        KVLoginWindowContentComponent& form() { return window->getForm(); }

        void type (const juce::String& user, const juce::String& password)
        {
            form().getUserNameEditor().setText (user);
            form().getPasswordEditor().setText (password);
        }

        size_t selfRequests() { return s.session.service.requestsTo ("GET", "/api/users/self").size(); }

        kvtest::AppSession s;
        std::atomic<bool> storedDuringCheck { false };
        std::atomic<int> selfAsked { 0 };
        kvtest::TestApplication* app = nullptr;
        KVLoginWindow* window = nullptr;
    };
}

TEST_F (LoginWindow, WrongPasswordIsCheckedOnAWorkerAndKeepsTheWindow)
{
    ASSERT_TRUE (kvtest::writeScreenshot (*window, "KVLoginWindow").existsAsFile());

    s.session.service.on ("GET", "/api/users/self", FakeReply::withStatus (401).after (300));
    type (kvtest::AppSession::nick, "wrong");
    form().getSubmitButton().triggerClick();

    // While the server thinks, the message loop runs and the form shows that it waits.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->isChecking(); }));
    EXPECT_FALSE (form().getSubmitButton().isEnabled());
    EXPECT_FALSE (form().getUserNameEditor().isEnabled());
    EXPECT_TRUE (form().getActivityIndicator().isVisible());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! s.alerts.shown.isEmpty(); }));
    EXPECT_EQ (s.alerts.shown, juce::StringArray ("Login failed|Failed to login user"));
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (form().getSubmitButton().isEnabled());
    EXPECT_TRUE (form().getPasswordEditor().isEnabled());
    EXPECT_FALSE (form().getActivityIndicator().isVisible());
    EXPECT_EQ (form().getUserNameEditor().getText(), kvtest::AppSession::nick);
    EXPECT_FALSE (app->isLoggedIn());

    juce::String user, pass;
    EXPECT_FALSE (s.storedLogin (user, pass));
}

TEST_F (LoginWindow, ReturnInThePasswordFieldSubmitsOnceAlsoWhenPressedAgain)
{
    // The server answers only once the presses below have all come while the check runs.
    s.session.service.on ("GET", "/api/users/self", FakeReply::withStatus (401));
    kvtest::StalledRequests check (s.session.service, "GET", "/api/users/self");
    type (kvtest::AppSession::nick, "wrong");

    const juce::KeyPress enter (juce::KeyPress::returnKey);
    EXPECT_TRUE (window->keyPressed (enter, &form().getUserNameEditor()));
    EXPECT_TRUE (window->keyPressed (enter, &form().getPasswordEditor()));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return check.haveArrived(); }));
    window->keyPressed (enter, &form().getPasswordEditor());
    form().getSubmitButton().triggerClick();
    kvtest::pumpFor (30);
    check.release();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! s.alerts.shown.isEmpty(); }));
    kvtest::pumpFor (100);
    EXPECT_EQ (selfRequests(), 1u);
    EXPECT_EQ (s.alerts.shown.size(), 1);
}

TEST_F (LoginWindow, ReturnSignsInWithoutFlashingSignIn)
{
    // The window hides when the sign-in succeeds: a flash of the button that is never painted
    // keeps the button's timer waking the program for as long as the window lives.
    struct StateChanges : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override {}
        void buttonStateChanged (juce::Button* b) override { if (b->isDown()) ++presses; }
        int presses = 0;
    } changes;
    form().getSubmitButton().addListener (&changes);

    type (kvtest::AppSession::nick, kvtest::AppSession::password);
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &form().getPasswordEditor()));
    const bool signedIn = kvtest::pumpUntil ([&] { return app->isLoggedIn() && ! window->isVisible(); }, 10000);
    form().getSubmitButton().removeListener (&changes);
    ASSERT_TRUE (signedIn);
    EXPECT_EQ (changes.presses, 0);
    EXPECT_FALSE (form().getSubmitButton().isDown());
}

TEST_F (LoginWindow, SuccessStoresTheLoginOnlyAfterTheServerConfirmedIt)
{
    s.session.service.on ("GET", "/api/users/self", [this] (const FakeRequest& request)
    {
        // The first request is the window's check; the keyring holds nothing while the
        // server has not answered it.
        juce::String user, pass;
        if (++selfAsked == 1)
            storedDuringCheck = s.storedLogin (user, pass);
        juce::Thread::sleep (100);
        return request.header ("Authorization").empty() ? FakeReply::withStatus (401)
                                                        : FakeReply::json (FakeUsers::userJson (1, kvtest::AppSession::nick));
    });

    type (kvtest::AppSession::nick, kvtest::AppSession::password);
    form().getSubmitButton().triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn(); }, 10000));
    EXPECT_FALSE (storedDuringCheck.load());
    EXPECT_FALSE (window->isVisible());
    // Not shown again, it leaves the desktop, where it would wake the program at the display's rate.
    EXPECT_FALSE (window->isOnDesktop());
    ASSERT_NE (app->launchWindow, nullptr);
    EXPECT_TRUE (app->launchWindow->isVisible());
    EXPECT_TRUE (s.alerts.shown.isEmpty());
    EXPECT_TRUE (s.alerts.asked.isEmpty());   // closed without the quit question

    juce::String user, pass;
    ASSERT_TRUE (s.storedLogin (user, pass));
    EXPECT_EQ (user, kvtest::AppSession::nick);
    EXPECT_EQ (pass, kvtest::AppSession::password);

    kvtest::pumpFor (100);
    kvtest::writeScreenshot (*app->launchWindow, "KVLaunchWindow-after-login");
}

TEST_F (LoginWindow, AServiceThatAcceptsAndNeverAnswersEndsTheSignInWithinItsWait)
{
    // The person has used this computer before, so the sign-in goes on offline. The service
    // holds the check far beyond the sign-in's wait.
    s.makeUserFolder();
    UserInfoManager::setSignInWaitSeconds (1);
    kvtest::StalledRequests silent (s.session.service, "GET", "/api/users/self");

    type (kvtest::AppSession::nick, kvtest::AppSession::password);
    form().getSubmitButton().triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn(); }, 15000));
    EXPECT_FALSE (silent.areReleased()) << "the sign-in waited for the service";
    EXPECT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());
    EXPECT_EQ (selfRequests(), 1u);   // the check's own call, and no second one after it
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (s.alerts.shown.isEmpty());
}

TEST_F (LoginWindow, TheCloseButtonCancelsASignInTheServiceHoldsAndTheNextOneSignsIn)
{
    kvtest::StalledRequests held (s.session.service, "GET", "/api/users/self");
    type (kvtest::AppSession::nick, kvtest::AppSession::password);
    form().getSubmitButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.haveArrived(); }));
    ASSERT_TRUE (window->isChecking());

    // The close button stays usable while the service thinks; it cancels the sign-in.
    auto* closeButton = window->getCloseButton();
    ASSERT_NE (closeButton, nullptr);
    EXPECT_TRUE (closeButton->isEnabled());
    closeButton->triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window->isChecking(); }, 15000));
    EXPECT_FALSE (held.areReleased()) << "the cancel waited for the service";
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (form().getSubmitButton().isEnabled());
    EXPECT_TRUE (form().getPasswordEditor().isEnabled());
    EXPECT_FALSE (form().getActivityIndicator().isVisible());
    EXPECT_TRUE (s.alerts.shown.isEmpty());   // no "Login failed"
    EXPECT_TRUE (s.alerts.asked.isEmpty());   // nor the quit question
    EXPECT_EQ (app->quitRequests, 0);
    EXPECT_FALSE (app->isLoggedIn());

    // Once the service answers again, the next sign-in goes through.
    held.release();
    form().getSubmitButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn(); }, 10000));
    EXPECT_TRUE (UserInfoManager::getInstance()->IsOnlineMode());
}

TEST_F (LoginWindow, ClosingAsksWhetherToQuit)
{
    s.alerts.answer = 1;   // Cancel
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &form().getUserNameEditor()));
    EXPECT_EQ (s.alerts.asked, juce::StringArray ("Close application|Do you really wanna close the application?"));
    EXPECT_EQ (app->quitRequests, 0);
    EXPECT_TRUE (window->isVisible());

    s.alerts.answer = 0;   // OK
    window->close();
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (LoginWindow, SignUpOpensTheRegistrationPage)
{
    juce::String opened;
    auto previous = KVLoginWindowContentComponent::pageOpener;
    KVLoginWindowContentComponent::pageOpener = [&opened] (const juce::String& address) { opened = address; };

    form().getSignUpButton().triggerClick();
    kvtest::pumpFor (30);
    EXPECT_EQ (opened, juce::String (URL_GENERAL()) + "/register/");

    KVLoginWindowContentComponent::pageOpener = previous;
}

TEST_F (LoginWindow, FormLayout)
{
    EXPECT_EQ (form().getWidth(), 250);
    EXPECT_EQ (form().getHeight(), 375);
    EXPECT_EQ (form().getUserNameEditor().getBounds().withPosition (0, 0), juce::Rectangle<int> (202, 35));
    EXPECT_EQ (form().getPasswordEditor().getY(), form().getUserNameEditor().getBottom() + 4);
    EXPECT_EQ (form().getSubmitButton().getY(), form().getPasswordEditor().getBottom() + 4);
    EXPECT_EQ (form().getSignUpButton().getBounds(), juce::Rectangle<int> (168, 350, 45, 14));
    EXPECT_TRUE (window->isAlwaysOnTop());
}

TEST_F (LoginWindow, AfterASignInTheFirstTipShowsInTheLaunchWindowNotInTheHiddenLoginWindow)
{
    type (kvtest::AppSession::nick, kvtest::AppSession::password);
    form().getSubmitButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app->isLoggedIn() && app->launchWindow != nullptr; }, 10000));

    auto* tips = KVTipsManager::getInstance();
    auto& content = *app->launchWindow->getInterface();
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        auto* pin = tips->getPin();
        return pin != nullptr && pin->getParentComponent() == &content && pin->isShowing();
    }, 10000)) << (tips->getPin() != nullptr && tips->getPin()->getParentComponent() != nullptr
                       ? tips->getPin()->getParentComponent()->getName() : juce::String ("no pin"));
    ASSERT_NE (tips->getCurrentTip(), nullptr);
    EXPECT_EQ (tips->getCurrentTip()->getStrId(), "Start new project button");
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*app->launchWindow, "KVLaunchWindow-first-tip-after-sign-in");
}

TEST_F (LoginWindow, DrawsWithItsOwnLookAFlatBlueSignInButtonAndOnlyItsOwnCloseButton)
{
    window->setVisible (true);
    kvtest::pumpFor (50);

    // "Sign in" is one flat face of the login blue (the client's general look would make it a
    // grey gradient), rounded at its corners.
    auto& signIn = form().getSubmitButton();
    const auto face = signIn.createComponentSnapshot (signIn.getLocalBounds(), false, 1.0f);
    const auto blue = KVAppColours::LoginWindowTextButtonBackgroundColour;
    for (auto at : { juce::Point<int> (8, signIn.getHeight() / 2), juce::Point<int> (signIn.getWidth() - 8, 6),
                     juce::Point<int> (8, signIn.getHeight() - 6) })
    {
        const auto pixel = face.getPixelAt (at.x, at.y);
        EXPECT_LE (std::abs (pixel.getRed() - blue.getRed()) + std::abs (pixel.getGreen() - blue.getGreen())
                       + std::abs (pixel.getBlue() - blue.getBlue()), 6) << at.toString() << " " << pixel.toDisplayString (false);
    }
    EXPECT_LT (face.getPixelAt (0, 0).getAlpha(), 128) << face.getPixelAt (0, 0).toDisplayString (true);

    // The title bar has the window's own small close button and none of the framework's.
    EXPECT_EQ (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
    ASSERT_NE (window->getCloseButton(), nullptr);
    EXPECT_EQ (window->getCloseButton()->getName(), "closeButton");
    kvtest::writeScreenshot (*window, "KVLoginWindowLook");
}

} // namespace LoginWindowTestFile
