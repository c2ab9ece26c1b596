/*
 * Runs single uploads and downloads against a fake storage service and checks the one end message,
 * the bytes on either side, the requests sent and the alerts shown. A test prepares a local file
 * or a service reply, starts a DownloadThread, and pumps until the probe has recorded a message.
 * End messages arrive on the message thread, so a test has to keep pumping while it waits. The
 * retry policy and the stall limit are static settings of DownloadThread, so a test that changes
 * one has to restore it before the next test runs.
 */
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/RecordedAlerts.h"
#include "support/client/TransferProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DownloadThreadTestFile
{

namespace
{
    using ProbeTask = kvtest::TransferProbe;
    using kvtest::RecordedAlerts;

    // Keeps a request open until the test lets it go, so a transfer is in flight for as long
    // as the test needs; released before the service shuts down.
    struct HeldReply
    {
        // Polls the flag every 10 ms for at most 3000 rounds, about 30 seconds, so a flag that is
        // never set can't hold the server for good. The default reply is a good 200, so a failure
        // seen while the reply is held comes from the cancel or the stall time and not from the
        // status.
        FakeService::Handler handler (int status = 200)
        {
            // The handler keeps a pointer to this object, so the object has to be alive for as
            // long as a request may still be waiting in the loop.
            return [this, status] (const FakeRequest&)
            {
                for (int i = 0; i < 3000 && ! released.load(); ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                return FakeReply::text ("late bytes", status);
            };
        }

        // Atomic because the test sets it while a handler polls it in another thread. Nothing sets
        // it back, so once released, later requests are answered at once.
        std::atomic<bool> released { false };
    };

    // Reads the file as UTF-8 text, which suits the plain text these tests store. A file that
    // can't be read gives an empty string.
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.toString().toStdString();
    }
}

class DownloadThreadTest : public ::testing::Test
{
protected:
    // The first number is the limit on attempts: an upload answered 400 each time is sent three
    // times and then fails.
    void SetUp() override { DownloadThread::setUploadRetryPolicy ({ 3, 1 }); }

    void TearDown() override
    {
        // Lets go of a handler that is still waiting, for instance after a cancel, so that it
        // doesn't sit out its 30 seconds.
        held.released = true;
        DownloadThread::setUploadRetryPolicy ({});
    }

    std::string path (const juce::String& name) const { return (temp / name).getFullPathName().toStdString(); }

    // Creates missing parent folders first, because names such as "Library/preset.lumrp" lie in a
    // folder that a fresh temporary folder doesn't have.
    juce::File writeLocal (const juce::String& name, const std::string& bytes) const
    {
        auto file = temp / name;
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    /** Starts the transfer and waits for its end message and for the thread to end. */
    juce::String runToEnd (DownloadThread& transfer)
    {
        // The probe must hold no messages at this point. One left from an earlier transfer would
        // end the wait at once and break the count of one below, so tests that loop over several
        // transfers clear it each round.
        transfer.startThread();
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }, 15000));
        transfer.waitForThreadToExit (-1);
        kvtest::pumpFor (30);  // a second message would arrive now
        EXPECT_EQ (task.messages.size(), 1);
        return task.messages[0];
    }

    FakeService service;
    HeldReply held;
    kvtest::TempFolder temp;
    ProbeTask task;
    RecordedAlerts alerts;
};

