// The application object's start-up, stored login, offline start, logout and shutdown, with
// the real Secret Service of the test runner's private bus and the fake service.

#include "AppSession.h"

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/ChatWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/KVCommonFlags.h"
#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/StatusItem.h"
#include "client/comm/ChatManager.h"
#include "common/link/IpcCommon.h"
#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/GenericProject.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadsManager.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "support/client/FakeChat.h"
#include "support/client/RawDb.h"
#include "support/client/StalledRequests.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StartupTestFile
{

namespace
{
    struct Startup : public ::testing::Test
    {
        void SetUp() override
        {
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
        }

        std::vector<std::string> paths()
        {
            std::vector<std::string> seen;
            for (const auto& r : s.session.service.requests())
                seen.push_back (r.method + " " + r.path);
            return seen;
        }

        /** The requests the service has had, but for the pollers' notifications and rooms. */
        juce::String requestsSeen()
        {
            juce::StringArray seen;
            for (const auto& p : paths())
                if (p.find ("notifications") == std::string::npos && p.find ("rooms") == std::string::npos)
                    seen.add (p);
            return seen.joinIntoString (", ");
        }

        size_t firstIndexOf (const std::string& request)
        {
            const auto all = paths();
            return (size_t) (std::find (all.begin(), all.end(), request) - all.begin());
        }

        kvtest::AppSession s;
    };

    struct Listener : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { heard.add (m); }
        juce::StringArray heard;
    };
}

TEST_F (Startup, StoredLoginStartsEverythingWithoutTheLoginWindow)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    Listener reference, users;
    UtilsManager::getInstance()->addActionListener (&reference);
    UserInfoManager::getInstance()->addActionListener (&users);

    auto& app = s.start();

    EXPECT_TRUE (app.isLoggedIn());
    EXPECT_EQ (app.loginWindow, nullptr);
    ASSERT_NE (app.launchWindow, nullptr);
    EXPECT_TRUE (app.launchWindow->isVisible());
    EXPECT_EQ (app.statusItem, StatusItem::getInstanceWithoutCreating());

    ASSERT_TRUE (kvtest::pumpUntil ([&] {
        return reference.heard.contains ("SoftwaresAreLoaded") && reference.heard.contains ("STYLES_ARE_LOADED")
            && reference.heard.contains ("SKILLS_ARE_LOADED") && reference.heard.contains ("Notifications")
            && users.heard.contains ("ContactsAreDownloaded");
    }));
    EXPECT_TRUE (users.heard.contains ("UpdateUserInfoMsg"));
    EXPECT_TRUE (KVCommonFlags::loadedContacts.load());
    EXPECT_NE (global_styles.find (1), nullptr);
    EXPECT_NE (global_skills.find (1), nullptr);
    EXPECT_NE (global_softwares.find (2), nullptr);
    EXPECT_EQ (global_softwares.find (0), nullptr);
    EXPECT_EQ (UtilsManager::getInstance()->accessNotifications().size(), 1);

    // The credentials are checked before anything else asks the server.
    EXPECT_EQ (paths().front(), "GET /api/users/self");
    EXPECT_LT (firstIndexOf ("GET /api/users/self"), firstIndexOf ("GET /api/users/contacts"));

    // The poller keeps asking, once per interval.
    const auto polls = s.session.service.requestsTo ("GET", "/api/notifications").size();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return s.session.service.requestsTo ("GET", "/api/notifications").size() >= polls + 2; }));

    UtilsManager::getInstance()->removeActionListener (&reference);
    UserInfoManager::getInstance()->removeActionListener (&users);
}

TEST_F (Startup, StartHiddenKeepsTheLaunchWindowHiddenOnlyForExactlyTrue)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    const std::pair<const char*, bool> cases[] = { { "-h true", false }, { "-h TRUE", true }, { "-h", true }, { "", true } };

    for (const auto& [commandLine, shown] : cases)
    {
        SCOPED_TRACE (commandLine);
        auto& app = s.start (commandLine);
        ASSERT_NE (app.launchWindow, nullptr);
        EXPECT_EQ (app.launchWindow->isVisible(), shown);
        s.app.reset();
    }
}

