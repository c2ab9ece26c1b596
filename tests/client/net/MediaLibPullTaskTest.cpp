#include "client/app/StatusItem.h"
#include "common/link/IpcCommon.h"
#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/projects/KVSha256.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/client/ClientSession.h"
#include "support/client/RecordedAlerts.h"
#include "support/client/RecordingPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MediaLibPullTaskTestFile
{

namespace
{
    // A plug-in process on the link, reading back the records the desktop sends.
    class PluginPeer : public kvtest::RecordingPeer
    {
    public:
        /** The leading integers of every record of the size, in arrival order. */
        std::vector<std::vector<int>> records (size_t size, int integers)
        {
            std::vector<std::vector<int>> found;
            for (auto& m : received())
            {
                if (m.getSize() != size)
                    continue;
                std::vector<int> values ((size_t) integers);
                std::memcpy (values.data(), m.getData(), sizeof (int) * (size_t) integers);
                found.push_back (values);
            }
            return found;
        }
    };

    using kvtest::RecordedAlerts;

    // Storage downloads that wait until the test lets each of them go, so the test sees how
    // many run at once and in which order they start.
    struct HeldStorage
    {
        FakeService::Handler handler()
        {
            return [this] (const FakeRequest& request)
            {
                const int n = std::stoi (request.pathMatches.at (0));
                std::unique_lock<std::mutex> guard (lock);
                arrivals.push_back (n);
                maxInFlight = std::max (maxInFlight, ++inFlight);
                changed.notify_all();
                changed.wait_for (guard, std::chrono::seconds (20), [&] { return all || released.count (n) > 0; });
                --inFlight;
                return FakeReply::text (body (n), 200, "application/octet-stream");
            };
        }

        static std::string body (int n) { return "sound bytes " + std::to_string (n); }

        void release (int n)
        {
            std::lock_guard<std::mutex> guard (lock);
            released.insert (n);
            changed.notify_all();
        }

        void releaseAll()
        {
            std::lock_guard<std::mutex> guard (lock);
            all = true;
            changed.notify_all();
        }

        std::vector<int> arrived()
        {
            std::lock_guard<std::mutex> guard (lock);
            return arrivals;
        }

        int mostAtOnce()
        {
            std::lock_guard<std::mutex> guard (lock);
            return maxInFlight;
        }

        std::mutex lock;
        std::condition_variable changed;
        std::vector<int> arrivals;
        std::set<int> released;
        bool all = false;
        int inFlight = 0, maxInFlight = 0;
    };

    struct LibraryDownloads : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            location = MediaLibManager::getInstance()->getMediaLibLocation();
            ASSERT_TRUE (location.isDirectory());

            // The server describes item n as the file "sn.wav", with the size and hash of the
            // held storage's bytes for it, at the storage address the test chose for it.
            session.service.on ("GET", R"(/api/media/(\d+))", [this] (const FakeRequest& request)
            {
                const int id = std::stoi (request.pathMatches.at (0));
                const int n = id % 100;
                std::string url = session.service.site() + "/storage/held" + std::to_string (n);
                {
                    std::lock_guard<std::mutex> guard (addressesLock);
                    if (const auto found = addresses.find (id); found != addresses.end())
                        url = found->second;
                }
                const auto body = HeldStorage::body (n);
                return FakeReply::json ("{\"id\":" + std::to_string (id) + ",\"name\":\"s" + std::to_string (n)
                                        + ".wav\",\"size\":" + std::to_string (body.size())
                                        + ",\"hash\":\"" + KVSha256::hexOf (body.data(), body.size()).toStdString()
                                        + "\",\"url\":\"" + url + "\"}");
            });
            session.service.on ("GET", R"(/storage/held(\d+))", held.handler());

            ASSERT_TRUE (peer.connect());
            ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; }));
        }

        void TearDown() override
        {
            held.releaseAll();
            kvtest::pumpUntil ([] { return MediaLibManager::getInstance()->getNumTasks() == 0; }, 10000);
            {
                // Emptied under the lock the server's threads read it with.
                std::lock_guard<std::mutex> guard (addressesLock);
                addresses.clear();
            }
            peer.disconnect();
            TaskPanel::deleteInstance();
            ProgressBarPanel::deleteInstance();
            StatusItem::deleteInstance();
        }

        /** A file item of the library's top level, "sn.wav", with the id. */
        KVMediaLibFile* item (int id)
        {
            auto object = juce::JSON::parse ("{\"id\":" + juce::String (id) + ",\"type\":\"file\",\"owner\":1,\"name\":\"s"
                                             + juce::String (id % 100) + ".wav\"}");
            nodes.push_back (std::make_unique<KVMediaLibFile> (object, nullptr, nullptr));
            return nodes.back().get();
        }

        juce::Array<KVMediaLibFile*> items (int firstId, int count)
        {
            juce::Array<KVMediaLibFile*> selection;
            for (int i = 0; i < count; ++i)
                selection.add (item (firstId + i));
            return selection;
        }

        bool tasksEnded (int timeoutMs = 10000)
        {
            return kvtest::pumpUntil ([] { return MediaLibManager::getInstance()->getNumTasks() == 0; }, timeoutMs);
        }

        std::string contentOf (const juce::String& name) const
        {
            return location.getChildFile (name).loadFileAsString().toStdString();
        }

        /** Runs the message loop until the task has ended and returns the text its row showed
            when it left the task panel. */
        juce::String lastStatusUntilEnd (MediaLibPullTask* task)
        {
            struct RowWatch : public juce::ComponentListener
            {
                void componentParentHierarchyChanged (juce::Component& component) override
                {
                    if (component.getParentComponent() == nullptr)
                        if (auto* row = dynamic_cast<TaskComponent*> (&component))
                            lastText = row->getStatusLabel().getText();
                }

                juce::String lastText;
            } watch;

            task->getRow()->addComponentListener (&watch);
            EXPECT_TRUE (tasksEnded (15000));
            return watch.lastText;
        }

        kvtest::ClientSession session;
        RecordedAlerts alerts;
        PluginPeer peer;
        HeldStorage held;
        /** The storage address the server gives for an item id instead of its held storage. */
        void setAddress (int id, const std::string& url)
        {
            std::lock_guard<std::mutex> guard (addressesLock);
            addresses[id] = url;
        }

        std::mutex addressesLock;
        std::map<int, std::string> addresses;
        juce::File location;
        std::vector<std::unique_ptr<KVMediaLibFile>> nodes;
    };
}