TEST_F (DownloadThreadTest, UploadPutsTheFileAndEndsWithItsName)
{
    const std::string bytes (70000, 'k');
    writeLocal ("Take One.wav", bytes);
    task.uploadTotal = (double) bytes.size();

    DownloadThread transfer (service.storageUrl ("take"), path ("Take One.wav"), &task, "up", &task);
    EXPECT_TRUE (transfer.getThreadName().startsWith (path ("Take One.wav")));
    // The name is the path plus 32 more characters. The sum compares characters with UTF-8 bytes,
    // so it holds only while the temporary path is plain ASCII.
    EXPECT_EQ (transfer.getThreadName().length(), (int) path ("Take One.wav").size() + 32);

    EXPECT_EQ (runToEnd (transfer), "ThreadUploadEnd " + transfer.getThreadName());
    EXPECT_TRUE (transfer.hasSucceeded());
    EXPECT_EQ (service.stored ("take"), bytes);
    EXPECT_EQ (task.getStatusText(), "Uploading Take One.wav");
    EXPECT_NEAR (ServerTask::readValue (task.uploadProgress), 1.0, 1e-9);
    EXPECT_GT (task.progressReports.load(), 0);
    EXPECT_TRUE (task.deliveredOnMessageThread);

    const auto puts = service.requestsTo ("PUT", "/storage/take");
    ASSERT_EQ (puts.size(), 1u);
    EXPECT_FALSE (puts[0].hasHeader ("Authorization"));  // storage addresses take no credentials
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (DownloadThreadTest, DownloadCreatesMissingFoldersAndLeavesNoTemporaryFile)
{
    service.putStored ("kit", "sample bytes");
    const auto target = temp / "Sound library/Kits/new/kit.wav";
    // The length of "sample bytes", so that the finished download is expected to stand at 1.0.
    task.downloadTotal = 12;

    DownloadThread transfer (service.storageUrl ("kit"), target.getFullPathName().toStdString(), &task, "down", &task);

    EXPECT_EQ (runToEnd (transfer), "ThreadDownloadEnd " + transfer.getThreadName());
    EXPECT_TRUE (transfer.hasSucceeded());
    EXPECT_EQ (bytesOf (target), "sample bytes");
    EXPECT_EQ (task.getStatusText(), "Downloading kit.wav");
    EXPECT_NEAR (ServerTask::readValue (task.downloadProgress), 1.0, 1e-9);
    // This count takes in folders but skips hidden entries; the next one takes files only, hidden
    // ones included. Together they show that neither a stray folder nor a hidden partial file
    // stays beside the target.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (DownloadThreadTest, DownloadWithAnyStatusButSuccessFailsAndKeepsTheEarlierFile)
{
    const auto target = writeLocal ("Library/preset.lumrp", "the user's preset");

    // A redirect counts as a failure just like an error status, and the page sent with any of them
    // must not replace the preset.
    for (const int status : { 404, 500, 302, 401, 503 })
    {
        task.messages.clear();
        service.on ("GET", "/storage/preset", FakeReply::text ("<html>error page</html>", status));

        DownloadThread transfer (service.storageUrl ("preset"), target.getFullPathName().toStdString(), &task, "down", &task);

        EXPECT_EQ (runToEnd (transfer), "ThreadDownloadFail " + transfer.getThreadName()) << status;
        EXPECT_FALSE (transfer.hasSucceeded()) << status;
        EXPECT_EQ (bytesOf (target), "the user's preset") << status;
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << status;
    }

    EXPECT_TRUE (alerts.all().isEmpty());  // downloads fail quietly; their task reports it
}

TEST_F (DownloadThreadTest, UploadStatusesOtherThan200Fail)
{
    writeLocal ("mix.wav", "mixdown");

    struct Case { int status; int expectedAttempts; };
    // Even 201 is a failure, since an upload accepts 200 alone. Only 400 is repeated, up to the
    // fixture's limit of three; the other statuses give up after one request.
    for (const auto& c : { Case { 201, 1 }, Case { 500, 1 }, Case { 403, 1 }, Case { 400, 3 } })
    {
        task.messages.clear();
        service.clearRequests();
        service.on ("PUT", "/storage/mix", FakeReply::withStatus (c.status));
        // Alerts pile up over the rounds, so the new one is found at the old count. Exactly one
        // more is expected even for 400, where three attempts end in a single box.
        const auto alertsBefore = alerts.all().size();

        DownloadThread transfer (service.storageUrl ("mix"), path ("mix.wav"), &task, "up", &task);

        EXPECT_EQ (runToEnd (transfer), "ThreadUploadFail " + transfer.getThreadName()) << c.status;
        EXPECT_FALSE (transfer.hasSucceeded());
        EXPECT_EQ (service.requestsTo ("PUT", "/storage/mix").size(), (size_t) c.expectedAttempts) << c.status;

        const auto shown = alerts.all();
        ASSERT_EQ (shown.size(), alertsBefore + 1) << c.status;
        EXPECT_EQ (shown[alertsBefore], "Connection error| \n Http code: " + juce::String (c.status) + "\nError code: 0");
    }
}

TEST_F (DownloadThreadTest, UploadAnswered400IsRepeatedUntilTheStorageTakesIt)
{
    writeLocal ("stem.aif", "stem bytes");
    std::atomic<int> calls { 0 };
    // Calls one and two get 400 and the third gets 200, which is the last attempt the policy
    // allows. The body is compared on each call, because a repeat has to send the file again from
    // its start.
    service.on ("PUT", "/storage/stem", [&] (const FakeRequest& request)
    {
        EXPECT_EQ (request.body, "stem bytes");
        return FakeReply::withStatus (++calls <= 2 ? 400 : 200);
    });

    DownloadThread transfer (service.storageUrl ("stem"), path ("stem.aif"), &task, "up", &task);

    EXPECT_EQ (runToEnd (transfer), "ThreadUploadEnd " + transfer.getThreadName());
    EXPECT_EQ (calls.load(), 3);
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (DownloadThreadTest, AddressesOfOtherSchemesAreRefused)
{
    // The file exists, so a failed upload below is due to the address and not to a missing source.
    writeLocal ("a.txt", "local");
    const auto target = temp / "copied.txt";

    // The last address points at the fake service's own port, and the blank and empty ones have no
    // scheme at all. Each is tried in both directions, which makes twelve transfers.
    for (const std::string address : { std::string ("file:///etc/passwd"), std::string ("ftp://127.0.0.1/x"),
                                       std::string ("gopher://127.0.0.1/x"), std::string (" "), std::string(),
                                       "dict://127.0.0.1:" + std::to_string (service.port()) + "/x" })
    {
        for (const char* mode : { "up", "down" })
        {
            task.messages.clear();
            DownloadThread transfer (address, std::string (mode) == "up" ? path ("a.txt") : target.getFullPathName().toStdString(),
                                     &task, mode, &task);

            const auto word = std::string (mode) == "up" ? "ThreadUploadFail " : "ThreadDownloadFail ";
            EXPECT_EQ (runToEnd (transfer), word + transfer.getThreadName()) << address << " " << mode;
        }
    }

    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (service.requests().empty());
}

TEST_F (DownloadThreadTest, UploadOfAMissingFileFailsWithoutARequest)
{
    DownloadThread transfer (service.storageUrl ("x"), path ("gone.wav"), &task, "up", &task);

    EXPECT_EQ (runToEnd (transfer), "ThreadUploadFail " + transfer.getThreadName());
    EXPECT_TRUE (service.requests().empty());
    // The text never changed to "Uploading gone.wav", so the transfer failed before it announced
    // itself.
    EXPECT_EQ (task.getStatusText(), "probe");
}

TEST_F (DownloadThreadTest, CancelEndsARunningDownloadAndKeepsTheEarlierFile)
{
    const auto target = writeLocal ("song.wav", "earlier take");
    service.on ("GET", "/storage/song", held.handler());

    DownloadThread transfer (service.storageUrl ("song"), target.getFullPathName().toStdString(), &task, "down", &task);
    transfer.startThread();
    // Waits until the service has the request, so that the cancel meets a transfer in flight and
    // not one that has yet to connect.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return service.requests().size() >= 1; }));

    transfer.cancelCurlOperation();

    // The server still holds its reply: only the cancel can end the transfer this soon.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }, 3000));
    EXPECT_EQ (task.messages[0], "ThreadDownloadFail " + transfer.getThreadName());
    EXPECT_TRUE (transfer.waitForThreadToExit (3000));
    EXPECT_EQ (bytesOf (target), "earlier take");
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (DownloadThreadTest, CancelEndsAnUploadWaitingForItsReplyWithoutABox)
{
    writeLocal ("big.wav", std::string (5000, 'b'));
    service.on ("PUT", "/storage/big", held.handler());

    DownloadThread transfer (service.storageUrl ("big"), path ("big.wav"), &task, "up", &task);
    transfer.startThread();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return service.requests().size() >= 1; }));

    transfer.cancelCurlOperation();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }, 3000));
    EXPECT_EQ (task.messages[0], "ThreadUploadFail " + transfer.getThreadName());
    // Unlike an upload refused by its status, a cancelled one shows no alert, though both end with
    // the same message.
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (DownloadThreadTest, AnUploadTheStorageTakesAndNeverAnswersFailsAfterTheStallTime)
{
    // The storage holds its answer for half a minute; only the stall time can end the
    // upload before that.
    DownloadThread::setDownloadStallLimit ({ 1, 1 });
    writeLocal ("held.wav", std::string (5000, 'h'));
    service.on ("PUT", "/storage/held", held.handler());

    DownloadThread transfer (service.storageUrl ("held"), path ("held.wav"), &task, "up", &task);
    transfer.startThread();
    // The result is kept and asserted only at the end, because a failed ASSERT leaves the test at
    // once. The reply must be released before the unlimited wait for the thread, and the stall
    // limit has to be reset here, as TearDown restores only the retry policy.
    const bool ended = kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }, 15000);
    held.released = true;
    transfer.waitForThreadToExit (-1);
    DownloadThread::setDownloadStallLimit ({});

    ASSERT_TRUE (ended) << "the upload waited for the storage";
    EXPECT_EQ (task.messages[0], "ThreadUploadFail " + transfer.getThreadName());
    EXPECT_FALSE (transfer.hasSucceeded());
}

