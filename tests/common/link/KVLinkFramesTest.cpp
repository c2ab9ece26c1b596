/*
 * Tests the framing of the link between plugin and desktop: which payload lengths each sender may
 * announce, and how reading and writing behave with slow, silent or vanishing peers. The socket
 * tests run over a real loopback connection with a small send buffer, so a large write cannot
 * finish until the other end reads. Tests that need both directions at once therefore write on a
 * second thread and join it before they judge the result.
 */
#include "common/link/KVLinkFrames.h"
#include "support/RawLinkSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVLinkFramesTestFile
{

namespace
{
    using KVLinkFrames::ReadResult;
    using KVLinkFrames::Sender;

    // A connected pair of sockets. The server stays null if listening or connecting failed, so
    // each test asserts it before use.
    struct Connection
    {
        Connection()
        {
            // Connecting before accepting works on one thread, because the system completes the
            // connection for a listening socket and keeps it until it is accepted.
            if (listener.isListening() && client.connect ("127.0.0.1", listener.getPort(), 4096))
                server = std::make_unique<kvtest::RawLinkSocket> (listener.accept());

            // Small kernel buffers: a writer soon has to wait for the reader.
            const int sendBuffer = 4096;
            if (server != nullptr)
                ::setsockopt (server->get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof (sendBuffer));
        }

        kvtest::RawLinkListener listener;
        kvtest::RawLinkSocket client;
        std::unique_ptr<kvtest::RawLinkSocket> server;
    };

    // Reads one frame as if it came from the given sender, which decides the lengths allowed; the
    // callback passed along always answers false.
    ReadResult readFrom (kvtest::RawLinkSocket& socket, Sender sender, juce::MemoryBlock& payload)
    {
        return KVLinkFrames::readFrame (socket.get(), sender, payload, [] { return false; });
    }
}

TEST (LinkFrames, EachSideTakesOnlyTheLengthsTheOtherSends)
{
    struct Case { size_t length; bool fromPlugin; bool fromDesktop; };
    // Multiples count only for some records and only from the desktop: 3 * 1644 is refused from
    // the plugin although 1644 is accepted, and 3 * 3274 is refused from both. The last entry is
    // the first multiple of 8280 above maxBulkLength, so its size alone rules it out.
    const Case cases[] = {
        { 5, true, false },   { 7, true, true },     { 8, true, true },      { 12, true, false },
        { 16, true, false },  { 17, true, false },   { 24, false, true },    { 84, true, true },
        { 92, true, false },  { 272, false, true },  { 520, false, true },   { 1024, true, false },
        { 1080, true, true }, { 1644, true, true },  { 2056, true, false },  { 3274, true, false },
        { 8280, false, true }, { 110696, false, true },
        // whole bulks of the desktop's tag, contact, preset and kit records
        { 3 * 272, false, true }, { 3 * 1644, false, true }, { 1000 * 8280, false, true }, { 9 * 110696, false, true },
        // nothing else
        { 0, false, false },  { 1, false, false },   { 9, false, false },    { 521, false, false },
        { 8281, false, false }, { 3 * 3274, false, false }, { 0x7ffffff0, false, false },
        { (KVLinkFrames::maxBulkLength / 8280 + 1) * 8280, false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (KVLinkFrames::isLengthFrom (Sender::plugin, c.length), c.fromPlugin) << c.length;
        EXPECT_EQ (KVLinkFrames::isLengthFrom (Sender::desktop, c.length), c.fromDesktop) << c.length;
    }
}

TEST (LinkFrames, AReaderOneByteAtATimeGetsEveryFrameWhole)
{
    Connection link;
    ASSERT_NE (link.server, nullptr);

    constexpr int frames = 100;
    std::vector<char> record (1644);
    bool allWritten = true;

    std::thread writer ([&]
    {
        for (int i = 0; i < frames; ++i)
        {
            // The frame's number goes into its first byte, so a lost or repeated frame shows up;
            // 100 frames stay below 128 and fit a char.
            record[0] = (char) i;
            // The write stands before the && so that it is still made after an earlier one has
            // failed.
            allWritten = KVLinkFrames::writeFrame (link.server->get(), record.data(), record.size(), 5000) && allWritten;
        }
    });

    int whole = 0;
    while (auto frame = link.client.readFrame (1, 2000))
        if (frame->size() == record.size() && (*frame)[0] == (char) whole)
            ++whole;
        else
            break;

    // The flag is a plain bool set by the writer, so it may be read only after the join.
    writer.join();
    EXPECT_TRUE (allWritten);
    EXPECT_EQ (whole, frames);
}

TEST (LinkFrames, AWriterGivesUpOnAReaderThatTakesNothing)
{
    Connection link;
    ASSERT_NE (link.server, nullptr);

    // Far more than the kernel holds for a reader that never reads.
    std::vector<char> bulk (200 * 8280);
    EXPECT_FALSE (KVLinkFrames::writeFrame (link.server->get(), bulk.data(), bulk.size(), 200));
}

TEST (LinkFrames, AFrameOfAnotherLengthOrMarkerIsRefusedBeforeItsPayload)
{
    struct Case { uint32_t marker; uint32_t length; Sender sender; };
    // 3274 is a length the plugin may send, so it is refused here because of the sender; 520 is
    // right for the desktop, so only the marker differs.
    const Case cases[] = {
        { 0xFFAD, 9, Sender::plugin },
        { 0xFFAD, 0x7ffffff0, Sender::plugin },
        { 0xFFAD, 0x7ffffff0, Sender::desktop },
        { 0xFFAD, 3274, Sender::desktop },
        { 0xFFAE, 520, Sender::desktop },
    };

    for (const auto& c : cases)
    {
        Connection link;
        ASSERT_NE (link.server, nullptr);
        ASSERT_TRUE (link.client.sendFrame ({}, c.length, c.marker));   // the header alone

        juce::MemoryBlock payload;
        // No payload byte was sent, so the refusal has to come from the header alone.
        EXPECT_EQ (readFrom (*link.server, c.sender, payload), ReadResult::refused) << c.length;
        EXPECT_EQ (payload.getSize(), 0u);
    }
}

TEST (LinkFrames, AHeaderThatPromisesMoreThanArrivesCostsOnlyWhatArrived)
{
    Connection link;
    ASSERT_NE (link.server, nullptr);

    // A bulk of 100000 presets is announced; a hundred bytes come, then the peer goes.
    ASSERT_TRUE (link.client.sendFrame (std::vector<char> (100), 100000 * 8280));
    link.client.close();

    juce::MemoryBlock payload;
    // The announced 828,000,000 bytes are a whole number of 8280-byte records, so the length
    // passes and the result is closed, not refused.
    EXPECT_EQ (readFrom (*link.server, Sender::desktop, payload), ReadResult::closed);
    // Room may grow only with what arrives, not with the length announced.
    EXPECT_LE (payload.getSize(), 64u * 1024);
}

TEST (LinkFrames, ALargeBulkArrivesWhole)
{
    Connection link;
    ASSERT_NE (link.server, nullptr);

    std::vector<char> bulk (40 * 110696);
    for (size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = (char) (i * 7);

    // The bulk of 4,427,840 bytes needs a reader at work while it is written, so it gets its own
    // thread.
    std::thread writer ([&] { KVLinkFrames::writeFrame (link.client.get(), bulk.data(), bulk.size(), 5000); });

    juce::MemoryBlock payload;
    // An expectation rather than an assertion: leaving the test here would destroy a thread not
    // yet joined, which ends the program.
    EXPECT_EQ (readFrom (*link.server, Sender::desktop, payload), ReadResult::frame);
    writer.join();
    // Asserted, because comparing a shorter payload would read past its end.
    ASSERT_EQ (payload.getSize(), bulk.size());
    EXPECT_EQ (std::memcmp (payload.getData(), bulk.data(), bulk.size()), 0);
}

} // namespace KVLinkFramesTestFile