TEST_F (LibraryDownloads, TenDownloadsRunSevenAtATimeAndTheRestStartInCreationOrder)
{
    auto selection = items (101, 10);
    auto* task = new MediaLibPullTask (selection, false, 0);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.arrived().size() == 7; }));
    kvtest::pumpFor (300);

    EXPECT_EQ (held.arrived().size(), 7u);
    EXPECT_EQ (task->getNumRunningTransfers(), 7);
    EXPECT_EQ (task->getNumPendingTransfers(), 3);
    const auto first = held.arrived();
    EXPECT_EQ (std::set<int> (first.begin(), first.end()), (std::set<int> { 1, 2, 3, 4, 5, 6, 7 }));

    // Each end starts the oldest waiting transfer, and only one.
    for (size_t k = 0; k < 3; ++k)
    {
        held.release (first[k]);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.arrived().size() == 8 + k; }));
        EXPECT_EQ (held.arrived().back(), (int) (8 + k));
    }

    held.releaseAll();
    ASSERT_TRUE (tasksEnded());

    EXPECT_EQ (held.mostAtOnce(), MediaLibPullTask::maxRunningTransfers);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ (contentOf ("s" + juce::String (n) + ".wav"), HeldStorage::body (n)) << n;

    // The plug-ins heard of the task's start and of its end.
    kvtest::pumpUntil ([&] { return peer.records (24, 1).size() >= 2; });
    EXPECT_EQ (peer.records (24, 1), (std::vector<std::vector<int>> { { 1 }, { 0 } }));
}

TEST_F (LibraryDownloads, AFailedTransferEndsLikeAFinishedOneAndFreesItsPlace)
{
    // The first of eight is answered 404 at once; the other seven wait at the storage.
    setAddress (401, session.service.site() + "/storage/gone");
    auto selection = items (401, 8);
    new MediaLibPullTask (selection, false, 0);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.arrived().size() == 7; }));
    kvtest::pumpFor (200);
    EXPECT_EQ (held.mostAtOnce(), 7);

    held.releaseAll();
    ASSERT_TRUE (tasksEnded());

    EXPECT_FALSE (location.getChildFile ("s1.wav").exists());
    for (int n = 2; n <= 8; ++n)
        EXPECT_EQ (contentOf ("s" + juce::String (n) + ".wav"), HeldStorage::body (n)) << n;
}

TEST_F (LibraryDownloads, CancelEndsTheTaskWhileTheStorageHoldsItsRepliesAndWritesNothing)
{
    auto selection = items (501, 2);
    new MediaLibPullTask (selection, false, 0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.arrived().size() == 2; }));

    // The storage still holds both replies: only the cancel can end the transfers now, and
    // the task is gone when the row's cancel returns.
    TaskPanel::getInstance()->endFirstOne();
    EXPECT_EQ (MediaLibManager::getInstance()->getNumTasks(), 0);
    EXPECT_EQ (TaskPanel::getInstance()->getNumRows(), 0);

    // Neither the files nor half-written hidden ones are left in the library folder.
    EXPECT_EQ (location.findChildFiles (juce::File::findFiles, false).size(), 0);
    kvtest::pumpUntil ([&] { return peer.records (24, 1).size() >= 2; });
    EXPECT_EQ (peer.records (24, 1), (std::vector<std::vector<int>> { { 1 }, { 0 } }));
}

