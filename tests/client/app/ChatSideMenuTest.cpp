// The chat side menu's two lists of conversations.

#include "client/app/KVLWMenuForMessagesComponent.h"
#include "support/KVTestUtils.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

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
