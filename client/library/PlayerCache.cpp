/*
 * Gives the shared preview cache its folder, from the user data manager, and a lookup that turns
 * an item's address into its storage address.
 */
#include "client/library/PlayerCache.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"

JUCE_IMPLEMENT_SINGLETON (PlayerCache)

namespace
{
    juce::File cacheFolder()
    {
        auto* manager = IUserDataManager::getManager();
        if (manager == nullptr)
            return {};
        const auto path = manager->getPlayerCacheDirectory();
        // A relative path yields an empty File, since juce::File would resolve it against the
        // current working directory.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** The item's storage address, asked of the service as the signed-in user. */
    juce::String storageOf (const juce::String& itemAddress, const std::atomic<bool>&)
    {
        try
        {
            const auto reply = WEB::GET (itemAddress.toStdString(), Api::username(), Api::password(), 30);
            return KVJson::text (KVJson::parse (reply), "url");
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
        }
        // A WEB::Exception ends here as an empty address, so the caller sees no throw from a
        // failed request.
        return {};
    }
}

PlayerCache::PlayerCache()
    : KVPreviewCache (cacheFolder(), storageOf)
{
}

PlayerCache::~PlayerCache()
{
    // Deletion at shutdown bypasses the singleton's own delete call, so the instance pointer is
    // cleared here or it would dangle.
    clearSingletonInstance();
}
