#pragma once

// A clean desktop-client session for one test: HOME in a fresh temporary folder, the REST
// site pointing at a fake service with the user paths, the plug-in link on a free port, and
// every service singleton deleted again at the end, so the next test starts from nothing.

#include "client/comm/KVIpcServer.h"
#include "client/library/MediaLibManager.h"
#include "common/db/DBConnector.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/UserInfoManager.h"
#include "client/projects/FileSystemWatcher.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"

namespace kvtest
{
    /** Deletes the services of the desktop client, in the application's shutdown order. */
    inline void resetClientServices()
    {
        FileSystemWatcher::deleteInstance();
        MediaLibManager::deleteInstance();
        KVIpcServer::deleteInstance();
        UserInfoManager::deleteInstance();
        DBConnector::deleteInstance();
        global_softwares.clear();
        global_skills.clear();
        global_styles.clear();
    }

    struct ClientSession
    {
        ClientSession()
        {
            resetClientServices();
            KVIpcServer::setListeningPort (0);
        }

        ~ClientSession()
        {
            // Deliver what is still queued for the services before they go.
            pumpFor (20);
            resetClientServices();
        }

        juce::File home() const          { return homeFolder.get(); }
        juce::File productFolder() const { return homeFolder.get().getChildFile ("Korvanthell"); }

        /** Logs in against the fake service with an account made for the nick. */
        bool logIn (const std::string& nick, long long id = 1, const std::string& password = "secret")
        {
            users.addAccount (nick, password, FakeUsers::userJson (id, nick));
            return UserInfoManager::getInstance()->TryLogIn (nick, password);
        }

        /** The logged-in user's database ("korvanthell.sqlite" in the misc folder), through the
            connector's cache, so the test reads what the services wrote; null when it cannot
            be opened. */
        static sqlite3* userDatabase()
        {
            const auto file = juce::File (UserInfoManager::getInstance()->GetMiscDirectory()).getChildFile ("korvanthell.sqlite");
            return DBConnector::getInstance()->add_connection (file.getFullPathName().toStdString());
        }

        TempFolder homeFolder;
        ScopedEnv homeEnv { "HOME", homeFolder.get().getFullPathName().toRawUTF8() };
        FakeService service;
        ScopedEnv siteEnv { "KORVANTHELL_SITE", service.site().c_str() };
        FakeUsers users { service };
    };
}
