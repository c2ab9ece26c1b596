// Adding local files and folders to the library: offline items first, so the tree shows them
// at once, then (with uploads on) the description to the server, the uploads it asks for and
// the registration that turns them into server items. The work of an add task, on its worker.

#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/PluginsManager.h"
#include "client/library/UnreadableNames.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/Web.h"
#include "client/projects/KVSha256.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVNotificationCenter.h"

namespace
{
    /** The entries of a folder in name order, so an addition does not depend on the order in
        which the file system lists them. Links are no entries (an add never follows one), nor
        are what the programs make while they work in the folder. */
    juce::Array<juce::File> entriesOf (const juce::File& folder, int whatToLookFor, UnreadableNames* unreadable = nullptr)
    {
        KVFolderWalk::Options options;
        options.whatToLookFor = whatToLookFor;
        // Only createOfflineFile passes a collector on. The walks in processFileForAddition and
        // processSoundFile go without one, so a name left out is reported by the offline step
        // alone.
        if (unreadable != nullptr)
            unreadable->listenTo (options);
        return KVFolderWalk::find (folder, options);
    }

    /** A plug-in bundle: a folder of one of the plug-in kinds. */
    bool isPluginBundle (const juce::File& file)
    {
        return file.isDirectory() && PluginsManager::pluginExtensions.contains (file.getFileExtension());
    }

    // The file's SHA-256 as hex text, or an empty string when the digest could not be made; the
    // upload description then carries an empty hash instead of stopping the addition.
    juce::String hashOf (const juce::File& file)
    {
        const auto digest = KVSha256::ofFile (file);
        return digest.ok ? digest.hex : juce::String();
    }

    // The logged-in user's id, or 0 when there is no user; createOfflineFile stores it as the
    // owner of a new offline item.
    juce::int64 selfId()
    {
        auto* self = IUserDataManager::getManager()->GetSelf();
        return self != nullptr ? self->GetId() : 0;
    }

    /** The plug-in entries of the record, up to the first empty name, as the upload item's
        "plugins" list; void when there is none. */
    juce::var pluginsOf (const IpcCommon::AddPresetData& record)
    {
        // The list starts void and becomes an array with the first append. A record without names
        // thus stays void, with size 0, which is what processFileForAddition tests before it sets
        // "plugins".
        juce::var list;

        for (const auto& entry : record.plugins)
        {
            const auto name = IpcCommon::readText (entry.name);
            if (name.isEmpty())
                break;

            auto* object = new juce::DynamicObject();
            object->setProperty ("plugin_os", IpcCommon::readText (entry.os));
            object->setProperty ("plugin_manufacturer", IpcCommon::readText (entry.manufacturer));
            object->setProperty ("plugin_format", IpcCommon::readText (entry.format));
            object->setProperty ("plugin_type", IpcCommon::readText (entry.type));
            object->setProperty ("plugin_version", IpcCommon::readText (entry.version));
            object->setProperty ("plugin_name", name);
            list.append (juce::var (object));
        }

        return list;
    }

    /** Waits while the task has transfers; false when the worker was told to stop. */
    bool waitForTransfers (MediaLibPullTask& task)
    {
        while (task.hasTransfers())
        {
            if (juce::Thread::currentThreadShouldExit())
                return false;

            // This wakes a queue that has stalled: with transfers pending and none running,
            // nothing else in this loop would start them and hasTransfers() would stay true for
            // good.
            if (task.getNumPendingTransfers() > 0 && task.getNumRunningTransfers() == 0)
                task.startPendingTransfers();

            // Waiting on the thread itself lets a stop request wake it early, as stopThread()
            // notifies the thread; a plain sleep would run its 200 ms out. A thread not made by
            // JUCE has no Thread object and has to sleep.
            if (auto* self = juce::Thread::getCurrentThread())
                self->wait (200);
            else
                juce::Thread::sleep (200);
        }

        // The last transfer may end just as the stop is asked for, so the flag is read once more
        // after the loop.
        return ! juce::Thread::currentThreadShouldExit();
    }
}

juce::var MediaLibManager::pluginEntriesOf (IpcCommon::AddPresetData const& record)
{
    return pluginsOf (record);
}

