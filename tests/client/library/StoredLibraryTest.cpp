// A plug-in that asks the desktop client for the library always gets an answer: when no sync
// can serve it (signed in offline with the service stopped, or a sync that fails), the client
// answers from what its local database holds, over the real link on loopback.

#include "client/comm/KVIpcServer.h"
#include "client/library/MediaLibManager.h"
#include "client/model/UserInfoManager.h"
#include "common/link/IpcCommon.h"
#include "support/RawLinkSocket.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StoredLibraryTestFile
{

namespace
{
    /** What a plug-in heard of the library: the preset count form and the presets' names. */
    struct Feed
    {
        bool counted = false;
        int count = -1;
        juce::StringArray names;
    };

    /** Connects as a plug-in does, takes the login record and asks for the library; the feed
        as far as it came within the limit. */
    Feed askForTheLibrary (int limitMs)
    {
        Feed feed;
        kvtest::RawLinkSocket plugin;
        if (! plugin.connect ("127.0.0.1", KVIpcServer::getInstance()->getBoundPort()))
            return feed;

        const auto login = plugin.readFrame (65536, limitMs);
        if (! login || login->size() != IpcCommon::loginRecordSize)
            return feed;

        const auto request = IpcCommon::askForPresetsMessage();
        plugin.sendFrame (std::vector<char> ((const char*) request.getData(), (const char*) request.getData() + request.getSize()));

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        while (juce::Time::getMillisecondCounter() < deadline && (! feed.counted || feed.names.size() < feed.count))
        {
            const auto frame = plugin.readFrame (65536, 200);
            kvtest::pumpFor (1);
            if (! frame || frame->size() % sizeof (IpcCommon::PresetData) != 0 || frame->empty())
                continue;

            const auto* records = reinterpret_cast<const IpcCommon::PresetData*> (frame->data());
            for (size_t i = 0; i < frame->size() / sizeof (IpcCommon::PresetData); ++i)
            {
                if (records[i].isCountForm())
                {
                    feed.counted = true;
                    feed.count = records[i].rating;
                }
                else if (feed.counted)
                {
                    feed.names.add (IpcCommon::readText (records[i].name));
                }
            }
        }
        return feed;
    }

    struct StoredLibrary : public kvtest::LibraryFixture
    {
        /** A session of the person's with the service reachable: the library synced, and so
            stored in the local database as the client stores it. */
        void storeTheLibrary()
        {
            serveLibrary();
            service()->syncMediaLibWithServer();
            ASSERT_FALSE (service()->getMediaLib (true, true).isEmpty());
        }

        /** The program ends and starts again; the person signs in. */
        bool restartAndSignIn()
        {
            kvtest::resetClientServices();
            if (! UserInfoManager::getInstance()->TryLogIn ("jdoe", "secret"))
                return false;
            // The application makes the library service as its window opens.
            return MediaLibManager::getInstance() != nullptr && KVIpcServer::getInstance() != nullptr;
        }
    };
}

TEST_F (StoredLibrary, APluginsRequestThatNoSyncCanServeIsAnsweredFromTheDatabase)
{
    // The stopped service does not come back in the session: that road goes last.
    struct Road { const char* name; bool serviceStopped; };
    const Road roads[] {
        { "signed in, the library's sync fails", false },
        { "signed in offline, the service stopped", true },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        storeTheLibrary();

        // What a plug-in hears of this library while the service answers.
        const auto online = askForTheLibrary (20000);
        ASSERT_TRUE (online.counted);
        ASSERT_TRUE (online.names.contains ("Bus.preset") && online.names.contains ("kick.wav")) << online.names.joinIntoString (", ");

        if (road.serviceStopped)
            session.service.stop();
        else
            session.service.on ("GET", "/api/media", FakeReply::withStatus (500));

        ASSERT_TRUE (restartAndSignIn());
        EXPECT_EQ (UserInfoManager::getInstance()->IsOnlineMode(), ! road.serviceStopped);

        // The same presets, from the database.
        const auto stored = askForTheLibrary (20000);
        ASSERT_TRUE (stored.counted) << "the plug-in got no answer";
        EXPECT_EQ (stored.count, online.count);
        EXPECT_EQ (stored.names, online.names);

        // The person's library holds them too.
        auto* kit = service()->getFileByID (41, -223, {});
        ASSERT_NE (kit, nullptr);
        EXPECT_EQ (kit->getParent()->getName (false), "Kits");
    }
}

TEST_F (StoredLibrary, AClientWithNothingStoredAnswersWithAnEmptyLibrary)
{
    session.service.stop();
    ASSERT_TRUE (restartAndSignIn());
    ASSERT_FALSE (UserInfoManager::getInstance()->IsOnlineMode());

    const auto feed = askForTheLibrary (20000);
    ASSERT_TRUE (feed.counted) << "the plug-in got no answer";
    EXPECT_EQ (feed.count, 0);
}

} // namespace StoredLibraryTestFile
