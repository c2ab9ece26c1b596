#pragma once

// A desktop-client application object in the test process: a fresh HOME, the fake service
// with a user, the reference lists and notifications, a runtime folder of its own, a keyring
// service name of its own, fast poller intervals and answered questions. The application's
// destructor deletes the services; the session's end deletes what is left.

#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLoaderThreads.h"
#include "client/app/KVLoginWindow.h"
#include "client/app/KVNotificationsThread.h"
#include "client/app/KorvanthellClientApplication.h"
#include "client/comm/KVNotificationCenter.h"
#include "client/model/UtilsManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/PasswordManager.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeReferenceData.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace kvtest
{
    /** Records boxes and answers questions with a set button. */
    struct AnsweringAlerts : public KVAlertPresenter
    {
        AnsweringAlerts()  { install (this); }
        ~AnsweringAlerts() override { install (nullptr); }

        void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
        {
            shown.add (title + "|" + text);
        }

        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String& text, const juce::StringArray&) override
        {
            asked.add (title + "|" + text);
            return answer;
        }

        juce::StringArray shown, asked;
        int answer = 1;
    };

    struct NoNotices : public KVNotificationCenter::Presenter
    {
        NoNotices()  { KVNotificationCenter::install (this); }
        ~NoNotices() override { KVNotificationCenter::install (nullptr); }
        void display (const juce::String&, const juce::String&, const juce::String&, juce::int64) override {}
    };

    /** The application, with quitting recorded instead of ending the test's message loop. */
    struct TestApplication : public KorvanthellClientApplication
    {
        void systemRequestedQuit() override { ++quitRequests; }
        int quitRequests = 0;
    };

    struct AppSession
    {
        static constexpr const char* nick = "demo";
        static constexpr const char* password = "s3cret pass";

        AppSession()
        {
            PasswordManager::useClientService ("KorvanthellClientTest-" + juce::Uuid().toDashedString());
            KVNotificationsThread::setIntervalMs (50);
            LoadSoftwaresThread::setOnlinePollMs (50);
            session.users.addAccount (nick, password, FakeUsers::userJson (1, nick, "Demo", "User"));
            session.users.setContacts ("[" + FakeUsers::userJson (2, "mira") + "]");
            reference.setStyles (R"([{"id":1,"name":"Ambient"}])");
            reference.setSkills (R"([{"id":1,"name":"Producer"}])");
            reference.setSoftware (R"([{"id":2,"name":"Ardour","project_patterns":"*.ardour"},{"id":0,"name":"None"}])");
            reference.addNotification (501, FakeReferenceData::notificationJson (501, "new_comment", "{}"));
            // The launch window's samples tab syncs the library when it is made: an empty one.
            session.service.on ("GET", "/api/media", FakeReply::json (R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[{"id":5,"type":"folder","name":"Plugins","owner":1}]}])"));
            session.service.on ("GET", "/api/media/tags", FakeReply::json ("[]"));
        }

        ~AppSession()
        {
            app.reset();
            UtilsManager::deleteInstance();
            PasswordManager::RemovePassword (PasswordManager::clientService());
            PasswordManager::useClientService ({});
            KVNotificationsThread::setIntervalMs (1000);
            LoadSoftwaresThread::setOnlinePollMs (2000);
        }

        static bool haveKeyring()  { return std::getenv ("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

        void storeLogin (const juce::String& user, const juce::String& pass)
        {
            ASSERT_TRUE (PasswordManager::AddPassword (PasswordManager::clientService(), user, pass));
        }

        bool storedLogin (juce::String& user, juce::String& pass)
        {
            return PasswordManager::FindAccountNameAndPassword (PasswordManager::clientService(), user, pass);
        }

        /** Makes the application, runs its initialise with the command line and waits while a
            stored login is checked: signed in, the login window has gone; else it is left. */
        TestApplication& start (const juce::String& commandLine = {})
        {
            begin (commandLine);
            EXPECT_TRUE (pumpUntil ([this] { return storedSignInEnded(); }, 40000)) << "the stored sign-in did not end";
            return *app;
        }

        /** The same without waiting for the stored login's check. */
        TestApplication& begin (const juce::String& commandLine = {})
        {
            app = std::make_unique<TestApplication>();
            app->initialise (commandLine);
            return *app;
        }

        bool storedSignInEnded() const
        {
            const auto* window = app->loginWindow.get();
            return window == nullptr || (! window->isChecking() && ! app->isLoggedIn());
        }

        /** The user folder of the demo user (the main user), as an earlier run leaves it. */
        void makeUserFolder()
        {
            const auto folder = session.productFolder();
            folder.createDirectory();
            folder.getChildFile (".main_user").replaceWithText (nick);
        }

        ClientSession session;
        FakeReferenceData reference { session.service };
        TempFolder runtime;
        ScopedEnv runtimeEnv { "XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8() };
        AnsweringAlerts alerts;
        NoNotices notices;
        std::unique_ptr<TestApplication> app;
    };
}
