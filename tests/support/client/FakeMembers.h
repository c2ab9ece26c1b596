#pragma once

// The people paths of the fake service, behaving like a small server of invitations, members
// and branch access:
//     GET    /api/invitations                            the invitations held (or a scripted text)
//     POST   /api/projects/{p}/invitations               form message=..&applicants[i]=..&type=..:
//                                                        one new invitation per applicant, or the
//                                                        scripted {"errorDescription"}
//     POST   /api/projects/{p}/invitations/{i}           accepts: the invitation leaves the list
//     DELETE /api/projects/{p}/invitations/{i}           declines: the same
//     PUT    /api/projects/{p}/members/{u}/type          {"type" : role}: {"status":"success"}
//     POST   /api/projects/{p}/branches/{b}/pull-request form user_id=..: {"success":true}
//     DELETE /api/projects/{p}                           {"success":true}
//     GET    /api/projects/{p}/branches/{b}/access       the branch's access entries
//     PUT    /api/projects/{p}/branches/{b}/access       adds {"user_id", "access": 1|2}
//     POST   /api/projects/{p}/branches/{b}/access       changes {"user_id", "access": "r"|"w"|"n"}
//     DELETE /api/projects/{p}/branches/{b}/access       removes {"user_id"}
// A reply can be replaced per path (FakeService::on) to script failures.

#include "support/client/FakeService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeMembers
{
public:
    explicit FakeMembers (FakeService& service);

    /** An invitation the server holds for the user (an element of GET /api/invitations). */
    void addInvitation (long long id, long long projectId, long long fromUser, long long toUser,
                        const std::string& message = "Join us");
    void removeInvitation (long long id);
    /** GET /api/invitations answers this text instead of the list. */
    void setInvitationsReply (const std::string& text);
    /** Sending invitations answers with this "errorDescription". */
    void setInviteError (const std::string& errorDescription);
    /** Ids of the invitations the server holds, in order. */
    std::vector<long long> invitationIds() const;

    /** The form fields of each invitation sending, decoded, in order of arrival. */
    std::vector<std::multimap<std::string, std::string>> sentForms() const;

    /** Roles set per project and user. */
    std::string roleOf (long long projectId, long long userId) const;
    /** Replies of the member-role request: {"status": status, "error": error}. */
    void setRoleReply (const std::string& status, const std::string& error);

    /** A branch access entry: its id, the user and the level ("1", "2"). */
    void addAccess (long long projectId, long long branchId, long long entryId, long long userId, const std::string& level);
    /** The level of a user on a branch ("1" read, "2" write, "n" none); empty without an entry. */
    std::string accessOf (long long projectId, long long branchId, long long userId) const;

    /** Deletions and pull requests answer {"success": false, "error": error} instead. */
    void failWith (const std::string& error);

    std::vector<long long> deletedProjects() const;

private:
    struct State;
    std::shared_ptr<State> state;
};
