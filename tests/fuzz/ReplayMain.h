#pragma once

// The replay programs' table of fuzz targets (written by CMake, one per code base).

#include <cstddef>
#include <cstdint>

namespace kvfuzz
{
    struct ReplayTarget
    {
        const char* name;
        int (*entry) (const uint8_t* data, size_t size);
    };

    /** Ends with an entry whose name is null. */
    extern const ReplayTarget replayTargets[];
}