// Runs the whole addition in order: offline items, upload, registration, messages, then the final
// state of each item. With a task given, each return ends with triggerAsyncUpdate(), so keep that
// call on a new way out. The paths are changed on the way: settled ones are removed and a bundle's
// path is replaced by its archive's.
void MediaLibManager::addFileToMediaLib (juce::StringArray& paths, KVMediaLibFile* parent, MediaLibPullTask* task,
                                         IpcCommon::AddPresetData const& plugins)
{
    if (task == nullptr)
        return;

    const auto added = addFilesOffline (paths, parent);
    if (parent != nullptr)
        parent->notifyDeleted (nullptr);

    // A null parent also ends here, because addFilesOffline then returns nothing; the code below
    // may therefore use parent without a check.
    if (added.isEmpty())
    {
        task->triggerAsyncUpdate();
        return;
    }

    listeners.callAsync ([] (Listener& l) { l.updateStarted(); });
    // The task must know the items before anything is registered: registerFileToMediaLib finds the
    // item of a registered path by searching the task's files.
    task->setFiles (added);

    if (! isUploadMediaFiles())
    {
        for (auto* item : added)
            item->setFileState (KVMediaLibFile::offline);
        task->triggerAsyncUpdate();
        return;
    }

    bool stopped = false;

    try
    {
        // Files added to an instrument are sent with parent -10 and the instrument's own id as
        // sound parent, so uploadFiles gets no parent node here: a node would override the -10.
        // The plug-in record is not passed on either.
        if (parent->isInstrument())
        {
            const IpcCommon::AddPresetData noPlugins;
            uploadFiles (paths, nullptr, task, -10, parent->getID(), noPlugins);
            auto items = task->getRegistration();
            if (! juce::Thread::currentThreadShouldExit())
                registerFileToMediaLib (items, task);
        }
        else
        {
            uploadFiles (paths, parent, task, -1, -1, plugins);
            auto items = task->getRegistration();
            const int id = juce::Thread::currentThreadShouldExit() ? 0 : registerFileToMediaLib (items, task);

            // Only a single path can be a sound file with companions. It has to be registered
            // first, since the companions name its new id as their sound parent.
            if (id > 0 && paths.size() == 1)
                processSoundFile (juce::File (paths[0]), id, task, added.getFirst());
        }

        stopped = juce::Thread::currentThreadShouldExit();
    }
    catch (...)
    {
        // A failed request ends the addition: what was not registered stays offline.
        task->failedCount = juce::jmax (task->failedCount.load(), 1);
    }

    if (! stopped)
    {
        const int failed = task->failedCount.load();

        // Both messages can appear. With a file count of 3 and 1 failure the success and the error
        // are displayed; with 3 and 3 only the error is.
        if (task->fileCount.load() != failed)
            KVNotificationCenter::displayMessage ("Success", "New files are added to media Library", {}, 0);

        if (failed >= 1)
        {
            if (parent->lastAddNumber == parent->lastMarkedAddNumber)
                parent->receivingFiles = false;

            KVNotificationCenter::displayMessage ("Error!", "Failed to add " + juce::String (failed) + " files ", {}, 0);
        }
    }

    // No item is left "adding": each is a server item now or an offline one again.
    juce::Array<KVMediaLibFile*> registered;
    // This also runs after a stop or a failed request, and it covers the companions
    // processSoundFile added to the task, not just the items made at the start.
    for (auto* item : task->getFiles())
    {
        if (item == nullptr)
            continue;

        item->updatePreviewFile();

        // The offline flag tells the two outcomes apart: registerFileToMediaLib clears it only for
        // an item that got a server id.
        if (item->isOffline())
        {
            item->setFileState (KVMediaLibFile::offline);
        }
        else
        {
            removeOfflineFile (item);
            registered.add (item);
        }
    }

    // The local mirror of the library holds the new items at once, as the next sync would.
    if (! registered.isEmpty())
        database->addMediaLibFilesToDB (registered);

    {
        // uploadFiles put the archive paths into the list in place of the bundle paths, so these
        // are the keys of the map. For an ordinary file erase finds nothing.
        const juce::ScopedLock guard (getLibraryLock());
        for (const auto& path : paths)
            packedBundles.erase (path);
    }

    parent->updatePreviewFile();
    if (! stopped && task->failedCount.load() >= 1)
        parent->notifyChanged (parent);

    task->triggerAsyncUpdate();
}

