/*
 * Supplies the shared preview cache with its folder and with the function that finds where a
 * preview is stored. That function asks the service for the item's address with the link user's
 * name and password, and reads the storage address from the JSON reply. An empty result means that
 * no address was found.
 */
#include "plugin/presets/ui/player/PlayerCache.h"

#include "common/json/KVSafeJson.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/ui/player/PluginWeb.h"

JUCE_IMPLEMENT_SINGLETON (PlayerCache)

std::atomic<bool> PlayerCache::fetchesPreviews { true };

namespace
{
    constexpr long restTimeoutSeconds = 30;

    /** The item's storage address, asked of the service as the desktop link's user. */
    juce::String storageOf (const juce::String& itemAddress, const std::atomic<bool>& cancelled)
    {
        // Read anew on each lookup, so switching it off also holds for a cache that already
        // exists.
        if (! PlayerCache::fetchesPreviews.load())
            return {};

        juce::String user, password;
        // Without a manager the name and password stay empty, and the request is still made.
        if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        {
            const auto info = manager->getUserInfo();
            user = info.nick;
            password = info.password;
        }

        const auto reply = PluginWeb::GETBytes (itemAddress.toStdString(), user.toStdString(), password.toStdString(),
                                                restTimeoutSeconds, &cancelled);

        // The bound of a media reply; a stop of the fetch stops its reading too.
        KVSafeJson::Limits limits;
        limits.maxBytes = PluginWeb::mediaReplyBytes;
        limits.shouldStop = [&cancelled] { return cancelled.load(); };
        return KVSafeJson::parseBytes (reply.data(), reply.size(), limits).getProperty ("url", {}).toString();
    }
}

PlayerCache::PlayerCache()
    : KVPreviewCache (PluginsManager::getMiscFolder().getChildFile ("PLAYERCACHE"), storageOf)
{
}

PlayerCache::~PlayerCache()
{
    // Clears the singleton's pointer, which would otherwise still point to the deleted cache.
    clearSingletonInstance();
}
