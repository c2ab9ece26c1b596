#include "plugin/presets/IpcClient.h"
#include "support/RawLinkSocket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace IpcClientLinkTestFile
{

namespace
{
    struct Events : public IpcClientListener
    {
        void linkConnectionMade() override                  { ++made; }
        void linkConnectionLost() override                  { ++lost; }
        void linkProgressChanged (int, double) override     {}
        void linkDownloadFinished (int) override            {}
        void linkUserChanged (const UserInfo&) override     {}

        std::atomic<int> made { 0 }, lost { 0 };
    };

    /** The link client, also noting the length of every message it takes in. */
    struct RecordingClient : public IpcClient
    {
        explicit RecordingClient (IpcClientListener& l) : IpcClient (l) {}
        ~RecordingClient() override   { disconnect(); }

        void messageReceived (const juce::MemoryBlock& message) override
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                lengths.push_back (message.getSize());
            }
            IpcClient::messageReceived (message);
        }

        std::vector<size_t> received()
        {
            std::lock_guard<std::mutex> guard (lock);
            return lengths;
        }

        std::mutex lock;
        std::vector<size_t> lengths;
    };

    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    std::vector<char> intRecord (size_t size, int value)
    {
        std::vector<char> record (size, 0);
        std::memcpy (record.data(), &value, sizeof (value));   // little-endian machines only
        return record;
    }

    /** What a catalogue saw, kept apart from it so that it can be read once it is gone. */
    struct CatalogueProbe
    {
        std::atomic<int> callsInside { 0 };
        std::atomic<bool> ownerDeleting { false }, deletedWhileInside { false };
    };

    /** A catalogue that is still busy with the lost link when its owner starts to delete it:
        its answer waits for the deletion to begin, and then takes a little longer. */
    struct BusyCatalogue : public IpcClientCatalogue
    {
        explicit BusyCatalogue (CatalogueProbe& p) : probe (p)   { IpcClient::setCatalogue (this); }

        ~BusyCatalogue() override
        {
            IpcClient::setCatalogue (nullptr);
            probe.deletedWhileInside = probe.callsInside.load() > 0;
        }

        void terminateAutoPullTask() override
        {
            ++probe.callsInside;
            waitFor ([this] { return probe.ownerDeleting.load(); });
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            ++terminations;   // the catalogue's own memory
            --probe.callsInside;
        }

        void setReady (bool) override                                          {}
        void setPresets (const IpcCommon::PresetData&) override                {}
        void setMultPresets (const IpcCommon::PresetData*, size_t) override    {}
        void setTags (const IpcCommon::TagData&) override                      {}
        void setMultTags (const IpcCommon::TagData*, size_t) override          {}
        void setMultKits (const IpcCommon::KitData*, size_t) override          {}
        bool deletePreset (const juce::String&, int) override                  { return false; }
        void localOnly() override                                              {}
        void localOnlyAsync() override                                         {}
        bool addPresetOffline (PresetFile&) override                           { return false; }
        bool bindTagOffline (KVMediaLibFile&, KVMediaLibTag&, bool) override   { return false; }
        bool isAutoLogin() override                                            { return false; }

        CatalogueProbe& probe;
        int terminations = 0;
    };

    struct DesktopLink : public ::testing::Test
    {
        void TearDown() override   { KVLinkConnection::resetRequiredListenerOwner(); }

        kvtest::RawLinkListener desktop;
        Events events;
    };
}

TEST_F (DesktopLink, AListenerOfAnotherUserIsLeftBeforeAnythingIsSent)
{
    ASSERT_TRUE (desktop.isListening());

    {
        RecordingClient client (events);
        KVLinkConnection::setRequiredListenerOwner (::geteuid() + 1);   // as if the desktop were another user's
        EXPECT_FALSE (client.connectToSocket ("127.0.0.1", desktop.getPort(), 1000));
        EXPECT_FALSE (client.isOnline());
        EXPECT_EQ (events.made.load(), 0);
        client.askForPresets();   // a sender that does not check the connection

        // The other program sees its connection closed without a byte.
        kvtest::RawLinkSocket accepted (desktop.accept (1000));
        if (accepted.get() >= 0)
            EXPECT_TRUE (accepted.read (1, 1, 500).empty());
    }

    KVLinkConnection::resetRequiredListenerOwner();
    RecordingClient client (events);
    EXPECT_TRUE (client.connectToSocket ("127.0.0.1", desktop.getPort(), 1000));
    EXPECT_EQ (events.made.load(), 1);
}

