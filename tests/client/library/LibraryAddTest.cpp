// Adding local files to the library: offline items first, then the description, the storage
// uploads and the registration; files that fail end offline, never "adding" or "busy".

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/MediaLibPullTask.h"
#include "platform/KVWorkFile.h"
#include "support/RawNames.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryAddTestFile
{

using kvtest::LibraryFixture;

namespace
{
    struct LibraryAdd : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            serveLibrary();
            service()->getDatabase()->setUploadMedia (true);
            service()->syncMediaLibWithServer();
            kits = childNamed (service()->getMediaLib (true, true)[0], "Kits");
            ASSERT_NE (kits, nullptr);
            outside = session.home().getChildFile ("Elsewhere");
            outside.createDirectory();
        }

        juce::StringArray makeFiles (int count)
        {
            juce::StringArray paths;
            for (int i = 0; i < count; ++i)
            {
                const auto file = outside.getChildFile ("take" + juce::String (i) + ".wav");
                file.replaceWithText ("bytes of take " + juce::String (i));
                paths.add (file.getFullPathName());
            }
            return paths;
        }

        /** The description answers with a storage address per item; the registration with
            ids from 500 on, or with the given status. */
        void serveAdding (int registrationStatus = 200)
        {
            session.service.on ("POST", "/api/media/", [this] (const FakeRequest& request)
            {
                const auto items = juce::JSON::parse (juce::String (request.body));
                return FakeReply::json (answersFor (items.size(), [this] (juce::DynamicObject& answer, int i)
                {
                    answer.setProperty ("exists", false);
                    answer.setProperty ("url", juce::String (session.service.site()) + "/store/" + juce::String (i));
                }));
            });

            session.service.on ("PUT", "/store/(\\d+)", [this] (const FakeRequest&)
            {
                const int now = ++uploading;
                int seen = mostAtOnce.load();
                while (now > seen && ! mostAtOnce.compare_exchange_weak (seen, now)) {}
                juce::Thread::sleep (150);
                --uploading;
                ++uploads;
                return FakeReply::text ("");
            });

            session.service.on ("PUT", "/api/media/", [registrationStatus] (const FakeRequest& request)
            {
                if (registrationStatus != 200)
                    return FakeReply::withStatus (registrationStatus);

                const auto items = juce::JSON::parse (juce::String (request.body));
                return FakeReply::json (answersFor (items.size(), [] (juce::DynamicObject& answer, int i)
                                                    { answer.setProperty ("id", 500 + i); }));
            });
        }

        bool tasksEnded()
        {
            return kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
        }

        juce::Array<KVMediaLibFile*> added (const juce::StringArray& paths)
        {
            juce::Array<KVMediaLibFile*> items;
            for (const auto& path : paths)
                if (auto* item = childNamed (kits, juce::File (path).getFileName()))
                    items.add (item);
            return items;
        }

        KVMediaLibFile* kits = nullptr;
        juce::File outside;
        std::atomic<int> uploading { 0 }, mostAtOnce { 0 }, uploads { 0 };
    };
}

TEST_F (LibraryAdd, FilesGoThroughDescriptionUploadsAndRegistrationAtMostSevenAtOnce)
{
    serveAdding();
    auto paths = makeFiles (8);
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);
    ASSERT_TRUE (tasksEnded());

    EXPECT_EQ (uploads.load(), 8);
    EXPECT_LE (mostAtOnce.load(), 7);

    const auto posts = session.service.requestsTo ("POST", "/api/media/");
    ASSERT_EQ (posts.size(), 1u);
    const auto description = juce::JSON::parse (juce::String (posts[0].body));
    ASSERT_EQ (description.size(), 8);
    const auto first = description[0];
    EXPECT_EQ ((int) first["parent"], 40);
    EXPECT_EQ (first["type"].toString(), "file");
    EXPECT_EQ (first["content-type"].toString(), "audio/wav");
    EXPECT_EQ (first["hash"].toString().length(), 64);
    EXPECT_FALSE (first.hasProperty ("sound_parent"));

    const auto items = added (paths);
    ASSERT_EQ (items.size(), 8);
    for (auto* item : items)
    {
        EXPECT_FALSE (item->isOffline()) << item->getName (false);
        EXPECT_GE (item->getID(), 500);
        EXPECT_EQ (item->getFileState(), KVMediaLibFile::idle);
        // The file stays where the user keeps it; the library remembers the place.
        EXPECT_TRUE (item->GetItemAsFile (false).isAChildOf (outside));
    }

    EXPECT_TRUE (notices.all().contains ("Success|New files are added to media Library"));
    EXPECT_TRUE (service()->getDatabase()->getMediaLibOfflineTree().size() == 0);
}

