/*
 * Serves reference lists and notifications from JSON texts that a test sets, pasting them into
 * replies without parsing. The constructor registers the routes, whose handlers share the locked
 * State with the setters. Marking a notification read by PUT hides it from later lists.
 */
#include "support/client/FakeReferenceData.h"

FakeReferenceData::FakeReferenceData (FakeService& service)
{
    // Handlers capture this copy and not the object, so the State lives as long as the routes.
    auto shared = state;

    for (const char* list : { "skills", "styles", "software", "countries" })
    {
        const std::string name (list);
        shared->lists[name] = "[]";
        service.on ("GET", "/api/" + name, [shared, name] (const FakeRequest&)
        {
            std::lock_guard<std::mutex> guard (shared->lock);
            return FakeReply::json (shared->lists[name]);
        });
    }

    service.on ("GET", "/api/notifications", [shared] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (shared->lock);
        if (! shared->notificationsReply.empty())
            return FakeReply::json (shared->notificationsReply);

        // Entries come in ascending id order, not in the order added. The comma depends on the
        // text built so far, because read entries are skipped: with 1 read, the list of 1 and 2
        // must not start with a comma.
        std::string reply = "[";
        for (const auto& entry : shared->notifications)
        {
            if (shared->read.count (entry.first) != 0)
                continue;
            if (reply.size() > 1)
                reply += ",";
            reply += entry.second;
        }
        return FakeReply::json (reply + "]");
    });

    service.on ("PUT", R"(/api/notifications/(-?\d+))", [shared] (const FakeRequest& request)
    {
        const long long id = std::stoll (request.pathMatches.at (0));
        std::lock_guard<std::mutex> guard (shared->lock);
        // The set hides the entry, the vector keeps order and repeats: marking 5 twice gives {5}
        // and {5, 5}. Unknown ids succeed too.
        shared->read.insert (id);
        shared->markedRead.push_back (id);
        return FakeReply::json (R"({"success":true})");
    });
}

void FakeReferenceData::setSkills (const std::string& json)    { std::lock_guard<std::mutex> g (state->lock); state->lists["skills"] = json; }
void FakeReferenceData::setStyles (const std::string& json)    { std::lock_guard<std::mutex> g (state->lock); state->lists["styles"] = json; }
void FakeReferenceData::setSoftware (const std::string& json)  { std::lock_guard<std::mutex> g (state->lock); state->lists["software"] = json; }
void FakeReferenceData::setCountries (const std::string& json) { std::lock_guard<std::mutex> g (state->lock); state->lists["countries"] = json; }

// An id used again replaces its text, and stays hidden if it was already marked read.
void FakeReferenceData::addNotification (long long id, const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->notifications[id] = json;
}

// An empty text brings the built list back.
void FakeReferenceData::setNotificationsReply (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->notificationsReply = json;
}

std::vector<long long> FakeReferenceData::markedRead() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->markedRead;
}

// The content goes in as a JSON value, so a string needs its own quotes; the date is sent as a
// quoted string.
std::string FakeReferenceData::notificationJson (long long id, const std::string& type, const std::string& contentJson,
                                                 long long senderId, long long dateSent)
{
    return R"({"id":)" + std::to_string (id) + R"(,"type":")" + type + R"(","content":)" + contentJson
         + R"(,"sender_user_id":)" + std::to_string (senderId) + R"(,"recipient_user_id":1,"status":"new","date_sent":")"
         + std::to_string (dateSent) + R"(","thumbnail":""})";
}
