#pragma once

// A logged-in desktop-client session with the project paths of the fake service, the user's
// answers to questions scripted, the notices and alerts recorded, and the project service's
// broadcasts collected. The project service and the scanner go with the session.

#include "client/app/StatusItem.h"
#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeProjects.h"
#include "support/client/RawDb.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace kvtest
{
    /** Alerts shown and questions asked; questions take the scripted answers in turn, then
        the last button (the "Cancel" of every question here). */
    struct ScriptedAlerts : public KVAlertPresenter
    {
        void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + ": " + text);
        }

        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                 const juce::StringArray& buttons) override
        {
            std::lock_guard<std::mutex> guard (lock);
            asked.add (title + ": " + text);
            if (answers.empty())
                return buttons.size() - 1;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }

        juce::StringArray getShown()  { std::lock_guard<std::mutex> guard (lock); return shown; }
        juce::StringArray getAsked()  { std::lock_guard<std::mutex> guard (lock); return asked; }
        void answer (int button)      { std::lock_guard<std::mutex> guard (lock); answers.push_back (button); }

        std::mutex lock;
        juce::StringArray shown, asked;
        std::deque<int> answers;
    };

    struct RecordedNotices : public KVNotificationCenter::Presenter
    {
        void display (const juce::String& title, const juce::String& text, const juce::String&, juce::int64) override
        {
            std::lock_guard<std::mutex> guard (lock);
            notices.add (title + " / " + text);
        }

        juce::StringArray get() { std::lock_guard<std::mutex> guard (lock); return notices; }

        std::mutex lock;
        juce::StringArray notices;
    };

    /** The project service's messages, heard on the message thread. */
    struct Broadcasts : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { heard.add (message); }

        bool contains (const juce::String& message) const { return heard.contains (message); }
        bool containsStart (const juce::String& start) const
        {
            for (const auto& m : heard)
                if (m.startsWith (start))
                    return true;
            return false;
        }

        juce::StringArray heard;
    };

    struct ProjectSession
    {
        explicit ProjectSession (const std::string& nick = "anna")
        {
            EXPECT_TRUE (client.logIn (nick, 1));
            KVAlertPresenter::install (&alerts);
            KVNotificationCenter::install (&notices);
            ProjectManager::setBranchPollPolicy ({ 5, 10 });
            ProjectManager::setProjectListWaitMs (0);
            ProjectManager::setWebPageOpener ([this] (const juce::String& address) { opened.add (address); });
            service()->addActionListener (&broadcasts);
        }

        ~ProjectSession()
        {
            // Whatever is still running ends with the service, as at shutdown.
            ProjectManager::deleteInstance();
            pumpFor (50);
            ProjectScanner::deleteInstance();

            // The task panel and the status item go as at the application's shutdown, while
            // the framework still runs.
            TaskPanel::deleteInstance();
            ProgressBarPanel::deleteInstance();
            StatusItem::deleteInstance();
            ProjectManager::setWebPageOpener (nullptr);
            ProjectManager::setBranchPollPolicy ({});
            ProjectManager::setProjectListWaitMs (30000);
            KVNotificationCenter::install (nullptr);
            KVAlertPresenter::install (nullptr);
        }

        static ProjectManager* service() { return ProjectManager::getInstance(); }

        juce::File folder (const juce::String& name) const { return client.home().getChildFile (name); }

        static void write (const juce::File& file, const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
        }

        /** The rows of a table of the user's database, each as its texts. */
        RawDb::Rows rows (const std::string& sql) const
        {
            return RawDb (ClientSession::userDatabase()).rows (sql);
        }

        /** A pull task of a revision the server does not answer for: it lists itself with the
            service, fails to get the revision's files and waits, so that a test can drive it. */
        ProjectPushPullTask* pull (const juce::String& folderName, bool stems = false)
        {
            GenericProject revision (folder (folderName), 3, 10, 0, 7, "h");
            auto* task = new ProjectPushPullTask (revision, folder (folderName).getFullPathName(), false, stems, nullptr, -1);
            EXPECT_TRUE (pumpUntil ([task] { return service()->doesTaskNeedAbortion (task)
                                                    && task->getStatusText() == "Failed: Server returned an error"; }));
            return task;
        }

        static int numRows() { return TaskPanel::getInstance()->getNumRows(); }

        /** The status text of the task in the panel's first row; empty without one. */
        static juce::String firstStatus()
        {
            auto* row = TaskPanel::getInstance()->getRow (0);
            return row != nullptr ? row->getTask()->getStatusText() : juce::String();
        }

        /** Pumps until the service broadcast the message; on a time-out the test output shows
            what was heard and the first row's status. */
        ::testing::AssertionResult waitFor (const juce::String& message, int timeoutMs = 10000)
        {
            if (pumpUntil ([this, message] { return broadcasts.contains (message); }, timeoutMs))
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << "no \"" << message << "\"; heard: "
                                                 << broadcasts.heard.joinIntoString (" | ") << "; status: " << firstStatus();
        }

        ClientSession client;
        FakeProjects projects { client.service };
        ScriptedAlerts alerts;
        RecordedNotices notices;
        Broadcasts broadcasts;
        juce::StringArray opened;
    };
}
