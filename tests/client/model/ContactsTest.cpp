/*
 * Checks how UserInfoManager fetches users from the server, keeps their records and passes the
 * contacts on to connected plug-ins. The fixture logs in and counts the manager's
 * "USER_DOWNLOADED" messages; session.users and session.service decide what the fake server
 * answers, and a PluginPeer records what arrives over the link. GetContacts() loads the list that
 * AccessContactList() then returns, while AccessUserById() hands out a record at once and fills it
 * later. The tests hold record pointers across such calls, so much here depends on records staying
 * where they are.
 */
#include "common/link/IpcCommon.h"
#include "client/model/records/KVUser.h"
#include "support/client/ClientSession.h"
#include "support/client/RecordingPeer.h"

#include <gtest/gtest.h>

#include <cstring>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ContactsTestFile
{

namespace
{
    // A plug-in process on the link that also asks for the contact list.
    class PluginPeer : public kvtest::RecordingPeer
    {
    public:
        // The connection's thread calls back into this object: it must end before any part of
        // the object goes.
        ~PluginPeer() override { disconnect(); }

        /** The messages of one length. */
        std::vector<juce::MemoryBlock> ofSize (size_t size)
        {
            std::vector<juce::MemoryBlock> found;
            for (auto& m : received())
                if (m.getSize() == size || (size == sizeof (IpcCommon::UserData) && m.getSize() % size == 0))
                    found.push_back (m);
            return found;
        }

        void askForContacts()
        {
            // A request has the shape of a contact record: the nick carries the command word and
            // everything else stays zero.
            IpcCommon::UserData request {};
            IpcCommon::writeText (request.nick, sizeof (request.nick), "REQCONTACTS");
            sendMessage (juce::MemoryBlock (&request, sizeof (request)));
        }
    };

    std::vector<std::string> nicksIn (const juce::MemoryBlock& records)
    {
        std::vector<std::string> nicks;
        const auto* data = static_cast<const IpcCommon::UserData*> (records.getData());
        // Records lie side by side in one message. The division rounds down, so a partial record
        // at the end is ignored and an empty message gives no nicks.
        for (size_t i = 0; i < records.getSize() / sizeof (IpcCommon::UserData); ++i)
            nicks.push_back (IpcCommon::readText (data[i].nick, sizeof (data[i].nick)).toStdString());
        return nicks;
    }

    struct Contacts : public ::testing::Test, public juce::ActionListener
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            // Added after the login, so messages broadcast during it are not counted.
            users().addActionListener (this);
        }

        void TearDown() override { users().removeActionListener (this); }

        void actionListenerCallback (const juce::String& message) override
        {
            if (message == "USER_DOWNLOADED")
                ++downloaded;
        }

        // Asks for the instance each time, because one test deletes the manager and a stored
        // reference would then dangle.
        UserInfoManager& users() { return *UserInfoManager::getInstance(); }

        static std::string threeContacts()
        {
            // The ids run 7, 3, 5 and the nicks are not in alphabetical order either, so a list
            // sorted by id or by nick would not pass for one in reply order.
            return "[" + FakeUsers::userJson (7, "carol", "Carol", "King") + ","
                       + FakeUsers::userJson (3, "alice", "Alice", "") + ","
                       + FakeUsers::userJson (5, "bob") + "]";
        }

        kvtest::ClientSession session;
        int downloaded = 0;
    };
}

