#pragma once

// The people of the local service's demo: the demo account with its storage figures, users
// with pictures, contacts, invitations with their dates and pictures, notifications of
// several kinds with the senders' pictures, and a conversation with an attachment.
//     GET /api/users/self, /api/users/{id}, /api/users?list=   the users, with "avatar"
//     GET /api/invitations                                       the invitations still held
// The other paths are those of the fake service's users, members, notifications and chat.

#include "support/client/FakeChat.h"
#include "support/client/FakeMembers.h"
#include "support/client/FakeReferenceData.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"

#include <memory>
#include <string>

class DemoPeople
{
public:
    DemoPeople (FakeService& service, FakeUsers& users, FakeMembers& members, FakeReferenceData& reference, FakeChat& chat,
                const std::string& demoUser, const std::string& demoPassword);

    /** The id of the demo account. */
    static constexpr long long demoId = 1;
};
