/*
 * Runs the background loaders of programs and styles against a fake service. A test starts a
 * loader with Initialize, pumps the message loop while the loader works, then judges it by the
 * action messages heard, the global flag and map, and the user's database. The fixture logs in
 * before a loader starts, and stops both loaders before it deletes the shared managers.
 */
#include "AppSession.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/ThreadsManager.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LoaderThreadsTestFile
{

namespace
{
    struct Loaders : public ::testing::Test, public juce::ActionListener
    {
        void SetUp() override
        {
            // These flags are globals that outlive a test; a true left by an earlier one would
            // satisfy the check too soon.
            softwares_loaded = false;
            styles_loaded = false;
            LoadSoftwaresThread::setOnlinePollMs (50);
            ASSERT_TRUE (session.logIn ("jdoe"));
            UtilsManager::getInstance()->addActionListener (this);
        }

        void TearDown() override
        {
            // The loaders stop first, while the listener and the managers still exist.
            LoadStylesThread::forceStopThread();
            LoadSoftwaresThread::forceStopThread();
            UtilsManager::getInstance()->removeActionListener (this);
            UtilsManager::deleteInstance();
            ThreadsManager::deleteInstance();
            // The poll interval is static, so the 50 ms set above would otherwise carry over to
            // later tests.
            LoadSoftwaresThread::setOnlinePollMs (2000);
        }

        void actionListenerCallback (const juce::String& message) override { heard.add (message); }

        std::vector<KVSoftware> storedSoftwares()
        {
            auto stored = DBWrapper (userDatabaseConnection()).getAllSoftwares();
            return { stored.begin(), stored.end() };
        }

        kvtest::ClientSession session;
        // Built from session's service, so it must stay declared after session.
        FakeReferenceData reference { session.service };
        juce::StringArray heard;
    };
}

TEST_F (Loaders, AnEmptySoftwareListSetsTheFlagAndKeepsTheStoredList)
{
    // Without a stored row, a kept list could not be told from a wiped one.
    DBWrapper (userDatabaseConnection()).syncSoftwares ({ KVSoftware (9, "Kept", "*.k", "", {}, "") });
    reference.setSoftware ("[]");

    LoadSoftwaresThread::Initialize();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.contains ("SoftwaresAreLoaded"); }));
    EXPECT_TRUE (softwares_loaded.load());
    ASSERT_EQ (storedSoftwares().size(), 1u);
    EXPECT_EQ (storedSoftwares()[0].GetName(), "Kept");

    // The reaper has joined and deleted it.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return LoadSoftwaresThread::loadSoftwaresThread == nullptr; }));
}

TEST_F (Loaders, ProgramsWithoutAnIdStayOutOfTheMapButGoToTheDatabase)
{
    reference.setSoftware (R"([{"id":0,"name":"Nameless"},{"id":5,"name":"Reaper"}])");
    LoadSoftwaresThread::Initialize();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.contains ("SoftwaresAreLoaded"); }));

    EXPECT_EQ (global_softwares.find (0), nullptr);
    ASSERT_NE (global_softwares.find (5), nullptr);
    // Both ids, 0 and 5, are stored, though the map holds only 5.
    EXPECT_EQ (storedSoftwares().size(), 2u);
}

TEST_F (Loaders, StoppedWhileTheServerThinksItSendsNothing)
{
    session.service.on ("GET", "/api/styles", FakeReply::json (R"([{"id":1,"name":"Ambient"}])").after (300));
    LoadStylesThread::Initialize();
    ASSERT_TRUE (session.service.waitForRequests (2));
    LoadStylesThread::forceStopThread();
    // Null as soon as the stop returns, with no pumping in between.
    EXPECT_EQ (LoadStylesThread::loadStylesThread, nullptr);

    // Outlasts the reply's 300 ms delay, so a late message would be heard.
    kvtest::pumpFor (400);
    EXPECT_FALSE (heard.contains ("STYLES_ARE_LOADED"));
}

TEST_F (Loaders, StoppedTheMomentItStartsEndsCleanly)
{
    // A shutdown right after the login: the loader may not have entered its loading step yet.
    for (int i = 0; i < 300; ++i)
    {
        // Repeated because where the stop lands in the thread's start varies from round to round.
        LoadStylesThread::Initialize();
        LoadStylesThread::forceStopThread();
        ASSERT_EQ (LoadStylesThread::loadStylesThread, nullptr);
    }

    kvtest::pumpFor (50);
}

} // namespace LoaderThreadsTestFile
