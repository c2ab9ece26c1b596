/*
 * Holds the trees of the sound library for the whole process, together with the recorded local
 * paths of their items and the offline items, which are kept both as a list of nodes and as JSON
 * lists by folder id. Lookups walk the trees under one library lock, and setRoots() swaps in new
 * trees and frees the nodes that fell out. Node deletions and database writes are kept out of the
 * locked blocks. The marks for files pushed by plug-ins have a lock of their own. getInstance()
 * builds the service at its first use and deleteInstance() takes it down.
 */
#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/net/KVShutdown.h"

#include <functional>
#include <set>
#include <vector>

const juce::String MediaLibFoldersName::channelPresets = "Channel Presets";
const juce::String MediaLibFoldersName::pluginPresets = "Plugin Presets";
const juce::String MediaLibFoldersName::user = "Korvanthell";
const juce::String MediaLibFoldersName::reverbs = "Reverbs";

std::atomic<MediaLibManager*> MediaLibManager::instance { nullptr };
std::recursive_mutex MediaLibManager::_singletonLock;
bool MediaLibManager::constructing = false;

IMediaLibManager* IMediaLibManager::GetManager()
{
    return MediaLibManager::getInstance();
}

// The first call builds the service. The answer is null for a call made from within the
// constructor, and when no service exists once the shutdown is under way; callers have to check
// for it.
MediaLibManager* MediaLibManager::getInstance()
{
    // The service once it exists, without the singleton's lock: the library's own code asks
    // for it with the library lock held, while the constructor takes the library lock under
    // the singleton's lock, and the two locks must never be taken in both orders.
    if (auto* existing = instance.load())
        return existing;

    std::lock_guard<std::recursive_mutex> guard (_singletonLock);

    // Checked again under the lock, as another thread may have built the service since the first
    // look. The mutex is recursive, so a call from within the constructor gets this far on the
    // same thread; the constructing mark turns it back instead of letting it build a second
    // service.
    if (instance == nullptr && ! constructing && ! KVShutdown::isUnderway())
    {
        constructing = true;
        instance = new MediaLibManager();
        constructing = false;
    }

    return instance;
}

MediaLibManager* MediaLibManager::getInstanceWithoutCreating()
{
    return instance.load();
}

void MediaLibManager::deleteInstance()
{
    MediaLibManager* going = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard (_singletonLock);
        going = instance;
    }

    // Deleted outside the singleton lock: its sync thread may still ask for the instance
    // while it winds down.
    delete going;

    // The pointer is cleared only after the deletion, so a call to getInstance() during it still
    // gets the old object and does not start a new service.
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);
    if (instance == going)
        instance = nullptr;
}

// The lock is a static of this function, made at its first use and independent of the service, so
// code can take it while no service exists. The thread that holds a CriticalSection may take it
// again, which lets such a thread call the lookups below.
juce::CriticalSection& MediaLibManager::getLibraryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

