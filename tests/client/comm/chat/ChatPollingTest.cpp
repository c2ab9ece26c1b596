/*
 * Checks how pages of messages travel from the service into a held room and on to the views. The
 * first test runs the merge rule on bare id lists, and the others go through a live chat service
 * whose polls reach a fake server. In most of them a view is registered first and
 * updateWorkspacesRegardingRooms is called next, because that call starts polling for the rooms
 * the registered views show. The tests then pump until the view's recorded calls or the server's
 * request list show the effect. Views live on the test's stack, so they are deregistered before
 * the test returns.
 */
#include "client/comm/chat/ChatSession.h"

#include "client/comm/ChatPollingThreads.h"
#include "platform/KVBroadcastBus.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChatPollingTestFile
{

using kvtest::ChatSession;
using kvtest::RecordingWorkspace;

namespace
{
    // Builds the messages from JSON, the form in which the service sends them, so their ids are
    // read by the same parsing code. Only the id and a fixed text are set, as the merge is checked
    // by id.
    std::vector<KVMessage> messages (const std::vector<juce::int64>& ids)
    {
        std::vector<KVMessage> list;
        for (auto id : ids)
            list.emplace_back (KVJson::parse ("{\"id\":" + juce::String (id) + ",\"message\":\"m\"}"));
        return list;
    }

    // Here room is what is held and page is what has just arrived. The merge changes the list in
    // place, so the result is read back from the list and not from a return value.
    std::vector<juce::int64> merged (const std::vector<juce::int64>& room, const std::vector<juce::int64>& page, bool update)
    {
        auto list = messages (room);
        ChatRoom::mergePage (list, messages (page), update);
        return ChatSession::idsOf (list);
    }

    /** A room record as the room list gives it: with its last message only. */
    juce::String roomWithLastMessage (juce::int64 roomId, juce::int64 messageId)
    {
        // The time grows with the id, so the order by time and the order by id agree: message 70
        // gets 1700000070. It is sent as a string, not as a number.
        return "{\"id\":" + juce::String (roomId) + ",\"type\":\"project\",\"last_message\":{\"id\":" + juce::String (messageId)
             + ",\"message\":\"last\",\"time\":\"" + juce::String (1700000000 + messageId) + "\"}}";
    }
}

TEST (ChatMerge, PagesMergeByIdInServerOrder)
{
    struct Case { const char* what; std::vector<juce::int64> room, page; bool update; std::vector<juce::int64> expected; };
    // With update set, a page is joined on where it shares an id with the room: { 2, 3, 4 } meets
    // { 1, 2, 3 } at 2 and 3, so only 4 is added and 1 stays. { 5, 6, 7 } shares none, and the
    // room is left as it was. Without update, the page goes before the first message held: from {
    // 1, 2, 4 } the room { 3, 4, 5 } takes 1 and 2, while 4 is already there. An empty room takes
    // an update but no older page.
    const Case cases[] = {
        { "empty room takes the page",          {},           { 1, 2, 3 },       true,  { 1, 2, 3 } },
        { "last message kept once",             { 3 },        { 1, 2, 3 },       true,  { 1, 2, 3 } },
        { "new messages appended",              { 1, 2, 3 },  { 1, 2, 3, 4, 5 }, true,  { 1, 2, 3, 4, 5 } },
        { "page moved past the first message",  { 1, 2, 3 },  { 2, 3, 4 },       true,  { 1, 2, 3, 4 } },
        { "page past everything held",          { 1, 2, 3 },  { 5, 6, 7 },       true,  { 1, 2, 3 } },
        { "unchanged page",                     { 1, 2, 3 },  { 1, 2, 3 },       true,  { 1, 2, 3 } },
        { "older page before the first",        { 4, 5 },     { 1, 2, 3 },       false, { 1, 2, 3, 4, 5 } },
        { "older page reaching the first",      { 3, 4 },     { 1, 2, 3 },       false, { 1, 2, 3, 4 } },
        { "older page overlapping the room",    { 3, 4, 5 },  { 1, 2, 4 },       false, { 1, 2, 3, 4, 5 } },
        { "empty older page",                   { 3, 4 },     {},                false, { 3, 4 } },
        { "older page into an empty room",      {},           { 1, 2 },          false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (merged (c.room, c.page, c.update), c.expected);
    }
}

TEST_F (ChatSession, OpenRoomIsPolledAndMergedWithoutDuplicates)
{
    server.addRoom (7, "Mix", "project", { 1, 2 });
    server.addMessages (7, 70);

    // The view's record already holds message 70, and the first page brings it again. This sets up
    // the duplicate that the merge has to drop.
    RecordingWorkspace view (7, "workspace", roomWithLastMessage (7, 70));
    chat().registerWorkspace (&view);
    chat().updateWorkspacesRegardingRooms();

    auto* room = chat().findRoom (7);
    ASSERT_NE (room, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view.count ("hide") >= 1; }));
    EXPECT_EQ (idsOf (room->getMessages()), range (11, 70));   // the last message once, 59 older before it
    EXPECT_EQ (view.lastRoom, room);

    const auto polls = session.service.requestsTo ("GET", "/api/rooms/7/messages");
    ASSERT_FALSE (polls.empty());
    // The date lies beyond the messages on the server, so the page is counted back from the
    // newest. With 70 messages and a limit of 60 it holds ids 11 to 70, which leaves 1 to 10 for
    // the request for older ones below.
    EXPECT_EQ (polls[0].queryValue ("limit"), "60");
    EXPECT_EQ (polls[0].queryValue ("date"), "3000-00-00 00:00:00");

    server.addMessage (7, "new");
    // The 60 messages held and the new one make 61. Polls that appended what the room already has
    // would overshoot this count.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return room->getMessages().size() == 61; }));
    EXPECT_EQ (idsOf (room->getMessages()), range (11, 71));

    // Older messages, once at a time.
    EXPECT_TRUE (chat().needAddingMessages (7));
    // Nothing is pumped between the two calls, so the first page of older messages cannot have
    // been merged yet, and a second request is refused until it has.
    EXPECT_FALSE (chat().needAddingMessages (7));
    // The ten messages left on the server, 1 to 10, go before the 61 held.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return room->getMessages().size() == 71; }));
    EXPECT_EQ (idsOf (room->getMessages()), range (1, 71));
    // Room 99 is not held, so there is nothing to add to and no request is accepted.
    EXPECT_FALSE (chat().needAddingMessages (99));

    chat().deregisterWorkspace (&view);
}

