// Who may do what in a cloud project: members' roles, branch access, pull requests to a
// contributor, and the deletion of a project.

#include "client/projects/ProjectManager.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"

#include <iostream>
#include <optional>

namespace
{
    // The verbs send can issue; its switch names each of them, and whatever leaves the switch is
    // sent as a DELETE.
    enum class Method { get, post, put, del };

    // Sends one request with the current user's credentials and returns the raw reply. It catches
    // nothing: attempt turns a throw into an empty result, while getUsersRightsOfBranch lets it
    // through to its caller. For get the body is ignored.
    juce::String send (Method method, const std::string& path, const std::string& body)
    {
        const auto url = URL_BASE() + path;
        switch (method)
        {
            case Method::get:  return WEB::GET (url, Api::username(), Api::password(), 30, WEB::listReplyBytes);
            case Method::post: return WEB::POST (url, body, Api::username(), Api::password(), 30);
            case Method::put:  return WEB::PUT (url, body, Api::username(), Api::password(), 30);
            // Leaves the switch for the return below, so the function ends in a return on every
            // path.
            case Method::del:  break;
        }
        return WEB::HTTP_DELETE (url, body, Api::username(), Api::password(), 30);
    }

    /** The parsed reply, or nothing when the request failed (network, a status the transport
        refuses, anything thrown); the user is not told. */
    std::optional<juce::var> attempt (Method method, const std::string& path, const std::string& body)
    {
        try
        {
            // Parsing sits inside the try as well, so a throw from it also ends as an empty
            // result.
            return KVJson::parse (send (method, path, body));
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
        }
        catch (...)
        {
        }
        return std::nullopt;
    }

    /** The reply's error text; empty when it names none. */
    juce::String errorOf (const juce::var& reply)
    {
        return KVJson::present (reply, "error") ? KVJson::text (reply, "error") : juce::String();
    }

    void printError (const char* operation, const juce::String& error, const char* ending)
    {
        std::cout << operation << " returned error : " << error << ending << std::endl;
    }

    /** Whether the reply's "success" holds; without it the server's error goes to the
        standard output under the operation's name. */
    bool succeeded (const std::optional<juce::var>& reply, const char* operation)
    {
        // An empty reply means attempt has already dealt with the failure, so nothing is printed
        // and the optional is not dereferenced.
        if (! reply.has_value())
            return false;

        if (KVJson::truth (*reply, "success"))
            return true;

        printError (operation, errorOf (*reply), "");
        return false;
    }

    std::string branchPath (juce::int64 projectId, juce::int64 branchId)
    {
        return "/projects/" + std::to_string (projectId) + "/branches/" + std::to_string (branchId);
    }

    // Leaves the JSON object open on purpose: for user 7 it gives {"user_id": 7 and the caller
    // must add any further fields and the closing brace.
    std::string userBody (juce::uint64 userId)
    {
        return "{\"user_id\": " + std::to_string (userId);
    }
}

// Reads back the numbers addRightsOnBranch writes: "2" is write and "1" is read. Any other text,
// an empty one included, gives an empty string.
juce::String getAccess (const juce::String& level)
{
    if (level == "2")
        return "write";
    if (level == "1")
        return "read";
    return {};
}

bool ProjectManager::manageRightsOnProject (juce::uint64 userId, juce::uint64 projectId, juce::String role)
{
    // The role is a by-value copy, so "Editor" is accepted as "editor" and the caller's string
    // stays as it was.
    role = role.toLowerCase();
    // The role goes into the JSON below unescaped; letting only these three words through keeps
    // the body well formed.
    if (role != "editor" && role != "collaborator" && role != "viewer")
        return false;

    const auto reply = attempt (Method::put, "/projects/" + std::to_string (projectId) + "/members/" + std::to_string (userId) + "/type",
                                "{\"type\" : \"" + role.toStdString() + "\" }");
    if (! reply.has_value())
        return false;

    const auto error = errorOf (*reply);
    if (error.isNotEmpty())
        printError (" ProjectManager::manageRightsOnProject", error, ".");

    // The result rests on the "status" text alone. An error printed above does not by itself make
    // the call fail.
    return KVJson::text (*reply, "status") == "success";
}

