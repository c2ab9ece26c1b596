#pragma once

// The projects of the local service's demo, written into its store on the first start: the
// demo user's own projects with branches and revisions whose files lie in the storage (a
// pull writes them and their hashes check), members with their roles, and public projects
// with cover pictures and mix-downs for Browse.

#include "LocalStore.h"
#include "StoredFiles.h"

namespace DemoProjects
{
    void seed (LocalStore& store, StoredFiles& files);

    /** The public project the demo user contributes to, and its conversation. */
    constexpr juce::int64 sharedPublicProject = 42, sharedPublicRoom = 73;
}
