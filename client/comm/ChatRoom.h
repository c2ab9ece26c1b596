#pragma once

#include "client/model/records/KVConversation.h"

#include <atomic>
#include <vector>

class MessageUpdaterThread;

/**
    A room that a conversation view has shown: its record and its messages, oldest first,
    kept as long as the chat service. Changed on the message thread only, apart from the
    record refresh of a sending thread, which holds the service's room lock.
*/
class ChatRoom
{
public:
    explicit ChatRoom (const KVConversation& record);

    /** Takes id, title, status, project, type and participants; the messages only while
        the room holds none. */
    void updateInfo (const KVConversation& record);

    juce::int64 getId() const                          { return info.GetId(); }
    const KVConversation& getInfo() const              { return info; }
    std::vector<KVMessage>& getMessages()              { return messages; }
    const std::vector<KVMessage>& getMessages() const  { return messages; }

    /** Merges a page of the server (oldest first) into the messages by message id: an
        update page appends what follows the room's last message, and both kinds put what
        precedes the room's first message in front. A message the room holds already is
        never added twice. */
    static void mergePage (std::vector<KVMessage>& room, const std::vector<KVMessage>& page, bool updatePage);

    /** The room's polling thread, or null; owned by the chat service. */
    MessageUpdaterThread* updater = nullptr;
    /** Set while a page of older messages is being loaded for the room. */
    std::atomic<bool> adding { false };

private:
    KVConversation info;
    std::vector<KVMessage> messages;
};
