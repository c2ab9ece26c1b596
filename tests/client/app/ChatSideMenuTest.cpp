// The chat side menu's two lists of conversations, and the side menu of a room's attachments.

#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"
#include "client/comm/ChatManager.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"
#include "support/KVTestUtils.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeChat.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChatSideMenuTestFile
{

namespace
{
    KVConversation room (juce::int64 id, const juce::String& type)
    {
        return KVConversation (juce::JSON::parse ("{\"id\":" + juce::String (id) + ",\"type\":\"" + type + "\"}"));
    }

    juce::Array<juce::int64> idsOf (const juce::OwnedArray<KVLWMenuForMessagesButton>& list)
    {
        juce::Array<juce::int64> ids;
        for (auto* b : list)
            ids.add (b->getConversation().GetId());
        return ids;
    }

    struct ChatSideMenu : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("demo", 1));
            menu = KVLWMenuForMessagesComponent::getInstance();
            menu->setSize (200, 400);
        }
        void TearDown() override { KVLWMenuForMessagesComponent::deleteInstance(); }

        kvtest::ClientSession session;
        KVLWMenuForMessagesComponent* menu = nullptr;
    };
}

TEST_F (ChatSideMenu, AnEleventhProjectPushesTheOldestOutAndRecentsStayAlone)
{
    menu->addButton (room (500, "private"));
    for (int i = 1; i <= 11; ++i)
        menu->addButton (room (i, "project"));

    EXPECT_EQ (menu->getProjects().size(), 10);
    EXPECT_EQ (menu->getProjects().getFirst()->getConversation().GetId(), 11);
    EXPECT_FALSE (idsOf (menu->getProjects()).contains (1));
    EXPECT_EQ (idsOf (menu->getRecents()), juce::Array<juce::int64> ({ 500 }));
    EXPECT_EQ (menu->getSelectedButton(), menu->getProjects().getFirst());
    EXPECT_EQ (menu->getProjects()[3]->getBounds(), juce::Rectangle<int> (0, 90, menu->getProjects()[3]->getWidth(), 30));
}

TEST_F (ChatSideMenu, AKnownConversationTradesPlacesWithTheFirst)
{
    for (int i = 1; i <= 4; ++i)
        menu->addButton (room (i, "private"));
    EXPECT_EQ (idsOf (menu->getRecents()), juce::Array<juce::int64> ({ 4, 3, 2, 1 }));

    auto* again = menu->addButton (room (2, "private"));
    EXPECT_EQ (idsOf (menu->getRecents()), juce::Array<juce::int64> ({ 2, 3, 4, 1 }));
    EXPECT_TRUE (again->isSelected());
    int selected = 0;
    for (auto* b : menu->getRecents())
        selected += b->isSelected() ? 1 : 0;
    EXPECT_EQ (selected, 1);

    menu->hide();
    EXPECT_EQ (menu->getSelectedButton(), nullptr);
    EXPECT_FALSE (again->isSelected());
}

//==============================================================================
namespace
{
    // The attachments view of a room, watched by the file-view menu the way a conversation view
    // inside a chat tab registers it.
    struct FileViewMenu : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("demo", 1));
            chat.addRoom (5, "Band", "project", { 1, 2 });
            chat.addRoom (6, "Talk", "chat", { 1, 2 });
            menu = KVLaunchWindowWorkspaceFileViewMenu::getInstance();
            // The views are watched while they show on the screen.
            holder.setSize (600, 400);
            holder.addToDesktop (0);
            holder.setVisible (true);
            holder.addChildComponent (menu);
            menu->setBounds (0, 0, 150, 400);
        }

        void TearDown() override
        {
            views.clear();
            delete KVLaunchWindowWorkspaceFileViewMenu::getInstanceWithoutCreating();
            ChatManager::deleteInstance();
        }

        KVChatTabWorkspaceFileView& view (juce::int64 roomId)
        {
            auto* v = views.add (new KVChatTabWorkspaceFileView());
            v->setRoomID (roomId);
            holder.addChildComponent (v);
            menu->RegisterWorkspaceView (v);
            return *v;
        }

        kvtest::ClientSession session;
        FakeChat chat { session.service };
        juce::Component holder;
        juce::OwnedArray<KVChatTabWorkspaceFileView> views;
        KVLaunchWindowWorkspaceFileViewMenu* menu = nullptr;
    };
}

TEST_F (FileViewMenu, AVisibleViewOfAKnownRoomShowsTheMenuWithBranchesOnlyForAProject)
{
    auto& project = view (5);
    auto& talk = view (6);
    auto& unknown = view (99);
    EXPECT_TRUE (menu->WorkspaceViewIsRegistered (&project));
    EXPECT_FALSE (menu->isVisible());

    project.setVisible (true);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_EQ (menu->getCurrentView(), &project);
    EXPECT_TRUE (menu->getBranchesButton().isVisible());
    EXPECT_TRUE (menu->getAttachmentsButton().isSelected());
    EXPECT_EQ (menu->getAttachmentsButton().getBounds(), juce::Rectangle<int> (0, 33, 150, 33));
    EXPECT_EQ (menu->getBranchesButton().getBounds(), juce::Rectangle<int> (0, 66, 150, 33));

    // "Branches" selects itself; "< Back" reaches the view, which hides and takes the menu along.
    menu->getBranchesButton().triggerClick();
    kvtest::pumpFor (20);
    EXPECT_TRUE (menu->getBranchesButton().isSelected());
    EXPECT_FALSE (menu->getAttachmentsButton().isSelected());
    menu->getBackButton().triggerClick();
    kvtest::pumpFor (20);
    EXPECT_FALSE (project.isVisible());
    EXPECT_FALSE (menu->isVisible());

    talk.setVisible (true);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_FALSE (menu->getBranchesButton().isVisible());

    // Unregistering another view changes nothing; the current one hides the menu.
    menu->UnregisterWorkspaceView (&project);
    EXPECT_TRUE (menu->isVisible());
    menu->UnregisterWorkspaceView (&talk);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_FALSE (menu->WorkspaceViewIsRegistered (&talk));

    // A room the chat service does not know shows no menu.
    unknown.setVisible (true);
    EXPECT_FALSE (menu->isVisible());
}

} // namespace ChatSideMenuTestFile
