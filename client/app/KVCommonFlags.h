#pragma once

#include <atomic>

/** Process-wide flags of the client's start-up. */
struct KVCommonFlags
{
    /** Set once the contacts loader has fetched the contacts. */
    static std::atomic<bool> loadedContacts;
};