namespace
{
    /** Every node of the trees, each once; the "Favorites" pseudo-folder lives as long as the
        program and is never among them. */
    std::set<KVMediaLibFile*> nodesOf (const juce::Array<KVMediaLibFile*>& trees)
    {
        // The walk reads the nodes' content, so the caller holds the library lock. The set doubles
        // as the visited mark: a node reached a second time is not inserted again and its children
        // are not queued again.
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

// Makes the new trees the library's own and frees the old nodes they do not hold. With the old
// nodes A, B and C and the new ones A, C and D, just B is taken off the offline list and deleted.
void MediaLibManager::setRoots (const juce::Array<KVMediaLibFile*>& newRoots)
{
    std::vector<KVMediaLibFile*> gone;

    {
        const juce::ScopedLock guard (getLibraryLock());

        // A merge may keep nodes of the old trees: only what the new trees no longer hold goes.
        const auto kept = nodesOf (newRoots);
        // Has to be gathered before the roots are replaced, as the old nodes can only be reached
        // through the old roots.
        const auto previous = nodesOf (roots);
        roots = newRoots;

        for (auto* node : previous)
        {
            if (kept.count (node) != 0)
                continue;

            offlineFiles.removeAllInstancesOf (node);
            gone.push_back (node);
        }
    }

    // Deleted outside the library lock: a node's listener list waits for a delivery running on
    // another thread, and such a delivery may be waiting for the library lock.
    for (auto* node : gone)
        delete node;
}

// Puts the node on the retired list, once even if it is handed in again. Nothing is deleted here.
void MediaLibManager::retireNode (KVMediaLibFile* node)
{
    if (node == nullptr || node == KVMediaLibFile::favoritesFile)
        return;

    const juce::ScopedLock guard (getLibraryLock());
    if (std::find (retired.begin(), retired.end(), node) == retired.end())
        retired.push_back (node);
}

// Frees a node together with everything below it; null is ignored. A node does not delete its
// children, so the subtree is gathered first, while the links between its nodes can still be read.
void MediaLibManager::discardNode (std::unique_ptr<KVMediaLibFile> node)
{
    if (node == nullptr)
        return;

    std::set<KVMediaLibFile*> gone;
    {
        const juce::ScopedLock guard (getLibraryLock());
        gone = nodesOf ({ node.get() });
        for (auto* each : gone)
            offlineFiles.removeAllInstancesOf (each);
    }

    // A folder "Plugins" built under "User" handed itself to the backups as it was built.
    if (auto* plugins = PluginsManager::getInstanceWithoutCreating())
        if (gone.count (plugins->getPlugins()) != 0)
            plugins->setPlugins (nullptr);

    // Deleted outside the library lock, as setRoots() deletes; the node itself goes with its
    // pointer.
    gone.erase (node.get());
    // The node itself was taken out of the set because its unique_ptr frees it; left in, it would
    // be deleted twice.
    for (auto* each : gone)
        delete each;
}

// With rootsOnly the answer is a copy of the root list, unfiltered. Otherwise it is a flat list
// with the children ahead of their folder. Nodes without a positive id are left out unless
// includeUnregistered is set: an offline item with the local id 5 has the id -1005. The children
// of a node left out are still visited.
juce::Array<KVMediaLibFile*> MediaLibManager::getMediaLib (bool rootsOnly, bool includeUnregistered)
{
    const juce::ScopedLock guard (getLibraryLock());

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

// Only the first root named "Factory" and its first child named "Drum samples" count; if either is
// lacking, the list is empty. Folders are listed as well as files, the "Drum samples" folder
// itself last, provided their ids are positive.
juce::Array<KVMediaLibFile*> MediaLibManager::getDrumSamples()
{
    const juce::ScopedLock guard (getLibraryLock());
    juce::Array<KVMediaLibFile*> samples;

    for (auto* root : roots)
    {
        if (root == nullptr || root->getName (false) != "Factory")
            continue;

        for (auto* child : root->getItemContent())
        {
            if (child == nullptr || child->getName (false) != "Drum samples")
                continue;

            std::function<void (KVMediaLibFile*)> collect = [&] (KVMediaLibFile* node)
            {
                for (auto* inner : node->getItemContent())
                    if (inner != nullptr)
                        collect (inner);
                if (node->getID() > 0)
                    samples.add (node);
            };
            collect (child);
            return samples;
        }

        return samples;
    }

    return samples;
}

// Gives a null File while no user folder is known. Otherwise a call also creates the library
// folder and the reverbs folder inside it if they are not there, so asking for the location can
// write to the disk.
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

// Finds a direct child of the root "User" by its exact name, or gives null. Should several roots
// bear that name, the last one is searched, as the first loop does not stop at a match.
KVMediaLibFile* MediaLibManager::userFolderChild (juce::String const& name)
{
    const juce::ScopedLock guard (getLibraryLock());

    KVMediaLibFile* userRoot = nullptr;
    for (auto* root : roots)
        if (root != nullptr && root->getName (false) == "User")
            userRoot = root;

    if (userRoot != nullptr)
        for (auto* child : userRoot->getItemContent())
            if (child != nullptr && child->getName (false) == name)
                return child;

    return nullptr;
}

KVMediaLibFile* MediaLibManager::getPresetFileFolder()         { return userFolderChild (MediaLibFoldersName::pluginPresets); }
KVMediaLibFile* MediaLibManager::getKitsFileFolder()           { return userFolderChild ("Kits"); }
KVMediaLibFile* MediaLibManager::getInstrumnetsFileFolder()    { return userFolderChild ("Instruments"); }
KVMediaLibFile* MediaLibManager::getChannelPresetsFileFolder() { return userFolderChild (MediaLibFoldersName::channelPresets); }

// Returns the child's id and hands back the root's id in parentId. The result 0 means that no such
// child was found, but parentId may have been set even so, when the root is there without the
// child. With no root of that name parentId keeps the caller's value.
int MediaLibManager::findChildOfRoots (juce::String const& rootName, juce::String const& childName, int& parentId)
{
    const juce::ScopedLock guard (getLibraryLock());

    for (auto* root : roots)
    {
        if (root == nullptr || root->getName (false) != rootName)
            continue;

        parentId = root->getID();

        for (auto* child : root->getItemContent())
            if (child != nullptr && child->getName (false) == childName)
                return child->getID();
    }

    return 0;
}

// Turns the given rows back into nodes, in the order of the rows. A row that matches no node is
// dropped, so the result can be shorter than the input and its indices need not agree with it.
juce::Array<KVMediaLibFile*> MediaLibManager::getLeftPanelItems (std::vector<std::map<std::string, juce::var>> rows)
{
    // Without the sound-library rows the walk in display order is the walk of the tree: the
    // roots in order, each node before its content.
    juce::Array<KVMediaLibFile*> inOrder;
    {
        const juce::ScopedLock guard (getLibraryLock());
        std::function<void (KVMediaLibFile*)> walk = [&] (KVMediaLibFile* node)
        {
            inOrder.add (node);
            for (auto* child : node->getItemContent())
                if (child != nullptr)
                    walk (child);
        };
        for (auto* root : roots)
            if (root != nullptr)
                walk (root);
    }

    // A missing column reads as an empty string. As a node's id is never empty text, a row without
    // "media_id" matches no node.
    const auto field = [] (const std::map<std::string, juce::var>& row, const char* key)
    {
        const auto found = row.find (key);
        return found != row.end() ? found->second.toString() : juce::String();
    };

    juce::Array<KVMediaLibFile*> result;

    for (const auto& row : rows)
    {
        if (field (row, "name") == "Favorites" && field (row, "media_id").getLargeIntValue() == -1000)
        {
            result.add (KVMediaLibFile::favoritesFile);
            continue;
        }

        // All four values must agree, compared as text, so a row whose item has since been renamed
        // or moved finds nothing. Among equal nodes the first in display order wins.
        for (auto* node : inOrder)
        {
            if (juce::String (node->getID()) == field (row, "media_id")
                 && juce::String (node->getOwnerID()) == field (row, "owner_id")
                 && node->getName (false) == field (row, "name")
                 && node->GetItemAsFile (false).getFullPathName() == field (row, "path"))
            {
                result.add (node);
                break;
            }
        }
    }

    return result;
}

//==============================================================================
juce::String MediaLibManager::getLocalPath (int parentId, juce::String const& name)
{
    const juce::ScopedLock guard (getLibraryLock());

    // Uses find(), as operator[] would add an empty entry for an unknown folder id. An unknown
    // folder or name gives an empty string.
    const auto folder = localPaths.find (parentId);
    if (folder == localPaths.end())
        return {};

    const auto found = folder->second.find (name.toStdString());
    return found != folder->second.end() ? found->second : juce::String();
}

// The first path recorded for a name in a folder stays: a later call with another path changes
// neither the map nor the database. To record a new one, the old entry must first go through
// removeFromLocalPath().
void MediaLibManager::recordLocalPath (int parentId, juce::String const& name, juce::String const& path)
{
    bool isNew;
    {
        const juce::ScopedLock guard (getLibraryLock());
        auto& folder = localPaths[parentId];
        const auto key = name.toStdString();
        isNew = folder.find (key) == folder.end();
        if (isNew)
            folder[key] = path;
    }

    if (isNew)
        database->insertLocalPath (parentId, name, path);
}

// Forgets the recorded paths of the item and, for a folder, of everything below it. The files are
// collected under the lock while the tree holds still, and their database records are deleted
// after it is released.
void MediaLibManager::removeFromLocalPath (KVMediaLibFile* item)
{
    if (item == nullptr)
        return;

    juce::Array<juce::File> erased;
    {
        const juce::ScopedLock guard (getLibraryLock());
        std::function<void (KVMediaLibFile*)> erase = [&] (KVMediaLibFile* node)
        {
            if (auto* parent = node->getParent())
            {
                const auto folder = localPaths.find (parent->getID());
                if (folder != localPaths.end())
                    folder->second.erase (node->getName (false).toStdString());
            }

            // Collected for a node without a parent too: it has no entry in the map, but its
            // database record still has to go.
            erased.add (node->GetItemAsFile (false));

            if (node->isFolder())
                for (auto* child : node->getItemContent())
                    if (child != nullptr)
                        erase (child);
        };
        erase (item);
    }

    for (const auto& file : erased)
        database->deleteLocalPath (file);
}

void MediaLibManager::addOfflineFile (KVMediaLibFile* item)
{
    const juce::ScopedLock guard (getLibraryLock());
    offlineFiles.addIfNotAlreadyThere (item);
}

juce::Array<KVMediaLibFile*> MediaLibManager::getOfflineFiles()
{
    const juce::ScopedLock guard (getLibraryLock());
    return offlineFiles;
}

// Gives the offline children recorded under a folder id. With none the answer is a void var and
// not an empty array, as the copy becomes an array only at its first append; callers should test
// getArray() for null.
juce::var MediaLibManager::getOfflineSubFiles (int id)
{
    const juce::ScopedLock guard (getLibraryLock());
    const auto found = offlineTree.find (id);
    if (found == offlineTree.end())
        return {};

    // A copy: the caller reads it while other threads may change the list.
    juce::var copy;
    if (auto* list = found->second.getArray())
        for (const auto& entry : *list)
            copy.append (entry);
    return copy;
}

namespace
{
    /** Removes the first object of the list (or of a folder's content inside it) whose
        "path" is the path; whether one was found. */
    bool removeObjectWithPath (juce::var& list, const juce::String& path)
    {
        auto* elements = list.getArray();
        if (elements == nullptr)
            return false;

        for (int i = 0; i < elements->size(); ++i)
        {
            auto& object = elements->getReference (i);
            if (object.getProperty ("path", {}).toString() == path)
            {
                // The removal shifts the later elements and ends the use of the object reference,
                // so the search returns at once.
                elements->remove (i);
                return true;
            }

            if ((bool) object.getProperty ("folder", false) || object.getProperty ("type", {}).toString() == "folder")
            {
                // Copying a juce::var that holds an array shares the array, so a removal through
                // this local also takes effect in the stored object.
                auto content = object.getProperty ("content", {});
                if (removeObjectWithPath (content, path))
                    return true;
            }
        }

        return false;
    }
}

// Takes an item out of the database, the offline list and the offline tree. The children of a
// folder then go one of two ways, depending on whether the folder itself is still offline.
void MediaLibManager::removeOfflineFile (KVMediaLibFile* item)
{
    if (item == nullptr)
        return;

    database->deleteOfflineFile (item);

    juce::Array<KVMediaLibFile*> childrenToRemove, childrenToMove;
    {
        const juce::ScopedLock guard (getLibraryLock());
        offlineFiles.removeAllInstancesOf (item);

        // The search climbs past offline parents to the nearest ancestor that is not offline,
        // whose id is the key into the offline tree. For a file in an offline folder inside folder
        // 42, the list under 42 is searched, and removeObjectWithPath() goes down into the offline
        // folder's content.
        auto* ancestor = item->getParent();
        while (ancestor != nullptr && ancestor->isOffline())
            ancestor = ancestor->getParent();

        if (ancestor != nullptr)
        {
            const auto found = offlineTree.find (ancestor->getID());
            if (found != offlineTree.end())
                removeObjectWithPath (found->second, item->getPath());
        }

        if (item->isFolder())
        {
            // An offline folder takes its children with it. A folder no longer marked offline
            // stays, and its children are moved in the database to hang under it. Both lists are
            // copies, because the recursion below removes offline subfolders from the very content
            // being walked.
            if (item->isOffline())
            {
                childrenToRemove = item->getItemContent();
                if (auto* parent = item->getParent())
                    parent->removeFile (item);
            }
            else
            {
                childrenToMove = item->getItemContent();
            }
        }
    }

    for (auto* child : childrenToRemove)
        removeOfflineFile (child);

    for (auto* child : childrenToMove)
        database->moveOfflineFile (child, item);
}

// Tells whether the file was marked by addPathPushedByIpcPlugins(). With forget the mark is used
// up: every entry for the file goes, so a file added twice still answers true to just one such
// check.
bool MediaLibManager::isPathPushedByIpcPlugins (juce::File const& file, bool forget)
{
    const juce::ScopedLock guard (pushedLock);
    const bool found = pushedByPlugins.contains (file);
    if (found && forget)
        pushedByPlugins.removeAllInstancesOf (file);
    return found;
}

void MediaLibManager::addPathPushedByIpcPlugins (juce::File const& file)
{
    const juce::ScopedLock guard (pushedLock);
    pushedByPlugins.add (file);
}