TEST_F (DownloadThreadTest, CancelBetweenRepeatedUploadsEndsTheSeries)
{
    // A limit this high keeps the series going long after the second request, so ending with fewer
    // than 1000 requests shows that the cancel stopped it.
    DownloadThread::setUploadRetryPolicy ({ 1000, 20 });
    writeLocal ("loop.wav", "loop");
    service.on ("PUT", "/storage/loop", FakeReply::withStatus (400));

    DownloadThread transfer (service.storageUrl ("loop"), path ("loop.wav"), &task, "up", &task);
    transfer.startThread();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return service.requests().size() >= 2; }));

    transfer.cancelCurlOperation();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }, 3000));
    EXPECT_EQ (task.messages[0], "ThreadUploadFail " + transfer.getThreadName());
    EXPECT_TRUE (transfer.waitForThreadToExit (3000));
    EXPECT_LT (service.requests().size(), 1000u);
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (DownloadThreadTest, DeletingARunningTransferStopsAndJoinsIt)
{
    service.on ("GET", "/storage/slow", held.handler());
    // Held by pointer so that the test can choose the moment of destruction, while the service is
    // still holding its reply.
    auto transfer = std::make_unique<DownloadThread> (service.storageUrl ("slow"), path ("slow.bin"), &task, "down", &task);
    transfer->startThread();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return service.requests().size() >= 1; }));

    transfer.reset();  // returns once the transfer has noticed its stop flag

    kvtest::pumpFor (50);
    EXPECT_TRUE (task.messages.isEmpty());  // the listener went with the transfer
    EXPECT_FALSE ((temp / "slow.bin").exists());
}

