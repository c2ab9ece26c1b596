/*
 * Plays the project-membership side of the service: invitations, roles, branch access, pull
 * requests and project deletion. The constructor registers handlers that share one State with the
 * test-side methods, and both sides lock its mutex for the whole of their work. Tests seed entries
 * or prepare refusals first, let the client make its requests, then read back what was stored.
 * Prepared refusals stay in force until they are changed, and three separate ones exist: for
 * sending invitations, for roles, and for the remaining changes.
 */
#include "support/client/FakeMembers.h"

#include "common/json/KVSafeJson.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>

// Held by shared pointer in the FakeMembers and in each handler, so a handler can still answer
// after the FakeMembers is gone.
struct FakeMembers::State
{
    struct Invitation { long long id, projectId, fromUser, toUser; std::string message; };
    struct Access { long long entryId, userId; std::string level; };

    mutable std::mutex lock;
    std::vector<Invitation> invitations;
    std::string invitationsReply;     // replaces the list when set
    std::string inviteError;
    // One entry for each invitation post, including the refused ones.
    std::vector<std::multimap<std::string, std::string>> sentForms;
    long long nextInvitation = 900, nextAccess = 700;

    // Keyed by project id, then user id.
    std::map<std::pair<long long, long long>, std::string> roles;
    std::string roleStatus = "success", roleError;

    // Keyed by project id, then branch id.
    std::map<std::pair<long long, long long>, std::vector<Access>> access;
    // Empty means success. It governs pull requests, project deletion and access changes, but not
    // reading access.
    std::string failure;
    std::vector<long long> deleted;
};

namespace
{
    // Splitting comes before decoding, so an encoded "&" or "=" inside a value survives: "a=b%26c"
    // gives the field a with "b&c". A field without "=" gets an empty value, and repeated names
    // are all kept.
    std::multimap<std::string, std::string> formFields (const std::string& body)
    {
        std::multimap<std::string, std::string> fields;
        for (const auto& field : juce::StringArray::fromTokens (juce::String (body), "&", {}))
            fields.emplace (juce::URL::removeEscapeChars (field.upToFirstOccurrenceOf ("=", false, false)).toStdString(),
                            juce::URL::removeEscapeChars (field.fromFirstOccurrenceOf ("=", false, false)).toStdString());
        return fields;
    }

    std::string first (const std::multimap<std::string, std::string>& fields, const std::string& key)
    {
        const auto found = fields.find (key);
        return found != fields.end() ? found->second : std::string();
    }

    // Text that is not a number gives 0 instead of throwing, so a missing form field reads as id
    // 0.
    long long number (const std::string& text) { return juce::String (text).getLargeIntValue(); }

    std::string jsonText (const std::string& text) { return juce::JSON::toString (juce::var (juce::String (text))).toStdString(); }

    std::string successOr (const std::string& failure)
    {
        return failure.empty() ? R"({"success": true})" : R"({"success": false, "error": )" + jsonText (failure) + "}";
    }
}

