#pragma once

// The seeded local service: the fake service of the tests with a demo account, contacts, a
// few projects with invitations and branch access, library items, reference lists and
// notifications, all in memory.

#include "support/client/FakeMembers.h"
#include "support/client/FakeProjects.h"
#include "support/client/FakeReferenceData.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"

struct KVLocalService
{
    static constexpr const char* demoUser = "demo";
    static constexpr const char* demoPassword = "korvanthell-demo";

    explicit KVLocalService (int port = 0);

    FakeService service;
    FakeUsers users { service };
    FakeProjects projects { service };
    FakeMembers members { service };
    FakeReferenceData reference { service };
};