// Returns the items to be added, all set to "adding", and removes from paths what needs no upload.
// The result can be longer than paths, because a new folder brings the items of its content with
// it. A null parent gives an empty result and leaves paths alone.
juce::Array<KVMediaLibFile*> MediaLibManager::addFilesOffline (juce::StringArray& paths, KVMediaLibFile* parent)
{
    juce::Array<KVMediaLibFile*> result;
    if (parent == nullptr)
        return result;

    // The person chose these folders: they are told of each file left out for its name.
    UnreadableNames unreadable;

    // Backwards, because entries are removed on the way: taking out index 1 of three leaves index
    // 0, the next one, where it was.
    for (int i = paths.size(); --i >= 0;)
    {
        const juce::File file (paths[i]);
        KVMediaLibFile* child = nullptr;
        {
            // The lock covers only the search through the parent's content. What follows uses the
            // database and notifies views, which must not happen under it.
            const juce::ScopedLock guard (getLibraryLock());
            for (auto* candidate : parent->getItemContent())
                if (candidate != nullptr && candidate->getName (false) == file.getFileName())
                {
                    child = candidate;
                    break;
                }
        }

        if (child == nullptr)
        {
            createOfflineFile (file, parent, result, 1, &unreadable);
        }
        else if (! child->isOffline())
        {
            // The folder holds it on the server already.
            paths.remove (i);
            database->deleteOfflineFile (child);
        }
        else if (child->GetItemAsFile (false).exists())
        {
            // An item left offline by an earlier addition, for instance a failed one, is taken up
            // again instead of being made twice.
            result.add (child);
            child->setFileState (KVMediaLibFile::adding);
        }
        else
        {
            // The offline item's file has gone from the disk, so there is nothing to upload. The
            // node is retired and not freed, as notifyDeleted still hands its pointer out
            // afterwards.
            paths.remove (i);
            removeOfflineFile (child);
            parent->removeFile (child);
            retireNode (child);
            parent->notifyDeleted (child);
        }
    }

    unreadable.tell();
    return result;
}

// Makes the item, then calls itself for a folder's entries, so created holds each folder before
// its content. Nothing is made, and created stays as it is, for a null parent, an empty file or a
// file the database knows already.
void MediaLibManager::createOfflineFile (juce::File const& file, KVMediaLibFile* parent, juce::Array<KVMediaLibFile*>& created,
                                         int depth, UnreadableNames* unreadable)
{
    if (parent == nullptr || file == juce::File() || database->isFileExist (file))
        return;

    // A plug-in bundle is one item of the library, packed for its upload: its inner files are
    // no items of their own, and it is restored whole.
    const bool isFolder = file.isDirectory() && ! isPluginBundle (file);

    auto* object = new juce::DynamicObject();
    juce::var description (object);
    object->setProperty ("hash", file.existsAsFile() ? hashOf (file) : juce::String());
    // The blank is only a filler: the node gets its id further down, from the record
    // addOfflineFile makes in the database.
    object->setProperty ("id", " ");
    object->setProperty ("local", "1");
    object->setProperty ("type", isFolder ? "folder" : "file");
    object->setProperty ("name", file.getFileName());
    object->setProperty ("owner", selfId());
    object->setProperty ("size", file.existsAsFile() ? file.getSize() : (juce::int64) 0);
    object->setProperty ("path", file.getFullPathName());

    // Only an item placed straight into a server folder is noted in the local paths and the
    // offline tree and announced to the parent. Dropping folder A with b.wav does this for A;
    // b.wav has the offline A as its parent and is reached through it.
    const bool serverParent = ! parent->isOffline();

    if (serverParent)
    {
        recordLocalPath (parent->getID(), file.getFileName(), file.getFullPathName());
        const juce::ScopedLock guard (getLibraryLock());
        offlineTree[parent->getID()].append (description);
    }

    auto made = std::make_unique<KVMediaLibFile> (description, parent, nullptr);
    made->setId (database->addOfflineFile (made.get(), parent));
    // The pointer goes in by reference. When the parent refuses the node the result is null and
    // made still owns it, which the clean-up below depends on; on success use the returned item,
    // not made.
    auto* item = parent->addContentFile (made);

    if (item == nullptr)
    {
        // An item of that name came into the folder since it was looked for (another add of
        // it): this one's record goes, and the node with it.
        removeOfflineFile (made.get());
        discardNode (std::move (made));
        return;
    }

    created.add (item);
    item->setFileState (KVMediaLibFile::adding);

    // As deep as the folder walks go, and no deeper.
    if (isFolder && depth <= KVFolderWalk::defaultDepth)
        for (const auto& child : entriesOf (file, juce::File::findFilesAndDirectories, unreadable))
            createOfflineFile (child, item, created, depth + 1, unreadable);

    if (serverParent)
        parent->notifyAdded (item);
}

