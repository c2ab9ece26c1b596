#pragma once

// The people of the local service's demo: the demo account with its storage figures, users
// with pictures and contacts (the same on every start), and, written into the store on the
// first start, invitations, branch access, notifications of several kinds with the senders'
// pictures, and conversations with an attachment.

#include "LocalStore.h"
#include "StoredFiles.h"

#include "support/client/FakeUsers.h"

#include <string>

namespace DemoPeople
{
    /** The id of the demo account. */
    constexpr juce::int64 demoId = LocalStore::personId;

    /** The users, the account and the contacts (the fake service's users). */
    void addUsers (FakeUsers& users, StoredFiles& files, const std::string& demoUser, const std::string& demoPassword);

    void seed (LocalStore& store, StoredFiles& files);
}
