#pragma once

#include "client/model/records/KVAttachment.h"
#include "client/model/records/KVConversation.h"
#include "client/model/records/KVMessage.h"
#include "client/model/records/KVParticipant.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

/**
    What the conversation views and the chat threads ask of the chat service: the rooms,
    participants, messages and attachments of the server, the unread count and read marks.
    Every call answers with an empty result when the server cannot be asked.
*/
class IChatManager : public juce::ActionListener
{
public:
    ~IChatManager() override = default;

    virtual std::vector<KVConversation> GetRooms (bool refresh) = 0;
    virtual KVConversation CreateRoom (const std::string& title, const std::string& type) = 0;
    virtual KVConversation GetRoomByID (juce::int64 roomId, bool refresh) = 0;
    virtual std::vector<KVParticipant> GetRoomParticipants (juce::int64 roomId) = 0;
    virtual bool AddParticipant (juce::int64 roomId, juce::int64 userId) = 0;
    virtual void RemoveParticipantWithID (juce::int64 roomId, juce::int64 userId) = 0;
    virtual std::vector<KVMessage> GetMessages (juce::int64 roomId) = 0;
    virtual void GetMessages (juce::int64 roomId, std::vector<KVMessage>& messages) = 0;
    virtual void GetPrevMessages (juce::int64 roomId, std::vector<KVMessage>& messages, int limit, KVMessage* before) = 0;
    virtual KVMessage GetLastMessage (juce::int64 roomId) = 0;
    virtual bool SendMessage (const std::string& text, juce::int64 roomId, const std::string& attachments) = 0;
    virtual std::vector<KVAttachment> GetAttachments (juce::int64 roomId) = 0;
    virtual int reqUnreadMessCount() = 0;
    virtual void markRoomsAsReaded (const std::vector<juce::int64>& roomIds) = 0;
};
