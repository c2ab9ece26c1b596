#include "client/ui/chat/ChatViewSession.h"

#include "client/net/ServerTask.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewComposeBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ConversationViewTestFile
{

using kvtest::ChatViewSession;
using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    /** A message of a room held by the test: its id, author (participant id) and time. */
    KVMessage message (long long id, long long participant, long long seconds, const juce::String& text = "hi")
    {
        return KVMessage (KVJson::parse ("{\"id\":" + juce::String (id) + ",\"participant_id\":" + juce::String (participant)
                                         + ",\"message\":\"" + text + "\",\"time\":\"" + juce::String (seconds) + "\",\"attachments\":[]}"));
    }

    constexpr long long day = 24 * 3600;
    constexpr long long base = 1425600000;   // March 2015, noon or so
}

TEST_F (ChatViewSession, HeaderNamesTheRoomAndItsMembers)
{
    struct Case { std::initializer_list<long long> users; const char* label; };
    const Case cases[] = {
        { { 1, 2 }, "Mix" },
        { { 1, 2, 3 }, "Mix - 3 members" },
        { { 1 }, "Mix - 1 members" },
    };

    auto& view = makeView();
    for (const auto& c : cases)
    {
        view.toDoAttachToConversation (roomRecord (7, "Mix", "chat", c.users), true);
        EXPECT_EQ (view.getHeaderBar()->getLabel(), c.label);
    }
    EXPECT_EQ (view.getHeaderBar()->getHeight(), 33);
}

TEST_F (ChatViewSession, TwentyMessagesGiveTwentyRowsScrolledToTheLastAndOneReadMark)
{
    server.addRoom (7, "Mix", "chat", { 1, 2, 3 });
    server.addMessages (7, 20);
    server.setUnread (4);

    auto& view = makeView();
    view.toDoAttachToConversation (roomRecord (7, "Mix", "chat", { 1, 2, 3 }), true);
    ASSERT_TRUE (pumpUntil ([&] { return rowsOf (view) == 20; }));
    ASSERT_TRUE (pumpUntil ([&] { return requestsTo ("PUT", "/api/messages/markread") == 1; }));

    // Later polls bring nothing new: no further read mark, the rows stay.
    pumpFor (300);
    EXPECT_EQ (rowsOf (view), 20);
    EXPECT_EQ (requestsTo ("PUT", "/api/messages/markread"), 1);
    EXPECT_EQ (session.service.requestsTo ("PUT", "/api/messages/markread")[0].body, "rooms[0]=7");
    EXPECT_FALSE (view.getLoadingContainer()->isVisible());

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (rowOf (view, i)->message.GetText(), "m" + std::to_string (i + 1));

    // The list ends above the input bar, and its last row is in sight.
    auto* tree = view.getMessageTree();
    EXPECT_EQ (view.getInputBar()->getBounds(), juce::Rectangle<int> (0, 500 - 52, 700, 52));
    EXPECT_EQ (tree->getBottom(), 500 - 52 - 7);
    const auto& viewport = *tree->getViewport();
    EXPECT_GE (viewport.getViewPositionY() + viewport.getViewHeight(), viewport.getViewedComponent()->getHeight() - 1);
    EXPECT_GT (viewport.getViewPositionY(), 0);

    // The receive sound sounds once for the four unread messages.
    const auto sounds = KVSoundNotificationSystem::getInstance()->getRequestedSounds();
    EXPECT_EQ (std::count (sounds.begin(), sounds.end(), (int) KVSoundNotificationSystem::messageReceivedSound), 1);

    kvtest::writeScreenshot (view, "ConversationView");
}