TEST_F (Startup, NoStoredLoginOrARefusedOneShowsTheLoginWindow)
{
    auto& first = s.start();
    ASSERT_NE (first.loginWindow, nullptr);
    EXPECT_TRUE (first.loginWindow->isVisible());
    EXPECT_EQ (first.loginWindow->getLoginProtocol(), &first);
    EXPECT_EQ (first.launchWindow, nullptr);
    s.app.reset();

    s.storeLogin (kvtest::AppSession::nick, "an old password");
    auto& refused = s.start();
    ASSERT_NE (refused.loginWindow, nullptr);
    EXPECT_TRUE (refused.loginWindow->isVisible());
    EXPECT_FALSE (refused.isLoggedIn());
    EXPECT_EQ (s.session.service.requestsTo ("GET", "/api/styles").size(), 0u);
}

TEST_F (Startup, LoginWindowPositionFromTheCommandLine)
{
    const auto centreOf = [this] (const char* commandLine)
    {
        auto& app = s.start (commandLine);
        const auto centre = app.loginWindow->getBounds().getCentre();
        s.app.reset();
        return centre;
    };

    const auto own = centreOf ("");
    EXPECT_EQ (centreOf ("-p 300 200"), juce::Point<int> (300, 200));
    EXPECT_EQ (centreOf ("-p 300"), own);
    EXPECT_EQ (centreOf ("-p -1 200"), own);
}

TEST_F (Startup, EmptyCredentialsNeverReachTheServer)
{
    auto& app = s.start();
    s.session.service.clearRequests();
    EXPECT_FALSE (app.login ("", "x"));
    EXPECT_FALSE (app.login ("demo", ""));
    EXPECT_TRUE (s.session.service.requests().empty());
}

TEST_F (Startup, OfflineStartWithAnExistingUserFolderWritesNoPassword)
{
    s.makeUserFolder();
    kvtest::ScopedEnv nowhere ("KORVANTHELL_SITE", "http://127.0.0.1:1");

    auto& app = s.start();
    ASSERT_NE (app.loginWindow, nullptr);

    auto& form = app.loginWindow->getForm();
    form.getUserNameEditor().setText (kvtest::AppSession::nick);
    form.getPasswordEditor().setText ("anything at all");
    form.getSubmitButton().triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return app.isLoggedIn(); }, 10000));
    EXPECT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());
    EXPECT_FALSE (app.loginWindow->isVisible());

    juce::String user, pass;
    EXPECT_FALSE (s.storedLogin (user, pass));

    // Offline, the software loader takes the database's list at once and waits for the server
    // for more; quitting ends it.
    kvtest::pumpFor (200);
    EXPECT_EQ (global_softwares.find (2), nullptr);
    EXPECT_NE (LoadSoftwaresThread::loadSoftwaresThread, nullptr);
    s.app.reset();
    EXPECT_EQ (LoadSoftwaresThread::loadSoftwaresThread, nullptr);
}

TEST_F (Startup, OfflineAScanUsesTheProgramsTheDatabaseHoldsEndsAndALaterOneStarts)
{
    // A first run, online, keeps the service's programs in the local database.
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    ASSERT_TRUE (s.start().isLoggedIn());
    ASSERT_TRUE (kvtest::pumpUntil ([] { return softwares_loaded.load() && global_softwares.find (2) != nullptr; }));
    s.app.reset();
    softwares_loaded = false;   // the next start is a new process: no list is loaded yet

    // The next run cannot reach the service; the person has an Ardour project.
    const auto song = s.session.home().getChildFile ("Ardour/Song");
    ASSERT_TRUE (song.getChildFile ("song.ardour").create());
    kvtest::ScopedEnv nowhere ("KORVANTHELL_SITE", "http://127.0.0.1:1");
    auto& app = s.start();
    ASSERT_TRUE (app.isLoggedIn());
    ASSERT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());
    auto& header = *app.launchWindow->getInterface()->getHeaderBar();
    auto* scanner = ProjectScanner::getInstance();

    // "Scan for projects", twice: each scan ends, and its ring leaves the header.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! scanner->isScanning(); }, 20000)) << "a scan of the start did not end";
        const int before = scanner->getScanRequests();
        ASSERT_TRUE (app.commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (ApplicationCommandDispatcher::scanProjects), false));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return scanner->getScanRequests() > before; }, 10000)) << "no scan started";
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! scanner->isScanning() && header.getProjectScannerProgress() == nullptr; }, 20000))
            << "the scan did not end";

        const auto found = scanner->getPrevResults();
        EXPECT_NE (std::find (found.begin(), found.end(), ProjectScanner::Finding (2, song.getFullPathName())), found.end());
    }
}

