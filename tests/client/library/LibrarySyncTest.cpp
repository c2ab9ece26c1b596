// The library's sync with the server, end to end: the fake service's "/media" and
// "/media/tags", the user's real database file and library folder.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/net/MediaLibPullTask.h"
#include "client/projects/FileSystemWatcher.h"
#include "support/client/ClientSession.h"
#include "support/client/LibraryFixture.h"
#include "support/client/RawDb.h"
#include "support/client/StalledRequests.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibrarySyncTestFile
{

using kvtest::LibraryFixture;

namespace
{
    struct LibrarySync : public LibraryFixture
    {
        /** The service holds its first "/media" listing until openGate() (or the test's end),
            then answers reply. The gate outlives the test: the service's thread may still be in it. */
        struct Gate
        {
            std::mutex lock;
            std::condition_variable opened;
            bool open = false;
            std::atomic<int> gets { 0 };
        };

        ~LibrarySync() override { openGate(); }

        void holdFirstListing (const std::string& reply)
        {
            session.service.on ("GET", "/api/media", [gate = gate, reply] (const FakeRequest&)
            {
                if (++gate->gets == 1)
                {
                    std::unique_lock<std::mutex> guard (gate->lock);
                    gate->opened.wait_for (guard, std::chrono::seconds (20), [&gate] { return gate->open; });
                }
                return FakeReply::json (reply);
            });
        }

        void openGate()
        {
            {
                std::lock_guard<std::mutex> guard (gate->lock);
                gate->open = true;
            }
            gate->opened.notify_all();
        }

        int gets() const { return gate->gets.load(); }

        std::shared_ptr<Gate> gate = std::make_shared<Gate>();

        KVMediaLibFile* root (const juce::String& name)
        {
            for (auto* r : service()->getMediaLib (true, true))
                if (r->getName (false) == name)
                    return r;
            return nullptr;
        }
    };

    /** Records the items' change notices and checks each arrives with the library lock free. */
    struct ChangeProbe : public KVMediaLibFile::Listener
    {
        void KVMediaLibFileChanged (KVMediaLibFile*) override
        {
            ++changed;
            // Another thread must be able to take the library meanwhile.
            bool free = false;
            std::thread other ([&free]
            {
                free = MediaLibManager::getLibraryLock().tryEnter();
                if (free)
                    MediaLibManager::getLibraryLock().exit();
            });
            other.join();
            lockFreeEveryTime = lockFreeEveryTime && free;
        }

        void KVMediaLibFileSubItemDeleted (KVMediaLibFile* item) override  { deleted.add (item); }
        void KVMediaLibFileSubItemAdded (KVMediaLibFile* item) override    { added.add (item); }

        std::atomic<int> changed { 0 };
        bool lockFreeEveryTime = true;
        juce::Array<KVMediaLibFile*> deleted, added;
    };
}

TEST_F (LibrarySync, BuildsTheTreeWithEveryLocalPathRuleAndMirrorsItIntoTheDatabase)
{
    // An item that so far exists only here, under the server's "Kits".
    const auto take = location.getChildFile ("Korvanthell/Kits/Take.wav");
    ASSERT_TRUE (take.create().wasOk());
    kvtest::RawDb (kvtest::ClientSession::userDatabase())
        .exec ("INSERT INTO MEDIA_OFFLINE VALUES (5, '" + take.getFullPathName().toStdString()
               + "', 'Take.wav', 'file', 1, 0, NULL, 0, 0, 40, 0);");
    MediaLibManager::deleteInstance();   // the next service reads it
    service()->getDatabase()->setUploadMedia (false);

    serveLibrary();
    service()->syncMediaLibWithServer();

    auto* user = root ("User");
    ASSERT_NE (user, nullptr);
    const auto mine = location.getChildFile ("Korvanthell");
    EXPECT_EQ (user->GetItemAsFile (false), mine);
    EXPECT_EQ (root ("Factory")->GetItemAsFile (false), mine.getChildFile ("Factory"));
    EXPECT_EQ (root ("Shared with me")->GetItemAsFile (false), location.getChildFile ("Shared with me"));

    auto* channel = childNamed (user, "Channel Presets");
    ASSERT_NE (channel, nullptr);
    EXPECT_EQ (channel->getServerName(), "channel_presets");
    EXPECT_EQ (childNamed (channel, "Bus.preset")->GetItemAsFile (false), mine.getChildFile ("Channel Presets/Bus.preset"));
    EXPECT_EQ (childNamed (user, "Personal")->GetItemAsFile (false), location.getChildFile ("Personal"));

    // The instrument lies in a folder of its own name, its content beside it.
    auto* piano = childNamed (childNamed (user, "Instruments"), "Piano.sound");
    EXPECT_EQ (piano->GetItemAsFile (false), mine.getChildFile ("Instruments/Piano/Piano.sound"));
    EXPECT_EQ (childNamed (piano, "C4.ogg")->GetItemAsFile (false), mine.getChildFile ("Instruments/Piano/C4.ogg"));
    EXPECT_EQ (piano->getPreviewFileId(), 62);
    EXPECT_TRUE (piano->isInstrument());

    // Bundles belong in the plug-in folders of this computer.
    auto* plugins = childNamed (user, "Plugins");
    EXPECT_EQ (PluginsManager::getInstance()->getPlugins(), plugins);
    EXPECT_EQ (plugins->GetItemAsFile (false), juce::File());
    EXPECT_EQ (childNamed (plugins, "Echo.vst3")->GetItemAsFile (false), session.home().getChildFile (".vst3/Echo.vst3"));

    // A server name that is no plain file name never becomes a path.
    auto* kits = childNamed (user, "Kits");
    EXPECT_EQ (childNamed (kits, "../../escape.tkit")->GetItemAsFile (false), juce::File());
    EXPECT_EQ (childNamed (kits, "a/b.tkit")->GetItemAsFile (false), juce::File());

    // The offline item hangs under its server folder with its own kind of id.
    auto* offline = childNamed (kits, "Take.wav");
    ASSERT_NE (offline, nullptr);
    EXPECT_EQ (offline->getID(), -1005);
    EXPECT_TRUE (offline->isOffline());
    EXPECT_EQ (offline->getFileState(), KVMediaLibFile::offline);
    EXPECT_EQ (offline->GetItemAsFile (false), take);
    EXPECT_EQ (KVMediaLibFile::favoritesFile->getID(), -1000);

    // Tags: the tempo is no tag; an unknown tag id leaves an empty place.
    ASSERT_EQ (service()->accessTags().size(), 2);
    auto* bus = childNamed (channel, "Bus.preset");
    ASSERT_EQ (bus->getTags().size(), 2);
    EXPECT_EQ (bus->getTags()[0], service()->accessTagByID (1));
    EXPECT_EQ (bus->getTags()[1], nullptr);

    kvtest::RawDb db (kvtest::ClientSession::userDatabase());
    EXPECT_EQ (db.rows ("SELECT id, value, type FROM TAGS ORDER BY id;"),
               (kvtest::RawDb::Rows { { "1", "rock", "genre" }, { "3", "calm", "mood" } }));
    EXPECT_EQ (db.rows ("SELECT tagID, itemID FROM MEDIATAGS;"), (kvtest::RawDb::Rows { { "1", "20" } }));
    EXPECT_EQ (db.rows ("SELECT path FROM MEDIA WHERE id = 20;"),
               (kvtest::RawDb::Rows { { mine.getChildFile ("Channel Presets/Bus.preset").getFullPathName().toStdString() } }));
    EXPECT_EQ (db.rows ("SELECT name FROM MEDIA WHERE id = -1005;"), (kvtest::RawDb::Rows { { "Take.wav" } }));

    // The product folder is a file-manager place, once.
    service()->syncMediaLibWithServer();
    const auto bookmarks = session.home().getChildFile (".config/gtk-3.0/bookmarks").loadFileAsString();
    EXPECT_EQ (bookmarks.trim(), juce::URL (session.productFolder()).toString (false) + " Korvanthell");
}

TEST_F (LibrarySync, AResyncMergesInPlaceAndTellsListenersOutsideTheLock)
{
    service()->getDatabase()->setUploadMedia (false);
    serveLibrary();
    service()->syncMediaLibWithServer();

    auto* kits = childNamed (root ("User"), "Kits");
    auto* kept = childNamed (kits, "Drums.tkit");
    ChangeProbe probe;
    kits->addListener (&probe);

    serveLibrary (R"({"id":40,"type":"folder","name":"Kits","owner":1,"content":[
                        {"id":41,"type":"file","name":"Drums.tkit","owner":1,"rating":4},
                        {"id":45,"type":"file","name":"Bass.tkit","owner":1}]})");
    service()->syncMediaLibWithServer();
    kvtest::pumpUntil ([&] { return probe.added.size() == 1 && probe.deleted.size() >= 1; });

    EXPECT_EQ (childNamed (kits, "Drums.tkit"), kept);   // the same node, updated
    EXPECT_EQ (kept->getRating(), 4.0f);
    ASSERT_NE (childNamed (kits, "Bass.tkit"), nullptr);
    EXPECT_EQ (probe.added.getFirst(), childNamed (kits, "Bass.tkit"));
    EXPECT_EQ (childNamed (kits, "../../escape.tkit"), nullptr);
    EXPECT_GE (probe.changed.load(), 1);
    EXPECT_TRUE (probe.lockFreeEveryTime);

    // A root the server no longer sends stays.
    EXPECT_NE (root ("Shared with me"), nullptr);
    kits->removeListener (&probe);
}

