// What the plug-ins see of the library through the link: the tag feed, the preset and kit
// feed, and the library actions they ask for by item and tag id.

#include "client/library/MediaLibManager.h"

#include "client/comm/IpcLibraryService.h"
#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/IUserDataManager.h"
#include "client/net/MediaLibPullTask.h"

void MediaLibManager::broadcastPresetsForPlugins (bool all, KVMediaLibFile* item)
{
    auto* link = KVIpcServer::getInstance();
    if (link == nullptr)
        return;

    if (! all)
    {
        if (item != nullptr && link->hasPeers())
            link->sendPresetToPeers (item);
        return;
    }

    // A running sync sends the feed when it ends, whether it merged the server's tree or failed.
    if (updating.load())
        return;

    // A sync never starts another from inside itself: there the feed is the tree as it stands,
    // empty or not, so a plug-in that asked always gets an answer.
    if (getMediaLib (true, true).isEmpty() && ! syncRunsOnThisThread())
    {
        // The first request fetches the server's tree on this thread; the sync answers as it
        // ends, merged or failed. Signed in offline, or while another sync holds the library,
        // the local database's tree answers at once.
        if (! isSignedInOffline())
        {
            bool failed = false;
            if (runSync (false, failed) || failed)
                return;
        }

        showStoredLibrary();
    }

    if (! link->hasPeers())
        return;

    juce::Array<KVMediaLibFile*> presets, kits;

    for (auto* node : getMediaLib (false, false))
    {
        const auto file = node->GetItemAsFile (false);
        const auto folderName = file.getParentDirectory().getFileName();

        if (folderName == MediaLibFoldersName::channelPresets || folderName == MediaLibFoldersName::pluginPresets
             || node->isInstrument())
            presets.add (node);
        else if (folderName == "Kits" && file.getFileExtension() == ".tkit")
            kits.add (node);
    }

    presets.addArray (getDrumSamples());

    link->sendPresetsWithCountToPeers (presets);
    link->sendKitsWithCountToPeers (kits);
}

void MediaLibManager::broadcastTagsForPlugins (bool all, KVMediaLibTag* tag)
{
    auto* link = KVIpcServer::getInstance();
    if (link == nullptr)
        return;

    if (! all)
    {
        if (tag != nullptr && link->hasPeers())
            link->sendTagToPeers (tag);
        return;
    }

    const auto list = accessTags();
    if (! updating.load() && ! list.isEmpty() && link->hasPeers())
        link->sendTagsWithCountToPeers (list);
}

KVMediaLibFile* MediaLibManager::getFileByID (int id, int ownerID, juce::String const& name)
{
    const auto nodes = getMediaLib (false, true);

    if (ownerID == -223)
    {
        // By id alone: a user's item wins over a factory item with the same id.
        KVMediaLibFile* factoryMatch = nullptr;

        for (auto* node : nodes)
        {
            if (node == nullptr || node->getID() != id)
                continue;

            if (! node->isFactory())
                return node;

            factoryMatch = node;
        }

        return factoryMatch;
    }

    for (auto* node : nodes)
        if (node != nullptr && node->getID() == id && node->getOwnerID() == ownerID && node->getName (false) == name)
            return node;

    return nullptr;
}

void MediaLibManager::bindTagToItemByIDs (int itemId, int tagId)
{
    auto* item = getFileByID (itemId, -223, {});
    auto* tag = accessTagByID (tagId);
    if (item != nullptr && tag != nullptr)
        bindTagToItem (item, tag);
}

void MediaLibManager::unBindTagFromItemByIDs (int itemId, int tagId)
{
    auto* item = getFileByID (itemId, -223, {});
    auto* tag = accessTagByID (tagId);
    if (item != nullptr && tag != nullptr)
        unBindTagFromItem (item, tag);
}