TEST_F (Contacts, LoadInReplyOrderAndGoToTheConnectedPlugins)
{
    PluginPeer peer;
    ASSERT_TRUE (peer.connect());
    // Waits for the first message as well as the connection, because front() below needs one.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return KVIpcServer::getInstance()->getNumConnections() == 1 && ! peer.received().empty(); }));

    // The plug-in first hears who is logged in.
    const auto login = peer.received().front();
    ASSERT_EQ (login.getSize(), IpcCommon::loginRecordSize);
    // The first text starts after 4 bytes and takes 256, so the second starts at 4 + 256 = 260.
    EXPECT_EQ (IpcCommon::readText (static_cast<const char*> (login.getData()) + 4, 256), "jdoe");
    EXPECT_EQ (IpcCommon::readText (static_cast<const char*> (login.getData()) + 260, 256), "secret");

    session.users.setContacts (threeContacts());
    const auto contacts = users().GetContacts();

    ASSERT_EQ (contacts.size(), 3u);
    EXPECT_EQ (contacts[0]->GetUserNik(), "carol");
    EXPECT_EQ (contacts[1]->GetUserNik(), "alice");
    EXPECT_EQ (contacts[2]->GetUserNik(), "bob");
    // Both are lists of pointers, so equality means the very same records and not just equal
    // users.
    EXPECT_EQ (users().AccessContactList(), contacts);

    // Three messages are due: the login record, a header and the list itself.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return peer.received().size() >= 3; }));
    const auto messages = peer.received();
    const auto& header = messages[1];
    ASSERT_EQ (header.getSize(), sizeof (IpcCommon::UserData));
    const auto* headerRecord = static_cast<const IpcCommon::UserData*> (header.getData());
    // In the header the id field holds the number of contacts, not the id of a user.
    EXPECT_EQ (headerRecord->id, 3);
    EXPECT_EQ (IpcCommon::readText (headerRecord->nick, 256), "NUMOFCONTACTS");
    EXPECT_EQ (nicksIn (messages[2]), (std::vector<std::string> { "carol", "alice", "bob" }));

    const auto* first = static_cast<const IpcCommon::UserData*> (messages[2].getData());
    EXPECT_EQ (first->id, 7);
    EXPECT_EQ (IpcCommon::readText (first->firstName, 180), "Carol");
    EXPECT_EQ (IpcCommon::readText (first->lastName, 180), "King");
}

TEST_F (Contacts, AReloadKeepsOldRecordsValidAndUpdatesThoseStillContacts)
{
    session.users.setContacts (threeContacts());
    // These pointers are read again after the reload, so the manager must keep records alive even
    // when their users leave the list.
    const auto before = users().GetContacts();
    ASSERT_EQ (before.size(), 3u);

    // Only id 5 remains, under a new nick and listed twice; ids 7 and 3 drop out.
    session.users.setContacts ("[" + FakeUsers::userJson (5, "bobby") + "," + FakeUsers::userJson (5, "bobby") + "]");
    const auto after = users().GetContacts();

    ASSERT_EQ (after.size(), 2u);   // two elements with one id give two records
    EXPECT_NE (after[0], after[1]);
    EXPECT_EQ (before[2]->GetUserNik(), "bobby");   // still a contact: updated in place
    EXPECT_EQ (before[0]->GetUserNik(), "carol");   // no longer a contact: left as it was

    // A failing fetch leaves the list as it was.
    session.service.on ("GET", "/api/users/contacts", FakeReply::withStatus (500));
    // A failed load returns an empty list, just as an account without contacts would, so callers
    // that need the last known contacts must use AccessContactList().
    EXPECT_TRUE (users().GetContacts().empty());
    EXPECT_EQ (users().AccessContactList(), after);

    // A reply that is no list says nothing of the contacts: it fails as a call does.
    session.service.on ("GET", "/api/users/contacts", FakeReply::json (R"({"error":"x"})"));
    EXPECT_TRUE (users().GetContacts().empty());
    EXPECT_EQ (users().AccessContactList(), after);
}

