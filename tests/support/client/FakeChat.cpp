/*
 * Keeps a chat service's rooms and messages in memory and answers its requests from that store.
 * The constructor registers the handlers, and each of them holds its own shared pointer to the
 * state, so the store lives as long as a handler does. Test-side methods and handlers take the
 * same mutex, while the JSON builders take none and rely on the caller holding it. Message ids
 * come from one counter for all rooms, and the time is derived from the id, so appending keeps
 * each room sorted by both.
 */
#include "support/client/FakeChat.h"

#include "platform/KVUtf8.h"

#include <juce_core/juce_core.h>

namespace
{
    // A message's time is this plus its id. Ids start at 1, so the first message is at 1700000001
    // and no two messages share a time.
    constexpr long long firstTime = 1700000000;

    // The result includes the surrounding quotation marks, so callers append it as it is.
    // Quotation marks inside the text come out escaped.
    std::string quoted (const std::string& text)
    {
        return juce::JSON::toString (juce::var (KVUtf8::text (text))).toStdString();
    }

}

// Text is escaped, but attachments are pasted in raw and must already be a JSON array, or the
// whole reply becomes unreadable. The time goes out as a string: id 3 gives "time":"1700000003".
std::string FakeChat::messageJson (const Message& m)
{
    return "{\"id\":" + std::to_string (m.id) + ",\"participant_id\":" + std::to_string (m.participant)
         + ",\"message\":" + quoted (m.text)
         + ",\"time\":\"" + std::to_string (m.time) + "\",\"attachments\":" + m.attachments + "}";
}

std::string FakeChat::roomJson (const Room& room, bool allMessages)
{
    // User 7 becomes {"id":107,"user_id":7,...}. These objects must stay free of nested arrays,
    // because the participants request cuts this list out at the first closing bracket.
    std::string participants = "[";
    for (size_t i = 0; i < room.users.size(); ++i)
        participants += (i > 0 ? "," : "") + std::string ("{\"id\":") + std::to_string (100 + room.users[i])
                      + ",\"user_id\":" + std::to_string (room.users[i]) + ",\"role\":1,\"active\":1}";
    participants += "]";

    std::string json = "{\"id\":" + std::to_string (room.id) + ",\"title\":" + quoted (room.title) + ",\"status\":1,\"type\":"
                     + quoted (room.type) + ",\"participants\":" + participants;
    // Zero means the room has no project, and the key is then left out.
    if (room.projectId != 0)
        json += ",\"project_id\":" + std::to_string (room.projectId);

    // The full form carries the messages themselves, with only an empty stub as last_message. The
    // short form carries the last appended message, and a room without messages gets no
    // last_message key at all.
    if (allMessages)
    {
        json += ",\"last_message\":{\"message\":\"\"},\"messages\":[";
        for (size_t i = 0; i < room.messages.size(); ++i)
            json += (i > 0 ? "," : "") + messageJson (room.messages[i]);
        json += "]";
    }
    else if (! room.messages.empty())
    {
        json += ",\"last_message\":" + messageJson (room.messages.back());
    }

    return json + "}";
}

