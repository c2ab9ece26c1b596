/*
 * Plays the plug-in's side of the link with raw sockets: each test connects to the IPC server,
 * sends or reads whole frames and checks the result. Requests pass from the server to the library
 * service, whose fake notes them as lines of text in the order they come. Every connection begins
 * with a login record, which connectPeer takes off the stream so that the next frame read is the
 * one the test is about. The last two tests check what the server sends to its peers by itself.
 */
#include "common/link/IpcCommon.h"
#include "client/comm/IpcLibraryService.h"
#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "support/RawLinkSocket.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeLinkLibrary.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LinkRequestsTestFile
{

namespace
{
    // Builds a zeroed frame, packs the integers from offset 0 in the machine's byte order, then
    // sets single bytes by absolute offset. ints (16, { 5, 9 }, { { 8, 1 } }) puts 5 at 0, 9 at 4
    // and a 1 at 8. The bytes come last and may overwrite part of an integer. Nothing is checked
    // against size, so the caller must keep inside it.
    std::vector<char> ints (size_t size, std::initializer_list<int> values, std::initializer_list<std::pair<size_t, char>> bytes = {})
    {
        std::vector<char> message (size, 0);
        size_t offset = 0;
        for (const int v : values) { std::memcpy (message.data() + offset, &v, 4); offset += 4; }
        for (const auto& [at, value] : bytes) message[at] = value;
        return message;
    }

    std::vector<char> withText (std::vector<char> message, size_t offset, const std::string& text)
    {
        // The terminator is not copied; a zero left in the message after the text ends it. Text
        // that fills the frame therefore goes out unterminated.
        std::memcpy (message.data() + offset, text.c_str(), text.size());
        return message;
    }

    std::vector<char> addFile (const juce::String& path, const std::string& plugin)
    {
        IpcCommon::AddPresetData record;
        IpcCommon::writeText (record.path, path);
        IpcCommon::writeText (record.plugins[0].name, plugin);
        // The record travels as its raw memory, so the frame is exactly sizeof (record) long.
        const auto* bytes = reinterpret_cast<const char*> (&record);
        return std::vector<char> (bytes, bytes + sizeof (record));
    }

    struct LinkRequests : public ::testing::Test
    {
        void SetUp() override
        {
            // A fatal failure here makes gtest skip the test's body, so no test runs with a null
            // library.
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            library = std::make_unique<kvtest::FakeLinkLibrary> (session.productFolder().getChildFile ("Sound library"));
        }

        bool connectPeer (kvtest::RawLinkSocket& peer)
        {
            if (! peer.connect ("127.0.0.1", KVIpcServer::getInstance()->getBoundPort()))
                return false;
            // Reading the login record also shows that the server has taken up the connection.
            // Left unread, it would be mistaken for the answer to a later request.
            const auto login = peer.readFrame();
            return login && login->size() == IpcCommon::loginRecordSize;
        }

        kvtest::ClientSession session;
        kvtest::RecordedAlerts alerts;
        std::unique_ptr<kvtest::FakeLinkLibrary> library;
    };
}

TEST_F (LinkRequests, EveryRequestOfAPluginReachesTheLibraryService)
{
    kvtest::RawLinkSocket peer;
    ASSERT_TRUE (connectPeer (peer));

    const auto lib = library->folder.getFullPathName();
    struct Case { std::vector<char> message; const char* expected; };
    // Some pairs share a length and differ in one flag byte, such as fav and unfav at offset 4. In
    // the 92-byte download, 77 comes back as the last number, the ids start at offset 8 and stop
    // at the zero, so 9 is not read, and 12 and 5 are reported in ascending order.
    const std::vector<Case> cases {
        { { 'a', '4', 'p', 'm', 0 },                                       "tags 1" },
        { ints (8, { 5 }, { { 4, 1 } }),                                   "fav 5" },
        { ints (8, { 5 }),                                                 "unfav 5" },
        { ints (12, { 5, 4, 0 }),                                          "rate 5 4" },
        { ints (16, { 5, 9 }, { { 8, 1 } }),                               "bind 5 9" },
        { ints (16, { 5, 9 }),                                             "unbind 5 9" },
        { ints (2056, { 5, 1, 3, 4 }, { { 4, 1 }, { 5, 1 } }),            "share 5 [3,4] 0" },
        { ints (2056, { 5 }),                                              "share 5 [] 1" },
        { ints (84, { 9 }, { { 4, 1 } }),                                  "download [9] 1 0" },
        { ints (92, { 77, 0, 12, 5, 0, 9 }, { { 4, 1 } }),                 "download [5,12] 1 77" },
        { withText (ints (1080, {}), 0, (lib + "/Korvanthell/a.sound").toStdString()), nullptr },
        { addFile (lib + "/Korvanthell/Kits/Set.tkit", "Drums"),           "add Set.tkit 0 Drums" },
        { addFile (lib + "/Korvanthell/Instruments/P.sound", "Lumri"),     "add P.sound 1 Lumri" },
        { addFile (lib + "/Korvanthell/Channel Presets/W.kgraph", "Fx"),  "add W.kgraph 2 Fx" },
        { addFile (lib + "/Korvanthell/Plugin Presets/Warm.VST.A.R", "R"), "add Warm.VST.A.R 3 R" },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (peer.sendFrame (c.message));

    juce::StringArray expected;
    // A null stands for the delete request, whose line holds the library's path and so cannot be a
    // literal in the table.
    for (const auto& c : cases)
        expected.add (c.expected != nullptr ? juce::String (c.expected) : "delete " + lib + "/Korvanthell/a.sound 0");
    // The first message makes two calls: its "tags 1" is followed by "presets 1".
    expected.insert (1, "presets 1");

    // Waiting for at least the expected number lets the comparison below show any surplus call
    // that has come in by then.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return library->all().size() >= expected.size(); }));
    EXPECT_EQ (library->all(), expected);
}

TEST_F (LinkRequests, RequestsThatNameNothingInTheLibraryAreRefused)
{
    kvtest::RawLinkSocket peer;
    ASSERT_TRUE (connectPeer (peer));

    auto unterminated = addFile (library->folder.getFullPathName() + "/Korvanthell/x.sound", "P");
    std::memset (unterminated.data() + 1024 + 400, 'A', 50);   // the first plug-in's name runs on

    // The paths lie outside the library, climb out of it with "..", or are relative. The last text
    // has 17 characters and fills its 17-byte frame, leaving no room for a zero.
    const std::vector<std::vector<char>> refused {
        addFile ("/etc/passwd", "P"),
        addFile (library->folder.getFullPathName() + "/../outside.sound", "P"),
        addFile ("relative/x.sound", "P"),
        unterminated,
        withText (ints (1080, {}), 0, "/home/other/file.sound"),
        withText (ints (17, {}), 0, "closeXXXXXXXXXXXX"),   // no terminator
    };

    for (const auto& message : refused)
        ASSERT_TRUE (peer.sendFrame (message));

    // An unknown item is told to the user; the library is asked nothing for any of the above.
    ASSERT_TRUE (peer.sendFrame (ints (84, { 404 })));
    // This request went out last on the same connection, so its alert shows that the server got
    // past the refused ones. A count of exactly one also means that those raised no alert.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return alerts.all().size() == 1; }));
    EXPECT_EQ (alerts.all()[0], "Sound File Error|The sound file could not be downloaded.");
    EXPECT_TRUE (library->all().isEmpty());

    // The plug-in that waits for that download hears its end as a failed download tells it.
    const auto ended = peer.readFrame (65536, 10000);
    ASSERT_TRUE (ended.has_value()) << "the plug-in heard nothing of the download";
    ASSERT_EQ (ended->size(), (size_t) IpcCommon::progressSize);
    // Starting at -1 keeps an unread value from passing for the expected 404 or 0.
    int number = -1, progress = -1;
    std::memcpy (&number, ended->data(), 4);
    std::memcpy (&progress, ended->data() + 4, 4);
    EXPECT_EQ (number, 404);
    EXPECT_EQ (progress, 0);
}

TEST_F (LinkRequests, ACountAndItsBulkAreNeverSplitByAnotherFeed)
{
    kvtest::RawLinkSocket peer;
    ASSERT_TRUE (connectPeer (peer));

    // Lists of different length make a mix-up visible: a count of 3 followed by the other thread's
    // two records would fail the size check.
    juce::Array<KVMediaLibFile*> three (library->items.begin(), 3), two (library->items.begin(), 2);
    constexpr int rounds = 40;

    std::thread first ([&] { for (int i = 0; i < rounds; ++i) KVIpcServer::getInstance()->sendPresetsWithCountToPeers (three); });
    std::thread second ([&] { for (int i = 0; i < rounds; ++i) KVIpcServer::getInstance()->sendPresetsWithCountToPeers (two); });

    int pairs = 0;
    // Two threads with 40 rounds each give 80 pairs. They are read while the threads still send,
    // and either thread's pair may come next.
    for (int i = 0; i < 2 * rounds; ++i)
    {
        const auto count = peer.readFrame();
        ASSERT_TRUE (count && count->size() == sizeof (IpcCommon::PresetData));
        const auto& header = *reinterpret_cast<const IpcCommon::PresetData*> (count->data());
        // The count comes as an ordinary preset record marked by this id, with the number of
        // records in its rating field. A rating of 3 announces a frame of three records.
        ASSERT_EQ (header.id, -1337);

        const auto records = peer.readFrame();
        ASSERT_TRUE (records.has_value());
        ASSERT_EQ (records->size(), (size_t) header.rating * sizeof (IpcCommon::PresetData));
        const auto& firstRecord = *reinterpret_cast<const IpcCommon::PresetData*> (records->data());
        // Both lists start with the same item, so this holds whichever thread sent the pair.
        EXPECT_EQ (firstRecord.id, 5);
        EXPECT_EQ (IpcCommon::readText (firstRecord.name), "item5.wav");
        EXPECT_EQ (firstRecord.previewId, -1);
        ++pairs;
    }

    first.join();
    second.join();
    EXPECT_EQ (pairs, 2 * rounds);
}

TEST_F (LinkRequests, ANewLoginReachesEveryConnectedPlugin)
{
    kvtest::RawLinkSocket a, b;
    ASSERT_TRUE (connectPeer (a));
    ASSERT_TRUE (connectPeer (b));

    // connectPeer has already taken each peer's first login record, so the next frame on either
    // socket must come from this second login.
    ASSERT_TRUE (session.logIn ("anna", 2));

    for (auto* peer : { &a, &b })
    {
        const auto login = peer->readFrame();
        ASSERT_TRUE (login && login->size() == IpcCommon::loginRecordSize);
        // The record holds the user's number in its first four bytes and the name after it.
        EXPECT_EQ (IpcCommon::readText (login->data() + 4, 256), "anna");
        EXPECT_EQ (IpcCommon::readInt (login->data(), login->size(), 0), 2);
    }
}

} // namespace LinkRequestsTestFile
