#pragma once

// Seeds of the targets of the doors both programs share (text, the walker's names, value
// trees, XML, the JSON door's bytes, the local service's request bodies), written by the
// desktop client's seed program.

#include "seeds/SeedWriter.h"

namespace kvfuzz
{
    void writeDoorSeeds (SeedWriter& seeds);
}
