#pragma once

#include "client/model/records/KVMessage.h"

#include <juce_core/juce_core.h>

#include <optional>

class ChatManager;
class ChatRoom;

/**
    The threads that fetch a room's messages for the chat service. Each is given what it needs
    of the room when it is made on the message thread, fetches on its own thread, hands every
    page to the service by number and never touches the room itself afterwards (only the
    adder clears the room's adding note, an atomic value).
*/
class ChatPollingThread : public juce::Thread
{
public:
    ChatPollingThread (const juce::String& name, ChatManager& service, juce::int64 roomId);

    /** The number under which the chat service keeps the thread. */
    juce::int64 number = 0;

protected:
    /** Gives the page to the service and announces it with the word and the room id. */
    void handOver (const char* word, std::unique_ptr<std::vector<KVMessage>> page);
    /** The last act of run(). */
    void announceEnd();

    ChatManager& service;
    const juce::int64 roomId;
};

/** Fetches a room's newest 60 messages once per poll interval and hands over each page that
    ends with a message it has not seen. */
class MessageUpdaterThread : public ChatPollingThread
{
public:
    MessageUpdaterThread (ChatManager& service, const ChatRoom& room);
    void run() override;

private:
    size_t heldMessages = 0;
    juce::int64 firstMessageId = 0;
};

/** Fetches the page of 60 messages before the room's first one, once. */
class MessageAddingThread : public ChatPollingThread
{
public:
    MessageAddingThread (ChatManager& service, ChatRoom& room);
    void run() override;

private:
    ChatRoom& room;
    std::optional<KVMessage> firstMessage;
};