TEST_F (ChatSession, UnchangedRoomHandsNothingOver)
{
    server.addRoom (7, "Mix", "project", { 1 });
    server.addMessages (7, 3);

    RecordingWorkspace view (7, "workspace");
    chat().registerWorkspace (&view);
    chat().updateWorkspacesRegardingRooms();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view.count ("room") == 1; }));

    const auto seen = session.service.requestsTo ("GET", "/api/rooms/7/messages").size();
    // Waiting for three more polls proves that the room was really asked for again. Without that,
    // a count that stays at 1 could just mean that no poll had run.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return session.service.requestsTo ("GET", "/api/rooms/7/messages").size() >= seen + 3; }));
    // The server lists a request before the client has dealt with its reply, so a little more
    // pumping gives a wrongly handed over page time to reach the view.
    kvtest::pumpFor (20);
    EXPECT_EQ (view.count ("room"), 1);
    EXPECT_EQ (chat().findRoom (7)->getMessages().size(), 3u);

    chat().deregisterWorkspace (&view);
}

TEST_F (ChatSession, EmptyRoomStillEndsTheLoading)
{
    server.addRoom (7, "Mix", "project", { 1 });

    RecordingWorkspace view (7, "workspace");
    chat().registerWorkspace (&view);
    chat().updateWorkspacesRegardingRooms();

    // A page with no messages must still reach the view, or its loading indicator would stay up
    // for good.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view.count ("hide") == 1; }));
    EXPECT_TRUE (chat().findRoom (7)->getMessages().empty());

    // A page of older messages is handed over even when there is none.
    EXPECT_TRUE (chat().needAddingMessages (7));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view.count ("hide") == 2; }));
    chat().deregisterWorkspace (&view);
}