// Works in four steps: describe the files in the task's registration, post that list, run the
// uploads the reply asks for, and strike out what was refused or failed. The remaining list stays
// in the task, and the caller must still pass it to registerFileToMediaLib.
void MediaLibManager::uploadFiles (juce::StringArray& paths, KVMediaLibFile* parent, MediaLibPullTask* task,
                                   int parentId, int soundParentId, IpcCommon::AddPresetData const& plugins)
{
    if (task == nullptr)
        return;

    for (int i = 0; i < paths.size(); ++i)
    {
        // A parent node takes precedence over parentId, which counts only when parent is null.
        const int folderId = parent != nullptr ? parent->getID() : parentId;
        juce::File file (paths[i]);
        // Recorded before any packing, so the local path of a bundle is the bundle itself and not
        // its temporary archive.
        recordLocalPath (folderId, file.getFileName(), file.getFullPathName());

        if (isPluginBundle (file))
        {
            // The packed copy lives as long as its upload: the task holds its folder.
            auto packed = PluginsManager::getInstance()->compressPlugin (file);
            if (! packed.ok())
            {
                ++task->failedCount;
                continue;
            }

            {
                // The registration names the archive; the bundle's item is found from it.
                const juce::ScopedLock guard (getLibraryLock());
                packedBundles[packed.archive.getFullPathName()] = file.getFullPathName();
            }

            file = packed.archive;
            // The caller needs the archive path in the list to clear the entry of packedBundles
            // once the addition is over.
            paths.set (i, file.getFullPathName());
            task->keepStaging (std::move (packed.staging));
        }

        processFileForAddition (file, parent, task, folderId, soundParentId, plugins);
    }

    // Only files are in this list. Folders were registered one by one in processFileForAddition,
    // since their content needs their ids.
    auto items = task->getRegistration();
    const auto reply = KVJson::parse (WEB::POST (URL_BASE() + "/media/", juce::JSON::toString (items, true).toStdString(),
                                                Api::username(), Api::password(), 30, WEB::listReplyBytes));

    if (auto* answers = reply.getArray(); answers != nullptr && items.isArray())
    {
        // Answers belong to items by position, so refused entries are only noted during the loop;
        // removing one at once would pair each later answer with the wrong item.
        juce::Array<int> refused;

        for (int i = 0; i < answers->size() && i < items.size(); ++i)
        {
            const auto& answer = answers->getReference (i);
            const juce::File file (KVJson::text (items[i], "path"));
            bool transfer = false;

            // Content the server reports as existing is not sent again, yet its entry stays in the
            // list and is registered like the others.
            if (! (bool) answer.getProperty ("exists", false))
            {
                const auto url = answer.getProperty ("url", {}).toString();
                if (url.isNotEmpty() && file.existsAsFile())
                {
                    auto* upload = new DownloadThread (url.toStdString(), file.getFullPathName().toStdString(),
                                                       task, "up", task);
                    task->uploadTotal += (double) file.getSize();
                    task->addPendingTransfer (upload);
                    transfer = true;
                }
            }

            if ((bool) answer.getProperty ("error", false))
            {
                KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Server error",
                                                     answer.getProperty ("errorDescription", {}).toString()
                                                         + "\n" + file.getFileName());
                // An entry with both an error and a started upload is kept for now; whether it is
                // registered depends on how the transfer ends.
                if (! transfer)
                    refused.add (i);
            }
        }

        // From the highest index down: with 1 and 3 refused, 3 goes first and 1 still names the
        // right entry.
        for (int k = refused.size(); --k >= 0;)
        {
            items.getArray()->remove (refused[k]);
            ++task->failedCount;
        }

        task->setRegistration (items);
    }

    // Starts a first batch up to the limit; the wait below stays until no transfer is left or the
    // worker is told to stop.
    task->startPendingTransfers (MediaLibPullTask::maxRunningTransfers);
    waitForTransfers (*task);

    // A file whose bytes did not reach the storage is not registered: the server would hold
    // an item without content.
    if (auto* list = items.getArray())
    {
        const auto failedUploads = task->getFailedUploads();
        bool changed = false;

        // Matching by path works for bundles too, as the upload and the list entry both carry the
        // archive's path.
        for (int i = list->size(); --i >= 0;)
            if (failedUploads.contains (KVJson::text (list->getReference (i), "path")))
            {
                list->remove (i);
                ++task->failedCount;
                changed = true;
            }

        if (changed)
            task->setRegistration (items);
    }
}

