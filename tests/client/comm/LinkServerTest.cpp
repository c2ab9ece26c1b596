#include "common/link/IpcCommon.h"
#include "client/comm/IpcServer.h"
#include "client/comm/KVIpcServer.h"
#include "support/RawLinkSocket.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LinkServerTestFile
{

namespace
{
    const std::vector<char> sendLoginAgain { '_', 'i', 'p', 'c', '_', 's', 't' };

    int serverPort()   { return KVIpcServer::getInstance()->getBoundPort(); }

    /** Reads frames until none comes; counts the whole login records among them. A frame out
        of step ends the count. */
    int countLoginRecords (kvtest::RawLinkSocket& peer, size_t chunk, int quietMs)
    {
        int count = 0;
        while (auto frame = peer.readFrame (chunk, quietMs))
        {
            if (frame->size() != IpcCommon::loginRecordSize
                || IpcCommon::readText (frame->data() + 4, 256) != "jdoe")
                break;
            ++count;
        }
        return count;
    }

    struct LinkServer : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            ASSERT_GT (serverPort(), 0);
        }

        void TearDown() override   { IpcServer::setStallTimeout (10000); }

        kvtest::ClientSession session;
    };
}

TEST_F (LinkServer, APeerThatReadsOneByteAtATimeGetsEveryReplyWhole)
{
    // A small receive buffer makes the server wait for the reader almost from the start.
    kvtest::RawLinkSocket peer;
    ASSERT_TRUE (peer.connect ("127.0.0.1", serverPort(), 4096));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; }));

    constexpr int requests = 2000;
    std::thread asking ([&]
    {
        for (int i = 0; i < requests; ++i)
            if (! peer.sendFrame (sendLoginAgain))
                return;
    });

    // The login record on connecting, then one per request, each a whole frame in order.
    const int whole = countLoginRecords (peer, 1, 1000);
    asking.join();

    EXPECT_EQ (whole, requests + 1);
    EXPECT_EQ (KVIpcServer::getInstance()->getNumConnections(), 1);
}

TEST_F (LinkServer, APeerThatReadsNothingIsHungUpOnAfterTheStallTimeOut)
{
    IpcServer::setStallTimeout (300);

    kvtest::RawLinkSocket stalled;
    ASSERT_TRUE (stalled.connect ("127.0.0.1", serverPort(), 4096));
    kvtest::RawLinkSocket reading;
    ASSERT_TRUE (reading.connect ("127.0.0.1", serverPort()));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 2; }));

    std::thread asking ([&]
    {
        for (int i = 0; i < 2000; ++i)
            if (! stalled.sendFrame (sendLoginAgain))
                return;
    });

    // The stalled peer's connection is closed and removed; the other one still works.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; }, 10000));
    stalled.close();   // ends the asking thread's sends
    asking.join();

    ASSERT_TRUE (reading.sendFrame (sendLoginAgain));
    EXPECT_EQ (countLoginRecords (reading, 65536, 500), 2);
}

TEST_F (LinkServer, StoppingTheConnectionsJoinsTheirThreadsAndServesNoNewPeer)
{
    // A peer whose connection thread is busy with its requests when the quit stops it.
    kvtest::RawLinkSocket peer;
    ASSERT_TRUE (peer.connect ("127.0.0.1", serverPort()));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; }));
    const int port = serverPort();

    std::atomic<bool> stop { false };
    std::thread asking ([&]
    {
        while (! stop && peer.sendFrame (sendLoginAgain))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    // One answer shows the connection's thread at work; counting until the answers pause would
    // never end while the peer keeps asking.
    const auto answer = peer.readFrame (65536, 5000);
    EXPECT_TRUE (answer.has_value() && answer->size() == IpcCommon::loginRecordSize);

    KVIpcServer::stopConnections();
    EXPECT_EQ (KVIpcServer::getInstance()->getNumConnections(), 0);

    stop = true;
    asking.join();

    // The peer's end is closed: whatever was under way still arrives, then nothing more.
    countLoginRecords (peer, 65536, 200);
    EXPECT_FALSE (peer.readFrame (65536, 200).has_value());

    kvtest::RawLinkSocket late;
    EXPECT_FALSE (late.connect ("127.0.0.1", port)) << "still listening";
    EXPECT_EQ (KVIpcServer::getInstance()->getNumConnections(), 0);
}

TEST_F (LinkServer, APluginOnAnIPv6SocketOfTheSameUserIsServed)
{
    // An IPv6 socket reaches the IPv4 listener through the mapped address.
    kvtest::RawLinkSocket peer;
    if (! peer.connect ("::ffff:127.0.0.1", serverPort()))
        GTEST_SKIP() << "no IPv6 sockets on this machine";

    ASSERT_TRUE (kvtest::pumpUntil ([] { return KVIpcServer::getInstance()->getNumConnections() == 1; }));
    EXPECT_EQ (countLoginRecords (peer, 65536, 500), 1);
}

TEST_F (LinkServer, ManyConnectionsInARowAreEachCheckedAtOnce)
{
    // Other sockets of the machine do not slow the check of a connection: it asks about
    // that one connection only.
    kvtest::RawLinkListener elsewhere;
    ASSERT_TRUE (elsewhere.isListening());
    std::vector<std::unique_ptr<kvtest::RawLinkSocket>> crowd;
    for (int i = 0; i < 1000; ++i)
    {
        crowd.push_back (std::make_unique<kvtest::RawLinkSocket>());
        ASSERT_TRUE (crowd.back()->connect ("127.0.0.1", elsewhere.getPort()));
        crowd.push_back (std::make_unique<kvtest::RawLinkSocket> (elsewhere.accept()));
    }

    // Peers that hang up before they are checked are refused; then the plug-in connects.
    for (int i = 0; i < 300; ++i)
    {
        kvtest::RawLinkSocket gone;
        ASSERT_TRUE (gone.connect ("127.0.0.1", serverPort()));
    }

    const auto start = std::chrono::steady_clock::now();
    kvtest::RawLinkSocket plugin;
    ASSERT_TRUE (plugin.connect ("127.0.0.1", serverPort()));
    EXPECT_EQ (countLoginRecords (plugin, 65536, 500), 1);

    // A generous bound: "served at once", not a measurement.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
}

} // namespace LinkServerTestFile
