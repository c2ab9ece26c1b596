// Downloads whose size nobody declared, from a storage that sends what no HTTP library would:
// a small body that libcurl inflates (a transfer coding nobody asked for), and a header that
// is no UTF-8. The bound counts the bytes written, and a refused reply leaves nothing behind.

#include "client/net/DownloadThread.h"
#include "support/KVTestUtils.h"
#include "support/client/RawHttpReply.h"
#include "support/client/RecordedAlerts.h"
#include "support/client/TransferProbe.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DownloadBoundsTestFile
{

namespace
{
    using Carries = DownloadThread::Carries;

    constexpr juce::int64 megabyte = 1 << 20;

    // Small bounds, so that a bomb of a few tens of megabytes passes each of them many times.
    const DownloadThread::UndeclaredSizeLimits testBounds { 1 * megabyte, 2 * megabyte, 4 * megabyte };

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** Every byte the same, so that gzip packs 64 MB into some 64 KB. */
    std::string filler (juce::int64 size)
    {
        return std::string ((size_t) size, 'z');
    }

    struct Case
    {
        const char* name;
        std::string head;
        std::string body;
        Carries carries;
        const char* ends;          // the end message's first word
        std::string arrives = {};  // what the file holds after an end
    };
}

class DownloadBounds : public ::testing::Test
{
protected:
    void SetUp() override    { DownloadThread::setUndeclaredSizeLimits (testBounds); }
    void TearDown() override { DownloadThread::setUndeclaredSizeLimits ({}); }

    /** Downloads the storage's reply over the earlier file and returns the end message's first
        word; an empty text when no end came in time. */
    juce::String download (const std::string& url, const juce::File& target, DownloadThread::Expectation expected)
    {
        listener.messages.clear();
        DownloadThread transfer (url, target.getFullPathName().toStdString(), &listener, "down", &listener);
        transfer.setExpectation (expected);
        transfer.startThread();

        const bool ended = kvtest::pumpUntil ([&] { return ! listener.messages.isEmpty(); }, 20000);
        transfer.cancelCurlOperation();
        transfer.waitForThreadToExit (-1);

        return ended ? listener.messages[0].upToFirstOccurrenceOf (" ", false, false) : juce::String();
    }

    static int entriesIn (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");   // hidden ones too
    }

    kvtest::TempFolder temp;
    kvtest::TransferProbe listener;
    kvtest::RecordedAlerts alerts;
};

TEST_F (DownloadBounds, ABodyWithoutADeclaredSizeIsBoundedByWhatItCarriesAndNoUnaskedCodingIsUndone)
{
    const auto between = filler (megabyte + megabyte / 2);   // past a chat attachment's bound, within a library item's
    const auto packedBomb = kvtest::gzipped (filler (64 * megabyte));
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";

    const Case cases[] = {
        // 64 MB packed into some 64 KB, in a transfer coding the request never offered.
        { "a gzip bomb as the transfer coding, the body ending with the connection",
          plain + "Transfer-Encoding: gzip\r\nConnection: close", packedBomb, Carries::chatAttachment, "ThreadDownloadFail" },
        { "the same bomb as a revision file, in gzip and then chunks",
          plain + "Transfer-Encoding: gzip, chunked", kvtest::chunked (packedBomb), Carries::revisionFile, "ThreadDownloadFail" },
        // A content coding is part of the stored file: it stays as sent, and the few kilobytes
        // on the wire are all that reach the disk.
        { "the bomb as the content coding arrives as the storage sent it",
          plain + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked", kvtest::chunked (packedBomb),
          Carries::chatAttachment, "ThreadDownloadEnd", packedBomb },
        { "1.5 MB in chunks is too much for a chat attachment",
          plain + "Transfer-Encoding: chunked", kvtest::chunked (between), Carries::chatAttachment, "ThreadDownloadFail" },
        { "and arrives whole as a library item, whose bound is larger",
          plain + "Transfer-Encoding: chunked", kvtest::chunked (between), Carries::libraryItem, "ThreadDownloadEnd", between },
        { "a reply's own length past the bound does not lift it",
          plain + "Content-Length: " + std::to_string (between.size()), between, Carries::chatAttachment, "ThreadDownloadFail" },
    };

    int folder = 0;   // one per case, so each counts only its own files
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const kvtest::RawHttpReply storage (c.head, c.body);
        const auto target = temp / (juce::String (++folder) + "/take.wav");
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText ("the user's take"));

        DownloadThread::Expectation expected;
        expected.carries = c.carries;
        EXPECT_EQ (download (storage.url(), target, expected), c.ends);
        const auto kept = bytesOf (target);
        EXPECT_TRUE (kept == (c.arrives.empty() ? std::string ("the user's take") : c.arrives)) << kept.size() << " bytes in the file";
        EXPECT_EQ (entriesIn (target.getParentDirectory()), 1);   // no hidden part file left
    }

    EXPECT_TRUE (alerts.all().isEmpty());
}

TEST_F (DownloadBounds, AStorageTypeThatIsNoTextFailsTheDownloadAndLeavesNothingBehind)
{
    // Overlong forms, which the framework's unchecked reading sizes as one byte each and copies
    // as two.
    std::string type;
    for (int i = 0; i < 2000; ++i)
        type += "\xC0\xA0";

    const std::string sample = "RIFF" + std::string (3000, 's');
    const kvtest::RawHttpReply storage ("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                                            + std::to_string (sample.size()),
                                        sample);

    const auto folder = temp / "Samples";
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("kick.wav");
    ASSERT_TRUE (target.replaceWithText ("the user's kick"));

    DownloadThread::Expectation expected;
    expected.mediaFile = true;
    expected.carries = Carries::libraryItem;

    EXPECT_EQ (download (storage.url(), target, expected), "ThreadDownloadFail");
    EXPECT_EQ (storage.answered(), 1);
    EXPECT_EQ (bytesOf (target), "the user's kick");
    EXPECT_EQ (entriesIn (folder), 1);
}

} // namespace DownloadBoundsTestFile
