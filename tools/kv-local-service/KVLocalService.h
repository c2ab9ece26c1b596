#pragma once

// The local service: the fake service's HTTP plumbing on 127.0.0.1 with a store of its own
// (LocalStore, a SQLite file or memory) behind every path a session of the client uses, so
// that what a person makes is what the next request returns, also after a restart. On the
// first start on a store the demo content is written into it (DemoProjects, DemoPeople,
// DemoLibrary); the users and the reference lists are the same on every start. A request of
// any other path is logged and kept (UnknownPaths).

#include "LocalStore.h"
#include "StoredChat.h"
#include "StoredFiles.h"
#include "StoredLibrary.h"
#include "StoredMembers.h"
#include "StoredNotifications.h"
#include "StoredProjects.h"
#include "StoredRevisions.h"
#include "StoredSoftware.h"
#include "UnknownPaths.h"

#include "support/client/FakeReferenceData.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"

struct KVLocalService
{
    static constexpr const char* demoUser = "demo";
    static constexpr const char* demoPassword = "korvanthell-demo";

    /** Keeps its store in the database file (its files in the folder beside it), or in memory
        for the default file. */
    explicit KVLocalService (const juce::File& database = {}, int port = 0);

    /** Where the store lives without --data: $XDG_DATA_HOME/korvanthell/local-service.sqlite. */
    static juce::File defaultDatabase();

    FakeService service;
    // First: the newest path wins, so the last resort is made before every other path.
    UnknownPaths unknownPaths { service };
    LocalStore store;
    StoredFiles files;
    FakeUsers users { service };
    FakeReferenceData reference { service };
    StoredSoftware software { service, store, files };
    StoredProjects projects { service, store, files };
    StoredRevisions revisions { service, store, files };
    StoredMembers members { service, store, files };
    StoredChat chat { service, store, files };
    StoredLibrary library { service, store, files };
    StoredNotifications notifications { service, store, files };
};