TEST_F (LibraryAdd, WithUploadsOffTheItemsStayOfflineAndNothingIsSent)
{
    service()->getDatabase()->setUploadMedia (false);
    serveAdding();
    auto paths = makeFiles (2);
    IpcCommon::AddPresetData plugins;
    MediaLibPullTask::startAdding (paths, kits, plugins);
    ASSERT_TRUE (tasksEnded());
    kvtest::pumpFor (50);

    const auto items = added (paths);
    ASSERT_EQ (items.size(), 2);
    for (auto* item : items)
    {
        EXPECT_TRUE (item->isOffline());
        EXPECT_LE (item->getID(), -1001);
        EXPECT_EQ (item->getFileState(), KVMediaLibFile::offline);
    }
    EXPECT_TRUE (session.service.requestsTo ("POST", "/api/media/").empty());
}

TEST_F (LibraryAdd, AFailedRegistrationLeavesTheItemsOfflineNeverAdding)
{
    serveAdding (500);
    auto paths = makeFiles (2);
    IpcCommon::AddPresetData plugins;
    MediaLibPullTask::startAdding (paths, kits, plugins);
    ASSERT_TRUE (tasksEnded());
    kvtest::pumpFor (50);

    for (auto* item : added (paths))
    {
        EXPECT_TRUE (item->isOffline());
        EXPECT_EQ (item->getFileState(), KVMediaLibFile::offline) << item->getName (false);
    }

    EXPECT_TRUE (alerts.all().contains ("Registration failed|Files :\ntake0.wav; take1.wav; "));
    EXPECT_TRUE (notices.all().contains ("Error!|Failed to add 2 files "));
    EXPECT_FALSE (notices.all().contains ("Success|New files are added to media Library"));
}

TEST_F (LibraryAdd, AnUnreachableServerEndsTheTaskWithTheItemsOffline)
{
    // No script for the description: the service answers 404.
    auto paths = makeFiles (1);
    IpcCommon::AddPresetData plugins;
    MediaLibPullTask::startAdding (paths, kits, plugins);
    ASSERT_TRUE (tasksEnded());
    kvtest::pumpFor (50);

    const auto items = added (paths);
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0]->getFileState(), KVMediaLibFile::offline);
}

TEST_F (LibraryAdd, AnotherUsersFolderGetsNoTask)
{
    auto paths = makeFiles (1);
    IpcCommon::AddPresetData plugins;
    auto* factory = service()->getMediaLib (true, true)[1];
    ASSERT_EQ (factory->getName (false), "Factory");
    EXPECT_EQ (MediaLibPullTask::startAdding (paths, factory, plugins), nullptr);
    EXPECT_EQ (service()->getNumTasks(), 0);
}

TEST_F (LibraryAdd, ThreeChangeEventsInARowGiveOneRecheck)
{
    // Each re-check of a changed file describes it to the server again.
    std::atomic<int> descriptions { 0 };
    session.service.on ("POST", "/api/media/", [&] (const FakeRequest&)
    {
        ++descriptions;
        return FakeReply::json (R"([{"exists":true}])");
    });

    auto* drums = childNamed (kits, "Drums.tkit");
    ASSERT_TRUE (drums->GetItemAsFile (false).create().wasOk());
    drums->GetItemAsFile (false).replaceWithText ("changed kit");

    // On the message thread, so the timer cannot fire between the requests.
    drums->pushChanges (100);
    drums->pushChanges (100);
    drums->pushChanges (100);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return descriptions.load() >= 1 && service()->getNumTasks() == 0
                                                 && ! drums->isRecheckPending(); }));
    kvtest::pumpFor (300);
    EXPECT_EQ (descriptions.load(), 1);
    EXPECT_EQ (drums->getFileState(), KVMediaLibFile::idle);
}

