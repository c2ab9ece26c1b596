#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

namespace WEB
{
    /** Cuts a software's pattern list at ";" and "," (not inside quotes), trims each pattern
        and drops the empty ones; the order of the list is kept. */
    juce::StringArray parseWildCards (juce::String& list);
}

/** A byte count as a number directly followed by "B", "KB", "MB" or "GB". */
juce::String storageSizeToString (int64_t bytes);

/** Opens a file with the C library, path and mode as UTF-8; null on failure. */
FILE* kvFileOpen (juce::String path, juce::String mode);

inline uint64_t KVMin (uint64_t a, uint64_t b) { return b < a ? b : a; }