TEST_F (LibrarySync, ThreeRefreshesDuringASyncGiveExactlyOneMoreSync)
{
    MediaLibManager::setRetryIntervalMs (20);
    serveLibrary();
    holdFirstListing (libraryJson());

    service()->updateMediaLibAsync();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return gets() == 1; }));

    for (int i = 0; i < 3; ++i)
        service()->updateMediaLibAsync();

    openGate();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return gets() >= 2 && ! service()->isSyncScheduled(); }, 20000));
    EXPECT_EQ (gets(), 2);
    MediaLibManager::setRetryIntervalMs (1000);
}

TEST_F (LibrarySync, ASyncDoesNotWaitForTheUploadsAndDownloadsTheUserStarted)
{
    serveLibrary();
    service()->syncMediaLibWithServer();
    auto* drums = childNamed (root ("Factory"), "Drum samples");
    ASSERT_NE (drums, nullptr);
    auto* kick = childNamed (drums, "kick.wav");
    ASSERT_NE (kick, nullptr);
    auto* presets = childNamed (root ("User"), "Channel Presets");
    ASSERT_NE (presets, nullptr);
    auto* bus = childNamed (presets, "Bus.preset");
    ASSERT_NE (bus, nullptr);

    // The user's two downloads and an upload wait on the server, as many tasks as run at once;
    // the added file is an item of the library that only this computer has until its upload
    // ends.
    kvtest::StalledRequests stalled (session.service, { { "GET", "/api/media/71" }, { "GET", "/api/media/20" },
                                                        { "POST", "/api/media/" } });
    for (auto* item : { kick, bus })
    {
        juce::Array<KVMediaLibFile*> selection { item };
        new MediaLibPullTask (selection, false, 0);   // the service deletes it when it ends
    }
    const auto take = session.home().getChildFile ("take.wav");
    ASSERT_TRUE (take.replaceWithText ("bytes of a take"));
    juce::StringArray paths { take.getFullPathName() };
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, root ("User"), plugins), nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return stalled.haveArrived(); }, 10000));

    // A sync meanwhile, with offline uploads switched on, ends on its own: it leaves the file
    // being added to its task, and the next sync need not wait for the user's transfers.
    ASSERT_TRUE (service()->getDatabase()->isUploadMedia());
    service()->updateMediaLibAsync();
    EXPECT_TRUE (kvtest::pumpUntil ([] { return ! service()->isSyncScheduled(); }, 10000)) << "the sync waited for the transfers";
    EXPECT_EQ (service()->getNumTasks(), 3) << "the file being added was sent again";

    stalled.release();
}

