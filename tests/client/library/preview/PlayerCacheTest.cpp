#include "client/library/preview/PreviewSession.h"

#include "client/net/Web.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PlayerCacheTestFile
{

using kvtest::Entry;
using kvtest::PreviewSession;

namespace
{
    const juce::String hashA ("0123456789abcdef0123456789abcdef");

    std::string itemAddress (int id)   { return URL_BASE() + "/media/" + std::to_string (id); }

    /** The ids of this process's threads. */
    std::set<juce::String> threadIds()
    {
        std::set<juce::String> ids;
        for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
            ids.insert (juce::String (entry.path().filename().string()));
        return ids;
    }

    /** How often the thread has gone to sleep and been woken since it began. */
    long long wakesOf (const juce::String& id)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/task/" + id + "/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        return 0;
    }
}

TEST_F (PreviewSession, AfterAFetchThePoolsThreadsSleepUntilTheNextOne)
{
    // An idle program wakes for nothing: each of the ten threads that fetch previews ahead of
    // time sleeps once the fetch is done, whether the window shows or not.
    session.service.putStored ("lib6.wav", std::string (3000, 's'));
    session.service.on ("GET", "/api/media/6", FakeReply::json ("{\"url\":\"" + session.service.storageUrl ("lib6.wav") + "\"}"));

    const auto before = threadIds();
    auto* cache = PlayerCache::getInstance();
    const juce::String item (itemAddress (6));
    cache->addToCache (item, "66", false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return cache->hasOpenStream (item) && cache->getNumJobsFor (item) == 0; }, 20000));

    // The threads that came with the cache and its fetch.
    std::map<juce::String, long long> counted;
    for (const auto& id : threadIds())
        if (before.count (id) == 0)
            counted[id] = wakesOf (id);
    ASSERT_FALSE (counted.empty()) << "the fetch ran on no thread of the cache's";

    // Left alone for a while, as a hidden client is.
    juce::Thread::sleep (1500);

    long long woken = 0;
    for (const auto& [id, was] : counted)
        woken += std::max (0LL, wakesOf (id) - was);   // a thread that has ended counts none
    EXPECT_EQ (woken, 0) << "over " << counted.size() << " threads";

    // Asleep is not gone: the next fetch runs at once.
    session.service.on ("GET", "/api/media/9", FakeReply::json ("{\"url\":\"" + session.service.storageUrl ("lib6.wav") + "\"}"));
    cache->addToCache (itemAddress (9), "99", false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return cache->hasOpenStream (juce::String (itemAddress (9))); }, 20000));
}

TEST_F (PreviewSession, CompletePreviewIsCachedUnderItsHashAndReplayedOffline)
{
    startOutput();
    const auto file = session.home().getChildFile ("lib.wav");
    ASSERT_TRUE (kvtest::writeTone (file, 0.5));
    session.service.putStored ("lib5.wav", kvtest::bytesOf (file));
    session.service.on ("GET", "/api/media/5", FakeReply::json ("{\"url\":\"" + session.service.storageUrl ("lib5.wav") + "\"}"));

    Entry entry ("library item", "not_empty_string_for_media_lib5", session.home().getChildFile ("absent.wav"), hashA,
                 itemAddress (5));
    player().play (entry);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 4; }, 30000)) << heard.all().joinIntoString (", ");
    EXPECT_EQ (heard.all()[3], "stopped");

    auto* cache = PlayerCache::getInstance();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return cache->isCached (hashA); }));
    const auto cached = cache->getFolder().getChildFile (hashA);
    EXPECT_EQ (kvtest::bytesOf (cached), kvtest::bytesOf (file));
    EXPECT_EQ (cache->getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);   // no temporary left
    EXPECT_EQ (cache->getCacheSize(), cached.getSize());

    // Replayed without the network.
    session.service.clearRequests();
    std::unique_ptr<juce::InputStream> again (cache->getStream (itemAddress (5), hashA));
    ASSERT_NE (again, nullptr);
    EXPECT_NE (dynamic_cast<juce::FileInputStream*> (again.get()), nullptr);
    EXPECT_TRUE (session.service.requests().empty());

    // A new cache finds it at start.
    PlayerCache::deleteInstance();
    EXPECT_TRUE (PlayerCache::getInstance()->isCached (hashA));
}

TEST_F (PreviewSession, OnlyPlainHexNamesAreCached)
{
    auto* cache = PlayerCache::getInstance();
    const juce::MemoryBlock data ("abc", 3);

    for (const char* name : { "../escape", "a/b", "zz12", "", ".hidden", "0123 4567", "ab.wav" })
    {
        SCOPED_TRACE (name);
        cache->saveDataAsCache (data, name);
        EXPECT_FALSE (cache->isCached (name));
    }
    EXPECT_FALSE (session.home().getChildFile ("Korvanthell/.misc/escape").exists());
    EXPECT_FALSE (cache->getFolder().exists() && cache->getFolder().getNumberOfChildFiles (juce::File::findFiles, "*") > 0);

    cache->saveDataAsCache (data, "ABCdef09");
    EXPECT_TRUE (cache->isCached ("ABCdef09"));
}