TEST_F (LibraryDownloads, ARefusedItemStopsTheSelectionAndTellsTheUserAndThePlugins)
{
    // The refusal asks whether to upgrade; the person cancels.
    struct Cancelling : public RecordedAlerts
    {
        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                 const juce::StringArray& buttons) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + "|" + text + "|" + buttons.joinIntoString (","));
            return 1;
        }
    } cancelling;

    session.service.on ("GET", "/api/media/601", FakeReply::json (R"({"error":"Your plan holds no more downloads"})"));
    auto selection = items (601, 2);
    new MediaLibPullTask (selection, true, 0);

    ASSERT_TRUE (tasksEnded());

    EXPECT_TRUE (session.service.requestsTo ("GET", "/api/media/602").empty());
    EXPECT_EQ (cancelling.all(), juce::StringArray ("Media library error!|Your plan holds no more downloads|Upgrade,Cancel"));
    kvtest::pumpUntil ([&] { return peer.records (84, 1).size() >= 1 && peer.records (24, 1).size() >= 2; });
    EXPECT_EQ (peer.records (8, 2), (std::vector<std::vector<int>> { { 601, 0 } }));
    EXPECT_EQ (peer.records (84, 1), (std::vector<std::vector<int>> { { 601 } }));
}

TEST_F (LibraryDownloads, ItemsWhoseFilesExistAreNotAskedFor)
{
    auto selection = items (701, 3);
    for (auto* node : selection)
        ASSERT_TRUE (node->GetItemAsFile (false).replaceWithText ("here already"));

    // The library views hear that the selection is on this computer, downloads or not.
    struct Downloaded : public IMediaLibManager::Listener
    {
        void mediaItemsAreDownloaded() override { ++heard; }
        std::atomic<int> heard { 0 };
    } views;
    IMediaLibManager::GetManager()->addListener (&views);

    new MediaLibPullTask (selection, false, 0);
    ASSERT_TRUE (tasksEnded());
    IMediaLibManager::GetManager()->removeListener (&views);

    for (int id = 701; id <= 703; ++id)
        EXPECT_TRUE (session.service.requestsTo ("GET", "/api/media/" + std::to_string (id)).empty()) << id;
    EXPECT_TRUE (held.arrived().empty());
    EXPECT_EQ (views.heard.load(), 1);
}

namespace
{
    struct ProgressCase
    {
        const char* name;
        bool notify;
        int number;
        int expectedNumber;
        bool endRecord;
    };
}

