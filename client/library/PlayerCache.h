#pragma once

// Kept apart from the plug-in's (plugin/presets/ui/player): only how a job finds the storage
// address differs (the signed-in user's REST call); the cache itself is common/preview/KVPreviewCache.

#include "client/net/KVShutdown.h"
#include "common/preview/KVPreviewCache.h"

/**
    Makes library previews start fast: the shared preview cache, kept in the user's player
    cache folder ("PLAYERCACHE" in the misc folder). A job asks the item's REST address, as
    the signed-in user, for the key "url" of its reply and opens that storage address.
*/
class PlayerCache : public KVPreviewCache,
                    private juce::DeletedAtShutdown
{
public:
    PlayerCache();
    ~PlayerCache() override;

    KV_DECLARE_SINGLETON (PlayerCache)

    JUCE_DECLARE_NON_COPYABLE (PlayerCache)
};