TEST_F (PreviewSession, PrefetchedStreamsAreBoundedOldestFirst)
{
    auto* cache = PlayerCache::getInstance();
    cache->addStream ("", "http://storage/x", new juce::MemoryInputStream (nullptr, 0, false));
    cache->addStream ("item", "", new juce::MemoryInputStream (nullptr, 0, false));
    EXPECT_EQ (cache->getNumStreamEntries(), 0);

    for (int i = 1; i <= 31; ++i)
        cache->addStream ("item" + juce::String (i), "http://storage/" + juce::String (i), new juce::MemoryInputStream (nullptr, 0, false));

    EXPECT_EQ (cache->getNumStreamEntries(), 26);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE (cache->hasOpenStream ("item" + juce::String (i)));
    EXPECT_TRUE (cache->hasOpenStream ("item6"));
    EXPECT_EQ (cache->getAmazonUrl ("item31"), "http://storage/31");
}

TEST_F (PreviewSession, TwoPlayersWaitForOneFetch)
{
    session.service.putStored ("lib7.wav", std::string (5000, 'w'));
    session.service.on ("GET", "/api/media/7",
                        FakeReply::json ("{\"url\":\"" + session.service.storageUrl ("lib7.wav") + "\"}").after (200));

    auto* cache = PlayerCache::getInstance();
    std::unique_ptr<juce::InputStream> first, second;
    std::thread a ([&] { first.reset (cache->getStream (itemAddress (7), "77")); });
    std::thread b ([&] { second.reset (cache->getStream (itemAddress (7), "77")); });
    a.join();
    b.join();

    EXPECT_EQ ((first != nullptr) + (second != nullptr), 1);
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/media/7").size(), 1u);

    // The storage address is remembered: the next fetch skips the REST call.
    cache->addToCache (itemAddress (7), "77", false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return cache->hasOpenStream (juce::String (itemAddress (7))); }));
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/media/7").size(), 1u);
}

TEST_F (PreviewSession, ForcedFetchQueuesASecondJob)
{
    session.service.on ("GET", "/api/media/8", FakeReply::json ("{}").after (300));
    auto* cache = PlayerCache::getInstance();
    const juce::String item (itemAddress (8));

    cache->addToCache (item, "88", false);
    cache->addToCache (item, "88", false);
    EXPECT_EQ (cache->getNumJobsFor (item), 1);
    cache->addToCache (item, "88", true);
    EXPECT_EQ (cache->getNumJobsFor (item), 2);

    // A failed fetch leaves no stream.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return cache->getNumJobsFor (item) == 0; }));
    EXPECT_FALSE (cache->hasOpenStream (item));
}

TEST_F (PreviewSession, OversizedFolderIsTrimmedFromTheLeastRecentlyUsed)
{
    struct Case { const char* what; std::vector<juce::int64> sizes; std::vector<bool> kept; };
    // Sizes in order of access, oldest first.
    const Case cases[] = {
        { "1.2 GB in three files", { 400000000, 400000000, 400000000 }, { false, false, true } },
        { "the newest goes too when still too much", { 600000000, 600000000 }, { false, false } },
        { "3 GB at start", { 1000000000, 1000000000, 500000000, 499999999 }, { false, false, false, true } },
        { "below the threshold nothing happens", { 500000000, 499999999 }, { true, true } },
    };

    const auto folder = session.home().getChildFile ("Korvanthell/.misc/PLAYERCACHE");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerCache::deleteInstance();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        juce::Array<juce::File> files;
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            // Sparse files: the size counts, no disk space is used.
            const auto file = folder.getChildFile (juce::String::toHexString ((int) i + 10));
            ASSERT_TRUE (file.create());
            ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) c.sizes[i]), 0);
            ASSERT_TRUE (file.setLastAccessTime (juce::Time (2020, 0, 1, 0, 0) + juce::RelativeTime::hours ((double) i)));
            files.add (file);
        }

        // The trim runs on the message thread soon after the cache opens; a busy machine may
        // take its time to get there.
        auto* cache = PlayerCache::getInstance();
        ASSERT_TRUE (kvtest::pumpUntil ([cache] { return ! cache->isTrimming(); }, 20000));

        juce::int64 left = 0;
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ (files[(int) i].exists(), c.kept[i]) << i;
            left += c.kept[i] ? c.sizes[i] : 0;
        }
        EXPECT_EQ (cache->getCacheSize(), left);
    }
}

} // namespace PlayerCacheTestFile
