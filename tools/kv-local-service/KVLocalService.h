#pragma once

// The seeded local service: the fake service of the tests with the demo content, all in
// memory and the same on every run (DemoLibrary, DemoProjects, DemoPeople), and the reference
// lists. It answers every path a normal session of the client uses; a request of any other
// path is logged and kept (UnknownPaths).

#include "DemoLibrary.h"
#include "DemoPeople.h"
#include "DemoProjects.h"
#include "UnknownPaths.h"

#include "support/client/FakeChat.h"
#include "support/client/FakeMembers.h"
#include "support/client/FakeProjects.h"
#include "support/client/FakeReferenceData.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"

#include <memory>

struct KVLocalService
{
    static constexpr const char* demoUser = "demo";
    static constexpr const char* demoPassword = "korvanthell-demo";

    explicit KVLocalService (int port = 0);

    FakeService service;
    // First: the newest path wins, so the last resort is made before every other path.
    UnknownPaths unknownPaths { service };
    FakeUsers users { service };
    FakeProjects projects { service };
    FakeMembers members { service };
    FakeReferenceData reference { service };
    FakeChat chat { service };
    DemoLibrary library { service, DemoPeople::demoId };
    DemoProjects demoProjects { service };
    std::unique_ptr<DemoPeople> people;
};
