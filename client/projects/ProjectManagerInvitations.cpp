// Invitations to cloud projects: the list of sent and received ones, sending, accepting and
// declining.

#include "client/projects/ProjectManager.h"

#include "client/model/KVJson.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"

#include <algorithm>
#include <set>

namespace
{
    /** Accepts (POST) or declines (DELETE) a received invitation; true only when the reply
        reports "success". */
    bool answerInvite (const KVInvite& invite, bool accept)
    {
        // Both answers use the same address; only the HTTP method tells accepting from declining.
        const auto url = URL_BASE() + "/projects/" + std::to_string (invite.GetProjectID())
                       + "/invitations/" + std::to_string (invite.GetID());
        try
        {
            const auto reply = accept ? WEB::POST (url, {}, Api::username(), Api::password(), 30)
                                      : WEB::HTTP_DELETE (url, {}, Api::username(), Api::password(), 30);
            return KVJson::truth (KVJson::parse (reply), "success");
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
        }
        catch (...)
        {
        }
        // Reached after any exception. The callers then leave the invitation in the list, so it
        // can be answered again.
        return false;
    }
}

// Brings the known list in line with the server's and returns true only if an invitation was added
// or removed. False covers an unchanged list as well as a failed request or unusable reply.
bool ProjectManager::getInvites()
{
    juce::String text;
    try
    {
        text = WEB::GET (URL_BASE() + "/invitations", Api::username(), Api::password(), 30, WEB::listReplyBytes);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return false;
    }
    catch (...)
    {
        return false;
    }

    // The manager may have gone while the server was asked, so this is checked before its members
    // are touched.
    if (getInstanceWithoutCreating() == nullptr)
        return false;

    // Taken only after the request, so a slow server does not block accessInvites and the other
    // users of the list.
    std::lock_guard<std::mutex> guard (invitesLock);

    if (text == lastInvitesReply)
        return false;

    // Only a list says which invitations there are: an error object or a broken reply says
    // nothing about them, and the known list stays.
    const auto reply = KVJson::parse (text);
    const auto* elements = KVJson::elements (reply);
    if (elements == nullptr)
        return false;

    // Remembered only once the reply has proved to be a list; a broken reply therefore never
    // counts as the last known state.
    lastInvitesReply = text;

    bool changed = false;
    std::set<int> listed;

    for (auto element : *elements)
    {
        const auto id = (int) KVJson::parseInt64Clamped (KVJson::text (element, "id"));
        listed.insert (id);

        const auto known = std::any_of (invites.begin(), invites.end(), [id] (const InvitePtr& i) { return i->GetID() == id; });
        // A known id keeps its existing record, so holders of the shared pointer and the list
        // still mean the same object. Its fields are not refreshed from the new reply.
        if (! known)
        {
            invites.push_back (std::make_shared<KVInvite> (element));
            changed = true;
        }
    }

    // Counted after the additions, so a smaller size later means removals alone. With 4 and 7
    // known and 7 and 9 in the reply, 9 is added, before is 3, and dropping 4 leaves 2.
    const auto before = invites.size();
    invites.erase (std::remove_if (invites.begin(), invites.end(),
                                   [&listed] (const InvitePtr& i) { return listed.count (i->GetID()) == 0; }),
                   invites.end());

    return changed || invites.size() != before;
}

std::vector<IProjectManager::InvitePtr> ProjectManager::accessInvites()
{
    // The vector is copied under the lock, so callers can walk it without locking; the invitations
    // in it are still shared.
    std::lock_guard<std::mutex> guard (invitesLock);
    return invites;
}

// Returns no value only when the server named an error, which the user has then already been
// shown. A failed request or a reply that is not a list gives an empty vector instead, so callers
// must tell the two apart.
std::optional<std::vector<KVInvite>> ProjectManager::inviteUserToProject (const std::vector<KVUser*>& users,
                                                                          const KorvanthellProject& project,
                                                                          const juce::String& message,
                                                                          const juce::String& type)
{
    std::vector<KVInvite> sent;

    // Every value of the form is escaped, the role too: a text with "&" or "=" adds no field.
    std::string form = "message=" + Api::escape (message);
    // The index moves only for users that are not null, which leaves no gap: the ids 12, null, 30
    // become applicants[0]=12 and applicants[1]=30.
    int index = 0;
    for (auto* user : users)
        if (user != nullptr)
            form += "&applicants[" + std::to_string (index++) + "]=" + std::to_string (user->GetId());
    form += "&type=" + Api::escape (type);

    try
    {
        const auto text = WEB::POST (URL_BASE() + "/projects/" + std::to_string (project.getUuid()) + "/invitations",
                                     form, Api::username(), Api::password(), 30);
        auto reply = KVJson::parse (text);

        if (KVJson::present (reply, "errorDescription"))
        {
            const auto error = KVJson::text (reply, "errorDescription");
            // A description that is present but empty does not count as an error, and the reply is
            // still read as a list.
            if (error.isNotEmpty())
            {
                KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Can't invite users", error);
                return std::nullopt;
            }
        }

        if (const auto* elements = KVJson::elements (reply))
        {
            auto invitedTo = project;
            auto note = message;
            for (auto element : *elements)
            {
                KVInvite invite (element, invitedTo, note);
                sent.push_back (invite);

                // Held only while one record is added. The list gets its own copy, separate from
                // the one returned; a later getInvites finds it by id and does not add it twice.
                std::lock_guard<std::mutex> guard (invitesLock);
                invites.push_back (std::make_shared<KVInvite> (invite));
            }
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    // The "Sent" list shows them at once, as it shows an answered invitation go.
    if (! sent.empty())
        sendActionMessage ("INVITES_UPDATE_VIEW");

    return sent;
}

// The server is asked first, and the list changes only after it reports success. Listeners get the
// view update and then "AcceptInvite", which a declined invitation does not send.
bool ProjectManager::acceptInvite (const InvitePtr& invite)
{
    if (invite == nullptr || ! answerInvite (*invite, true))
        return false;

    removeInvite (invite);
    sendActionMessage ("INVITES_UPDATE_VIEW");
    sendActionMessage ("AcceptInvite");
    return true;
}

bool ProjectManager::rejectInvite (const InvitePtr& invite)
{
    if (invite == nullptr || ! answerInvite (*invite, false))
        return false;

    removeInvite (invite);
    sendActionMessage ("INVITES_UPDATE_VIEW");
    return true;
}

void ProjectManager::removeInvite (const InvitePtr& invite)
{
    if (invite == nullptr)
        return;

    // The records are shared: whoever holds this one keeps it after it left the list.
    std::lock_guard<std::mutex> guard (invitesLock);
    // Compares pointers, not ids: only this very record is removed, and a separate copy with the
    // same id would stay. A record that is not in the list changes nothing.
    invites.erase (std::remove (invites.begin(), invites.end(), invite), invites.end());
}
