#include "ProjectSession.h"

#include "client/net/DownloadThread.h"

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectPushPullTaskTestFile
{

namespace
{
    // The pull side of the task, driven the way the pull work drives it: the task is listed,
    // its transfers are handed over, and the service's messages end it.
    struct PullTask : public ::testing::Test
    {
        // The order is taken once more before it goes: the fake service's threads wrote it under
        // its lock, and their replies reached the test through sockets, which order nothing for
        // the thread checker.
        ~PullTask() override { std::lock_guard<std::mutex> guard (orderLock); }

        ProjectManager& service() { return *kvtest::ProjectSession::service(); }

        ProjectPushPullTask* pull (const juce::String& folderName, bool stems = false) { return s.pull (folderName, stems); }

        bool alive (ProjectPushPullTask* task) { return service().doesTaskNeedAbortion (task); }

        void broadcast (const juce::String& message)
        {
            service().sendActionMessage (message);
            kvtest::pumpFor (30);
        }

        /** Downloads from the storage, each taking a while (file i the i-th of the delays, the
            last one for the rest), with the order they began in. */
        void serveSlowDownloads (int count, std::vector<int> delays)
        {
            for (int i = 0; i < count; ++i)
                s.client.service.putStored ("dl/f" + std::to_string (i), "content " + std::to_string (i));

            auto* service = &s.client.service;
            auto* order = &downloadOrder;
            auto* lock = &orderLock;
            s.client.service.on ("GET", R"(/storage/dl/f(\d+))", [service, order, lock, delays] (const FakeRequest& request)
            {
                const int index = std::stoi (request.pathMatches.at (0));
                {
                    std::lock_guard<std::mutex> guard (*lock);
                    order->push_back ("f" + std::to_string (index));
                }
                const int delay = delays[(size_t) std::min (index, (int) delays.size() - 1)];
                std::this_thread::sleep_for (std::chrono::milliseconds (delay));
                return FakeReply::text (service->stored ("dl/f" + std::to_string (index)), 200, "application/octet-stream");
            });
        }

        std::vector<std::string> order()
        {
            std::lock_guard<std::mutex> guard (orderLock);
            return downloadOrder;
        }

        void addDownloads (ProjectPushPullTask* task, int count, const juce::File& folder)
        {
            for (int i = 0; i < count; ++i)
                task->addPendingTransfer (new DownloadThread (s.client.service.storageUrl ("dl/f" + std::to_string (i)),
                                                              folder.getChildFile ("f" + juce::String (i)).getFullPathName().toStdString(),
                                                              task, "down", task));
        }

        static juce::String pulledJson() { return R"({"id": 44, "software_id": 2, "version_id": 7, "hash": "abc", "title": "pulled"})"; }

        kvtest::ProjectSession s;
        std::mutex orderLock;
        std::vector<std::string> downloadOrder;
    };
}

TEST_F (PullTask, UploadedAndRegisteredEndsOnlyTheTaskOfThatNumber)
{
    auto* a = pull ("A");
    auto* b = pull ("B");
    auto* c = pull ("C");

    broadcast ("Uploaded and registered " + juce::String (b->getTaskNumber()) + "0");
    EXPECT_TRUE (alive (b));

    broadcast ("Uploaded and registered " + juce::String (b->getTaskNumber()));
    EXPECT_TRUE (alive (a));
    EXPECT_FALSE (alive (b));
    EXPECT_TRUE (alive (c));
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 2);
}

TEST_F (PullTask, CancelledAndExistingMessagesEndOnlyTheTaskAtTheirAddress)
{
    auto* a = pull ("A");
    auto* b = pull ("B");

    broadcast ("CancelledPull " + b->getAddressText() + "1");
    EXPECT_TRUE (alive (b));
    EXPECT_TRUE (s.notices.get().isEmpty());

    broadcast ("CancelledPull " + b->getAddressText());
    EXPECT_FALSE (alive (b));
    EXPECT_EQ (s.notices.get(), juce::StringArray ("Cancelled! / Pull cancelled since local revision push failed"));

    broadcast ("PullExistLocal " + a->getAddressText());
    EXPECT_FALSE (alive (a));
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 0);
}