TEST_F (LibrarySync, AFailedSyncAsksWithNothingOfTheLibraryHeld)
{
    std::atomic<int> gets { 0 };
    session.service.on ("GET", "/api/media", [&] (const FakeRequest&)
    {
        return ++gets == 1 ? FakeReply::withStatus (500) : FakeReply::json (libraryJson());
    });
    session.service.on ("GET", "/api/media/tags", FakeReply::json ("[]"));

    // The question waits until the test answers it.
    alerts.holdQuestions = true;
    service()->updateMediaLibAsync();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return alerts.questionsAsked() == 1; }));
    EXPECT_EQ (alerts.lastQuestion(), "Error|Error while fetching media library structure. Retry?|Yes,No");

    // Meanwhile the library, the feeds and the link's requests go on.
    EXPECT_TRUE (service()->getMediaLib (false, true).isEmpty());
    std::atomic<bool> feedReturned { false };
    std::thread link ([&] { service()->broadcastPresetsForPlugins (true, nullptr); feedReturned = true; });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return feedReturned.load(); }));
    link.join();
    EXPECT_FALSE (service()->isUpdating());

    // "Yes" gives one more sync from the load thread.
    const int before = gets.load();
    alerts.answer (0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return gets.load() > before && ! service()->isSyncScheduled(); }, 10000));
    EXPECT_NE (root ("User"), nullptr);
    EXPECT_EQ (alerts.questionsAsked(), 1);
}