TEST_F (Contacts, APluginAskingDuringALoadGetsTheListOnceWhenTheLoadEnds)
{
    PluginPeer peer;
    ASSERT_TRUE (peer.connect());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return peer.received().size() == 1; }));

    session.users.setContacts (threeContacts());
    // The same three contacts, but sent late, which leaves time for the plug-in to ask while the
    // load is running.
    auto slowContacts = FakeReply::json (threeContacts()).after (300);
    session.service.on ("GET", "/api/users/contacts", slowContacts);

    std::atomic<bool> loaded { false };
    // GetContacts() does not return until the reply is there, so it runs on a thread of its own
    // while the test acts as the plug-in.
    std::thread loader ([&] { users().GetContacts(); loaded = true; });

    ASSERT_TRUE (session.service.waitForRequests (2));   // the login, then the contacts
    peer.askForContacts();
    // The pause of 100 is shorter than the reply's delay of 300, so the question meets a running
    // load. The plug-in must still have nothing but its login record.
    juce::Thread::sleep (100);
    EXPECT_EQ (peer.received().size(), 1u);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return loaded.load(); }));
    loader.join();
    // Login, header and list make 3. Answering the question separately from the load would send
    // header and list twice and make 5.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return peer.received().size() == 3; }));
    // Gives a second copy time to arrive before the count is checked again.
    kvtest::pumpFor (100);
    EXPECT_EQ (peer.received().size(), 3u);

    // Asked again outside a load, the list goes out at once.
    peer.askForContacts();
    // The answer adds a header and a list, 3 + 2 = 5, so the list is at index 4.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return peer.received().size() == 5; }));
    EXPECT_EQ (nicksIn (peer.received()[4]), (std::vector<std::string> { "carol", "alice", "bob" }));
}

TEST_F (Contacts, WithoutPluginsNothingIsSentAndFramesOfUnknownLengthCloseTheConnection)
{
    session.users.setContacts (threeContacts());
    EXPECT_EQ (users().GetContacts().size(), 3u);   // no connection: nothing to send

    PluginPeer peer;
    ASSERT_TRUE (peer.connect());
    // The connection has to be counted first, or the wait for 0 below would succeed before the
    // frame had any effect.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return KVIpcServer::getInstance()->getNumConnections() == 1; }));

    // A length that is no record of the link: refused, and the connection goes.
    peer.sendMessage (juce::MemoryBlock (100000, true));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return KVIpcServer::getInstance()->getNumConnections() == 0; }));
}

TEST_F (Contacts, AccessUserByIdAnswersAtOnceAndTheUserFollows)
{
    session.users.addUser (12, FakeUsers::userJson (12, "dave", "Dave"));
    session.users.setContacts (threeContacts());
    users().GetContacts();

    // The current user wins over a contact of the same id; contacts come from the list.
    EXPECT_EQ (users().AccessUserById (1), users().GetSelf());
    EXPECT_EQ (users().AccessUserById (3)->GetUserNik(), "alice");

    // Id 12 is neither the current user nor a contact, so the caller gets an empty record with id
    // 0. The download later fills that same object, so a pointer kept by a caller stays good and
    // shows the user once it has arrived.
    auto* placeholder = users().AccessUserById (12);
    EXPECT_EQ (users().AccessUserById (12), placeholder);
    EXPECT_EQ (placeholder->GetId(), 0);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return downloaded == 1; }));
    EXPECT_EQ (placeholder->GetId(), 12);
    EXPECT_EQ (placeholder->GetUserNik(), "dave");
    EXPECT_EQ (users().AccessUserById (12), placeholder);
    // The lookup made before the download ended did not start another one.
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/users/12").size(), 1u);
}

TEST_F (Contacts, AFailedDownloadLeavesTheEmptyRecordAndIsNotRepeated)
{
    auto* unknown = users().AccessUserById (404);
    // The message comes after a failed download too, so a listener has to look at the record: its
    // id is still 0.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return downloaded == 1; }));
    EXPECT_EQ (unknown->GetId(), 0);
    EXPECT_EQ (unknown->GetUserNik(), "");

    // The empty record stays cached under the id, so asking again gives the same pointer and sends
    // nothing. The pump gives a second request time to show up.
    EXPECT_EQ (users().AccessUserById (404), unknown);
    kvtest::pumpFor (50);
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/users/404").size(), 1u);
}