bool ProjectManager::sendPullRequest (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId)
{
    // This body is a form field such as user_id=7, not JSON like the branch access requests.
    const auto reply = attempt (Method::post, branchPath (projectId, branchId) + "/pull-request", "user_id=" + std::to_string (userId));
    if (! reply.has_value())
        return false;

    const auto error = errorOf (*reply);
    if (error.isNotEmpty())
        printError (" ProjectManager::sendPullRequest", error, ".");

    // Unlike succeeded, this prints an error text even when the reply also reports success.
    return KVJson::truth (*reply, "success");
}

bool ProjectManager::deleteProject (juce::uint64 projectId, bool alsoAnnounceUpdate)
{
    // The server goes first: the local list is touched only after it confirmed, so a failed
    // request leaves the list unchanged.
    const auto reply = attempt (Method::del, "/projects/" + std::to_string (projectId), {});
    if (! succeeded (reply, "ProjectManager::deleteProject"))
        return false;

    bool removed = false;
    // The lambda writes to a local by reference, and that local is read right after the call, so
    // the edit has to run before changeList returns.
    changeList ([projectId, &removed] (ProjectList& list)
    {
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            if ((*it)->getUuid() == (int) projectId)
            {
                // Erasing invalidates the iterator, so the lambda returns at once instead of going
                // on with the loop. At most one entry is removed.
                list.erase (it);
                removed = true;
                return;
            }
        }
    });

    // Listeners hear of a deletion only when the list really changed. A project that was not
    // listed still returns true, because the server deleted it.
    if (removed)
    {
        sendActionMessage ("ProjectDeleted");
        if (alsoAnnounceUpdate)
            sendActionMessage ("ProjectUpdateFinished");
    }

    return true;
}

bool ProjectManager::deleteRightsOnBranch (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId)
{
    return succeeded (attempt (Method::del, branchPath (projectId, branchId) + "/access", userBody (userId) + "}"),
                      "ProjectManager::deleteRightsOnBranch");
}

bool ProjectManager::addRightsOnBranch (juce::uint64 projectId, juce::uint64 branchId, juce::uint64 userId, AccessRights access)
{
    // No access is not a kind of access to add: it would reach the server as read access.
    if (access != readAccess && access != writeAccess)
        return false;

    // The check above leaves only two values, so "1" here can only mean read. User 7 with write
    // access gives {"user_id": 7, "access": 2 }.
    const auto body = userBody (userId) + ", \"access\": " + (access == writeAccess ? "2" : "1") + " }";
    return succeeded (attempt (Method::put, branchPath (projectId, branchId) + "/access", body),
                      "ProjectManager::addRightsOnBranch");
}

void ProjectManager::manageRightsOnBranch (juce::uint64 userId, const KVBranch& branch, AccessRights access)
{
    // Access goes out as a letter here, not as the number addRightsOnBranch uses. Anything but
    // read or write becomes "n", so this call can also send no access.
    const char* letter = access == readAccess ? "r" : access == writeAccess ? "w" : "n";
    const auto body = userBody (userId) + ", \"access\": \"" + letter + "\" }";

    // The result is dropped: the caller is not told of a failure, and a refusal by the server
    // shows only on the standard output.
    succeeded (attempt (Method::post, branchPath (branch.getProjectID(), branch.getID()) + "/access", body),
               "ProjectManager::manageRightsOnBranch");
}

std::vector<ProjectManager::RigthsStruct> ProjectManager::getUsersRightsOfBranch (juce::uint64 projectId, juce::uint64 branchId)
{
    // Not caught here: the caller decides what a failed request means for its view.
    // A reply that is no list throws as a failed request does.
    const auto reply = WEB::listReply (send (Method::get, branchPath (projectId, branchId) + "/access", {}));

    std::vector<RigthsStruct> rights;
    // A null from elements skips the loop and leaves the result empty. Otherwise the entries keep
    // the reply's order, and the user is looked up by "id_user", not by the entry's own "id".
    if (const auto* elements = KVJson::elements (reply))
        for (const auto& element : *elements)
            rights.push_back ({ KVJson::parseInt64Clamped (KVJson::text (element, "id")),
                                IUserDataManager::getManager()->AccessUserById (KVJson::largeInteger (element, "id_user")),
                                getAccess (KVJson::text (element, "access")) });

    return rights;
}
