/*
 * Gives the chat tests a common fixture and a view that can be registered with the chat service.
 * The service is a single shared object, so the fixture deletes it before and after each test, and
 * no rooms, views or polling threads pass from one test to the next. Tests reach it through
 * chat(), fill the fake server through server, and read the view's recorded calls to see what the
 * service told it.
 */
#pragma once

// A logged-in client session with the fake service's chat paths, a fresh chat service that
// polls rooms every 50 ms, and conversation views that record what the service tells them.

#include "client/comm/ChatManager.h"
#include "client/comm/ChatRoom.h"
#include "client/comm/KVChatWorkspace.h"
#include "client/model/KVJson.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeChat.h"

#include <gtest/gtest.h>

namespace kvtest
{
    struct RecordingWorkspace : public KVChatWorkspace
    {
        RecordingWorkspace (juce::int64 roomId, const juce::String& kind, const juce::String& roomJson = {})
        {
            // When a room record is given it is used as it stands, and roomId is then not looked
            // at, so the two should name the same room. Without one, the record holds only the id.
            room = KVConversation (KVJson::parse (roomJson.isNotEmpty() ? roomJson : "{\"id\":" + juce::String (roomId) + "}"));
            type = kind;
        }

        void hideLoadingIndicator() override                      { calls.add ("hide"); }
        void eraseTask (ChatFileDownloaderTask*) override          { calls.add ("eraseTask"); }
        void completePullTask (ProjectPushPullTask*) override      { calls.add ("pull"); }
        void addTask (ChatFileDownloaderTask*) override            { calls.add ("addTask"); }
        void updateMessage (KVChatWorkspaceMessage*) override      { calls.add ("message"); }
        // Keeps the address only. The room belongs to the chat service and must not be used after
        // that has been deleted.
        void updateRoom (ChatRoom* r) override                     { calls.add ("room"); lastRoom = r; }

        int count (const juce::String& call) const
        {
            int n = 0;
            for (const auto& c : calls)
                n += c == call ? 1 : 0;
            return n;
        }

        juce::StringArray calls;
        ChatRoom* lastRoom = nullptr;
    };

    struct ChatSession : public ::testing::Test
    {
        ChatSession()
        {
            ChatManager::deleteInstance();
            // Set before a test can make the new service through chat().
            ChatManager::setPollInterval (50);
        }

        void SetUp() override
        {
            // Logging in happens here and not in the constructor, because a fatal assertion can
            // stop a test from SetUp but cannot be used in a constructor.
            ASSERT_TRUE (session.logIn ("ann", 1));
        }

        ~ChatSession() override
        {
            // A destructor's body runs before the members go, so the service is deleted while the
            // session and the fake server it talks to still exist.
            ChatManager::deleteInstance();
            ChatManager::setPollInterval (1000);
        }

        static ChatManager& chat()   { return *ChatManager::getInstance(); }

        static std::vector<juce::int64> idsOf (const std::vector<KVMessage>& messages)
        {
            std::vector<juce::int64> ids;
            for (const auto& m : messages)
                ids.push_back (m.GetId());
            return ids;
        }

        static std::vector<juce::int64> range (juce::int64 first, juce::int64 last)
        {
            std::vector<juce::int64> ids;
            for (auto id = first; id <= last; ++id)
                ids.push_back (id);
            return ids;
        }

        ClientSession session;
        // Built on the service inside session, so it has to be declared after it.
        FakeChat server { session.service };
    };
}