TEST_F (PullTask, TaskFinishedWithOrWithoutABlankRecordsThePulledRevision)
{
    for (const juce::String separator : { "", " " })
    {
        s.notices.notices.clear();
        s.broadcasts.heard.clear();

        auto* task = pull ("Pulled" + separator);
        task->pulledRevision = pulledJson();
        broadcast ("TaskFinished" + separator + juce::String (task->getTaskNumber()));

        ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
        EXPECT_TRUE (kvtest::pumpUntil ([this, task] { return ! alive (task); }));
        EXPECT_EQ (s.notices.get(), juce::StringArray ("Success! / Revision pulled"));

        const auto folder = s.folder ("Pulled" + separator).getFullPathName().toStdString();
        EXPECT_EQ (s.rows ("SELECT branch_id, software_id, revision_id, autopush, revision_meta FROM TRACKEDBRANCHES WHERE path='" + folder + "'"),
                   (std::vector<std::vector<std::string>> { { "7", "2", "44", "0", pulledJson().toStdString() } }));
        EXPECT_EQ (s.rows ("SELECT revision_id FROM HISTORYTRACKED WHERE path='" + folder + "'"),
                   (std::vector<std::vector<std::string>> { { "44" } }));

        // The project list was asked for again. (Tracked revisions are one per branch and
        // program: the second pull takes the row over.)
        EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").size(), 1u);
        s.client.service.clearRequests();
    }
}

TEST_F (PullTask, ViewerNoteIsSentAndItsFailureDoesNotStopThePull)
{
    s.client.service.on ("POST", R"(/api/projects/branches/revisions/(\d+)/viewer)", FakeReply::withStatus (500));

    auto* task = pull ("Pulled");
    task->pulledRevision = pulledJson();
    broadcast ("TaskFinished" + juce::String (task->getTaskNumber()));

    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
    const auto notes = s.client.service.requestsTo ("POST", "/api/projects/branches/revisions/44/viewer");
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].body, " ");
}

TEST_F (PullTask, DownloadsKeepSevenWaysAtMostAndRefillFromTheBack)
{
    // f0 ends first, then f1 well after it, so the refills come in a known order.
    serveSlowDownloads (5, { 50, 400, 700, 10 });
    const auto target = s.folder ("Pulled");

    auto* task = pull ("Pulled");
    task->pulledRevision = pulledJson();
    addDownloads (task, 5, target);

    // As the service starts them: three here, to see the refill order.
    EXPECT_EQ (task->startPendingTransfers (3), 3);

    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
    const auto began = order();
    ASSERT_EQ (began.size(), 5u);
    EXPECT_EQ (std::set<std::string> (began.begin(), began.begin() + 3), (std::set<std::string> { "f0", "f1", "f2" }));
    EXPECT_EQ (began[3], "f4");
    EXPECT_EQ (began[4], "f3");

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (target.getChildFile ("f" + juce::String (i)).loadFileAsString(), "content " + juce::String (i));
}

TEST_F (PullTask, StemsOnlyEndsWithoutRecordingAnything)
{
    serveSlowDownloads (2, { 10 });
    auto* task = pull ("Stems", true);
    addDownloads (task, 2, s.folder ("Stems"));
    task->startPendingTransfers (7);

    EXPECT_TRUE (kvtest::pumpUntil ([this, task] { return ! alive (task); }));
    kvtest::pumpFor (50);
    EXPECT_TRUE (s.rows ("SELECT * FROM TRACKEDBRANCHES").empty());
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/projects/branches/revisions/10/viewer").empty());
    EXPECT_FALSE (s.broadcasts.contains ("RevisionJustPulled"));
}

TEST_F (PullTask, FailedDownloadFailsThePullInsteadOfRecordingIt)
{
    serveSlowDownloads (1, { 10 });
    auto* task = pull ("Pulled");
    task->pulledRevision = pulledJson();
    addDownloads (task, 1, s.folder ("Pulled"));
    task->addPendingTransfer (new DownloadThread (s.client.service.storageUrl ("missing"),
                                                  s.folder ("Pulled").getChildFile ("gone").getFullPathName().toStdString(),
                                                  task, "down", task));
    task->startPendingTransfers (7);

    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::firstStatus() == "Failed: \"gone\" could not be downloaded"; }))
        << kvtest::ProjectSession::firstStatus();
    kvtest::pumpFor (50);
    EXPECT_TRUE (alive (task));
    EXPECT_FALSE (s.broadcasts.contains ("RevisionJustPulled"));
    EXPECT_TRUE (s.rows ("SELECT * FROM TRACKEDBRANCHES").empty());
}

TEST_F (PullTask, CancellingWhileTransfersEndNeverTouchesADeletedTask)
{
    // Many short downloads end while the user cancels: their handler threads keep the task
    // alive until they are done.
    serveSlowDownloads (5, { 1 });
    for (int round = 0; round < 10; ++round)
    {
        auto* task = pull ("Race" + juce::String (round));
        task->pulledRevision = pulledJson();
        addDownloads (task, 5, s.folder ("Race" + juce::String (round)));
        task->startPendingTransfers (7);
        kvtest::pumpFor (round * 2);
        if (alive (task))
            task->abort();
    }

    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
}

} // namespace ProjectPushPullTaskTestFile