void MediaLibManager::shareByID (int itemId, juce::Array<int> const& userIds, bool unshare)
{
    juce::Array<KVMediaLibFile*> items;
    for (auto* node : getMediaLib (false, false))
        if (node->getID() == itemId)
            items.add (node);

    std::vector<KVUser*> users;
    for (const int userId : userIds)
        users.push_back (IUserDataManager::getManager()->AccessUserById (userId));

    if (items.isEmpty())
        return;

    if (users.empty())
        shareFileSelection (items, unshare);
    else
        shareFileSelectionToUsers (items, users, unshare);
}

void MediaLibManager::startDownloadTask (const juce::Array<KVMediaLibFile*>& items, bool notify, int number)
{
    auto selection = items;
    new MediaLibPullTask (selection, notify, number);   // frees itself when it ends
}

void MediaLibManager::addFileFromPlugin (const juce::File& file, KVMediaLibFile* folder, const IpcCommon::AddPresetData& record)
{
    if (folder == nullptr || isPathPushedByIpcPlugins (file, false))
        return;

    // The folder watching will see the file too; the mark tells it the plug-in's request
    // covers it.
    addPathPushedByIpcPlugins (file);

    KVMediaLibFile* known = nullptr;
    for (auto* node : getMediaLib (false, true))
        if (node->GetItemAsFile (false) == file)
            known = node;

    if (known != nullptr)
    {
        MediaLibPullTask::startEditing (known, {}, nullptr, true, false, record);
        return;
    }

    juce::StringArray paths { file.getFullPathName() };
    MediaLibPullTask::startAdding (paths, folder, record);
}

//==============================================================================
/** What the link server asks of the library, handed to the service. */
class MediaLibManager::LinkAdapter : public IpcLibraryService
{
public:
    explicit LinkAdapter (MediaLibManager& libraryService) : library (libraryService) {}

    void broadcastTagsForPlugins (bool full, KVMediaLibTag* tag) override         { library.broadcastTagsForPlugins (full, tag); }
    void broadcastPresetsForPlugins (bool full, KVMediaLibFile* item) override    { library.broadcastPresetsForPlugins (full, item); }
    void markFileFavByID (int id) override                                        { library.markFileFavByID (id); }
    void unFavFileByID (int id) override                                          { library.unFavFileByID (id); }
    void rateItemByID (int id, double rating) override                            { library.rateItemByID (id, rating); }
    void bindTagToItemByIDs (int itemId, int tagId) override                      { library.bindTagToItemByIDs (itemId, tagId); }
    void unBindTagFromItemByIDs (int itemId, int tagId) override                  { library.unBindTagFromItemByIDs (itemId, tagId); }
    void deleteMediaContentItem (const juce::String& path, int id) override       { library.deleteMediaContentItem (path, id); }
    void shareByID (int id, const juce::Array<int>& userIds, bool unshare) override { library.shareByID (id, userIds, unshare); }
    juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool unregistered) override { return library.getMediaLib (rootsOnly, unregistered); }
    juce::File getMediaLibLocation() override                                     { return library.getMediaLibLocation(); }

    void startDownloadTask (const juce::Array<KVMediaLibFile*>& items, bool notify, int number) override
    {
        library.startDownloadTask (items, notify, number);
    }

    void addFileFromPlugin (const juce::File& file, AddTarget target, const IpcCommon::AddPresetData& record) override
    {
        KVMediaLibFile* folder = nullptr;

        switch (target)
        {
            case AddTarget::kits:           folder = library.getKitsFileFolder(); break;
            case AddTarget::instruments:    folder = library.getInstrumnetsFileFolder(); break;
            case AddTarget::channelPresets: folder = library.getChannelPresetsFileFolder(); break;
            case AddTarget::pluginPresets:  folder = library.getPresetFileFolder(); break;
        }

        library.addFileFromPlugin (file, folder, record);
    }

private:
    MediaLibManager& library;
};

void MediaLibManager::connectToLink()
{
    linkAdapter = new LinkAdapter (*this);
    KVIpcServer::setLibraryService (linkAdapter);
}

void MediaLibManager::disconnectFromLink()
{
    if (KVIpcServer::getLibraryService() == linkAdapter)
        KVIpcServer::setLibraryService (nullptr);

    delete linkAdapter;
    linkAdapter = nullptr;
}
