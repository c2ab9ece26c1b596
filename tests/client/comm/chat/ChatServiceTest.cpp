/*
 * Checks the direct calls of the chat service: what each one sends, what it makes of the reply,
 * and what it keeps for later. The fake server is filled first, then a call is made and its result
 * is compared along with the requests the server recorded, which also shows when a call was
 * answered without the network. These calls return their results directly, so nothing here needs
 * pumping. The last test works mostly on state kept in the client: registered views, pending
 * messages and the cached room list.
 */
#include "client/comm/chat/ChatSession.h"

#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/model/records/KVUser.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChatServiceTestFile
{

using kvtest::ChatSession;
using kvtest::RecordingWorkspace;

TEST_F (ChatSession, RoomListIsFetchedAgainOnlyWhenItChanged)
{
    server.addRoom (7, "Mix", "project", { 1, 2 });
    server.addMessage (7, "hello");

    const auto first = chat().GetRooms (true);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].GetId(), 7);
    // The server's room record carries the last message, so a listed room has one message before
    // its messages are asked for.
    ASSERT_EQ (first[0].GetMessages().size(), 1u);
    EXPECT_EQ (first[0].GetMessages()[0].GetText(), "hello");

    EXPECT_TRUE (chat().GetRooms (true).empty());          // same reply text
    EXPECT_EQ (chat().GetRooms (false).size(), 1u);        // the cached list, no request
    // Both refreshing calls went to the server, and the unchanged second reply gave an empty list.
    // An empty result therefore means "nothing new" here and not "no rooms", as the cached list
    // still has one.
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/rooms").size(), 2u);
}

TEST_F (ChatSession, RoomRequestsCarryTheirFormsAndQueries)
{
    const auto created = chat().CreateRoom ("Band & Co", "private");
    // The fake server gives the created room the id 500, and the rest of the test works on that
    // room.
    EXPECT_EQ (created.GetId(), 500);
    EXPECT_EQ (created.GetTitle(), "Band & Co");
    ASSERT_EQ (session.service.requestsTo ("POST", "/api/rooms").size(), 1u);
    // The ampersand in the title is sent as %26. Left as it is, it would end the title field and
    // start another.
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/rooms")[0].body, "title=Band%20%26%20Co&type=private");

    EXPECT_TRUE (chat().AddParticipant (500, 3));
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/rooms/500/participants")[0].body, "user=3");
    // No room 404 was made, so the server refuses and the call reports it by its result.
    EXPECT_FALSE (chat().AddParticipant (404, 3));
    ASSERT_EQ (chat().GetRoomParticipants (500).size(), 1u);
    EXPECT_EQ (chat().GetRoomParticipants (500)[0].GetUserId(), 3);

    server.addMessages (500, 3);
    EXPECT_EQ (chat().GetLastMessage (500).GetText(), "m3");
    // Only one message is asked for, since the newest one is all the call needs.
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/rooms/500/messages").back().queryValue ("limit"), "1");

    std::vector<KVMessage> list;
    chat().GetMessages (500, list);
    EXPECT_EQ (idsOf (list), range (1, 3));
    server.addMessage (500, "later");
    // The list is passed in again with three messages in it, and the call adds what is newer
    // instead of filling it from the start.
    chat().GetMessages (500, list);
    EXPECT_EQ (idsOf (list), range (1, 4));
    // The second request was dated by the last message held at that time. This was list[2], the
    // third one, as list[3] only came with the reply.
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/rooms/500/messages").back().queryValue ("date"), list[2].GetStrDateTime());

    server.setUnread (4);
    EXPECT_EQ (chat().reqUnreadMessCount(), 4);

    chat().markRoomsAsReaded ({});
    // An empty list of rooms leaves nothing to mark, so no request is made at all.
    EXPECT_TRUE (session.service.requestsTo ("PUT", "/api/messages/markread").empty());
    chat().markRoomsAsReaded ({ 4, 9 });
    ASSERT_EQ (session.service.requestsTo ("PUT", "/api/messages/markread").size(), 1u);
    // Each room id gets its own indexed field, counted from 0 in the order given.
    EXPECT_EQ (session.service.requestsTo ("PUT", "/api/messages/markread")[0].body, "rooms[0]=4&rooms[1]=9");

    EXPECT_THROW (chat().RemoveParticipantWithID (500, 3), std::runtime_error);
}