TEST_F (LibraryAdd, ARecheckOfAFolderAddsOnlyItsNewFiles)
{
    service()->getDatabase()->setUploadMedia (false);
    const auto folder = kits->GetItemAsFile (false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    folder.getChildFile ("New.tkit").replaceWithText ("kit");
    folder.getChildFile ("Drums.tkit").replaceWithText ("known");
    folder.getChildFile (".DS_Store").replaceWithText ("x");
    folder.getChildFile ("Sub").createDirectory();

    kits->pushChanges (1);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return childNamed (kits, "New.tkit") != nullptr && service()->getNumTasks() == 0; }));

    EXPECT_EQ (childNamed (kits, "New.tkit")->getFileState(), KVMediaLibFile::offline);
    EXPECT_EQ (childNamed (kits, ".DS_Store"), nullptr);
    EXPECT_EQ (childNamed (kits, "Sub"), nullptr);
    EXPECT_FALSE (childNamed (kits, "Drums.tkit")->isOffline());
}

// A plug-in's save under way in a library folder (its work file written, not yet renamed into
// place) is no new item of the folder's; once in place the saved file is added, once.
TEST_F (LibraryAdd, ARecheckDuringASaveAddsNoItemForTheSavesWorkFile)
{
    service()->getDatabase()->setUploadMedia (false);
    const auto folder = kits->GetItemAsFile (false);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    auto save = std::make_unique<KVWorkFile> (folder.getChildFile ("Hall.irp"));
    ASSERT_TRUE (save->getFile().replaceWithText ("half a preset"));
    ASSERT_EQ (save->getFile().getParentDirectory(), folder);

    kits->checkForNewFiles();
    kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 10000);
    for (auto* child : kits->getItemContent())
        EXPECT_FALSE (child != nullptr && child->getName (false).contains ("Hall")) << child->getName (false);

    ASSERT_TRUE (save->replaceTarget());
    save.reset();
    kits->checkForNewFiles();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return childNamed (kits, "Hall.irp") != nullptr && service()->getNumTasks() == 0; }));
    int named = 0;
    for (auto* child : kits->getItemContent())
        named += child != nullptr && child->getName (false).contains ("Hall") ? 1 : 0;
    EXPECT_EQ (named, 1);
}

// A folder that holds links to itself and to its own files is added once: each real file is one
// item, hashed and uploaded once, and no link becomes an item.
TEST_F (LibraryAdd, AFolderHoldingALinkToItselfAddsEachRealFileOnce)
{
    serveAdding();
    const auto loop = outside.getChildFile ("Loop");
    ASSERT_TRUE (loop.getChildFile ("Sub").createDirectory().wasOk());
    ASSERT_TRUE (loop.getChildFile ("a.wav").replaceWithText ("a"));
    ASSERT_TRUE (loop.getChildFile ("Sub/b.wav").replaceWithText ("b"));
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), loop.getChildFile ("Self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", loop.getChildFile ("Sub/Up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("a.wav", loop.getChildFile ("again.wav").getFullPathName().toRawUTF8()), 0);

    juce::StringArray paths (loop.getFullPathName());
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);
    ASSERT_TRUE (tasksEnded());

    auto* folder = childNamed (kits, "Loop");
    ASSERT_NE (folder, nullptr);
    juce::StringArray items;
    std::function<void (KVMediaLibFile*, const juce::String&)> collect = [&] (KVMediaLibFile* node, const juce::String& path)
    {
        for (auto* child : node->getContentCopy())
        {
            if (child == nullptr || items.size() > 100)
                continue;
            items.add (path + child->getName (false));
            collect (child, path + child->getName (false) + "/");
        }
    };
    collect (folder, {});
    items.sort (false);
    EXPECT_EQ (items, juce::StringArray ({ "Sub", "Sub/b.wav", "a.wav" }));
    EXPECT_EQ (uploads.load(), 2);
}

