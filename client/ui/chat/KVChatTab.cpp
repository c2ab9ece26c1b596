/*
 * Holds the id of a linked room and paints a placeholder note instead of a conversation; linking a
 * room stores its id and asks for a repaint.
 */
#include "client/ui/chat/KVChatTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"

KVChatTab::KVChatTab()
{
    buttonText = "Chat";
}

KVChatTab::~KVChatTab() = default;

void KVChatTab::linkWorkspace (unsigned long long roomId)
{
    linkedRoom = roomId;
    repaint();
}

void KVChatTab::paint (juce::Graphics& g)
{
    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::ChatTabContentColour, "Chat",
                              "Conversations come with the chat views.");
}
