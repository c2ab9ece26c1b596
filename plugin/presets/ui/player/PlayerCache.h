#pragma once

// Kept apart from the client's (client/library): only how a job finds the storage address
// differs (the link user's credentials); the cache itself is common/preview/KVPreviewCache.

// The plug-in's stream cache of library previews: the shared preview cache kept in
// "PLAYERCACHE" in the misc folder. A job asks the REST address of the item (Basic
// authentication with the desktop link's user) for the key "url" of its reply and opens that
// storage address. The render process, which is linked with the same code, switches fetching
// off: its jobs then end at once.

#include "common/preview/KVPreviewCache.h"

class PlayerCache : public KVPreviewCache,
                    private juce::DeletedAtShutdown
{
public:
    PlayerCache();
    ~PlayerCache() override;

    JUCE_DECLARE_SINGLETON (PlayerCache, false)

    /** Off in the render process: jobs end without fetching, and the player plays nothing. */
    static std::atomic<bool> fetchesPreviews;

    JUCE_DECLARE_NON_COPYABLE (PlayerCache)
};
