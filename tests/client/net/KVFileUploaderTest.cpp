/*
 * Checks how a local file reaches the server, against a fake HTTP service on this machine. An
 * upload first POSTs the file's name, type and size to /api/files, takes a storage address and a
 * "src" key from the JSON reply, and PUTs the bytes to that address. A later commit PUTs the key
 * to /api/files and returns the id the server gives. The fixture points the client at the fake
 * service and records alert boxes, so a test can compare requests, stored bytes, boxes and
 * listener messages. Uploads run on a worker while the test thread delivers messages; the content
 * type lookups need no fixture.
 */
#include "client/net/DownloadThread.h"
#include "client/net/IDownloader.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/KVFileUploader.h"
#include "client/net/Web.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVFileUploaderTestFile
{

namespace
{
    using kvtest::RecordedAlerts;

    // A listener that shows the transfers filed with it.
    struct Listener : public IDownloader
    {
        void handleDownload (DownloadThread*) override {}
        void handleProgress (double) override {}
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }

        // Gives the tests the transfer list kept by the base class, so they can see what an
        // uploader filed there and take it out again.
        juce::Array<DownloadThread*>& pending() { return pendingTransfers; }
        juce::StringArray messages;
    };

    const std::string octet = "application/octet-stream";
}

TEST (UploadContentTypes, ExtensionsAreLookedUpWithoutTheirDotInLowerCase)
{
    struct Case { const char* extension; std::string type; };
    // Only case is normalised. A leading dot or a space on either side makes the lookup miss, and
    // so does a part or an extension of a known name ("wa", "wavx"). A miss gives the octet-stream
    // type, not an empty string.
    const Case cases[] = {
        { "wav", "audio/x-wav" },     { "WAV", "audio/x-wav" },     { "Wav", "audio/x-wav" },
        { "mp3", "audio/x-mp3" },     { "aif", "audio/x-aiff" },    { "AIFF", "audio/x-aiff" },
        { "flac", "audio/x-flac" },   { "ogg", "application/ogg" }, { "mid", "audio/midi" },
        { "JPG", "image/jpeg" },      { "png", "image/png" },       { "zip", "application/zip" },
        { "doc", "application/vnd.ms-word" },
        { "XLSM", "application/vnd.ms-excel.sheet.macroenabled.12" },
        { "c++", "text/x-c++src" },   { "h++", "text/x-chdr" },     { "123", "application/vnd.lotus-1-2-3" },
        { "md", "application/x-genesis-rom" },  { "vcf", "text/x-vcalendar" },
        { "js", "application/x-javascript" },   { "mkv", "application/x-matroska" },
        { "wrl", "model/vrml" },      { "movie", "video/x-sgi-movie" }, { "ez", "application/andrew-inset" },
        { "bin", octet },             { "m4a", octet },             { "aac", octet },  { "mp4", octet },
        { "caf", octet },             { ".wav", octet },            { "", octet },     { " wav", octet },
        { "wav ", octet },            { "wa", octet },              { "wavx", octet },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KVFileUploader::get_mime_type (c.extension), c.type) << "\"" << c.extension << "\"";
}

