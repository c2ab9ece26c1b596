/*
 * Answers the user paths of a FakeService from tables that a test fills. The constructor registers
 * one handler per path, and the add and set methods write the tables those handlers read. Both
 * sides take the same lock, so a test may change users while the service's threads are answering,
 * and a request sees what the tables hold at the moment it gets the lock.
 */
#include "support/client/FakeUsers.h"

#include "platform/KVUtf8.h"

#include <juce_core/juce_core.h>

#include <sstream>

namespace
{
    /** The user name and password of a Basic authorisation header. */
    std::pair<std::string, std::string> credentials (const FakeRequest& request)
    {
        const auto header = request.header ("Authorization");
        if (header.rfind ("Basic ", 0) != 0)
            return {};

        juce::MemoryOutputStream decoded;
        if (! juce::Base64::convertFromBase64 (decoded, header.substr (6)))
            return {};

        const auto text = decoded.toString().toStdString();
        // Only the first colon separates, so a password may contain more: "ann:a:b" gives "ann"
        // and "a:b".
        const auto colon = text.find (':');
        if (colon == std::string::npos)
            return { text, {} };
        return { text.substr (0, colon), text.substr (colon + 1) };
    }
}

FakeUsers::FakeUsers (FakeService& service)
{
    // The handlers capture this copy of the shared pointer rather than the object itself, so the
    // tables stay alive for as long as the service keeps the handlers, even after the FakeUsers is
    // destroyed.
    auto s = state;

    service.on ("GET", "/api/users/self", [s] (const FakeRequest& request)
    {
        const auto given = credentials (request);
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->accounts.find (given.first);
        // Credentials that could not be read arrive as an empty pair and get 401 too, unless an
        // account with an empty name and password was added.
        if (found == s->accounts.end() || found->second.first != given.second)
            return FakeReply::json (R"({"error":"Unauthorized"})", 401);
        return FakeReply::json (found->second.second);
    });

    service.on ("GET", "/api/users/contacts", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (s->contacts);
    });

    service.on ("GET", "/api/users", [s] (const FakeRequest& request)
    {
        std::vector<long long> ids;
        std::stringstream list (request.queryValue ("list"));
        std::string piece;
        // Empty pieces are skipped, so "5,,7" gives 5 and 7, and an empty list gives "[]".
        while (std::getline (list, piece, ','))
            if (! piece.empty())
                ids.push_back (std::stoll (piece));

        std::lock_guard<std::mutex> guard (s->lock);
        std::string reply = "[";
        for (auto id : ids)
        {
            const auto found = s->users.find (id);
            if (found == s->users.end())
                continue;
            // Tests the text built so far, not the position in the list, because unknown ids are
            // skipped: for 5,7 with 5 unknown, no comma comes before 7.
            if (reply.size() > 1)
                reply += ",";
            reply += found->second;
        }
        return FakeReply::json (reply + "]");
    });

    service.on ("GET", R"(/api/users/(-?\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->users.find (std::stoll (request.pathMatches.at (0)));
        return found != s->users.end() ? FakeReply::json (found->second) : FakeReply::json (R"({"error":"Not found"})", 404);
    });

    service.on ("GET", R"(/api/users/(-?\d+)/online)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->online.find (std::stoll (request.pathMatches.at (0)));
        // An id that was never set counts as offline, not as a 404.
        const bool isOnline = found != s->online.end() && found->second;
        return FakeReply::json (std::string ("{\"online\":") + (isOnline ? "true" : "false") + "}");
    });
}

void FakeUsers::addAccount (const std::string& userName, const std::string& password, const std::string& selfJson)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->accounts[userName] = { password, selfJson };
}

void FakeUsers::addUser (long long id, const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->users[id] = json;
}

void FakeUsers::setContacts (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->contacts = json;
}

void FakeUsers::setOnline (long long id, bool isOnline)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->online[id] = isOnline;
}

std::string FakeUsers::userJson (long long id, const std::string& nick, const std::string& firstName,
                                 const std::string& lastName)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", (juce::int64) id);
    object->setProperty ("user", KVUtf8::text (nick));
    object->setProperty ("firstname", KVUtf8::text (firstName));
    object->setProperty ("lastname", KVUtf8::text (lastName));
    // The var takes a reference to the object and deletes it when released, so the plain new needs
    // no delete.
    return juce::JSON::toString (juce::var (object), true).toStdString();
}