TEST_F (DesktopLink, AFrameOfALengthTheDesktopNeverSendsClosesTheLink)
{
    ASSERT_TRUE (desktop.isListening());

    struct Case { const char* what; std::vector<char> payload; uint32_t length; uint32_t marker; };
    const Case cases[] = {
        { "nine bytes", std::vector<char> (9), 9, 0xFFAD },
        { "a header that promises 2 GB", {}, 0x7ffffff0, 0xFFAD },
        { "the plug-in's add-file record", std::vector<char> (3274), 3274, 0xFFAD },
        { "another marker", std::vector<char> (24), 24, 0xBEEF },
    };

    for (const auto& c : cases)
    {
        Events caseEvents;
        RecordingClient client (caseEvents);
        ASSERT_TRUE (client.connectToSocket ("127.0.0.1", desktop.getPort(), 1000)) << c.what;
        kvtest::RawLinkSocket accepted (desktop.accept());

        // A record the desktop sends is taken; then the bad frame ends the link at once,
        // without waiting for a payload that may never come.
        ASSERT_TRUE (accepted.sendFrame (intRecord (24, 3)));
        ASSERT_TRUE (accepted.sendFrame (c.payload, c.length, c.marker));

        EXPECT_TRUE (waitFor ([&] { return caseEvents.lost.load() == 1; })) << c.what;
        EXPECT_FALSE (client.isOnline()) << c.what;
        EXPECT_EQ (client.getRunningTasks(), 3) << c.what;
        EXPECT_EQ (client.received(), std::vector<size_t> { 24 }) << c.what;
        EXPECT_TRUE (accepted.closedByPeer (2000)) << c.what;
    }
}

TEST_F (DesktopLink, EveryRecordAndBulkTheDesktopSendsArrives)
{
    ASSERT_TRUE (desktop.isListening());
    RecordingClient client (events);
    ASSERT_TRUE (client.connectToSocket ("127.0.0.1", desktop.getPort(), 1000));
    kvtest::RawLinkSocket accepted (desktop.accept());

    const std::vector<size_t> lengths { 7, 8, 24, 84, 520, 1080, 272, 3 * 272, 1644, 2 * 1644,
                                        8280, 12 * 8280, 110696, 3 * 110696 };
    for (const auto length : lengths)
        ASSERT_TRUE (accepted.sendFrame (std::vector<char> (length)));

    EXPECT_TRUE (waitFor ([&] { return client.received().size() == lengths.size(); }));
    EXPECT_EQ (client.received(), lengths);
    EXPECT_TRUE (client.isOnline());
    EXPECT_EQ (events.lost.load(), 0);
}

TEST_F (DesktopLink, ACatalogueIsDeletedOnlyAfterTheLinkHasLeftIt)
{
    ASSERT_TRUE (desktop.isListening());
    CatalogueProbe probe;
    RecordingClient client (events);
    auto catalogue = std::make_unique<BusyCatalogue> (probe);
    ASSERT_TRUE (client.connectToSocket ("127.0.0.1", desktop.getPort(), 1000));

    // The desktop hangs up: the link's thread tells the catalogue, which is deleted meanwhile.
    kvtest::RawLinkSocket (desktop.accept()).close();
    ASSERT_TRUE (waitFor ([&] { return probe.callsInside.load() > 0; }));

    probe.ownerDeleting = true;
    catalogue.reset();

    EXPECT_FALSE (probe.deletedWhileInside.load());
    EXPECT_EQ (probe.callsInside.load(), 0);
    EXPECT_TRUE (waitFor ([&] { return events.lost.load() == 1; }));
}

// A peer that accepts and hangs up at once (another program on the link's port, a client that is
// just ending) leaves the link offline, in whatever order the connecting thread and the
// connection's reader get there: a later start then tries again instead of returning at once.
TEST_F (DesktopLink, APeerThatAcceptsAndHangsUpAtOnceLeavesTheLinkOffline)
{
    ASSERT_TRUE (desktop.isListening());
    IpcClient::setServerPort (desktop.getPort());
    const juce::ScopeGuard port { [] { IpcClient::setServerPort (IpcClient::defaultPort); } };

    std::atomic<bool> stop { false };
    std::thread hangingUp ([&]
    {
        while (! stop.load())
            kvtest::RawLinkSocket (desktop.accept (50)).close();
    });

    RecordingClient client (events);
    for (int round = 1; round <= 200 && ! ::testing::Test::HasFailure(); ++round)
    {
        client.startConnecting();
        ASSERT_TRUE (client.waitForConnecting (10000)) << "round " << round;
        EXPECT_TRUE (waitFor ([&] { return events.lost.load() == round; })) << "round " << round;
        EXPECT_FALSE (client.isOnline()) << "round " << round;
    }

    stop = true;
    hangingUp.join();
    EXPECT_EQ (client.getRunCount(), events.made.load());
}

} // namespace IpcClientLinkTestFile
