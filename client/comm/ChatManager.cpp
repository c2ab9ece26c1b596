/*
 * Turns chat operations into REST calls and their JSON replies into records, and keeps the rooms,
 * the last reply texts, the polling threads and the download tasks. An operation typically builds
 * a path, sends it through request() on the calling thread and reads the reply inside guarded(),
 * so a failure often looks to the caller like an empty answer. Locks cover the shared state but
 * are not held during a request. On shutdown stopWorkers() must run before the rooms are cleared,
 * because the polling threads use them.
 */
#include "client/comm/ChatManager.h"

#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatFileDownloaderTask.h"
#include "client/comm/ChatPollingThreads.h"
#include "client/comm/ChatRoom.h"
#include "client/comm/KVChatWorkspace.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"
#include "common/json/KVSafeJson.h"
#include "platform/KVBroadcastBus.h"

#include <stdexcept>

JUCE_IMPLEMENT_SINGLETON (ChatManager)

std::atomic<int> ChatManager::pollIntervalMs { 1000 };

namespace
{
    constexpr int connectTimeoutSeconds = 30;

    /** Runs one REST operation; a failure of the server or of the reply gives the fallback. */
    template <typename Result, typename Call>
    Result guarded (Result fallback, Call&& call)
    {
        // The result type follows the fallback unless the call names it; operations without a
        // result pass and return a dummy 0. A WEB::Exception goes to its handler, anything else
        // thrown is dropped silently.
        try
        {
            return call();
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
        }
        catch (...)
        {
        }
        return fallback;
    }

    template <typename Record>
    std::vector<Record> recordsOf (const juce::var& reply)
    {
        std::vector<Record> records;
        // A reply that holds no list gives an empty vector here. The callers pass it through
        // WEB::listReply() first, which throws instead.
        if (auto* list = KVJson::elements (reply))
            for (const auto& element : *list)
                records.emplace_back (element);
        return records;
    }

    std::string roomPath (juce::int64 roomId, const char* tail = "")
    {
        return "/rooms/" + std::to_string (roomId) + tail;
    }
}

ChatManager::ChatManager()
{
    KVBroadcastBus::getInstance().registerBroadcastListener (this);
}

ChatManager::~ChatManager()
{
    // Deregistering comes first, so that broadcasts stop before the state they may use is torn
    // down.
    KVBroadcastBus::getInstance().deregisterBroadcastListener (this);

    stopWorkers();

    attachments.clear();
    rooms.clear();
    pendingMessages.clear();
    clearSingletonInstance();
}

void ChatManager::stopWorkers()
{
    workersStopped = true;

    // Every polling thread ends after its current request or pause; they are joined here,
    // so none of them outlives the rooms or the reply cache it uses.
    std::map<juce::int64, std::unique_ptr<juce::Thread>> running;
    {
        // The map is emptied under the lock but the threads are joined outside it, so one that
        // needs threadsLock on its way out cannot block the join.
        std::lock_guard<std::mutex> guard (threadsLock);
        running.swap (threads);
    }
    // Every thread is told to stop before the first join, so the waits overlap: three requests
    // with 2 seconds left take about 2 seconds together, not 6.
    for (auto& t : running)
    {
        t.second->signalThreadShouldExit();
        t.second->notify();
    }
    for (auto& t : running)
        t.second->waitForThreadToExit (-1);
    running.clear();

    {
        const juce::ScopedLock guard (roomsLock);
        for (auto* room : rooms)
            room->updater = nullptr;
    }

    // Each download's thread is cancelled and joined by its task.
    for (auto* task : juce::Array<ChatFileDownloaderTask*> (tasks))
        delete task;
    // The tasks were deleted directly and not through abort(), so their rows heard no
    // downloadFinished(). The pointers still in the list are stale by now.
    tasks.clear();
}

void ChatManager::setPollInterval (int milliseconds) { pollIntervalMs.store (juce::jmax (1, milliseconds)); }
int ChatManager::getPollInterval()                   { return pollIntervalMs.load(); }

