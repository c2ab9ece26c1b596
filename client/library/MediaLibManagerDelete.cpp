// Deleting library items on the server and on disk, and moving items between folders. Only
// files inside the library folder are ever touched, and a deleted file goes to the trash.

#include "client/library/MediaLibManager.h"

#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVNotificationCenter.h"
#include "platform/KVPathNames.h"
#include "platform/KVTrash.h"

#include <functional>

bool MediaLibManager::deleteInsideLibrary (juce::File const& file)
{
    const auto location = getMediaLibLocation();
    if (location == juce::File() || file == juce::File() || ! isInside (location, file) || file == location)
        return false;

    return KVTrash::moveToTrash (file);
}

namespace
{
    /** The local files of the node's server items, each folder after its content; items that
        exist only here are left out with everything below them. */
    void collectServerFiles (KVMediaLibFile* node, juce::Array<juce::File>& files, juce::Array<juce::File>& folders)
    {
        if (node == nullptr || node->isOffline())
            return;

        if (node->isFolder())
        {
            for (auto* child : node->getItemContent())
                collectServerFiles (child, files, folders);
            folders.add (node->GetItemAsFile (false));
        }
        else
        {
            files.add (node->GetItemAsFile (false));
            for (auto* child : node->getItemContent())
                collectServerFiles (child, files, folders);
        }
    }
}

void MediaLibManager::trashServerFiles (KVMediaLibFile* item)
{
    juce::Array<juce::File> files, folders;
    {
        const juce::ScopedLock guard (getLibraryLock());
        collectServerFiles (item, files, folders);
    }

    for (const auto& file : files)
        deleteInsideLibrary (file);

    // A folder goes only when nothing is left in it: files of its own stay with it.
    for (const auto& folder : folders)
        if (folder.isDirectory() && ! KVFolderWalk::holdsAnything (folder))
            deleteInsideLibrary (folder);
}

void MediaLibManager::deleteMediaContentItem (juce::String const& path, int id)
{
    // The plug-in names the item by its id; the file that goes is the one the library ties to
    // that id, and only when the plug-in named that very file.
    auto* item = getFileByID (id, -223, {});
    if (item == nullptr || item->isOffline() || item->GetItemAsFile (false).getFullPathName() != path)
        return;

    try
    {
        const auto reply = WEB::HTTP_DELETE (URL_BASE() + "/media/" + std::to_string (id), "",
                                             Api::username(), Api::password(), 30);
        if (! juce::String (reply).contains ("success"))
            return;
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return;
    }
    catch (...)
    {
        return;
    }

    trashServerFiles (item);

    KVNotificationCenter::displayMessage ("Media file has been deleted",
                                          "Successfully deleted " + juce::File (path).getFileName(), {}, 0);

    if (auto* link = KVIpcServer::getInstance())
        link->sendDeletePresetMessage (id, path);

    updateMediaLibAsync();
}

void MediaLibManager::deleteMediaContentItem (KVMediaLibFile* item)
{
    if (item == nullptr)
        return;

    auto* parent = item->getParent();

    if (item->isOffline())
    {
        // Only the library forgets it: its file stays where it is.
        removeFromLocalPath (item);
        removeOfflineFile (item);
        if (parent != nullptr)
        {
            parent->removeFile (item);
            retireNode (item);
            parent->notifyDeleted (item);
        }
        return;
    }

    bool deleted = false;

    try
    {
        const auto reply = WEB::HTTP_DELETE (URL_BASE() + "/media/" + std::to_string (item->getID()), "",
                                             Api::username(), Api::password(), 30);
        deleted = juce::String (reply).contains ("success");
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    if (! deleted)
    {
        item->setFileState (item->isOffline() ? KVMediaLibFile::offline : KVMediaLibFile::idle);
        return;
    }

    const auto judged = item->getDefaultPath().isNotEmpty() ? item->getDefaultPath() : item->getPath();

    if (! judged.contains ("Personal"))
        trashServerFiles (item);

    removeFromLocalPath (item);

    if (parent != nullptr)
    {
        parent->removeFile (item);
        retireNode (item);
        parent->notifyDeleted (item);
    }
}

void MediaLibManager::moveMediaContentItem (KVMediaLibFile* item, KVMediaLibFile* newParent)
{
    if (item == nullptr || newParent == nullptr || item == newParent)
        return;

    // A folder never moves into itself or below itself.
    for (auto* above = newParent; above != nullptr; above = above->getParent())
        if (above == item)
            return;

    try
    {
        if (item->isOffline())
        {
            if (moveMediaFile (item, newParent))
                database->moveOfflineFile (item, newParent);
            return;
        }

        // The file moves on disk once the server has taken the edit (see editMediaLibFile);
        // a name the new folder already has refuses the move before anything is sent.
        const auto target = childOf (newParent->GetItemAsFile (false), item->GetItemAsFile (false).getFileName());
        if (target == juce::File() || target.exists())
            return;

        const IpcCommon::AddPresetData noPlugins;
        MediaLibPullTask::startEditing (item, {}, newParent, false, false, noPlugins);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }
}

bool MediaLibManager::moveMediaFile (KVMediaLibFile* item, KVMediaLibFile* newParent)
{
    const auto source = item->GetItemAsFile (false);
    const auto target = childOf (newParent->GetItemAsFile (false), source.getFileName());
    const auto location = getMediaLibLocation();

    if (target == juce::File() || location == juce::File() || ! isInside (location, target))
        return false;

    {
        const juce::ScopedLock guard (getLibraryLock());
        for (auto* child : newParent->getItemContent())
            if (child != nullptr && child != item && child->getName (false) == item->getName (false))
                return false;   // the tree would lose one of the two
    }

    const bool movedOnDisk = source.exists();

    if (movedOnDisk)
    {
        // An existing file is never replaced: the move is refused.
        if (target.exists())
            return false;

        target.getParentDirectory().createDirectory();
        if (! source.moveFileTo (target))
            return false;
    }

    const juce::ScopedLock guard (getLibraryLock());

    // An item of that name came into the folder while the file moved: the item stays where it
    // was, and so does its file.
    if (! newParent->takeContentFile (item))
    {
        if (movedOnDisk)
            target.moveFileTo (source);
        return false;
    }

    // The offline object follows the item when its new parent is on the server.
    if (item->isOffline())
    {
        if (auto* oldParent = item->getParent())
        {
            const auto found = offlineTree.find (oldParent->getID());
            if (found != offlineTree.end() && ! newParent->isOffline())
            {
                if (auto* list = found->second.getArray())
                    for (int i = 0; i < list->size(); ++i)
                        if (KVJson::text (list->getReference (i), "name") == item->getName (false))
                        {
                            offlineTree[newParent->getID()].append (list->getReference (i));
                            list->remove (i);
                            break;
                        }
            }
        }
    }

    item->setNewParent (newParent);
    return true;
}