TEST_F (ChatViewSession, DateHeadersAndAuthorChangeMarksFollowTheMessages)
{
    // Participant 101 is the user (user 1), 102 and 103 are others.
    struct Case { long long participant, seconds; bool date, changeBelow; };
    const Case cases[] = {
        { 102, base,              true,  true  },   // first message: a date; the user answers next
        { 101, base + 60,         false, false },   // the user twice in a row
        { 101, base + 120,        false, true  },   // then someone else
        { 102, base + 180,        false, false },   // others among themselves: no mark
        { 103, base + day,        true,  true  },   // a new day, though the same room
        { 101, base + day + 60,   false, false },   // the last row has no mark
    };

    auto& view = makeView();
    const auto record = roomRecord (9, "Band", "chat", { 1, 2, 3 });
    view.toDoAttachToConversation (record, true);
    ChatRoom room (record);
    long long id = 1;
    for (const auto& c : cases)
        room.getMessages().push_back (message (id++, c.participant, c.seconds));
    view.updateRoom (&room);

    ASSERT_EQ (rowsOf (view), (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rowOf (view, i)->dateHeader, cases[i].date);
        EXPECT_EQ (rowOf (view, i)->authorChangeBelow, cases[i].changeBelow);
    }

    // A reply from someone else marks the row that was last.
    room.getMessages().push_back (message (id++, 102, base + day + 120));
    view.updateRoom (&room);
    EXPECT_TRUE (rowOf (view, 5)->authorChangeBelow);
    EXPECT_FALSE (rowOf (view, 6)->authorChangeBelow);

    // Someone who is not a participant sees no marks at all.
    auto& outsider = makeView();
    const auto foreign = roomRecord (10, "Them", "chat", { 2, 3 });
    outsider.toDoAttachToConversation (foreign, true);
    ChatRoom theirs (foreign);
    theirs.getMessages() = { message (1, 102, base), message (2, 103, base + 60), message (3, 102, base + 120) };
    outsider.updateRoom (&theirs);
    ASSERT_EQ (rowsOf (outsider), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (rowOf (outsider, i)->authorChangeBelow);
    EXPECT_FALSE (outsider.getInputBar()->isVisible());   // not a member: no input bar
}

TEST_F (ChatViewSession, OlderMessagesArePutInFrontInOrder)
{
    auto& view = makeView();
    const auto record = roomRecord (9, "Band", "chat", { 1, 2 });
    view.toDoAttachToConversation (record, true);

    ChatRoom room (record);
    room.getMessages() = { message (5, 102, base + 500), message (6, 101, base + 600) };
    view.updateRoom (&room);
    ASSERT_EQ (rowsOf (view), 2);
    EXPECT_TRUE (rowOf (view, 0)->dateHeader);

    auto& list = room.getMessages();
    list.insert (list.begin(), { message (1, 102, base - day), message (2, 102, base + 100), message (3, 101, base + 200),
                                 message (4, 101, base + 300) });
    view.updateRoom (&room);

    ASSERT_EQ (rowsOf (view), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (rowOf (view, i)->message.GetId(), i + 1);
    EXPECT_TRUE (rowOf (view, 0)->dateHeader);    // the room's first message
    EXPECT_TRUE (rowOf (view, 1)->dateHeader);    // a new day
    EXPECT_FALSE (rowOf (view, 4)->dateHeader);   // the former first row: same day as before it
    EXPECT_TRUE (rowOf (view, 1)->authorChangeBelow);
    EXPECT_TRUE (rowOf (view, 3)->authorChangeBelow);
    EXPECT_TRUE (rowOf (view, 0)->loadOlderOnShow);
    EXPECT_FALSE (rowOf (view, 4)->loadOlderOnShow);
}

TEST_F (ChatViewSession, MessageHeightsFollowTheBubbleRule)
{
    struct Case { float text; bool change, otherAuthor, date; int attachments; int height; };
    const Case cases[] = {
        { 0.0f,  false, false, false, 0, 20 },       // no text: the layout plus 20
        { 17.5f, false, false, false, 0, 37 },
        { 0.0f,  false, true,  false, 0, 50 },       // another's short message: at least 50
        { 0.0f,  false, true,  true,  0, 83 },       // with a date: 83
        { 17.0f, false, true,  false, 0, 56 },
        { 17.0f, true,  false, false, 0, 43 },       // the gap under an author change
        { 17.0f, false, false, false, 3, 37 + 13 + 129 },
        { 17.0f, false, true,  true,  1, 37 + 19 + 56 + 33 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChatTreeViewItem::heightFor (c.text, c.change, c.otherAuthor, c.date, c.attachments), c.height);
}

TEST_F (ChatViewSession, ChipsFlowIntoRowsOfForty)
{
    struct Case { std::vector<int> widths; int stripWidth; std::vector<juce::Point<int>> places; int height; };
    const Case cases[] = {
        { { 100, 120, 90 }, 300, { { 0, 0 }, { 100, 0 }, { 0, 40 } }, 80 },
        { { 400 }, 300, { { 0, 40 } }, 80 },   // wider than the strip: the second row
        { {}, 300, {}, 0 },
    };
    for (const auto& c : cases)
    {
        int height = -1;
        EXPECT_EQ (KVCTWVIBAttachmentView::flow (c.widths, c.stripWidth, height), c.places);
        EXPECT_EQ (height, c.height);
    }
}

TEST_F (ChatViewSession, HeaderButtonsTakeTheirPlacesFromTheRight)
{
    KVCTWorkspaceViewHeaderBar bar;
    bar.setSize (400, 33);
    EXPECT_EQ (bar.getButton ("fileButton")->getX(), 400 - 33);
    EXPECT_EQ (bar.getButton ("playButton")->getX(), 400 - 66);
    EXPECT_EQ (bar.getButton ("tarvoButton")->getX(), 400 - 99);
    EXPECT_EQ (bar.getTitleLabel().getWidth(), 400 - 99);

    bar.enableButton ("fileButton", false);
    EXPECT_EQ (bar.getButton ("playButton")->getX(), 400 - 33);
    EXPECT_EQ (bar.getButton ("tarvoButton")->getX(), 400 - 66);
}

TEST_F (ChatViewSession, NewConversationShowsItsRecipients)
{
    auto* bob = user (2, "bob", "Bob", "Brown");
    auto* cy = user (3, "cy", "Cy", "Clark");
    int picks = 0;
    KVChatHooks::setRecipientPicker ([&]() -> std::optional<std::vector<KVUser*>>
    {
        ++picks;
        return std::vector<KVUser*> { bob, cy, bob };
    });

    auto& view = makeView();
    view.toDoNewMessage ({});
    EXPECT_EQ (view.getHeaderBar()->getLabel(), "New message");
    EXPECT_TRUE (view.getComposeBar()->isVisible());
    EXPECT_EQ (view.getComposeBar()->getBounds(), juce::Rectangle<int> (0, 34, 700, 45));

    view.buttonClicked (&view.getComposeBar()->getPlusButton());
    EXPECT_EQ (picks, 1);
    ASSERT_EQ (view.getDialogUsers().size(), 2u);   // the same user twice is one recipient
    ASSERT_EQ (view.getDialogUserComponents().size(), 2);

    // Chips at x = 5 and after the first one's width plus 24, 32 high at y = 6.
    auto* first = view.getDialogUserComponents()[0];
    auto* second = view.getDialogUserComponents()[1];
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (5, 6, first->getTextWidth() + 13 + 19, 32));
    EXPECT_EQ (second->getX(), 5 + first->getTextWidth() + 13 + 24);

    // Removing one of two chips leaves the single recipient without a chip.
    view.deleteRecipientsFromComponent (first);
    EXPECT_EQ (view.getDialogUsers().size(), 1u);
    EXPECT_EQ (view.getDialogUsers()[0]->GetId(), 3);
    EXPECT_EQ (view.getDialogUserComponents().size(), 0);
}

TEST_F (ChatViewSession, ASecondViewOfTheRoomMirrorsTextAndChips)
{
    server.addRoom (7, "Mix", "chat", { 1, 2 });
    server.addMessage (7, "hello");
    const auto record = roomRecord (7, "Mix", "chat", { 1, 2 });

    auto& a = makeView();
    auto& b = makeView();
    a.toDoAttachToConversation (record, true);
    b.toDoAttachToConversation (record, true);

    a.getInputBar()->getTextEditor().setText ("draft", true);   // the editor tells its listeners on the message thread
    EXPECT_TRUE (pumpUntil ([&] { return b.getInputBar()->getTextEditor().getText() == "draft"; }));

    const auto file = writeFile ("take1.wav");
    a.filesDropped ({ file.getFullPathName() }, 10, 10);
    ASSERT_EQ (a.getInputBar()->getAttachmentView().getChips().size(), 1);
    ASSERT_EQ (b.getInputBar()->getAttachmentView().getChips().size(), 1);
    EXPECT_EQ (&b.getInputBar()->getAttachmentView().getChips()[0]->getFile(),
               &a.getInputBar()->getAttachmentView().getChips()[0]->getFile());

    ASSERT_TRUE (pumpUntil ([&] { return a.getInputBar()->getAttachmentView().getChips()[0]->getFile().uploaded; }));

    // A view opened later shows the pending text and chip too.
    auto& c = makeView();
    c.toDoAttachToConversation (record, true);
    EXPECT_EQ (c.getInputBar()->getTextEditor().getText(), "draft");
    EXPECT_EQ (c.getInputBar()->getAttachmentView().getChips().size(), 1);
}

TEST_F (ChatViewSession, ATaskOfAMessageRowFindsNoRowOnceTheConversationViewIsGone)
{
    server.addRoom (7, "Mix", "chat", { 1, 2 });
    server.addMessages (7, 1);
    auto& view = makeView();
    view.toDoAttachToConversation (roomRecord (7, "Mix", "chat", { 1, 2 }), true);
    ASSERT_TRUE (pumpUntil ([&] { return rowsOf (view) == 1; }));

    // A pull started from the row's attachment outlives the row when the view closes.
    struct RowTask : public ServerTask
    {
        explicit RowTask (ChatRowReference row) : ServerTask ("row task", downloadProgress, std::move (row), {}, -1) {}
        void abort() override {}
    } task (rowOf (view, 0));
    EXPECT_EQ (task.getChatItem(), rowOf (view, 0));

    views.clear();
    EXPECT_EQ (task.getChatItem(), nullptr);
}

} // namespace ConversationViewTestFile