TEST (UploadContentTypes, FirstLookupsFromSeveralThreadsAgree)
{
    std::vector<std::thread> threads;
    // The workers only count mismatches; the single expectation runs on the test thread after the
    // joins.
    std::atomic<int> wrong { 0 };

    // Even threads ask for "Wav" and odd ones for "tiff", so different keys are looked up at the
    // same time. The index is captured by value because the loop changes it while the threads run.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back ([&wrong, i]
        {
            const bool even = i % 2 == 0;
            if (KVFileUploader::get_mime_type (even ? "Wav" : "tiff") != (even ? "audio/x-wav" : "image/tiff"))
                ++wrong;
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
}

class FileUploaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Api::set_username ("nick");
        Api::set_password ("secret");
    }

    void TearDown() override
    {
        // The credentials are static state of Api, so they are cleared here to keep them out of
        // tests that run later in the same process.
        Api::set_username ("");
        Api::set_password ("");
    }

    juce::File writeLocal (const juce::String& name, const std::string& bytes) const
    {
        auto file = temp / name;
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    void offerAddress (const std::string& reply, int status = 200)
    {
        service.on ("POST", "/api/files", FakeReply::json (reply, status));
    }

    /** Runs the blocking upload on a worker, as the attachment task does, while this (the
        message) thread keeps delivering. */
    bool uploadOnWorker (KVFileUploader& uploader, const juce::File& file, const std::string& niceName = {})
    {
        // Three states: -1 while the upload runs, then 0 for failure or 1 for success. The pump
        // below waits for the value to leave -1.
        std::atomic<int> result { -1 };
        std::thread worker ([&] { result = uploader.upload_file (file.getFullPathName().toStdString(), niceName) ? 1 : 0; });
        // An expectation rather than an assertion, so that a timeout still reaches the join;
        // destroying a joinable std::thread would end the whole process.
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return result.load() >= 0; }, 15000));
        worker.join();
        // Delivers messages that were still queued when the worker finished, before the caller
        // looks at alerts or listener messages.
        kvtest::pumpFor (20);
        return result.load() == 1;
    }

    // The service must stay declared before the environment override, which reads its address
    // during construction. Members are destroyed in reverse, so the override also goes first.
    FakeService service;
    kvtest::ScopedEnv site { "KORVANTHELL_SITE", service.site().c_str() };
    kvtest::TempFolder temp;
    RecordedAlerts alerts;
};

TEST_F (FileUploaderTest, UploadAsksForAnAddressSendsTheBytesAndCommitRegistersThem)
{
    const auto file = writeLocal ("Take One&=.WAV", "riff bytes");
    offerAddress (R"({"url": ")" + service.storageUrl ("k1") + R"(", "src": "store/k1"})");
    service.on ("PUT", "/api/files", FakeReply::json (R"({"id": 42})"));

    KVFileUploader uploader (nullptr);
    EXPECT_TRUE (uploadOnWorker (uploader, file));

    const auto posts = service.requestsTo ("POST", "/api/files");
    ASSERT_EQ (posts.size(), 1u);
    // The space, "&" and "=" of the file name must arrive percent-encoded, or they would split the
    // form into wrong fields. With no display name given, the file name fills both name fields.
    // The upper-case "WAV" still yields audio/x-wav, and "riff bytes" is 10 bytes long.
    EXPECT_EQ (posts[0].body, "file_name=Take%20One%26%3D.WAV&file_nice_name=Take%20One%26%3D.WAV"
                              "&content_type=audio%2Fx-wav&file_size=10");
    EXPECT_TRUE (posts[0].hasHeader ("Authorization"));
    EXPECT_EQ (service.stored ("k1"), "riff bytes");
    EXPECT_EQ (uploader.src, "store/k1");
    ASSERT_NE (uploader.thread.load(), nullptr);
    EXPECT_TRUE (uploader.thread.load()->hasSucceeded());

    // The commit sends the key remembered in src by the upload, with its slash encoded as %2F.
    EXPECT_EQ (uploader.commit (nullptr), 42);
    const auto puts = service.requestsTo ("PUT", "/api/files");
    ASSERT_EQ (puts.size(), 1u);
    EXPECT_EQ (puts[0].body, "src=store%2Fk1");
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (FileUploaderTest, DisplayNameIsSentWhenGivenAndAFileWithoutDotIsOctetStream)
{
    const auto file = writeLocal ("README", "text");
    offerAddress (R"({"url": ")" + service.storageUrl ("k2") + R"(", "src": "k2"})");

    KVFileUploader uploader (nullptr);
    EXPECT_TRUE (uploadOnWorker (uploader, file, "Read me first"));

    const auto posts = service.requestsTo ("POST", "/api/files");
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].body, "file_name=README&file_nice_name=Read%20me%20first&content_type=application%2Foctet-stream&file_size=4");
}