TEST_F (LibrarySync, ADeletedTagLeavesNoItemPointingAtIt)
{
    serveLibrary();
    service()->syncMediaLibWithServer();
    session.service.on ("DELETE", "/api/media/tags/1", FakeReply::json ("{}"));

    auto* tag = service()->accessTagByID (1);
    ASSERT_NE (tag, nullptr);
    service()->deleteTag (tag);

    EXPECT_EQ (service()->accessTagByID (1), nullptr);
    for (auto* node : service()->getMediaLib (false, true))
        EXPECT_FALSE (node->getTags().contains (tag)) << node->getName (false);
    EXPECT_EQ (tag->getValue(), "rock");   // still a valid record for a view that holds it
    EXPECT_TRUE (kvtest::RawDb (kvtest::ClientSession::userDatabase()).rows ("SELECT * FROM TAGS WHERE id = 1;").empty());
}

TEST_F (LibrarySync, ASoundPutIntoALibraryFolderWhileTheSyncPlacesItIsAddedOnceTheSyncEnds)
{
    serveLibrary();
    holdFirstListing (libraryJson (R"({"id":40,"type":"folder","name":"Kits","owner":1})"));

    // The first sync after the start is still on its way when the person drops a sound into
    // the library's "Kits" folder; the folder watch tells of it.
    service()->updateMediaLibAsync();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return gets() == 1; }));
    const auto sound = location.getChildFile ("Korvanthell/Kits/Fresh hit.wav");
    ASSERT_TRUE (sound.getParentDirectory().createDirectory());
    {
        juce::AudioBuffer<float> tone (1, 4410);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));
        std::unique_ptr<juce::OutputStream> out (sound.createOutputStream().release());
        ASSERT_NE (out, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        out.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    auto* watcher = FileSystemWatcher::getInstance();
    watcher->handleBatch ({ sound.getParentDirectory().getFullPathName(), sound.getFullPathName() });

    openGate();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! service()->isSyncScheduled(); }, 20000));

    // The sound joins its folder in the library (after the folder's quiet time of 10 s).
    auto* kits = childNamed (root ("User"), "Kits");
    ASSERT_NE (kits, nullptr);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return childNamed (kits, "Fresh hit.wav") != nullptr; }, 30000));
    FileSystemWatcher::deleteInstance();
}

} // namespace LibrarySyncTestFile