TEST_F (Contacts, TheManagerWaitsForRunningDownloadsWhenItGoes)
{
    session.service.on ("GET", "/api/users/77", FakeReply::json (FakeUsers::userJson (77, "slow")).after (200));
    users().AccessUserById (77);
    // The login is the first request and the download the second. Waiting for it ensures that the
    // manager is deleted while the reply is still outstanding.
    ASSERT_TRUE (session.service.waitForRequests (2));
    UserInfoManager::deleteInstance();
    kvtest::pumpFor (50);
    // The listener was registered with the deleted manager, and no message from it may arrive
    // afterwards.
    EXPECT_EQ (downloaded, 0);
    // getInstance() makes a new manager, which knows nothing of the login: its own user has an
    // empty nick.
    EXPECT_EQ (UserInfoManager::getInstance()->GetSelf()->GetUserNik(), "");
}

TEST_F (Contacts, GetUsersAsksForTheListedIdsInOneRequest)
{
    session.users.addUser (5, FakeUsers::userJson (5, "bob"));
    session.users.addUser (9, FakeUsers::userJson (9, "eve"));

    // The server has no user 7 and the result simply leaves it out, so positions do not match the
    // ids asked for: found[1] is user 9. Callers must go by each record's id.
    const auto found = users().GetUsers ({ 5, 7, 9 });
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].GetUserNik(), "bob");
    EXPECT_EQ (found[1].GetUserNik(), "eve");

    // An empty list of ids is still sent to the server, as the second request without a "list"
    // value shows below.
    EXPECT_TRUE (users().GetUsers ({}).empty());

    const auto asked = session.service.requestsTo ("GET", "/api/users");
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[0].queryValue ("full_info"), "yes");
    EXPECT_EQ (asked[0].queryValue ("list"), "5,7,9");
    EXPECT_EQ (asked[1].queryValue ("full_info"), "yes");
    EXPECT_FALSE (asked[1].query.count ("list"));

    session.service.on ("GET", "/api/users", FakeReply::withStatus (500));
    EXPECT_TRUE (users().GetUsers ({ 5 }).empty());
}

TEST_F (Contacts, GetUserByIdAndIsOnlineFallBackOnFailure)
{
    session.users.addUser (5, FakeUsers::userJson (5, "bob"));
    session.users.setOnline (5, true);

    EXPECT_EQ (users().GetUserByID (5).GetUserNik(), "bob");
    // GetUserByID() returns the user by value; a failure shows only as id 0.
    EXPECT_EQ (users().GetUserByID (6).GetId(), 0);
    EXPECT_TRUE (users().IsOnline (5));
    EXPECT_FALSE (users().IsOnline (6));

    // The pattern covers the online address of every numeric id. User 5 is still set online, but a
    // reply without the expected field counts as offline.
    session.service.on ("GET", R"(/api/users/(\d+)/online)", FakeReply::json ("{}"));
    EXPECT_FALSE (users().IsOnline (5));
}

TEST_F (Contacts, UpdateVectorCopiesTheManagersRecordsIntoTheCallers)
{
    session.users.setContacts (threeContacts());
    users().GetContacts();

    KVUser knownContact (juce::JSON::parse (R"({"id":7,"user":"stale"})"));
    KVUser stranger (juce::JSON::parse (R"({"id":88,"user":"zed"})"));
    // The list points at the test's own objects, and the null entry must be passed over.
    std::vector<KVUser*> list { &knownContact, &stranger, nullptr };

    // Data flows both ways: for an id the manager knows, its record overwrites the caller's, so
    // "stale" becomes "carol"; for an unknown id the caller's record is taken into the manager and
    // stays as it was.
    users().updateVector (list);
    EXPECT_EQ (knownContact.GetUserNik(), "carol");
    EXPECT_EQ (stranger.GetUserNik(), "zed");

    // The stranger is now cached as a copy: later lookups find it without a download.
    stranger.updateWithNewVarObj (juce::JSON::parse (R"({"id":88,"user":"changed"})"));
    // The caller's object now says "changed", so "zed" proves that the manager does not share it.
    EXPECT_EQ (users().AccessUserById (88)->GetUserNik(), "zed");
    kvtest::pumpFor (50);
    EXPECT_EQ (downloaded, 0);
}

} // namespace ContactsTestFile