TEST_F (DownloadThreadTest, AnotherModeSendsNothing)
{
    writeLocal ("a.txt", "x");
    DownloadThread transfer (service.storageUrl ("a"), path ("a.txt"), &task, "sideways", &task);
    // Called directly, so the whole run is over when it returns. The pumping afterwards only gives
    // a wrongly posted message time to arrive.
    transfer.run();
    kvtest::pumpFor (50);
    EXPECT_TRUE (task.messages.isEmpty());
    EXPECT_TRUE (service.requests().empty());
}

TEST_F (DownloadThreadTest, RunOnTheCallersThreadReportsOnTheMessageThread)
{
    writeLocal ("note.txt", "note");

    // Declared before the transfer, so it is destroyed after it and the pointers handed over below
    // stay valid throughout.
    struct Handler : DownloadThreadHandler
    {
        void handleProgress (void* data, double fraction) override
        {
            EXPECT_EQ (data, (void*) this);
            last = fraction;
        }
        // Starts at a value no fraction can have, so the final 1.0 proves that progress was
        // reported. Atomic because the transfer runs on another thread than the one reading it.
        std::atomic<double> last { -1.0 };
    } handler;

    DownloadThread transfer (service.storageUrl ("note"), path ("note.txt"), &task, "up", &task);
    transfer.progressHandler = &handler;
    transfer.progressData = &handler;

    // The transfer runs on a plain thread while the test thread pumps, which shows that the end
    // message reaches the message thread whichever thread calls run.
    std::thread caller ([&] { transfer.run(); });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.messages.isEmpty(); }));
    caller.join();

    EXPECT_EQ (task.messages[0], "ThreadUploadEnd " + transfer.getThreadName());
    EXPECT_TRUE (task.deliveredOnMessageThread);
    EXPECT_EQ (handler.last.load(), 1.0);
    EXPECT_EQ (service.stored ("note"), "note");
}

} // namespace DownloadThreadTestFile