// The re-check of a library folder passes over a running download's hidden file and over a link:
// only the person's new file becomes an item.
TEST_F (LibraryAdd, ARecheckPassesOverARunningDownloadAndLinks)
{
    service()->getDatabase()->setUploadMedia (false);
    const auto folder = kits->GetItemAsFile (false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("New.tkit").replaceWithText ("kit"));
    const juce::TemporaryFile download (folder.getChildFile ("Kick.wav"), juce::TemporaryFile::useHiddenFile);
    ASSERT_TRUE (download.getFile().replaceWithText ("half a kick"));
    const auto elsewhere = makeFiles (1)[0];
    ASSERT_EQ (::symlink (elsewhere.toRawUTF8(), folder.getChildFile ("Linked.wav").getFullPathName().toRawUTF8()), 0);

    kits->pushChanges (1);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return childNamed (kits, "New.tkit") != nullptr && service()->getNumTasks() == 0; }));

    EXPECT_EQ (childNamed (kits, download.getFile().getFileName()), nullptr) << download.getFile().getFileName();
    EXPECT_EQ (childNamed (kits, "Linked.wav"), nullptr);
    EXPECT_EQ (childNamed (kits, "New.tkit")->getFileState(), KVMediaLibFile::offline);
}

// A folder the person adds, and later the library folder they re-check, holding a take whose
// name is not UTF-8 (a Latin-1 disk): its readable files become items, and the person is told
// which file was left out and why. The take stays as it is.
TEST_F (LibraryAdd, AFileWhoseNameIsNotUtf8IsLeftOutAndThePersonIsTold)
{
    service()->getDatabase()->setUploadMedia (false);
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    const auto shownTake = replacement + "lbum de l'" + replacement + "t" + replacement + " - take one.wav";
    const auto told = [this] (const juce::File& folder, const juce::String& shown)
    {
        return kvtest::pumpUntil ([&] { return notices.all().contains ("Some files were not added|" + folder.getFullPathName() + "/" + shown
                                                                       + " has a name this program cannot read"); }, 5000);
    };

    // The add of a folder they chose.
    const auto summer = outside.getChildFile ("Summer");
    ASSERT_TRUE (summer.createDirectory().wasOk());
    ASSERT_TRUE (summer.getChildFile ("kick.wav").replaceWithText ("kick"));
    ASSERT_TRUE (kvtest::writeRawNamed (summer, kvtest::latin1TakeName()));

    juce::StringArray paths (summer.getFullPathName());
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);
    ASSERT_TRUE (tasksEnded());

    auto* folder = childNamed (kits, "Summer");
    ASSERT_NE (folder, nullptr);
    juce::StringArray items;
    for (auto* child : folder->getContentCopy())
        if (child != nullptr)
            items.add (child->getName (false));
    EXPECT_EQ (items, juce::StringArray ({ "kick.wav" }));
    EXPECT_TRUE (told (summer, shownTake)) << notices.all().joinIntoString ("\n");

    // The re-check of a library folder that such a take was copied into.
    const auto library = kits->GetItemAsFile (false);
    ASSERT_TRUE (library.createDirectory().wasOk());
    ASSERT_TRUE (library.getChildFile ("New.tkit").replaceWithText ("kit"));
    ASSERT_TRUE (kvtest::writeRawNamed (library, "Caf\xe9.tkit"));
    kits->pushChanges (1);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return childNamed (kits, "New.tkit") != nullptr && service()->getNumTasks() == 0; }));
    EXPECT_TRUE (told (library, "Caf" + replacement + ".tkit")) << notices.all().joinIntoString ("\n");

    for (auto* child : kits->getContentCopy())
        EXPECT_FALSE (child != nullptr && child->getName (false).containsChar ((juce::juce_wchar) 0xfffd)) << child->getName (false);
    EXPECT_TRUE (kvtest::rawNamedExists (summer, kvtest::latin1TakeName()));
    EXPECT_TRUE (kvtest::rawNamedExists (library, "Caf\xe9.tkit"));
}

TEST_F (LibraryAdd, TheFolderCanBeWalkedWhileAnAddAppendsToIt)
{
    // The worker appends the new items one by one, each under the library lock, while the
    // message thread walks the folder: every walk sees whole children, never a slot being
    // filled or a block that a growing list has just given back. A walk that skips the lock
    // crashes here only now and then; the thread sanitizer build reports it on every run.
    service()->getDatabase()->setUploadMedia (false);
    auto paths = makeFiles (40);
    IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);

    int walks = 0;
    bool whole = true;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        ++walks;
        for (auto* c : kits->getContentCopy())
            whole = whole && c != nullptr && c->getName (false).isNotEmpty();
        return service()->getNumTasks() == 0;
    }, 20000));

    EXPECT_TRUE (whole);
    EXPECT_GT (walks, 1);
    EXPECT_EQ (added (paths).size(), 40);
}

} // namespace LibraryAddTestFile