// A folder is registered with the server on the spot and its content follows with the new id as
// parent; a file is only appended to the task's registration. For A with b.wav, A is sent alone
// and comes back as, say, 57, then b.wav is queued with parent 57.
void MediaLibManager::processFileForAddition (juce::File& file, KVMediaLibFile* parent, MediaLibPullTask* task,
                                              int parentId, int soundParentId, IpcCommon::AddPresetData const& plugins, int depth)
{
    if (task == nullptr)
        return;

    if (file.isDirectory())
    {
        auto* object = new juce::DynamicObject();
        juce::var folderItem (object);
        object->setProperty ("parent", parentId);
        object->setProperty ("name", file.getFileName());
        object->setProperty ("path", file.getFullPathName());
        object->setProperty ("type", "folder");

        juce::var list;
        list.append (folderItem);
        const int id = registerFileToMediaLib (list, task);

        // A folder the server did not take keeps its content here; the registration counted it.
        if (id <= 0)
            return;

        object->setProperty ("id", id);
        const IpcCommon::AddPresetData noPlugins;

        // The same bound as in createOfflineFile, so both walks end at the same level. A folder
        // just past it is still registered, but without its content.
        if (depth > KVFolderWalk::defaultDepth)
            return;

        // The plug-in record and the sound parent describe the added file itself, so neither is
        // handed down to a folder's content.
        for (auto child : entriesOf (file, juce::File::findFilesAndDirectories))
            if (child.getFileName() != ".DS_Store")
                processFileForAddition (child, parent, task, id, -1, noPlugins, depth + 1);

        return;
    }

    auto* object = new juce::DynamicObject();
    juce::var item (object);
    object->setProperty ("parent", parentId);
    object->setProperty ("name", file.getFileName());
    object->setProperty ("hash", hashOf (file));
    object->setProperty ("size", file.getSize());
    object->setProperty ("type", "file");
    object->setProperty ("path", file.getFullPathName());
    object->setProperty ("content-type", getContentType (file.getFileExtension()));
    if (parentId == -10)
        object->setProperty ("sound_parent", soundParentId);

    const auto entries = pluginsOf (plugins);
    if (entries.size() > 0)
        object->setProperty ("plugins", entries);

    auto items = task->getRegistration();
    items.append (item);
    task->setRegistration (items);
}

