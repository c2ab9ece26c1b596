#pragma once

#include "client/model/records/KVMessage.h"
#include "client/model/records/KVParticipant.h"

#include <string>
#include <vector>

/**
    A chat room with its participants and messages as one room object of the server's chat
    replies gives them: either its last message or its list of messages.
*/
class KVConversation
{
public:
    /** An empty room: status -1, no participants, no messages. */
    KVConversation() = default;
    explicit KVConversation (const juce::var& object);
    KVConversation (const KVConversation&) = default;
    KVConversation& operator= (const KVConversation&) = default;

    juce::int64 GetId() const                              { return id; }
    int GetStatus() const                                  { return status; }
    std::string GetTitle() const                           { return title; }
    juce::int64 GetProjectId() const                       { return projectId; }
    /** "private" marks a one-to-one room. */
    const juce::String& getType() const                    { return type; }
    std::vector<KVParticipant> GetParticipants() const     { return participants; }
    std::vector<KVMessage> GetMessages() const             { return messages; }

private:
    juce::int64 id = 0;
    std::string title;
    int status = -1;
    juce::int64 projectId = 0;
    juce::String type;
    std::vector<KVParticipant> participants;
    std::vector<KVMessage> messages;
};