juce::String ChatManager::request (const juce::String& method, const std::string& path, const std::string& body)
{
    const auto url = URL_BASE() + path;
    Api::set_url (URL_BASE());

    if (method == "POST")
        return WEB::POST (url, body, Api::username(), Api::password(), connectTimeoutSeconds);
    if (method == "PUT")
        return WEB::PUT (url, body, Api::username(), Api::password(), connectTimeoutSeconds);
    // Any other method is sent as GET, and its body is ignored.
    return WEB::GET (url, Api::username(), Api::password(), connectTimeoutSeconds, WEB::listReplyBytes);
}

//==============================================================================
std::vector<KVConversation> ChatManager::GetRooms (bool refresh)
{
    {
        const juce::ScopedLock guard (roomsLock);
        // An empty cache counts as not loaded, so without rooms even a call without refresh goes
        // to the server.
        if (! refresh && ! cachedRooms.empty())
            return cachedRooms;
    }

    return guarded (std::vector<KVConversation>(), [&]
    {
        const auto reply = request ("GET", "/rooms");

        const juce::ScopedLock guard (roomsLock);
        // An empty result here means that nothing changed, not that there are no rooms. If two
        // refreshes get the same three rooms, the first returns 3 records and the second none,
        // while GetRooms (false) still returns the 3 from the cache.
        if (reply == cachedRoomsReply)
            return std::vector<KVConversation>();

        // A reply that is no list throws before it replaces the rooms known so far.
        cachedRooms = recordsOf<KVConversation> (WEB::listReply (reply));
        cachedRoomsReply = reply;
        return cachedRooms;
    });
}

KVConversation ChatManager::CreateRoom (const std::string& title, const std::string& type)
{
    // The type is named because a plain 0 would make the result an int and cut off large room ids.
    // The POST yields just the id; GetRoomByID() then supplies the record.
    const auto roomId = guarded<juce::int64> (0, [&]
    {
        std::string body = "title=" + Api::escape (title);
        if (! type.empty())
            body += "&type=" + Api::escape (type);

        return KVJson::largeInteger (KVJson::parse (request ("POST", "/rooms", body)), "room_id");
    });

    return GetRoomByID (roomId, false);
}

KVConversation ChatManager::GetRoomByID (juce::int64 roomId, bool refresh)
{
    if (! refresh)
    {
        const juce::ScopedLock guard (roomsLock);
        for (auto* room : rooms)
            if (room->getId() == roomId)
                return room->getInfo();
    }

    return guarded (KVConversation(), [&]
    {
        const auto reply = KVJson::parse (request ("GET", roomPath (roomId)));
        if (! reply.isObject())
            return KVConversation();

        KVConversation record (reply);

        const juce::ScopedLock guard (roomsLock);
        // A held room is updated in place, so users of that ChatRoom object keep it. A room
        // fetched for the first time is added, and later calls without refresh are answered from
        // it.
        if (auto* held = findRoom (record.GetId()))
            held->updateInfo (record);
        else
            rooms.add (new ChatRoom (record));

        return record;
    });
}

std::vector<KVParticipant> ChatManager::GetRoomParticipants (juce::int64 roomId)
{
    return guarded (std::vector<KVParticipant>(), [&]
    {
        return recordsOf<KVParticipant> (WEB::listReply (request ("GET", roomPath (roomId, "/participants"))));
    });
}

bool ChatManager::AddParticipant (juce::int64 roomId, juce::int64 userId)
{
    return guarded (false, [&]
    {
        const auto reply = KVJson::parse (request ("POST", roomPath (roomId, "/participants"),
                                                   "user=" + std::to_string (userId)));
        return reply.isObject() && (bool) reply.getProperty ("success", false);
    });
}

void ChatManager::RemoveParticipantWithID (juce::int64, juce::int64)
{
    throw std::runtime_error ("Method 'ChatManager::RemoveParticipantWithID' is not implemented");
}

std::vector<KVMessage> ChatManager::GetMessages (juce::int64 roomId)
{
    return guarded (std::vector<KVMessage>(), [&]
    {
        return recordsOf<KVMessage> (WEB::listReply (request ("GET", roomPath (roomId, "/messages"))));
    });
}

void ChatManager::GetMessages (juce::int64 roomId, std::vector<KVMessage>& messages)
{
    guarded (0, [&]
    {
        // New messages are appended to the caller's list. The date sent is that of its last
        // element, so the newest message must be at the back. The reply is read completely before
        // the first push_back(), so a failed request leaves the list as it was.
        auto path = Api::query_param (roomPath (roomId, "/messages"), "after", "yes");
        if (! messages.empty())
            path = Api::query_param (path, "date", messages.back().GetStrDateTime());

        for (auto& m : recordsOf<KVMessage> (WEB::listReply (request ("GET", path))))
            messages.push_back (std::move (m));
        return 0;
    });
}