TEST_F (ChatSession, OnlyAnAcceptedReplyCountsAsSent)
{
    server.addRoom (7, "Mix", "project", { 1 });

    struct Case { const char* reply; int status; bool sent; };
    // Status 200 alone does not count as sent. An error, an errors list, success set to false, a
    // bare false or 0, and text that is not JSON all mean that the message was refused, while an
    // empty array, true or 17 pass. In the last row the body looks like a stored message, but the
    // status 500 decides.
    const Case cases[] = {
        { "", 200, true },                                   // the new message
        { R"({"error":"room closed"})", 200, false },
        { R"({"errors":["too long"]})", 200, false },
        { R"({"success":false})", 200, false },
        { R"({"success":true})", 200, true },
        { "[]", 200, true },
        { "true", 200, true },
        { "false", 200, false },
        { "0", 200, false },
        { "17", 200, true },
        { "not json", 200, false },
        { R"({"id":3})", 500, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        // The reply is set anew in each round, so no row depends on the one before it.
        server.setSendReply (c.reply, c.status);
        EXPECT_EQ (chat().SendMessage ("hi there", 7, "3,4"), c.sent);
    }

    // The comma between the attachment ids is encoded as %2C, so the whole list travels as one
    // field.
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/rooms/7/messages")[0].body, "message=hi%20there&attachments=3%2C4");
}

TEST_F (ChatSession, FailedRequestsGiveEmptyResults)
{
    session.service.on ("*", "/api/rooms.*", FakeReply::withStatus (500));
    // The body is not JSON either, so these calls meet a failing status and an unreadable reply
    // together.
    session.service.on ("*", "/api/messages.*", FakeReply::text ("<html>", 502));

    EXPECT_TRUE (chat().GetRooms (true).empty());
    // An id of 0 marks the empty record that a failed call returns, so callers can tell it from a
    // real room.
    EXPECT_EQ (chat().CreateRoom ("x", "").GetId(), 0);
    EXPECT_EQ (chat().GetRoomByID (7, true).GetId(), 0);
    // The failed lookup above asked for a refresh, which holds a room when it succeeds. After a
    // failure no empty room may be left behind.
    EXPECT_EQ (chat().getNumRooms(), 0);
    EXPECT_TRUE (chat().GetMessages (7).empty());
    EXPECT_EQ (chat().GetLastMessage (7).GetId(), 0);
    EXPECT_TRUE (chat().GetAttachments (7).empty());
    EXPECT_EQ (chat().reqUnreadMessCount(), 0);
    EXPECT_FALSE (chat().SendMessage ("x", 7, ""));
}

TEST_F (ChatSession, RoomLookupWithRefreshHoldsTheRoom)
{
    server.addRoom (7, "Mix", "project", { 1, 2 });
    server.addMessages (7, 2);

    EXPECT_EQ (chat().GetRoomByID (7, false).GetTitle(), "Mix");   // not held: asked
    ASSERT_NE (chat().findRoom (7), nullptr);
    EXPECT_EQ (idsOf (chat().findRoom (7)->getMessages()), range (1, 2));

    chat().GetRoomByID (7, false);
    // The second lookup is answered from the held room, so the count stays at the one request made
    // by the first.
    EXPECT_EQ (session.service.requestsTo ("GET", "/api/rooms/7").size(), 1u);

    server.addMessage (7, "third");
    chat().GetRoomByID (7, true);
    // The refresh updates the held room in place and does not add a second one with the same id.
    EXPECT_EQ (chat().getNumRooms(), 1);
    EXPECT_EQ (chat().findRoom (7)->getMessages().size(), 2u);   // a held room keeps its messages
}

TEST_F (ChatSession, ViewsPendingMessagesAndRoomSearch)
{
    RecordingWorkspace browse (0, "brows"), workspace (7, "workspace"), inbox (8, "inbox");
    chat().registerWorkspace (&browse);
    chat().registerWorkspace (&workspace);
    chat().registerWorkspace (&inbox);
    // Registering the view again moves it, which gives the order browse, inbox, workspace.
    chat().registerWorkspace (&workspace);
    EXPECT_EQ (chat().getGeneralWorkspace(), &inbox);   // re-registered views go to the end

    // Without a room there is nothing a message could belong to, so none is made.
    EXPECT_EQ (chat().updateMessage (nullptr, 0, "x"), nullptr);
    auto* pending = chat().updateMessage (&browse, 7, "draft");
    ASSERT_NE (pending, nullptr);
    EXPECT_EQ (pending->text, "draft");
    // The view passed in as the source of the text is not told about its own change.
    EXPECT_EQ (browse.count ("message"), 0);
    // This view was registered twice and is told once, so the second registration replaced the
    // first.
    EXPECT_EQ (workspace.count ("message"), 1);
    // The inbox shows room 8 and is still told of a message for room 7: pending messages go to the
    // other views whatever room they show.
    EXPECT_EQ (inbox.count ("message"), 1);
    // Room 7 already has a pending message, so that one is returned and the new text is dropped.
    EXPECT_EQ (chat().updateMessage (nullptr, 7, "ignored"), pending);
    EXPECT_EQ (pending->text, "draft");

    auto* file = pending->createAttachment ("/tmp/a.wav");
    KVChatWorkspaceMessage other (9);
    auto* foreign = other.createAttachment ("/tmp/b.wav");
    // The attachment belongs to another message. Erasing it here must leave this message's own
    // list alone, which still has one entry afterwards.
    pending->eraseAttachment (foreign);
    EXPECT_EQ (pending->getAttachments().size(), 1);
    pending->eraseAttachment (file);
    EXPECT_EQ (pending->getAttachments().size(), 0);

    chat().deregisterWorkspace (&browse);
    chat().deregisterWorkspace (&workspace);
    chat().deregisterWorkspace (&inbox);

    // Rooms 3, 5 and 6 have the same two users, but 5 is a project room and 6 comes later in the
    // list. Room 4 adds a third user. The searches below have to choose among them.
    server.addRoom (3, "AB", "private", { 2, 1 });
    server.addRoom (4, "ABC", "private", { 1, 2, 3 });
    server.addRoom (5, "AB project", "project", { 1, 2 });
    server.addRoom (6, "BA later", "private", { 1, 2 });
    chat().GetRooms (true);

    KVUser bob (KVJson::parse (juce::String (FakeUsers::userJson (2, "bob"))));
    KVUser ann (KVJson::parse (juce::String (FakeUsers::userJson (1, "ann"))));
    KVUser carl (KVJson::parse (juce::String (FakeUsers::userJson (3, "carl"))));

    // The room lists its users as 2, 1 and the search gives 1, 2, so the order plays no part. Room
    // 6 would fit as well, but room 3 is found first.
    EXPECT_EQ (chat().findRoomWithUsers ({ &ann, &bob }).GetId(), 3);
    EXPECT_EQ (chat().findRoomWithUsers ({ &bob, &carl, &ann }).GetId(), 4);
    // User 3 is in room 4 together with two others. A room matches only when its users are exactly
    // the ones given.
    EXPECT_EQ (chat().findRoomWithUsers ({ &carl }).GetId(), 0);

    const auto* privateRoom = chat().findRoomAsPrivateWithUser (&bob);
    ASSERT_NE (privateRoom, nullptr);
    EXPECT_EQ (privateRoom->GetId(), 3);
    // The only private room with this user has three people in it, so it does not count as a
    // private talk between two.
    EXPECT_EQ (chat().findRoomAsPrivateWithUser (&carl), nullptr);
}

} // namespace ChatServiceTestFile
