// Downloads that the storage answers with something other than the file the server declared:
// an error page under status 200, a body cut short, other bytes, a body that stops coming.
// None of them may take the place of the file already on disk.

#include "client/net/DownloadThread.h"
#include "client/projects/KVSha256.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/RecordedAlerts.h"
#include "support/client/TransferProbe.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DownloadChecksTestFile
{

namespace
{
    const std::string sample = "RIFF" + std::string (3000, 's') + "sample end";

    juce::String sha256Of (const std::string& bytes)
    {
        return KVSha256::hexOf (bytes.data(), bytes.size());
    }

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.toString().toStdString();
    }

    struct Case
    {
        const char* name;
        FakeReply reply;
        DownloadThread::Expectation expected;
        const char* fileName = "kick.wav";
    };

    DownloadThread::Expectation mediaFile (juce::int64 size = 0, juce::String sha256 = {})
    {
        return { size, std::move (sha256), true };
    }

    FakeReply octets (const std::string& body)
    {
        return FakeReply::text (body, 200, "application/octet-stream");
    }

    FakeReply flooding (FakeReply reply)
    {
        return reply.floodTo (8 << 20).stallFor (60000);
    }
}

class DownloadChecks : public ::testing::Test
{
protected:
    void TearDown() override { DownloadThread::setDownloadStallLimit ({}); }

    /** Downloads the case's reply over the earlier file of that name and returns the end
        message; an empty text when no end came within the time. */
    juce::String download (const Case& c, const juce::File& target, int timeoutMs = 10000)
    {
        listener.messages.clear();
        service.on ("GET", "/storage/file", c.reply);

        DownloadThread transfer (service.storageUrl ("file"), target.getFullPathName().toStdString(),
                                 &listener, "down", &listener);
        transfer.setExpectation (c.expected);
        transfer.startThread();

        const bool ended = kvtest::pumpUntil ([&] { return ! listener.messages.isEmpty(); }, timeoutMs);
        transfer.cancelCurlOperation();
        transfer.waitForThreadToExit (-1);

        if (! ended)
            return {};

        return listener.messages[0].upToFirstOccurrenceOf (" ", false, false)
             + (listener.messages[0].endsWith (transfer.getThreadName()) ? "" : " (another transfer's name)");
    }

    int filesBeside (const juce::File& target) const
    {
        return target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*");
    }

    FakeService service;
    kvtest::TempFolder temp;
    kvtest::TransferProbe listener;
    kvtest::RecordedAlerts alerts;
};

TEST_F (DownloadChecks, ARepliedFileThatIsNotTheDeclaredOneFailsAndLeavesTheEarlierFile)
{
    const std::string page = "<!DOCTYPE html><html><body>NoSuchKey</body></html>";
    const auto size = (juce::int64) sample.size();

    const Case cases[] = {
        { "an error page under 200, typed text/html",
          FakeReply::text ("<p>The object has expired</p>", 200, "text/html; charset=utf-8"), mediaFile() },
        { "an error page under 200 with a neutral type, after blanks",
          octets (" \r\n\t " + page), mediaFile() },
        { "an error page opening with <HTML> in capitals",
          octets ("<HTML><HEAD><TITLE>403</TITLE></HEAD></HTML>"), mediaFile() },
        { "a body cut short, without a length of its own",
          octets (sample).cutAfter (1000).noLength(), mediaFile (size) },
        { "a body cut short of its own Content-Length",
          octets (sample).cutAfter (1000), mediaFile() },
        { "a body longer than declared",
          octets (sample + "more"), mediaFile (size) },
        { "other bytes of the declared size",
          octets (std::string (sample.size(), 'x')), mediaFile (size, sha256Of (sample)) },
        { "other bytes, no size declared",
          octets ("tampered"), mediaFile (0, sha256Of (sample)) },
        // Megabytes more than the file may hold, and then a connection held open for far
        // longer than the test waits: only the transfer's own stop can end these.
        { "a body far past the declared size",
          flooding (octets (sample)), mediaFile (10) },
        { "a body far past the declared size, with its hash",
          flooding (octets (sample)), mediaFile (size, sha256Of (sample)) },
        { "an error status whose page does not end, nothing declared",
          flooding (FakeReply::text ("<p>Access denied</p>", 403, "text/html")), DownloadThread::Expectation {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = temp / c.fileName;
        ASSERT_TRUE (target.replaceWithText ("the user's sample"));

        EXPECT_EQ (download (c, target), "ThreadDownloadFail");
        EXPECT_EQ (bytesOf (target), "the user's sample");
        EXPECT_EQ (filesBeside (target), 1);   // no partial file left behind
    }

    EXPECT_TRUE (alerts.all().isEmpty());  // downloads fail quietly; their task reports it
}

TEST_F (DownloadChecks, ARepliedFileThatMatchesWhatWasDeclaredArrives)
{
    const auto size = (juce::int64) sample.size();
    const std::string page = "<html><body>Liner notes</body></html>";

    const Case cases[] = {
        { "declared size and hash", octets (sample), mediaFile (size, sha256Of (sample)) },
        { "a hash in capitals", octets (sample), mediaFile (size, sha256Of (sample).toUpperCase()) },
        { "a whole body without a length of its own", octets (sample).noLength(), mediaFile (size) },
        { "nothing declared", octets (sample), mediaFile() },
        { "a hash text that is no SHA-256 is not checked", octets (sample), mediaFile (size, " ") },
        { "a web page where the item is a web page itself",
          FakeReply::text (page, 200, "text/html"), mediaFile ((juce::int64) page.size()), "notes.html" },
        { "a web page where no media file is expected",
          FakeReply::text (page, 200, "text/html"), DownloadThread::Expectation {}, "index" },
    };

    int folder = 0;   // one per case, so each counts only its own files
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = temp / (juce::String (++folder) + "/" + c.fileName);
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText ("the user's sample"));

        EXPECT_EQ (download (c, target), "ThreadDownloadEnd");
        EXPECT_EQ (bytesOf (target), c.reply.body);
        EXPECT_EQ (filesBeside (target), 1);
    }
}

TEST_F (DownloadChecks, ABodyThatStopsComingFailsAfterTheStallTimeAndLeavesTheEarlierFile)
{
    DownloadThread::setDownloadStallLimit ({ 1, 1 });
    const auto target = temp / "pad.wav";
    ASSERT_TRUE (target.replaceWithText ("the user's pad"));

    // The storage sends a little and then nothing for far longer than the test waits; only the
    // stall time can end the transfer.
    const Case c { "stalled", octets (sample).cutAfter (100).stallFor (60000), mediaFile ((juce::int64) sample.size()) };

    EXPECT_EQ (download (c, target, 15000), "ThreadDownloadFail");
    EXPECT_EQ (bytesOf (target), "the user's pad");
    EXPECT_EQ (filesBeside (target), 1);
}

} // namespace DownloadChecksTestFile