// Sends the list and turns each item with a positive id in the reply into a server item; the
// others are counted as failed and set back to offline. An empty list sends nothing and counts
// nothing.
int MediaLibManager::registerFileToMediaLib (juce::var& items, MediaLibPullTask* task)
{
    // Finds the task's item for a registered path. An archive's path is first turned back into its
    // bundle's, because the item was made from the bundle. Null without a task or a match, which
    // both helpers below accept.
    const auto addedItemAt = [this, task] (juce::String path) -> KVMediaLibFile*
    {
        {
            const juce::ScopedLock guard (getLibraryLock());
            if (const auto packed = packedBundles.find (path); packed != packedBundles.end())
                path = packed->second;
        }

        if (task != nullptr)
            for (auto* item : task->getFiles())
                if (item != nullptr && item->GetItemAsFile (false).getFullPathName() == path)
                    return item;
        return nullptr;
    };

    const auto fail = [task] (KVMediaLibFile* item)
    {
        if (task != nullptr)
            ++task->failedCount;
        if (item != nullptr)
            item->setFileState (KVMediaLibFile::offline);
    };

    const auto accept = [] (KVMediaLibFile* item, int id)
    {
        if (item == nullptr)
            return;
        {
            // Id and offline flag change under one lock, so a reader holding it does not see the
            // server id on an item still marked offline. The state is set after the lock is
            // released.
            const juce::ScopedLock guard (getLibraryLock());
            item->setId (id);
            item->setOffline (false);
        }
        item->setFileState (KVMediaLibFile::idle);
    };

    if (! items.isArray() || items.size() == 0)
        return 0;

    juce::var reply;

    try
    {
        reply = KVJson::parse (WEB::PUT (URL_BASE() + "/media/", juce::JSON::toString (items, false).toStdString(),
                                         Api::username(), Api::password(), 30, WEB::listReplyBytes));
    }
    catch (WEB::Exception& e)
    {
        // The exception ends here and reply stays void, so each item below takes the failure path
        // and none is left half registered.
        WEB::Exception::handleException (e);
    }

    const auto* answers = reply.getArray();

    if (items.size() == 1)
    {
        const auto path = KVJson::text (items[0], "path");
        auto* item = addedItemAt (path);
        const int id = answers != nullptr && ! answers->isEmpty() ? KVJson::integer (answers->getReference (0), "id") : 0;

        if (id > 0)
        {
            accept (item, id);
            return id;
        }

        fail (item);
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Registration failed",
                                             "File :\n" + KVJson::text (items[0], "name"));
        return 0;
    }

    juce::String names;

    for (int i = 0; i < items.size(); ++i)
    {
        auto* item = addedItemAt (KVJson::text (items[i], "path"));
        // Each item is judged by its own position: if two ids come back for three items, the first
        // two are accepted and the third fails. The failed names go into one message.
        const int id = answers != nullptr && i < answers->size() ? KVJson::integer (answers->getReference (i), "id") : 0;

        if (id > 0)
        {
            accept (item, id);
            continue;
        }

        fail (item);
        names << KVJson::text (items[i], "name") << "; ";
    }

    if (names.isNotEmpty())
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Registration failed", "Files :\n" + names);

    // For several items 0 says nothing about success; failures show only in the task's count and
    // the item states.
    return 0;
}

// Adds the files lying beside a sound as its content. It acts only on a path such as
// Instruments/Piano/Piano.sound, where the folder two levels up is named "Instruments"; subfolders
// beside the sound are not looked at.
void MediaLibManager::processSoundFile (juce::File const& sound, int soundId, MediaLibPullTask* task, KVMediaLibFile* soundItem)
{
    if (task == nullptr || sound.getFileExtension() != ".sound"
         || sound.getParentDirectory().getParentDirectory().getFileName() != "Instruments")
        return;

    juce::StringArray companions;
    for (const auto& file : entriesOf (sound.getParentDirectory(), juce::File::findFiles))
        if (file != sound && file.getFileName() != ".DS_Store")
            companions.add (file.getFullPathName());

    const auto added = addFilesOffline (companions, soundItem);
    // Joined to the task so that registerFileToMediaLib can find these items by path and the
    // closing loop of addFileToMediaLib settles their state.
    for (auto* item : added)
        task->addFile (item);

    // Tested only now because addFilesOffline removes the companions the server holds already.
    if (companions.isEmpty())
        return;

    // The sound's own entry is still in the registration, and uploadFiles appends to what it finds
    // there; without the reset the sound would be sent and registered a second time.
    task->setRegistration ({});
    const IpcCommon::AddPresetData noPlugins;
    uploadFiles (companions, nullptr, task, -10, soundId, noPlugins);
    auto items = task->getRegistration();
    registerFileToMediaLib (items, task);
}

// addFileToMediaLib reads this once for each addition, so a change made while one runs takes
// effect with the next.
bool MediaLibManager::isUploadMediaFiles()
{
    return database->isUploadMedia();
}

void MediaLibManager::setUploadMediaFiles (bool upload)
{
    database->setUploadMedia (upload);

    if (upload)
        updateMediaLibAsync();
}
