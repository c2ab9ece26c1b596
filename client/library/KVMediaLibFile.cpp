#include "client/library/KVMediaLibFile.h"

#include "client/library/MediaLibManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "platform/KVPathNames.h"

#include <algorithm>
#include <iterator>
#include <set>

KVMediaLibFile* const KVMediaLibFile::favoritesFile = new KVMediaLibFile (true);

namespace
{
    juce::String doubledQuotes (const juce::String& text)
    {
        return text.replace ("'", "''");
    }
}

KVMediaLibFile::KVMediaLibFile (bool favourites)
{
    if (favourites)
    {
        id = -1000;
        ownerId = 0;
        name = "Favorites";
    }
}

KVMediaLibFile::KVMediaLibFile (juce::var& json, KVMediaLibFile* parentItem, KVTreeViewItem*)
{
    auto* service = MediaLibManager::getInstance();

    tempo = KVJson::integer (json, "tempo");
    hash = KVJson::text (json, "hash");

    if (auto* ids = KVJson::elements (KVJson::value (json, "tags")))
        for (const auto& tagId : *ids)
            tags.add (service != nullptr ? service->accessTagByID ((int) KVJson::largeInteger (tagId)) : nullptr);

    id = KVJson::integer (json, "id");
    type = KVJson::text (json, "type");
    rating = (float) KVJson::number (json, "rating");
    faved = KVJson::truth (json, "favourite");
    name = KVJson::text (json, "name");
    ownerId = KVJson::integer (json, "owner");
    shared = KVJson::truth (json, "shared");
    factory = KVJson::truth (json, "factory_lib");
    offlineItem = (bool) json.getProperty ("local", false);
    size = KVJson::largeInteger (json, "size");
    created = KVJson::text (json, "created");
    modified = KVJson::text (json, "modified");
    pluginData = juce::JSON::toString (KVJson::value (json, "plugins"), true);

    if (offlineItem)
    {
        fileState = offline;
        if (service != nullptr)
            service->addOfflineFile (this);
    }

    parent = parentItem;
    mapLocalFile();

    if (ownerId != 0)
        user = IUserDataManager::getManager()->AccessUserById (ownerId);

    if (parent != nullptr && service != nullptr)
    {
        const auto recorded = service->getLocalPath (parent->getID(), name);
        // Only a path from the root is taken: the framework reads "~" and "~user" as home
        // folders.
        if (recorded.startsWithChar ('/'))
        {
            defaultPath = localFile;
            localFile = juce::File (recorded);
        }
    }

    const bool soundContainer = localFile.getFileExtension().equalsIgnoreCase (".sound");
    folder = type == "folder";

    if (! (soundContainer || folder))
        return;

    juce::Array<juce::var> children;
    if (auto* listed = KVJson::elements (KVJson::value (json, "content")))
        children = *listed;

    if (! offlineItem && service != nullptr)
    {
        const auto offlineChildren = service->getOfflineSubFiles (id);
        if (auto* extra = offlineChildren.getArray())
        {
            const int serverCount = children.size();

            for (const auto& child : *extra)
            {
                const auto childName = KVJson::text (child, "name");
                bool known = false;

                for (int i = 0; i < serverCount && ! known; ++i)
                    known = KVJson::text (children.getReference (i), "name").equalsIgnoreCase (childName);

                if (! known)
                    children.add (child);
            }
        }
    }

    for (auto& child : children)
        content.add (new KVMediaLibFile (child, this, nullptr));

    if (soundContainer)
    {
        for (auto* child : content)
        {
            const auto extension = child->localFile.getFileExtension();
            if (extension.equalsIgnoreCase (".wav") || extension.equalsIgnoreCase (".ogg"))
            {
                previewFile = child->localFile;
                previewFileId = child->getID();
                break;
            }
        }
    }
}

KVMediaLibFile::~KVMediaLibFile() = default;

void KVMediaLibFile::mapLocalFile()
{
    // A name that is not one plain path component never names a place on disk, so nothing
    // the library writes for this node can land outside the library folder.
    if (! isSinglePathComponent (name))
        return;

    if (parent == nullptr)
    {
        auto* service = MediaLibManager::getInstance();
        const auto location = service != nullptr ? service->getMediaLibLocation() : juce::File();
        if (location == juce::File())
            return;

        if (name == "User")
            localFile = childOf (location, MediaLibFoldersName::user);
        else if (name == "Factory")
            localFile = childOf (childOf (location, MediaLibFoldersName::user), "Factory");
        else
            localFile = childOf (location, name);
        return;
    }

    if (parent->localFile == juce::File())
        return;

    if (parent->name == "User" && type == "folder")
    {
        if (name == "Personal")
        {
            auto* service = MediaLibManager::getInstance();
            const auto location = service != nullptr ? service->getMediaLibLocation() : juce::File();
            if (location != juce::File())
                localFile = childOf (location, "Personal");
            return;
        }

        if (name == "Plugins")
            return;

        serverName = name;
        if (name == "channel_presets")
            name = MediaLibFoldersName::channelPresets;
        else if (name == "plugin_presets")
            name = MediaLibFoldersName::pluginPresets;

        localFile = childOf (parent->localFile, name);
        return;
    }

    if (parent->folder)
    {
        if (name == "channel_presets")
            name = MediaLibFoldersName::channelPresets;
        else if (name == "plugin_presets")
            name = MediaLibFoldersName::pluginPresets;

        localFile = childOf (parent->localFile, name);

        // Every instrument lies in a folder of its own name inside "Instruments".
        if (parent->name == "Instruments" && name.endsWith (".sound") && ! localFile.exists())
        {
            const auto ownFolder = childOf (childOf (parent->localFile, name.dropLastCharacters (6)), name);
            if (ownFolder != juce::File())
                localFile = ownFolder;
        }
        return;
    }

    // The content of a ".sound" item lies beside the item's file.
    localFile = childOf (parent->localFile.getParentDirectory(), name);
}

int KVMediaLibFile::getID() const
{
    return offlineItem ? -id - 1000 : id;
}

juce::String KVMediaLibFile::getName (bool sqlQuoted) const
{
    return sqlQuoted ? doubledQuotes (name) : name;
}

juce::File KVMediaLibFile::GetItemAsFile (bool sqlQuoted) const
{
    return sqlQuoted ? juce::File (doubledQuotes (localFile.getFullPathName())) : localFile;
}

std::unique_ptr<juce::Array<juce::int64>> getCommonTagsForFiles (juce::Array<KVMediaLibFile*>& items)
{
    auto result = std::make_unique<juce::Array<juce::int64>>();
    std::set<juce::int64> common;
    bool first = true;

    for (auto* item : items)
    {
        std::set<juce::int64> ids;

        if (item != nullptr)
            for (auto* tag : item->getTags())
                if (tag != nullptr)
                    ids.insert ((juce::int64) tag->getIdent());

        if (first)
        {
            common = std::move (ids);
            first = false;
        }
        else
        {
            std::set<juce::int64> both;
            std::set_intersection (common.begin(), common.end(), ids.begin(), ids.end(),
                                   std::inserter (both, both.begin()));
            common = std::move (both);
        }
    }

    for (auto id : common)
        result->add (id);

    return result;
}