TEST_F (Startup, LogoutForgetsTheStoredLoginAndQuits)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    auto& app = s.start();
    ASSERT_TRUE (app.isLoggedIn());

    app.logout();

    juce::String user, pass;
    EXPECT_FALSE (s.storedLogin (user, pass));
    EXPECT_EQ (app.quitRequests, 1);
}

TEST_F (Startup, StartLoginQuitCycleLeavesNothingRunning)
{
    // Run under AddressSanitizer by ./test.sh --sanitize=address: every worker is joined
    // before the services it uses go, so nothing is touched after it is freed.
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    s.session.service.on ("GET", "/api/software", FakeReply::json ("[]").after (300));

    for (int round = 0; round < 3; ++round)
    {
        auto& app = s.start();
        ASSERT_TRUE (app.isLoggedIn());
        kvtest::pumpFor (round * 120);   // quit before, during and after the loaders' calls
        s.app.reset();

        EXPECT_EQ (LoadStylesThread::loadStylesThread, nullptr);
        EXPECT_EQ (LoadSkillsThread::loadSkillThread, nullptr);
        EXPECT_EQ (LoadSoftwaresThread::loadSoftwaresThread, nullptr);
        EXPECT_EQ (ContactsLoadThread::loadContactsThread, nullptr);
        EXPECT_EQ (UtilsManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (StatusItem::getInstanceWithoutCreating(), nullptr);
        kvtest::pumpFor (20);
    }
}

TEST_F (Startup, QuitWhileTheServerHoldsTheLibrarySyncAndAPushStopsTheirWorkFirst)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    kvtest::StalledRequests stalled (s.session.service, { { "GET", "/api/media" }, { "GET", "/api/projects/checkrevision" } });

    auto& app = s.start();
    ASSERT_TRUE (app.isLoggedIn());

    const auto song = s.session.home().getChildFile ("Song");
    song.createDirectory();
    ASSERT_TRUE (song.getChildFile ("a.wav").replaceWithText ("a"));
    GenericProject revision (song, 3, 0, 0, 7, {});
    KVSoftware none;
    ProjectPushPullTask::RunProjectPushPullTask (revision, false, none);
    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }, 10000));

    // The quit stops the sync and the push where they are, without waiting for the server,
    // and every service it deleted stays deleted.
    s.app.reset();
    EXPECT_FALSE (stalled.areReleased()) << "the quit waited for the server";
    EXPECT_EQ (ProjectManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (MediaLibManager::getInstanceWithoutCreating(), nullptr);

    stalled.release();
    kvtest::pumpFor (300);
    EXPECT_EQ (ProjectManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (MediaLibManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (FileSystemWatcher::getInstanceWithoutCreating(), nullptr);
}

TEST_F (Startup, QuitWithASyncAnUploadADownloadAPullAndAChatWindowEndsThemAllAndMakesNothingAgain)
{
    // Run under AddressSanitizer by ./test.sh --sanitize=address: nothing that runs at the
    // quit touches a service after it is freed, and nothing is left behind.
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    FakeChat chat { s.session.service };
    chat.addRoom (77, "Dusk", "private", { 1, 2 });
    chat.addMessage (77, "welcome", "[]", 2);
    ChatManager::setPollInterval (50);
    ProjectManager::setProjectListWaitMs (0);   // the user has no projects: the pull goes on at once
    const int linkServersBefore = KVIpcServer::getNumCreated();

    auto& app = s.start();
    ASSERT_TRUE (app.isLoggedIn()) << [this]
    {
        juce::String user, pass;
        return (s.storedLogin (user, pass) ? "the stored login was found; " : "no stored login; ") + requestsSeen();
    }();

    // A chat window on the room, which is in the chat side menu too.
    auto* window = ChatWindow::open (77);
    ASSERT_TRUE (kvtest::pumpUntil ([window] { return window->getView()->getRoomId() == 77; }, 10000));
    KVLWMenuForMessagesComponent::getInstance()->addButton (ChatManager::getInstance()->GetRoomByID (77, false));

    // The user's folder of the library the first sync brought (new items are added to it).
    KVMediaLibFile* userFolder = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&userFolder]
    {
        for (auto* root : MediaLibManager::getInstance()->getMediaLib (true, false))
            if (root->getID() == 1)
                userFolder = root;
        return userFolder != nullptr;
    }, 10000));

    // The server holds a library sync, an upload, a download and a pull.
    kvtest::StalledRequests stalled (s.session.service, { { "GET", "/api/media" }, { "POST", "/api/media/" },
                                                          { "GET", R"(/api/media/\d+)" },
                                                          { "GET", R"(/api/projects/\d+/branches/\d+/\d+)" } });
    MediaLibManager::getInstance()->updateMediaLibAsync();

    const auto pulled = s.session.home().getChildFile ("Pulled");
    GenericProject revision (pulled, 3, 10, 0, 7, "h");
    new ProjectPushPullTask (revision, pulled.getFullPathName(), false, false, nullptr, -1);

    const auto take = s.session.home().getChildFile ("take.wav");
    ASSERT_TRUE (take.replaceWithText ("bytes of a take"));
    juce::StringArray files { take.getFullPathName() };
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (files, userFolder, plugins), nullptr);

    auto soundRecord = juce::JSON::parse (R"({"id":101,"type":"file","owner":1,"name":"s1.wav"})");
    KVMediaLibFile sound (soundRecord, nullptr, nullptr);
    juce::Array<KVMediaLibFile*> selection { &sound };
    new MediaLibPullTask (selection, false, 0);

    // The download's task points at this test's record: however the test ends, the quit comes
    // before the record goes.
    const juce::ScopeGuard quitBeforeTheRecordGoes { [this] { s.app.reset(); } };

    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }, 10000)) << requestsSeen();

    s.app.reset();
    EXPECT_FALSE (stalled.areReleased()) << "the quit waited for the server";

    const auto nothingLeft = [&]
    {
        int chatWindows = 0;
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (dynamic_cast<ChatWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                ++chatWindows;
        EXPECT_EQ (chatWindows, 0) << "a chat window outlived the application";

        EXPECT_EQ (KVIpcServer::getNumCreated(), linkServersBefore + 1);
        EXPECT_EQ (UserInfoManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (ThreadsManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (ProjectManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (MediaLibManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PluginsManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (ChatManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (KVChatWorkers::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (KVLWMenuForMessagesComponent::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (TaskPanel::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (UtilsManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (FileSystemWatcher::getInstanceWithoutCreating(), nullptr);
    };
    nothingLeft();

    // What the server lets go afterwards finds nothing to bring back.
    stalled.release();
    kvtest::pumpFor (500);
    nothingLeft();
    ChatManager::setPollInterval (1000);
    ProjectManager::setProjectListWaitMs (30000);
}

TEST_F (Startup, TrackingCommandNamesTheOtherStateAndScansOnlyWhenSwitchedOn)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    auto& app = s.start();
    ASSERT_TRUE (app.isLoggedIn());

    auto* watcher = FileSystemWatcher::getInstance();
    auto nameNow = [&app]
    {
        juce::ApplicationCommandInfo info (ApplicationCommandDispatcher::projectsTracking);
        app.getCommandInfo (ApplicationCommandDispatcher::projectsTracking, info);
        return info.shortName;
    };
    const auto perform = [&app]
    {
        return app.perform (juce::ApplicationCommandTarget::InvocationInfo (ApplicationCommandDispatcher::projectsTracking));
    };

    watcher->setProjectsWatching (false);
    const int scansBefore = ProjectScanner::getInstance()->getScanRequests();
    EXPECT_EQ (nameNow(), "Turn ON projects tracking");
    EXPECT_TRUE (perform());
    EXPECT_TRUE (watcher->isProjectsWatchingEnabled());
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), scansBefore + 1);

    EXPECT_EQ (nameNow(), "Turn OFF projects tracking");
    EXPECT_TRUE (perform());
    EXPECT_FALSE (watcher->isProjectsWatchingEnabled());
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), scansBefore + 1);

    EXPECT_FALSE (app.perform (juce::ApplicationCommandTarget::InvocationInfo (12345)));
}

// A run that was killed while it pulled leaves the pull's staging folders: the next start removes
// them at every tracked folder, and nothing of the folders themselves.
TEST_F (Startup, TheStartRemovesWhatAKilledPullLeftAtTrackedFolders)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    const auto song = s.session.homeFolder.get().getChildFile ("Music/Song");
    ASSERT_TRUE (song.getChildFile ("a.wav").create());

    // A first run tracks the folder.
    ASSERT_TRUE (s.start().isLoggedIn());
    DBWrapper (kvtest::ClientSession::userDatabase()).trackRev (GenericProject (song, 3, 20, 0, 8, "h"), "{}", false);
    s.app.reset();

    // It was killed while a pull gathered files beside the folder, and another inside it.
    const auto beside = song.getParentDirectory().getChildFile (".Song.pulling-0123456789ab");
    const auto inside = song.getChildFile (".korvanthell-pulling-abcdef012345");
    ASSERT_TRUE (beside.getChildFile ("000001.part").create());
    ASSERT_TRUE (inside.getChildFile ("000001.part").create());

    ASSERT_TRUE (s.start().isLoggedIn());
    EXPECT_FALSE (beside.exists());
    EXPECT_FALSE (inside.exists());
    EXPECT_TRUE (song.getChildFile ("a.wav").existsAsFile());
}

// A run killed during a first pull into a new folder leaves the pull's staging folder beside a
// folder that nothing tracks: the pull's record leads the next start to it.
TEST_F (Startup, TheStartRemovesWhatAKilledFirstPullLeft)
{
    s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
    const auto music = s.session.homeFolder.get().getChildFile ("Music");
    ASSERT_TRUE (music.getChildFile ("mine.wav").create());

    // The pull records the folder's place resolved, links and all.
    char* resolved = ::realpath (music.getFullPathName().toRawUTF8(), nullptr);
    ASSERT_NE (resolved, nullptr);
    const juce::File place (juce::String::fromUTF8 (resolved));
    std::free (resolved);
    const auto staging = place.getChildFile (".New Song.pulling-0123456789ab");

    ASSERT_TRUE (s.start().isLoggedIn());
    kvtest::RawDb (kvtest::ClientSession::userDatabase())
        .exec ("INSERT INTO PULLSTAGING VALUES('" + staging.getFullPathName().toStdString() + "', '"
               + place.getChildFile ("New Song").getFullPathName().toStdString() + "')");
    ASSERT_TRUE (staging.getChildFile ("000001.part").create());
    s.app.reset();

    ASSERT_TRUE (s.start().isLoggedIn());
    EXPECT_FALSE (staging.exists());
    EXPECT_TRUE (music.getChildFile ("mine.wav").existsAsFile());
    EXPECT_TRUE (kvtest::RawDb (kvtest::ClientSession::userDatabase()).rows ("SELECT * FROM PULLSTAGING").empty());
}

} // namespace StartupTestFile