FakeChat::FakeChat (FakeService& fake) : service (fake)
{
    auto s = state;

    service.on ("GET", "/api/rooms", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        std::string reply = "[";
        bool first = true;
        // The map is ordered by key, so rooms are listed by ascending id and not by age or latest
        // message.
        for (const auto& r : s->rooms)
        {
            reply += (first ? "" : ",") + roomJson (r.second, false);
            first = false;
        }
        return FakeReply::json (reply + "]");
    });

    service.on ("POST", "/api/rooms", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        // Posted rooms are numbered from 500. A room that a test added under the same number would
        // be replaced, so tests should pick ids below that.
        const auto id = s->nextRoom++;
        s->rooms[id] = Room { id, request.formValue ("title"), request.formValue ("type"), {}, {} };
        return FakeReply::json ("{\"room_id\":" + std::to_string (id) + "}");
    });

    service.on ("GET", R"(/api/rooms/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        return found == s->rooms.end() ? FakeReply::json (R"({"error":"not found"})", 404)
                                       : FakeReply::json (roomJson (found->second, true));
    });

    service.on ("GET", R"(/api/rooms/(\d+)/participants)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        if (found == s->rooms.end())
            return FakeReply::json ("[]");
        // The list is cut out of the room's JSON. The searched key is 15 characters long, so start
        // lands on the opening bracket, and the first closing bracket after it ends the list. A
        // title cannot match the key, since its quotation marks are escaped.
        const auto json = roomJson (found->second, false);
        const auto start = json.find ("\"participants\":") + 15;
        return FakeReply::json (json.substr (start, json.find (']', start) + 1 - start));
    });

    service.on ("POST", R"(/api/rooms/(\d+)/participants)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        if (found == s->rooms.end())
            return FakeReply::json (R"({"success":false})");
        // The leading zero turns an empty value into user 0, where std::stoll would throw on empty
        // text; "7" becomes "07" and still reads as 7. A user posted twice is listed twice.
        found->second.users.push_back (std::stoll ("0" + request.formValue ("user")));
        return FakeReply::json (R"({"success":true})");
    });

    service.on ("GET", R"(/api/rooms/(\d+)/messages)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        if (found == s->rooms.end())
            return FakeReply::json ("[]");

        const auto& all = found->second.messages;
        const auto date = request.queryValue ("date");
        const long long limit = request.queryValue ("limit").empty() ? 1000000 : std::stoll (request.queryValue ("limit"));
        std::vector<Message> chosen;

        // The comparison is strict, so the message at the given date is not sent again. The limit
        // is not applied on this branch.
        if (request.queryValue ("after") == "yes")
        {
            const long long after = date.empty() ? 0 : std::stoll (date);
            for (const auto& m : all)
                if (m.time > after)
                    chosen.push_back (m);
        }
        else
        {
            // An empty or "3000-" date becomes a bound above every stored time. Without this check
            // std::stoll would read "3000-..." as 3000 seconds and choose nothing.
            const long long before = (date.empty() || date.rfind ("3000-", 0) == 0) ? (1LL << 62) : std::stoll (date);
            for (const auto& m : all)
                if (m.time < before)
                    chosen.push_back (m);
            // Messages are stored oldest first, so dropping from the front keeps the newest: with
            // five chosen and a limit of 2, the first three go. The size check keeps the end of
            // the erased range from falling before the beginning.
            if ((long long) chosen.size() > limit)
                chosen.erase (chosen.begin(), chosen.end() - limit);
        }

        std::string reply = "[";
        for (size_t i = 0; i < chosen.size(); ++i)
            reply += (i > 0 ? "," : "") + messageJson (chosen[i]);
        return FakeReply::json (reply + "]");
    });

    service.on ("POST", R"(/api/rooms/(\d+)/messages)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        // A prepared reply wins even over an unknown room. Nothing is stored and no id is used up,
        // and it repeats for each post until it is set to empty text.
        if (! s->sendReply.empty())
            return FakeReply::json (s->sendReply, s->sendStatus);

        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        if (found == s->rooms.end())
            return FakeReply::json (R"({"error":"no such room"})", 404);

        const auto id = s->nextMessage++;
        // The message is stored with an empty attachment list and the default participant 101,
        // which is user 1.
        found->second.messages.push_back ({ id, firstTime + id, request.formValue ("message"), "[]" });
        return FakeReply::json (messageJson (found->second.messages.back()));
    });

    service.on ("GET", R"(/api/rooms/(\d+)/attachments)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->rooms.find (std::stoll (request.pathMatches[0]));
        std::string reply = "[";
        bool first = true;
        if (found != s->rooms.end())
        {
            for (const auto& m : found->second.messages)
            {
                // Text of two characters is the empty array "[]". For longer lists the outer
                // brackets are stripped so that several merge into one: "[{a}]" and "[{b}]" give
                // "[{a},{b}]".
                if (m.attachments.size() <= 2)
                    continue;
                reply += (first ? "" : ",") + m.attachments.substr (1, m.attachments.size() - 2);
                first = false;
            }
        }
        return FakeReply::json (reply + "]");
    });

    service.on ("GET", "/api/messages/unread", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json ("{\"count\":" + std::to_string (s->unread) + "}");
    });

    // The count drops to zero whichever rooms the request names.
    service.on ("PUT", "/api/messages/markread", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        s->unread = 0;
        return FakeReply::json (R"({"success":true})");
    });
}

void FakeChat::addRoom (long long id, const std::string& title, const std::string& type, const std::vector<long long>& userIds)
{
    std::lock_guard<std::mutex> guard (state->lock);
    // An existing room with this id is replaced, along with its messages and project.
    state->rooms[id] = Room { id, title, type, userIds, {} };
}

void FakeChat::setRoomProject (long long roomId, long long projectId)
{
    std::lock_guard<std::mutex> guard (state->lock);
    // Call addRoom first. An unknown id creates an empty room here whose own id is 0, and a later
    // addRoom would discard the project again.
    state->rooms[roomId].projectId = projectId;
}

long long FakeChat::addMessage (long long roomId, const std::string& text, const std::string& attachmentsJson,
                               long long fromUser)
{
    std::lock_guard<std::mutex> guard (state->lock);
    const auto id = state->nextMessage++;
    state->rooms[roomId].messages.push_back ({ id, firstTime + id, text, attachmentsJson, 100 + fromUser });
    return id;
}

// The lock is left to addMessage. Taking it here as well would deadlock, as the mutex is not
// recursive.
void FakeChat::addMessages (long long roomId, int n)
{
    for (int i = 1; i <= n; ++i)
        addMessage (roomId, "m" + std::to_string (i));
}

void FakeChat::setUnread (int count)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->unread = count;
}

void FakeChat::setSendReply (const std::string& json, int status)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->sendReply = json;
    state->sendStatus = status;
}

std::vector<long long> FakeChat::messageIds (long long roomId) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    std::vector<long long> ids;
    const auto found = state->rooms.find (roomId);
    if (found != state->rooms.end())
        for (const auto& m : found->second.messages)
            ids.push_back (m.id);
    return ids;
}

void FakeChat::serveUploads()
{
    // The handler captures the service rather than this object, so it does not depend on the
    // FakeChat staying alive. It touches no shared state and needs no lock.
    auto* svc = &service;
    service.on ("POST", "/api/files", [svc] (const FakeRequest& request)
    {
        const auto name = request.formValue ("file_name");
        return FakeReply::json ("{\"url\": \"" + svc->storageUrl ("chat/" + name) + "\", \"src\": \"chat-" + name + "\"}");
    });

    service.on ("PUT", "/api/files", [] (const FakeRequest& request)
    {
        // Digits are gathered from the whole name, so "chat-take7.wav" gives 7 but
        // "chat-take7.mp3" gives 73. A name without digits gives 0.
        std::string digits;
        for (auto c : request.formValue ("src"))
            if (c >= '0' && c <= '9')
                digits += c;
        return FakeReply::json ("{\"id\": " + (digits.empty() ? std::string ("0") : digits) + "}");
    });
}
