#pragma once

#include "client/model/records/KVAttachment.h"

#include <string>
#include <vector>

/** One message of a chat room, with its attachments. */
class KVMessage
{
public:
    /** An empty message whose time lies long before any real message. */
    KVMessage();
    /** One message object of the server's chat replies. */
    explicit KVMessage (const juce::var& object);

    KVMessage (const KVMessage&) = default;
    KVMessage& operator= (const KVMessage&) = default;
    ~KVMessage() = default;

    juce::int64 GetId() const                          { return id; }
    /** The author, as a participant id of the room (not a user id). */
    juce::int64 GetParticipantId() const               { return participantId; }
    std::string GetTitle() const                       { return title; }
    std::string GetText() const                        { return text; }
    juce::Time GetDateTime() const                     { return time; }
    /** The "time" value as the server sent it; the reference point of later requests. */
    std::string GetStrDateTime() const                 { return timeText; }
    int GetReadMarker() const                          { return readMarker; }
    std::vector<KVAttachment> GetAttachments() const   { return attachments; }

private:
    juce::int64 id = 0;
    juce::int64 participantId = 0;
    std::string title;
    std::string text;
    juce::Time time;
    std::string timeText;
    int readMarker = -1;
    std::vector<KVAttachment> attachments;
};
