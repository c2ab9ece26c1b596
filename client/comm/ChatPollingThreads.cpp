#include "client/comm/ChatPollingThreads.h"

#include "client/comm/ChatManager.h"
#include "client/comm/ChatRoom.h"
#include "client/net/Web.h"
#include "platform/KVBroadcastBus.h"

namespace
{
    constexpr int pageSize = 60;
}

ChatPollingThread::ChatPollingThread (const juce::String& name, ChatManager& chat, juce::int64 room)
    : juce::Thread (name), service (chat), roomId (room)
{
}

void ChatPollingThread::handOver (const char* word, std::unique_ptr<std::vector<KVMessage>> page)
{
    const auto pageNumber = service.handOverPage (std::move (page));
    KVBroadcastBus::getInstance().broadcastMessage (juce::String (word) + " " + juce::String (roomId)
                                                    + " " + juce::String (pageNumber));
}

void ChatPollingThread::announceEnd()
{
    service.threadEnded (number);
}

//==============================================================================
MessageUpdaterThread::MessageUpdaterThread (ChatManager& chat, const ChatRoom& room)
    : ChatPollingThread ("MessageUpdaterThread", chat, room.getId()),
      heldMessages (room.getMessages().size()),
      firstMessageId (room.getMessages().empty() ? 0 : room.getMessages().front().GetId())
{
}

void MessageUpdaterThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    auto page = std::make_unique<std::vector<KVMessage>>();
    juce::int64 lastSeen = 0;

    if (heldMessages <= 1)
    {
        // A room opened from the room list holds at most its last message: the first page
        // goes over even when it is empty, so the views stop waiting for it.
        service.GetPrevMessages (roomId, *page, pageSize, nullptr);
        lastSeen = page->empty() ? 0 : page->back().GetId();
        if (! threadShouldExit())
            handOver ("UPDATE_MESSAGES_IN_CHAT", std::move (page));
        page = std::make_unique<std::vector<KVMessage>>();
    }
    else
    {
        lastSeen = firstMessageId;
    }

    while (! threadShouldExit())
    {
        service.GetPrevMessages (roomId, *page, pageSize, nullptr);

        if (! page->empty() && page->back().GetId() != lastSeen && ! threadShouldExit())
        {
            lastSeen = page->back().GetId();
            handOver ("UPDATE_MESSAGES_IN_CHAT", std::move (page));
            page = std::make_unique<std::vector<KVMessage>>();
        }

        wait (ChatManager::getPollInterval());
    }

    announceEnd();
}

//==============================================================================
MessageAddingThread::MessageAddingThread (ChatManager& chat, ChatRoom& chatRoom)
    : ChatPollingThread ("MessageAddingThread", chat, chatRoom.getId()), room (chatRoom)
{
    if (! room.getMessages().empty())
        firstMessage = room.getMessages().front();
}

void MessageAddingThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    auto page = std::make_unique<std::vector<KVMessage>>();
    service.GetPrevMessages (roomId, *page, pageSize, firstMessage ? &*firstMessage : nullptr);

    // Handed over even when empty: the views then hide their loading indicator.
    handOver ("ADD_MESSAGES_IN_CHAT", std::move (page));
    room.adding = false;
    announceEnd();
}
