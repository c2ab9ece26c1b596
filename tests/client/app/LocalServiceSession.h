#pragma once

// The real application against the local service program that ./run.sh starts: a fresh HOME
// and runtime folder, the program started in memory or on a database file in a folder of the
// session's own, the login through the login window, and the launch window's tabs visited as
// the user clicks them (a screenshot of each). Tasks that fail are noted while it runs.

#include "AppSession.h"
#include "support/client/LocalServiceProgram.h"

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVLoginWindowContentComponent.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"

#include <functional>

namespace kvtest
{
    /** Notes every status of a task row that tells a failure, while the test runs. */
    struct FailedTasks : private juce::Timer
    {
        FailedTasks() { startTimer (10); }
        ~FailedTasks() override { stopTimer(); }

        void timerCallback() override
        {
            if (auto* panel = TaskPanel::getInstanceWithoutCreating())
                for (int i = 0; i < panel->getNumRows(); ++i)
                    if (auto* row = panel->getRow (i); row != nullptr && row->getTask() != nullptr)
                        if (const auto status = row->getTask()->getStatusText(); status.startsWithIgnoreCase ("Failed"))
                            seen.addIfNotAlreadyThere (status);
        }

        juce::StringArray seen;
    };

    struct LocalServiceSession : public ::testing::Test
    {
        /** The service keeps its store on a database file of the session's data folder when
            onDisk, else in memory; screenshots are named "<name>-<tab>". */
        explicit LocalServiceSession (const juce::String& name, bool onDisk = false)
            : screenshotName (name),
              local (onDisk ? juce::StringArray { "--data", database().getFullPathName() } : juce::StringArray { "--memory" })
        {
        }

        void SetUp() override
        {
            if (! LocalServiceProgram::isBuilt())
                GTEST_SKIP() << "the local service program is not built";
            if (! AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";

            ASSERT_TRUE (local.site.startsWith ("http://127.0.0.1:")) << "the local service did not start";
            siteEnv = std::make_unique<ScopedEnv> ("KORVANTHELL_SITE", local.site.toRawUTF8());
            resetClientServices();
            KVIpcServer::setListeningPort (0);
            PasswordManager::useClientService ("KorvanthellClientTest-" + juce::Uuid().toDashedString());
        }

        void TearDown() override
        {
            app.reset();
            UtilsManager::deleteInstance();
            pumpFor (20);
            resetClientServices();
            PasswordManager::RemovePassword (PasswordManager::clientService());
            PasswordManager::useClientService ({});
        }

        juce::File database() const { return data.get().getChildFile ("local-service.sqlite"); }

        /** The login window, as on a fresh machine (no stored login), filled with the demo
            login the program printed. */
        void logIn()
        {
            app = std::make_unique<TestApplication>();
            app->initialise ({});
            ASSERT_NE (app->loginWindow, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return app->loginWindow->isShowing(); }));
            auto& form = app->loginWindow->getForm();
            form.getUserNameEditor().setText (local.user);
            form.getPasswordEditor().setText (local.password);
            form.getSubmitButton().triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return app->isLoggedIn() && app->launchWindow != nullptr && app->launchWindow->isShowing(); }, 30000));
        }

        KVLaunchWindowTabbedPanel& panel() { return *app->launchWindow->getInterface()->getTabbedPanel(); }

        KVLaunchWindowTabBarButton* button (long layer, const juce::String& text)
        {
            auto* bar = panel().getBar (layer);
            for (int i = 0; bar != nullptr && i < bar->getNumOfButtons(); ++i)
                if (bar->buttonByIndex ((unsigned long) i)->getButtonText() == text)
                    return bar->buttonByIndex ((unsigned long) i);
            return nullptr;
        }

        juce::Component* activeContent()
        {
            auto& area = panel().getContentArea();
            return area.getNumChildComponents() > 0 ? area.getChildComponent (0) : nullptr;
        }

        /** Clicks the tab's button as the user does, waits until the tab shows what it is for,
            and takes its screenshot. */
        void visit (long layer, const juce::String& name, juce::Component& tab, const std::function<bool()>& hasContent)
        {
            SCOPED_TRACE (name.toStdString());
            auto* tabButton = button (layer, name);
            ASSERT_NE (tabButton, nullptr);
            tabButton->triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return activeContent() == &tab && tab.isShowing(); }, 5000));
            EXPECT_TRUE (pumpUntil (hasContent, 20000)) << "the tab shows nothing";
            pumpFor (400);   // pictures and fades settle
            screenshot (name);
        }

        void screenshot (const juce::String& name)
        {
            writeScreenshot (*app->launchWindow, screenshotName + "-" + name.removeCharacters (" "));
        }

        juce::String screenshotName;
        TempFolder data;
        LocalServiceProgram local;
        std::unique_ptr<ScopedEnv> siteEnv;
        TempFolder home, runtime;
        ScopedEnv homeEnv { "HOME", home.get().getFullPathName().toRawUTF8() };
        ScopedEnv runtimeEnv { "XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8() };
        AnsweringAlerts alerts;
        NoNotices notices;
        FailedTasks failedTasks;
        std::unique_ptr<TestApplication> app;
    };
}
