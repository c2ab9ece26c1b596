#include "platform/KVSocketOwner.h"
#include "support/RawLinkSocket.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <chrono>
#include <memory>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSocketOwnerTestFile
{

namespace
{
    using Source = KVSocketOwner::Source;

    sockaddr_storage localEnd (int handle)
    {
        sockaddr_storage address {};
        socklen_t length = sizeof (address);
        ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length);
        return address;
    }

    sockaddr_storage remoteEnd (int handle)
    {
        sockaddr_storage address {};
        socklen_t length = sizeof (address);
        ::getpeername (handle, reinterpret_cast<sockaddr*> (&address), &length);
        return address;
    }

    /** Both ends of one loopback connection, made by a listener of this user. */
    struct Pair
    {
        explicit Pair (const char* address) : listener (address)
        {
            if (listener.isListening() && client.connect (address, listener.getPort()))
                server = std::make_unique<kvtest::RawLinkSocket> (listener.accept());
        }

        bool isOpen() const   { return server != nullptr && server->get() >= 0; }

        kvtest::RawLinkListener listener;
        kvtest::RawLinkSocket client;
        std::unique_ptr<kvtest::RawLinkSocket> server;
    };

    bool hasIPv6Loopback()
    {
        kvtest::RawLinkListener probe ("::1");
        return probe.isListening();
    }

    struct SocketOwner : public ::testing::TestWithParam<Source> {};
}

TEST_P (SocketOwner, FindsBothEndsOfAConnectionOfThisUser)
{
    std::vector<const char*> addresses { "127.0.0.1" };
    if (hasIPv6Loopback())
        addresses.push_back ("::1");

    for (const auto* address : addresses)
    {
        Pair pair (address);
        ASSERT_TRUE (pair.isOpen()) << address;

        // The client's socket as the server end sees it, and the other way round.
        const auto client = KVSocketOwner::findConnection (remoteEnd (pair.server->get()), localEnd (pair.server->get()), GetParam());
        ASSERT_TRUE (client.has_value()) << address;
        EXPECT_EQ (client->uid, ::geteuid());
        EXPECT_EQ (client->state, TCP_ESTABLISHED);
        EXPECT_TRUE (client->isHeld());

        const auto server = KVSocketOwner::findConnection (localEnd (pair.server->get()), remoteEnd (pair.server->get()), GetParam());
        ASSERT_TRUE (server.has_value()) << address;
        EXPECT_NE (server->inode, client->inode);

        EXPECT_TRUE (KVSocketOwner::peerBelongsTo (pair.server->get(), ::geteuid())) << address;
        EXPECT_FALSE (KVSocketOwner::peerBelongsTo (pair.server->get(), ::geteuid() + 1)) << address;
        EXPECT_TRUE (KVSocketOwner::listenerBelongsTo (pair.client.get(), ::geteuid())) << address;
        EXPECT_FALSE (KVSocketOwner::listenerBelongsTo (pair.client.get(), ::geteuid() + 1)) << address;
    }
}

TEST_P (SocketOwner, AClosedOrUnknownPeerIsNotALiveSocketOfThisUser)
{
    Pair pair ("127.0.0.1");
    ASSERT_TRUE (pair.isOpen());
    const auto serverEnd = localEnd (pair.server->get());
    const auto clientEnd = remoteEnd (pair.server->get());

    // The client hangs up: its end is still listed for a while, but no process holds it.
    pair.client.close();
    if (const auto closed = KVSocketOwner::findConnection (clientEnd, serverEnd, GetParam()))
    {
        EXPECT_FALSE (closed->isHeld());
        EXPECT_NE (closed->state, TCP_ESTABLISHED);
    }
    EXPECT_FALSE (KVSocketOwner::peerBelongsTo (pair.server->get(), ::geteuid()));

    // A pair nobody holds at all.
    auto nobody = clientEnd;
    reinterpret_cast<sockaddr_in&> (nobody).sin_port = htons (1);
    EXPECT_FALSE (KVSocketOwner::findConnection (nobody, serverEnd, GetParam()).has_value());

    // A socket that is not connected has no peer and reached no listener.
    kvtest::RawLinkSocket unconnected;
    EXPECT_FALSE (KVSocketOwner::peerBelongsTo (unconnected.get(), ::geteuid()));
    EXPECT_FALSE (KVSocketOwner::listenerBelongsTo (-1, ::geteuid()));
}

TEST_P (SocketOwner, ListenersAreFoundByAddressOrWildcard)
{
    kvtest::RawLinkListener loopback ("127.0.0.1");
    ASSERT_TRUE (loopback.isListening());

    const auto listeners = KVSocketOwner::findListeners (localEnd (loopback.get()), GetParam());
    ASSERT_EQ (listeners.size(), 1u);
    EXPECT_EQ (listeners[0].uid, ::geteuid());
    EXPECT_EQ (listeners[0].state, TCP_LISTEN);
    EXPECT_TRUE (listeners[0].isHeld());

    // Every IPv4 address: the wildcard listener takes 127.0.0.1 on its port.
    kvtest::RawLinkListener everywhere ("0.0.0.0");
    ASSERT_TRUE (everywhere.isListening());
    auto asked = localEnd (loopback.get());
    reinterpret_cast<sockaddr_in&> (asked).sin_port = htons ((uint16_t) everywhere.getPort());
    EXPECT_EQ (KVSocketOwner::findListeners (asked, GetParam()).size(), 1u);

    // A port nothing listens on.
    reinterpret_cast<sockaddr_in&> (asked).sin_port = htons (1);
    EXPECT_TRUE (KVSocketOwner::findListeners (asked, GetParam()).empty());
}

INSTANTIATE_TEST_SUITE_P (Sources, SocketOwner, ::testing::Values (Source::kernelDiagnostics, Source::procTables),
                          [] (const auto& info) { return info.param == Source::procTables ? "ProcTables" : "KernelDiagnostics"; });

TEST (SocketOwnerLookup, AsksTheKernelAboutOneSocketSoACrowdDoesNotSlowIt)
{
    if (! KVSocketOwner::hasKernelDiagnostics())
        GTEST_SKIP() << "the kernel answers no socket-diagnostics questions here";

    Pair asked ("127.0.0.1");
    ASSERT_TRUE (asked.isOpen());

    kvtest::RawLinkListener elsewhere;
    std::vector<std::unique_ptr<kvtest::RawLinkSocket>> crowd;
    for (int i = 0; i < 2000; ++i)
    {
        crowd.push_back (std::make_unique<kvtest::RawLinkSocket>());
        ASSERT_TRUE (crowd.back()->connect ("127.0.0.1", elsewhere.getPort()));
        crowd.push_back (std::make_unique<kvtest::RawLinkSocket> (elsewhere.accept()));
    }

    // 1000 checks among 4000 other sockets: a generous bound for "at once" each.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (KVSocketOwner::peerBelongsTo (asked.server->get(), ::geteuid()));
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}

} // namespace KVSocketOwnerTestFile
