/*
 * Sets up and takes down what a conversation view needs to run in a test. The constructor resets
 * the process-wide managers and shortens their intervals, then SetUp adds users and logs in. A
 * test makes views, feeds them through the fake server or with hand-built records, and waits with
 * pumpUntil while the message thread runs. The destructor goes the other way in a fixed order:
 * views, workers, managers, then the usual intervals.
 */
#pragma once

// A logged-in client session for the chat views: the fake service's chat, people and project
// paths, rooms polled every 50 ms, alerts recorded, hooks at their stand-ins, and conversation
// views on the desktop (under Xvfb). Everything the views started has ended when it closes.

#include "client/comm/ChatManager.h"
#include "client/comm/ChatRoom.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/TaskPanel.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/invites/KVITSentReceivedView.h"
#include "client/ui/chat/messages/ChatTreeViewItem.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeChat.h"
#include "support/client/FakeMembers.h"
#include "support/client/FakeProjects.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>

namespace kvtest
{
    struct ChatViewSession : public ::testing::Test
    {
        ChatViewSession()
        {
            // These are shared by the whole process, so whatever an earlier test left must go
            // before this one starts.
            ChatManager::deleteInstance();
            ChatManager::setPollInterval (50);
            InvitesUpdateThread::setInterval (20);
            KVChatHooks::reset();
        }

        void SetUp() override
        {
            // The other users exist on the fake service before ann logs in as user 1, the id that
            // the room records use for the person at the client.
            session.users.addUser (2, FakeUsers::userJson (2, "bob", "Bob", "Brown"));
            session.users.addUser (3, FakeUsers::userJson (3, "cy", "Cy", "Clark"));
            ASSERT_TRUE (session.logIn ("ann", 1));
            server.serveUploads();
        }

        ~ChatViewSession() override
        {
            // Views go first, while the managers and workers they use still exist.
            views.clear();
            // Every worker reports its end through the message thread before the services go.
            pumpUntil ([] { auto* w = KVChatWorkers::getInstanceWithoutCreating(); return w == nullptr || w->getNumThreads() == 0; }, 10000);
            KVChatWorkers::deleteInstance();
            // Lets messages that are already queued be delivered before the managers they may
            // concern are deleted.
            pumpFor (20);
            ChatManager::deleteInstance();
            ProjectManager::deleteInstance();
            pumpFor (20);
            TaskPanel::deleteInstance();
            ChatManager::setPollInterval (1000);
            InvitesUpdateThread::setInterval (1000);
            KVChatHooks::reset();
        }

        /** A view on the desktop, of the kind given. */
        KVChatTabWorkspaceView& makeView (const juce::String& kind = "wnd", int w = 700, int h = 500)
        {
            // The fixture owns the view, so the returned reference is good until views is cleared.
            // Kind and size are set before execute() starts it.
            auto* view = views.add (new KVChatTabWorkspaceView());
            view->type = kind;
            view->setSize (w, h);
            view->addToDesktop (0);
            view->setVisible (true);
            view->execute();
            return *view;
        }

        /** A user record of the test (the views keep pointers to it). */
        KVUser* user (long long id, const std::string& nick, const std::string& first = "", const std::string& last = "")
        {
            return people.add (new KVUser (KVJson::parse (FakeUsers::userJson (id, nick, first, last))));
        }

        // A participant's id is 100 plus the user id: users 1 and 2 become participants 101 and
        // 102, the numbers to use as message authors. The title goes into the JSON as it is, so it
        // must not contain quotes or backslashes.
        static KVConversation roomRecord (long long id, const juce::String& title, const juce::String& type,
                                          std::initializer_list<long long> userIds)
        {
            juce::String participants;
            for (auto u : userIds)
                participants << (participants.isEmpty() ? "" : ",") << "{\"id\":" << (100 + u) << ",\"user_id\":" << u << "}";
            return KVConversation (KVJson::parse ("{\"id\":" + juce::String (id) + ",\"title\":\"" + title + "\",\"type\":\"" + type
                                                  + "\",\"participants\":[" + participants + "]}"));
        }

        static int rowsOf (KVChatTabWorkspaceView& view)
        {
            // Gives 0 while the tree has no root yet, so a test can poll this from the start.
            return view.getRootItem() != nullptr ? view.getRootItem()->getNumSubItems() : 0;
        }

        static ChatTreeViewItem* rowOf (KVChatTabWorkspaceView& view, int i)
        {
            // The cast is unchecked and the root must exist, so call this with an index below
            // rowsOf().
            return static_cast<ChatTreeViewItem*> (view.getRootItem()->getSubItem (i));
        }

        juce::File writeFile (const juce::String& name, const juce::String& text = "bytes")
        {
            auto file = session.home().getChildFile ("files").getChildFile (name);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
            return file;
        }

        int requestsTo (const std::string& method, const std::string& path) const
        {
            return (int) session.service.requestsTo (method, path).size();
        }

        // Declared first because the fakes below take its service, and destroyed last for the same
        // reason.
        ClientSession session;
        FakeChat server { session.service };
        FakeMembers members { session.service };
        FakeProjects projects { session.service };
        RecordedAlerts alerts;
        // Stands before views so that it is destroyed after them, since they keep pointers to
        // these records.
        juce::OwnedArray<KVUser> people;
        juce::OwnedArray<KVChatTabWorkspaceView> views;
    };
}