void ChatManager::GetPrevMessages (juce::int64 roomId, std::vector<KVMessage>& messages, int limit, KVMessage* before)
{
    guarded (0, [&]
    {
        // Unlike GetMessages(), this replaces the list. Without a message to start from, a date
        // far in the future stands in as the limit. The list stays as passed in after a failure,
        // after the reply "[]" and after a reply equal to the last one remembered for this room.
        auto path = Api::query_param (roomPath (roomId, "/messages"), "date",
                                      before != nullptr ? before->GetStrDateTime() : std::string ("3000-00-00 00:00:00"));
        path = Api::query_param (path, "limit", std::to_string (limit));

        const auto reply = request ("GET", path);
        if (reply == "[]")
            return 0;

        // Read before it is remembered: a reply that is no list keeps the messages, and the
        // next answer is read again.
        auto read = recordsOf<KVMessage> (WEB::listReply (reply));

        {
            std::lock_guard<std::mutex> guard (repliesLock);
            auto& cached = messagesReplies[roomId];
            if (cached == reply)
                return 0;
            cached = reply;
        }

        messages = std::move (read);
        return 0;
    });
}

KVMessage ChatManager::GetLastMessage (juce::int64 roomId)
{
    return guarded (KVMessage(), [&]
    {
        const auto list = recordsOf<KVMessage> (WEB::listReply (request ("GET", Api::query_param (roomPath (roomId, "/messages"), "limit", "1"))));
        return list.empty() ? KVMessage() : list.front();
    });
}

bool ChatManager::SendMessage (const std::string& text, juce::int64 roomId, const std::string& attachmentIds)
{
    return guarded (false, [&]
    {
        const auto replyText = request ("POST", roomPath (roomId, "/messages"),
                                        "message=" + Api::escape (text) + "&attachments=" + Api::escape (attachmentIds));
        auto reply = KVJson::parse (replyText);
        if (reply.isVoid() && replyText.length() < 64)
            reply = KVSafeJson::parseValue (replyText, 64);   // a bare true or number

        // The server answers a refused message with an error object: that is no sent message.
        if (auto* object = reply.getDynamicObject())
            return ! object->hasProperty ("error") && ! object->hasProperty ("errors")
                && ! (object->hasProperty ("success") && ! (bool) object->getProperty ("success"));

        // Across the whole chain, {"id":7}, [] and 17 count as sent, while {"success":false}, an
        // object with "errors" even when that is empty, false, 0 and unreadable text do not.
        if (reply.isArray())
            return true;
        if (reply.isBool())
            return (bool) reply;
        if (reply.isInt() || reply.isInt64() || reply.isDouble())
            return (double) reply != 0.0;
        return false;
    });
}

std::vector<KVAttachment> ChatManager::GetAttachments (juce::int64 roomId)
{
    return guarded (std::vector<KVAttachment>(), [&]
    {
        return recordsOf<KVAttachment> (WEB::listReply (request ("GET", roomPath (roomId, "/attachments"))));
    });
}

int ChatManager::reqUnreadMessCount()
{
    return guarded (0, [&]
    {
        const auto reply = KVJson::parse (request ("GET", "/messages/unread"));
        // A reply without a count gives 0, the same result as a failed request.
        return reply.isObject() && reply.hasProperty ("count") ? (int) KVJson::largeInteger (reply, "count") : 0;
    });
}

void ChatManager::markRoomsAsReaded (const std::vector<juce::int64>& roomIds)
{
    if (roomIds.empty())
        return;

    std::string body;
    // Ids 5 and 9 give "rooms[0]=5&rooms[1]=9". The std::string in the middle is needed, since +
    // cannot join two C strings.
    for (size_t i = 0; i < roomIds.size(); ++i)
        body += (i > 0 ? "&" : "") + std::string ("rooms[") + std::to_string (i) + "]=" + std::to_string (roomIds[i]);

    guarded (0, [&] { request ("PUT", "/messages/markread", body); return 0; });
}