FakeMembers::FakeMembers (FakeService& service) : state (std::make_shared<State>())
{
    auto s = state;

    service.on ("GET", "/api/invitations", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        // The text is sent exactly as set, without being parsed, so a test can also serve a
        // malformed list.
        if (! s->invitationsReply.empty())
            return FakeReply::json (s->invitationsReply);

        std::string list = "[";
        // The list begins as "[", so a size above 1 means an entry is already there and a comma is
        // due. The id is sent as a string, the other ids as numbers.
        for (const auto& i : s->invitations)
            list += std::string (list.size() > 1 ? "," : "") + "{\"id\": \"" + std::to_string (i.id) + "\", \"job_id\": "
                  + std::to_string (i.projectId) + ", \"from_user\": " + std::to_string (i.fromUser) + ", \"to_user\": "
                  + std::to_string (i.toUser) + ", \"status\": 0, \"message\": " + jsonText (i.message) + ", \"name\": \"Song\"}";
        return FakeReply::json (list + "]");
    });

    service.on ("POST", R"(/api/projects/(\d+)/invitations)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto fields = formFields (request.body);
        // Recorded before the refusal below, so a test can inspect a form that was turned down.
        s->sentForms.push_back (fields);

        if (! s->inviteError.empty())
            return FakeReply::json (R"({"errorDescription": )" + jsonText (s->inviteError) + "}");

        std::string reply = "[";
        // Applicants are read from index 0 up to the first gap: indexes 0, 1 and 3 yield two
        // invitations. On a fresh state they get ids 900 and 901. They appear only in the reply;
        // the invitation list is left as it was.
        for (int index = 0; fields.count ("applicants[" + std::to_string (index) + "]") > 0; ++index)
        {
            const auto user = number (first (fields, "applicants[" + std::to_string (index) + "]"));
            const auto id = s->nextInvitation++;
            reply += std::string (index > 0 ? "," : "") + "{\"id\": " + std::to_string (id) + ", \"user_id\": " + std::to_string (user) + "}";
        }
        return FakeReply::json (reply + "]");
    });

    // Serves both POST and DELETE on an invitation, since either one removes it from the list.
    // Only the second number of the path is looked up, and the project is not compared. Answering
    // the same invitation twice gives 404 the second time.
    const auto answer = [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto id = number (request.pathMatches.at (1));
        auto& list = s->invitations;
        const auto found = std::find_if (list.begin(), list.end(), [id] (const State::Invitation& i) { return i.id == id; });
        if (found == list.end())
            return FakeReply::json (R"({"error": "No such invitation"})", 404);
        list.erase (found);
        return FakeReply::json (R"({"success": true})");
    };
    service.on ("POST", R"(/api/projects/(\d+)/invitations/(\d+))", answer);
    service.on ("DELETE", R"(/api/projects/(\d+)/invitations/(\d+))", answer);

    service.on ("PUT", R"(/api/projects/(\d+)/members/(\d+)/type)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto body = KVSafeJson::parseBytes (request.body.data(), request.body.size());
        // The role is stored only when the prepared status is "success", so after a refusal roleOf
        // still gives the earlier role. A new role overwrites the old one.
        if (s->roleStatus == "success")
            s->roles[{ number (request.pathMatches.at (0)), number (request.pathMatches.at (1)) }] = body["type"].toString().toStdString();
        return FakeReply::json ("{\"status\": " + jsonText (s->roleStatus)
                                + (s->roleError.empty() ? std::string() : ", \"error\": " + jsonText (s->roleError)) + "}");
    });

    service.on ("POST", R"(/api/projects/(\d+)/branches/(\d+)/pull-request)", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (successOr (s->failure));
    });

    service.on ("DELETE", R"(/api/projects/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        // Only a successful deletion is recorded; a refused one leaves deletedProjects unchanged.
        if (s->failure.empty())
            s->deleted.push_back (number (request.pathMatches.at (0)));
        return FakeReply::json (successOr (s->failure));
    });

    service.on ("*", R"(/api/projects/(\d+)/branches/(\d+)/access)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        // A branch not seen before gets an empty list here, so reading it answers "[]" rather than
        // an error. The reference stays valid because the lock is held to the end.
        auto& entries = s->access[{ number (request.pathMatches.at (0)), number (request.pathMatches.at (1)) }];

        if (request.method == "GET")
        {
            std::string list = "[";
            for (const auto& e : entries)
                list += std::string (list.size() > 1 ? "," : "") + "{\"id\": \"" + std::to_string (e.entryId) + "\", \"id_user\": "
                      + std::to_string (e.userId) + ", \"access\": \"" + e.level + "\"}";
            return FakeReply::json (list + "]");
        }

        // Checked after the GET branch, so a prepared failure blocks changes while the list can
        // still be read.
        if (! s->failure.empty())
            return FakeReply::json (successOr (s->failure));

        const auto body = KVSafeJson::parseBytes (request.body.data(), request.body.size());
        const auto user = (long long) (juce::int64) body["user_id"];
        // Looked up once for all the changes below; a body without a user id searches for user 0.
        const auto entry = std::find_if (entries.begin(), entries.end(), [user] (const State::Access& e) { return e.userId == user; });

        if (request.method == "DELETE" && entry != entries.end())
            entries.erase (entry);
        else if (request.method == "PUT")
            entries.push_back ({ s->nextAccess++, user, body["access"].toString().toStdString() });
        else if (request.method == "POST" && entry != entries.end())
        {
            // POST translates the letter into the stored level: "w" becomes "2", "r" becomes "1"
            // and anything else "n". A test should therefore expect "2" from accessOf after
            // posting "w".
            const auto letter = body["access"].toString();
            entry->level = letter == "w" ? "2" : letter == "r" ? "1" : "n";
        }
        else
            return FakeReply::json (R"({"success": false, "error": "No such entry"})");

        return FakeReply::json (R"({"success": true})");
    });
}

void FakeMembers::addInvitation (long long id, long long projectId, long long fromUser, long long toUser, const std::string& message)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->invitations.push_back ({ id, projectId, fromUser, toUser, message });
}

void FakeMembers::removeInvitation (long long id)
{
    std::lock_guard<std::mutex> guard (state->lock);
    auto& list = state->invitations;
    // Removes every invitation with this id, and does nothing when there is none.
    list.erase (std::remove_if (list.begin(), list.end(), [id] (const State::Invitation& i) { return i.id == id; }), list.end());
}

void FakeMembers::setInvitationsReply (const std::string& text)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->invitationsReply = text;
}

void FakeMembers::setInviteError (const std::string& errorDescription)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->inviteError = errorDescription;
}

std::vector<long long> FakeMembers::invitationIds() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    std::vector<long long> ids;
    for (const auto& i : state->invitations)
        ids.push_back (i.id);
    return ids;
}

// Returns a copy, so the forms can be read while more requests come in.
std::vector<std::multimap<std::string, std::string>> FakeMembers::sentForms() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->sentForms;
}

std::string FakeMembers::roleOf (long long projectId, long long userId) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    const auto found = state->roles.find ({ projectId, userId });
    return found != state->roles.end() ? found->second : std::string();
}

// Any status other than "success" makes role changes fail. The error text is sent whenever it is
// not empty, whatever the status.
void FakeMembers::setRoleReply (const std::string& status, const std::string& error)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->roleStatus = status;
    state->roleError = error;
}

void FakeMembers::addAccess (long long projectId, long long branchId, long long entryId, long long userId, const std::string& level)
{
    std::lock_guard<std::mutex> guard (state->lock);
    // The level is later written into the reply without escaping, so it must not contain quotation
    // marks or backslashes.
    state->access[{ projectId, branchId }].push_back ({ entryId, userId, level });
}

// Gives the level of the user's first entry. Empty text means either an unknown branch or a user
// without an entry. The lookup uses find, so asking does not create a branch.
std::string FakeMembers::accessOf (long long projectId, long long branchId, long long userId) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    const auto found = state->access.find ({ projectId, branchId });
    if (found != state->access.end())
        for (const auto& e : found->second)
            if (e.userId == userId)
                return e.level;
    return {};
}

// Stays in force for every later request it covers; pass empty text to return to success.
void FakeMembers::failWith (const std::string& error)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->failure = error;
}

// Ids are in order of deletion, and a project deleted twice appears twice.
std::vector<long long> FakeMembers::deletedProjects() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->deleted;
}