TEST_F (FileUploaderTest, UnusableAddressRepliesFailWithoutATransfer)
{
    const auto file = writeLocal ("a.wav", "aaaa");

    // srcAfter tells two kinds of failure apart. A 200 reply without a usable address empties src,
    // even when the reply carries "k3"; a failed request leaves the "earlier" value set before the
    // upload.
    struct Case { std::string reply; int status; bool boxShown; std::string srcAfter; };
    const Case cases[] = {
        { R"({"errorDescription": "Storage quota exceeded"})", 200, true, "" },
        { R"({"src": "k3"})", 200, false, "" },                                   // no "url"
        { R"({"url": null, "src": "k3"})", 200, false, "" },
        { R"({"url": "file:///etc/passwd", "src": "k3"})", 200, false, "" },
        { R"({"url": "ftp://127.0.0.1/x", "src": "k3"})", 200, false, "" },
        { R"({"url": " ", "src": "k3"})", 200, false, "" },
        { "<html>a portal page</html>", 200, false, "" },
        { R"({"url": "http://127.0.0.1:1/x"})", 500, false, "earlier" },           // request failed
        { R"({"url": "http://127.0.0.1:1/x"})", 404, false, "earlier" },
    };

    for (const auto& c : cases)
    {
        // Requests are cleared for each case so that the count below is 1, while alerts accumulate
        // over the loop and are compared with the count taken before the upload.
        service.clearRequests();
        offerAddress (c.reply, c.status);
        const auto boxesBefore = alerts.all().size();

        KVFileUploader uploader (nullptr);
        uploader.src = "earlier";
        EXPECT_FALSE (uploadOnWorker (uploader, file)) << c.reply;

        EXPECT_EQ (uploader.thread.load(), nullptr) << c.reply;
        EXPECT_EQ (uploader.src, c.srcAfter) << c.reply;
        EXPECT_EQ (service.requests().size(), 1u) << c.reply;  // the address request only
        EXPECT_EQ (alerts.all().size(), boxesBefore + (c.boxShown ? 1 : 0)) << c.reply;
    }

    // Only the first case shows a box, so index 0 holds its text, recorded as title and message
    // joined by a bar.
    EXPECT_EQ (alerts.all()[0], "Error|Storage quota exceeded");
    EXPECT_EQ (alerts.icons[0], juce::MessageBoxIconType::WarningIcon);
}

TEST_F (FileUploaderTest, FailedStorageTransferFailsTheUpload)
{
    const auto file = writeLocal ("b.wav", "bbbb");
    offerAddress (R"({"url": ")" + service.storageUrl ("k4") + R"(", "src": "k4"})");
    // The address request succeeds and only the PUT of the bytes is answered with 500, so a
    // transfer object exists here, unlike after an unusable address.
    service.on ("PUT", "/storage/k4", FakeReply::withStatus (500));

    Listener listener;
    KVFileUploader uploader (&listener);
    EXPECT_FALSE (uploadOnWorker (uploader, file));

    auto* transfer = uploader.thread.load();
    ASSERT_NE (transfer, nullptr);
    EXPECT_FALSE (transfer->hasSucceeded());
    // The listener hears of the end through the message loop, possibly after upload_file has
    // returned, so the test keeps pumping until the message is there.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! listener.messages.isEmpty(); }));
    EXPECT_EQ (listener.messages[0], "ThreadUploadFail " + transfer->getThreadName());
    EXPECT_EQ (alerts.all().size(), 1);

    // No commit follows a failed upload here, so the test disposes of the transfer itself. It
    // leaves the pending list first, or the listener would keep a dangling pointer.
    listener.pending().removeAllInstancesOf (transfer);
    delete transfer;
}

TEST_F (FileUploaderTest, MissingLocalFileAsksWithSizeZeroAndFails)
{
    offerAddress (R"({"url": ")" + service.storageUrl ("k5") + R"(", "src": "k5"})");

    KVFileUploader uploader (nullptr);
    EXPECT_FALSE (uploadOnWorker (uploader, temp / "gone.mp3"));

    const auto posts = service.requestsTo ("POST", "/api/files");
    ASSERT_EQ (posts.size(), 1u);
    // The type comes from the name alone, so a file that does not exist is still announced as mp3,
    // with size 0. The upload fails before any PUT to the storage.
    EXPECT_TRUE (juce::String (posts[0].body).endsWith ("&content_type=audio%2Fx-mp3&file_size=0"));
    EXPECT_TRUE (service.requestsTo ("PUT", "/storage/k5").empty());
}

TEST_F (FileUploaderTest, ListenerHoldsTheTransferUntilCommitReleasesIt)
{
    const auto file = writeLocal ("c.wav", "cccc");
    offerAddress (R"({"url": ")" + service.storageUrl ("k6") + R"(", "src": "k6"})");
    service.on ("PUT", "/api/files", FakeReply::json (R"({"id": "77"})"));

    Listener listener;
    KVFileUploader uploader (&listener);
    EXPECT_TRUE (uploadOnWorker (uploader, file));

    auto* transfer = uploader.thread.load();
    ASSERT_EQ (listener.pending().size(), 1);
    EXPECT_EQ (listener.pending()[0], transfer);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! listener.messages.isEmpty(); }));
    EXPECT_EQ (listener.messages[0], "ThreadUploadEnd " + transfer->getThreadName());

    // With a listener, commit takes the transfer off the pending list and resets the uploader's
    // pointer, so the local pointer must not be followed after this line. The id arrives as the
    // string "77" and is read as a number.
    EXPECT_EQ (uploader.commit (transfer), 77);
    EXPECT_TRUE (listener.pending().isEmpty());
    EXPECT_EQ (uploader.thread.load(), nullptr);
}

TEST_F (FileUploaderTest, CommitWithoutListenerLeavesTheTransferAlone)
{
    const auto file = writeLocal ("d.wav", "dddd");
    offerAddress (R"({"url": ")" + service.storageUrl ("k7") + R"(", "src": "k7"})");
    service.on ("PUT", "/api/files", FakeReply::json (R"({"id": 5})"));

    KVFileUploader uploader (nullptr);
    EXPECT_TRUE (uploadOnWorker (uploader, file));
    auto* transfer = uploader.thread.load();

    EXPECT_EQ (uploader.commit (transfer), 5);
    // Without a listener there is no list to release it from, and the uploader's pointer stays set
    // after the commit.
    EXPECT_EQ (uploader.thread.load(), transfer);
    EXPECT_TRUE (transfer->hasSucceeded());  // still a live object
}

TEST_F (FileUploaderTest, CommitReadsTheIdAndNeverThrows)
{
    struct Case { FakeReply reply; int64_t id; };
    // Ids may be numbers or text: leading spaces are skipped and reading stops at the first
    // non-digit, so "  42abc" gives 42. 9000000000 exceeds 32 bits and must survive whole.
    // Anything without a readable id gives 0, and a 500 reply gives 0 even though its body holds
    // 42.
    const Case cases[] = {
        { FakeReply::json (R"({"id": 42})"), 42 },
        { FakeReply::json (R"({"id": "42"})"), 42 },
        { FakeReply::json (R"({"id": "  42abc"})"), 42 },
        { FakeReply::json (R"({"id": -7})"), -7 },
        { FakeReply::json (R"({"id": 9000000000})"), 9000000000LL },
        { FakeReply::json (R"({"id": "abc"})"), 0 },
        { FakeReply::json (R"({"id": null})"), 0 },
        { FakeReply::json (R"({})"), 0 },
        { FakeReply::json (R"([42])"), 0 },
        { FakeReply::text ("not json"), 0 },
        { FakeReply::json (R"({"id": 42})", 500), 0 },
        { FakeReply::withStatus (401), 0 },
    };

    for (const auto& c : cases)
    {
        service.on ("PUT", "/api/files", c.reply);
        KVFileUploader uploader (nullptr);
        EXPECT_EQ (uploader.commit (nullptr), c.id) << c.reply.body << " " << c.reply.status;
    }

    // Failed commits are reported by the 0 alone; no box is shown for them.
    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (FileUploaderTest, NewUploaderCommitsAnEmptyKeyAndUnreachableServiceGivesZero)
{
    service.on ("PUT", "/api/files", FakeReply::json (R"({"id": 1})"));
    KVFileUploader uploader (nullptr);
    EXPECT_EQ (uploader.commit (nullptr), 1);
    ASSERT_EQ (service.requestsTo ("PUT", "/api/files").size(), 1u);
    // Committing before any upload still sends the request, with an empty src field.
    EXPECT_EQ (service.requestsTo ("PUT", "/api/files")[0].body, "src=");

    // The same uploader now fails, which shows that the site address is read at each request and
    // not kept from construction. The inner override ends before the fixture's own.
    kvtest::ScopedEnv nowhere ("KORVANTHELL_SITE", "http://127.0.0.1:1");
    EXPECT_EQ (uploader.commit (nullptr), 0);
}

} // namespace KVFileUploaderTestFile
