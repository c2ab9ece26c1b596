#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/net/Web.h"

#include <functional>
#include <set>
#include <vector>

const juce::String MediaLibFoldersName::channelPresets = "Channel Presets";
const juce::String MediaLibFoldersName::pluginPresets = "Plugin Presets";
const juce::String MediaLibFoldersName::user = "Korvanthell";
const juce::String MediaLibFoldersName::reverbs = "Reverbs";

MediaLibManager* MediaLibManager::instance = nullptr;
std::recursive_mutex MediaLibManager::_singletonLock;
bool MediaLibManager::constructing = false;

IMediaLibManager* IMediaLibManager::GetManager()
{
    return MediaLibManager::getInstance();
}

MediaLibManager* MediaLibManager::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);

    if (instance == nullptr && ! constructing)
    {
        constructing = true;
        instance = new MediaLibManager();
        constructing = false;
    }

    return instance;
}

void MediaLibManager::deleteInstance()
{
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);
    delete instance;
    instance = nullptr;
}

MediaLibManager::MediaLibManager()
{
    // Before anybody has logged in there is no database, and the wrapper works on none.
    database = std::make_unique<DBWrapper> (DBConnector::getInstance()->userConnection());

    // The recorded places of files added from elsewhere, and the items that so far exist
    // only here, each root under the id of the server folder that holds it.
    database->getMediaLocalPath (localPaths);

    const auto offlineRoots = database->getMediaLibOfflineTree();
    if (auto* list = offlineRoots.getArray())
        for (const auto& root : *list)
            offlineTree[(int) root.getProperty ("parentId", -1)].append (root);
}

MediaLibManager::~MediaLibManager()
{
    setRoots ({});
}

namespace
{
    /** Every node of the trees, each once; the "Favorites" pseudo-folder lives as long as the
        program and is never among them. */
    std::set<KVMediaLibFile*> nodesOf (const juce::Array<KVMediaLibFile*>& trees)
    {
        std::set<KVMediaLibFile*> nodes;
        std::vector<KVMediaLibFile*> waiting (trees.begin(), trees.end());

        while (! waiting.empty())
        {
            auto* node = waiting.back();
            waiting.pop_back();

            if (node == nullptr || node == KVMediaLibFile::favoritesFile || ! nodes.insert (node).second)
                continue;

            for (auto* child : node->getItemContent())
                waiting.push_back (child);
        }

        return nodes;
    }
}

void MediaLibManager::setRoots (const juce::Array<KVMediaLibFile*>& newRoots)
{
    // A merge may keep nodes of the old trees: only what the new trees no longer hold goes.
    const auto kept = nodesOf (newRoots);
    const auto previous = nodesOf (roots);
    roots = newRoots;

    for (auto* node : previous)
    {
        if (kept.count (node) != 0)
            continue;

        offlineFiles.removeAllInstancesOf (node);
        delete node;
    }
}

juce::Array<KVMediaLibFile*> MediaLibManager::getMediaLib (bool rootsOnly, bool includeUnregistered)
{
    if (rootsOnly)
        return roots;

    juce::Array<KVMediaLibFile*> nodes;

    std::function<void (KVMediaLibFile*)> collect = [&] (KVMediaLibFile* node)
    {
        for (auto* child : node->getItemContent())
            if (child != nullptr)
                collect (child);

        if (node->getID() > 0 || includeUnregistered)
            nodes.add (node);
    };

    for (auto* root : roots)
        if (root != nullptr)
            collect (root);

    return nodes;
}

juce::File MediaLibManager::getMediaLibLocation()
{
    const auto userFolder = IUserDataManager::getManager()->GetUserDirrectory();
    if (userFolder.isEmpty())
        return {};

    const auto location = juce::File (userFolder).getChildFile ("Sound library");
    if (! location.isDirectory())
        location.createDirectory();

    const auto reverbs = location.getChildFile (MediaLibFoldersName::user).getChildFile (MediaLibFoldersName::reverbs);
    if (! reverbs.isDirectory())
        reverbs.createDirectory();

    return location;
}

juce::Array<KVMediaLibTag*>& MediaLibManager::accessTags()
{
    return tags;
}

KVMediaLibTag* MediaLibManager::accessTagByID (int id)
{
    const juce::ScopedLock guard (tagsLock);
    const auto found = tagTable.find (id);
    return found != tagTable.end() ? found->second : nullptr;
}

void MediaLibManager::syncTagsWithServer()
{
    juce::var reply;

    try
    {
        reply = KVJson::parse (WEB::GET (URL_BASE() + "/media/tags", Api::username(), Api::password(), 30));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return;
    }

    const juce::ScopedLock guard (tagsLock);
    tags.clear();
    tagTable.clear();

    if (auto* list = reply.getArray())
    {
        for (const auto& element : *list)
        {
            // An item's tempo is a property of its own, never a tag.
            if (KVJson::text (element, "type").toUpperCase() == "TEMPO")
                continue;

            auto* tag = tagRecords.add (new KVMediaLibTag (element));
            tags.add (tag);
            tagTable.emplace (tag->getIdent(), tag);
        }
    }
}

juce::String MediaLibManager::getLocalPath (int parentId, juce::String const& name)
{
    const auto folder = localPaths.find (parentId);
    if (folder == localPaths.end())
        return {};

    const auto found = folder->second.find (name.toStdString());
    return found != folder->second.end() ? found->second : juce::String();
}

void MediaLibManager::addOfflineFile (KVMediaLibFile* item)
{
    offlineFiles.add (item);
}

juce::var MediaLibManager::getOfflineSubFiles (int id)
{
    const auto found = offlineTree.find (id);
    return found != offlineTree.end() ? found->second : juce::var();
}
