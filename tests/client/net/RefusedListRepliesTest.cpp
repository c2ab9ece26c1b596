// Every list the client keeps from the service, against replies that come with status 200 but
// are no list: a captive portal's page, text nested too deep, an empty body, an error object.
// Each keeps what it had and its caller gets the failed call's answer; a real empty list is
// data and replaces. Real HTTP on loopback through the fake service.

#include "client/comm/ChatManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "support/client/ClientSession.h"
#include "support/client/RepliesThatAreNoList.h"
#include "support/client/FakeUsers.h"

#include <gtest/gtest.h>

#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RefusedListRepliesTestFile
{

namespace
{
    /** One list the client keeps: where the service serves it, a reply with one element,
        the refresh, how many elements the client now holds, and whether the service's empty
        list empties it (an empty page of older messages adds none and changes nothing). */
    struct KeptList
    {
        const char* name;
        std::string path;
        std::string oneElement;
        std::function<void()> refresh;
        std::function<size_t()> held;
        bool emptyListEmpties;
    };

    struct RefusedListReplies : public ::testing::Test
    {
        void SetUp() override
        {
            ChatManager::deleteInstance();
            ASSERT_TRUE (session.logIn ("jdoe", 1));
        }

        void TearDown() override { ChatManager::deleteInstance(); }

        std::vector<KeptList> lists()
        {
            auto* users = UserInfoManager::getInstance();
            auto* chat = ChatManager::getInstance();

            return {
                { "contacts", "/api/users/contacts", "[" + FakeUsers::userJson (7, "carol") + "]",
                  [users] { users->GetContacts(); },
                  [users] { return users->AccessContactList().size(); }, true },
                { "chat rooms", "/api/rooms", R"([{"id":7,"title":"Mix","type":"project"}])",
                  [chat] { chat->GetRooms (true); },
                  [chat] { return chat->GetRooms (false).size(); }, true },
                { "a room's messages", "/api/rooms/7/messages", R"([{"id":1,"message":"hello","date":"2026-01-02 10:00:00"}])",
                  [this, chat] { chat->GetPrevMessages (7, messages, 20, nullptr); },
                  [this] { return messages.size(); }, false },
            };
        }

        kvtest::ClientSession session;
        std::vector<KVMessage> messages;
    };
}

TEST_F (RefusedListReplies, AReplyThatIsNoListKeepsEachListAndAnEmptyListEmptiesIt)
{
    for (const auto& list : lists())
    {
        SCOPED_TRACE (list.name);
        session.service.on ("GET", list.path, FakeReply::json (list.oneElement));
        list.refresh();
        ASSERT_EQ (list.held(), 1u);

        for (const auto& bad : kvtest::repliesThatAreNoList())
        {
            SCOPED_TRACE (bad.what);
            session.service.on ("GET", list.path, bad.reply);
            const auto requests = session.service.requestsTo ("GET", list.path).size();

            list.refresh();
            EXPECT_EQ (list.held(), 1u) << "the list was replaced by a reply that is none";
            EXPECT_GT (session.service.requestsTo ("GET", list.path).size(), requests);
        }

        // The service's own empty list empties it.
        session.service.on ("GET", list.path, FakeReply::json ("[]"));
        list.refresh();
        EXPECT_EQ (list.held(), list.emptyListEmpties ? 0u : 1u);
    }
}

} // namespace RefusedListRepliesTestFile