TEST_F (LibraryDownloads, ProgressReachesThePluginsOnlyInStepsAboveFiveHundredths)
{
    const ProgressCase cases[] = {
        { "number 0 with notification: the first item's id", true, 0, 57, true },
        { "a number of the plug-in's request",              true, 12, 12, true },
        { "without notification: progress, but no end",     false, 0, 57, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int before84 = (int) peer.records (84, 1).size();
        const int before8 = (int) peer.records (8, 2).size();

        // The item is on disk, so the task has no transfer and ends as soon as the message
        // loop runs; the reports are made before that.
        juce::Array<KVMediaLibFile*> selection { item (57) };
        selection.getFirst()->GetItemAsFile (false).replaceWithText ("here");
        auto* task = new MediaLibPullTask (selection, c.notify, c.number);

        for (double value : { 0.03, 0.04, 0.07, 0.2, 0.0, 0.24, 0.26 })
            task->handleProgress (value);

        ASSERT_TRUE (tasksEnded());
        kvtest::pumpUntil ([&] { return (int) peer.records (8, 2).size() >= before8 + 3; }, 2000);
        kvtest::pumpFor (100);

        const auto progress = peer.records (8, 2);
        const std::vector<std::vector<int>> reported (progress.begin() + before8, progress.end());
        EXPECT_EQ (reported, (std::vector<std::vector<int>> { { c.expectedNumber, 7 }, { c.expectedNumber, 20 }, { c.expectedNumber, 26 } }));

        const auto ends = peer.records (84, 1);
        EXPECT_EQ ((int) ends.size() - before84, c.endRecord ? 1 : 0);
        if (c.endRecord && ! ends.empty())
            EXPECT_EQ (ends.back(), std::vector<int> { c.expectedNumber });
    }
}

TEST_F (LibraryDownloads, TheRowIsNamedAfterItsWorker)
{
    juce::Array<KVMediaLibFile*> selection { item (801) };
    auto* task = new MediaLibPullTask (selection, false, 0);

    EXPECT_TRUE (task->getRow()->getName().startsWith ("MediaLibDownLoadThread"));
    EXPECT_EQ (task->getRow()->getName().length(), juce::String ("MediaLibDownLoadThread").length() + 32);
    EXPECT_EQ (task->getProgress(), &task->downloadProgress);
    EXPECT_EQ (task->getPluginItemId(), 801);
    EXPECT_EQ (task->getFiles().getFirst(), selection.getFirst());

    held.releaseAll();
    ASSERT_TRUE (tasksEnded());
    EXPECT_EQ (contentOf ("s1.wav"), HeldStorage::body (1));
}

TEST_F (LibraryDownloads, FiveOfSevenFilesFailingEndsFailedWithProgressZeroAndNoFinished)
{
    // Items 1 and 2 come whole from the held storage; the storage answers the others wrongly.
    const auto octets = [] (const std::string& body) { return FakeReply::text (body, 200, "application/octet-stream"); };
    const std::map<int, FakeReply> failing {
        { 3, FakeReply::text ("<!DOCTYPE html><title>NoSuchKey</title>", 200, "text/html") },
        { 4, octets (HeldStorage::body (4)).cutAfter (6).noLength() },
        { 5, octets (HeldStorage::body (4)) },   // another item's bytes, of the same size
        { 6, FakeReply::withStatus (404) },
        { 7, octets (HeldStorage::body (7)).cutAfter (6) },
    };
    for (const auto& [n, reply] : failing)
    {
        setAddress (900 + n, session.service.storageUrl ("bad" + std::to_string (n)));
        session.service.on ("GET", "/storage/bad" + std::to_string (n), reply);
    }

    held.releaseAll();
    auto selection = items (901, 7);
    auto* task = new MediaLibPullTask (selection, true, 0);

    EXPECT_EQ (lastStatusUntilEnd (task), "Failed");

    EXPECT_EQ (contentOf ("s1.wav"), HeldStorage::body (1));
    EXPECT_EQ (contentOf ("s2.wav"), HeldStorage::body (2));
    for (int n = 3; n <= 7; ++n)
        EXPECT_FALSE (location.getChildFile ("s" + juce::String (n) + ".wav").exists()) << n;
    EXPECT_EQ (location.findChildFiles (juce::File::findFiles, false).size(), 2);   // nothing half-written

    // The plug-ins know the download by its first item: they hear progress 0 and no end.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return peer.records (24, 1).size() >= 2; }));
    kvtest::pumpFor (100);
    const auto progress = peer.records (8, 2);
    ASSERT_FALSE (progress.empty());
    EXPECT_EQ (progress.back(), (std::vector<int> { 901, 0 }));
    EXPECT_TRUE (peer.records (84, 1).empty());
}

TEST_F (LibraryDownloads, AnItemWhoseStorageSendsFarPastItsSizeFailsAtOnceAndLeavesNothing)
{
    // The storage sends the item's bytes, then megabytes more, and then holds the connection
    // open far beyond the wait: only the transfer's own stop can end it in time.
    setAddress (1101, session.service.storageUrl ("endless"));
    session.service.on ("GET", "/storage/endless", FakeReply::text (HeldStorage::body (1), 200, "application/octet-stream")
                                                       .floodTo (8 << 20).stallFor (60000));

    auto selection = items (1101, 1);
    auto* task = new MediaLibPullTask (selection, true, 0);

    EXPECT_EQ (lastStatusUntilEnd (task), "Failed");
    EXPECT_EQ (location.findChildFiles (juce::File::findFiles, true).size(), 0);   // nor a hidden part file
    EXPECT_TRUE (peer.records (84, 1).empty());
}

TEST_F (LibraryDownloads, ASelectionThatArrivesWholeWithoutLengthsEndsFinished)
{
    for (int n = 1; n <= 2; ++n)
    {
        setAddress (1000 + n, session.service.storageUrl ("plain" + std::to_string (n)));
        session.service.on ("GET", "/storage/plain" + std::to_string (n),
                            FakeReply::text (HeldStorage::body (n), 200, "application/octet-stream").noLength());
    }

    auto selection = items (1001, 2);
    auto* task = new MediaLibPullTask (selection, true, 0);

    EXPECT_NE (lastStatusUntilEnd (task), "Failed");
    EXPECT_EQ (contentOf ("s1.wav"), HeldStorage::body (1));
    EXPECT_EQ (contentOf ("s2.wav"), HeldStorage::body (2));

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! peer.records (84, 1).empty(); }));
    EXPECT_EQ (peer.records (84, 1), (std::vector<std::vector<int>> { { 1001 } }));
    for (const auto& report : peer.records (8, 2))
        EXPECT_NE (report[1], 0);
}

} // namespace MediaLibPullTaskTestFile