TEST_F (ChatSession, PollingEndsWhenNoViewShowsTheRoom)
{
    server.addRoom (7, "Mix", "project", { 1 });
    server.addRoom (8, "Other", "project", { 1 });

    RecordingWorkspace first (7, "workspace"), second (8, "inbox");
    chat().registerWorkspace (&first);
    chat().updateWorkspacesRegardingRooms();
    ASSERT_NE (chat().findRoom (7)->updater, nullptr);
    EXPECT_EQ (chat().getNumPollingThreads(), 1);

    chat().deregisterWorkspace (&first);
    chat().registerWorkspace (&second);
    // Changing the registered views does not by itself move the polling in this test. This call
    // compares the rooms with the views again, stops the updater of room 7 and starts one for room
    // 8.
    chat().updateWorkspacesRegardingRooms();
    // The room lets go of its updater at once, but the thread may still be finishing a request.
    // That is why the thread count is waited for below, while this pointer is checked straight
    // away.
    EXPECT_EQ (chat().findRoom (7)->updater, nullptr);
    ASSERT_NE (chat().findRoom (8)->updater, nullptr);

    // The stopped updater ends and is reaped; the room keeps what it holds.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return chat().getNumPollingThreads() == 1; }));
    // The count is taken after the old thread has been reaped, so no late request can add to it.
    // The 200 ms that follow would fit about four polls at the 50 ms interval.
    const auto polls = session.service.requestsTo ("GET", "/api/rooms/7/messages").size();
    kvtest::pumpFor (200);
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/rooms/7/messages").size(), polls);

    chat().deregisterWorkspace (&second);
}

TEST_F (ChatSession, PageNumbersItDidNotHandOutAreIgnored)
{
    server.addRoom (7, "Mix", "project", { 1 });
    server.addMessages (7, 2);
    RecordingWorkspace view (7, "workspace");
    chat().registerWorkspace (&view);
    // Holds room 7 with its two messages without starting the polling through
    // updateWorkspacesRegardingRooms, so a call recorded by the view could only come from the
    // broadcasts below.
    chat().GetRoomByID (7, true);

    // The texts cover a number that was not handed out, a negative one, a missing one, one too
    // large for 32 bits, words in place of numbers, and the end of an unknown thread. A number
    // taken from a broadcast must be looked up among the pages handed over before it is used.
    for (const char* text : { "UPDATE_MESSAGES_IN_CHAT 7 999", "ADD_MESSAGES_IN_CHAT 7 -4", "ADD_MESSAGES_IN_CHAT 7",
                              "UPDATE_MESSAGES_IN_CHAT 7 140737488355328", "UPDATE_MESSAGES_IN_CHAT x y", "CHAT_THREAD_END 12345" })
        KVBroadcastBus::getInstance().broadcastMessage (text);

    // A real page for a room that is not held is dropped too.
    const auto page = chat().handOverPage (std::make_unique<std::vector<KVMessage>> (1, KVMessage()));
    // This time the number is valid and only the room is unknown, so the page has to be dropped on
    // account of the room.
    KVBroadcastBus::getInstance().broadcastMessage ("UPDATE_MESSAGES_IN_CHAT 77 " + juce::String (page));
    kvtest::pumpFor (50);

    EXPECT_EQ (view.calls.size(), 0);
    EXPECT_EQ (idsOf (chat().findRoom (7)->getMessages()), range (1, 2));
    chat().deregisterWorkspace (&view);
}

} // namespace ChatPollingTestFile
