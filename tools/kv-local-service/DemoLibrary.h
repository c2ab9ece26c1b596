#pragma once

// The sound library of the local service's demo, written into its store on the first start:
// sounds that play in every folder, an instrument with its preview, tags, ratings and
// favourites.

#include "LocalStore.h"
#include "StoredFiles.h"

namespace DemoLibrary
{
    void seed (LocalStore& store, StoredFiles& files, juce::int64 ownerId);
}
