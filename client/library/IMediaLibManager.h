#pragma once

#include "common/events/AsyncListenerList.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <map>
#include <string>
#include <vector>

class KVMediaLibFile;
class KVMediaLibTag;
class KVUser;
class MediaLibPullTask;
namespace IpcCommon { struct AddPresetData; }

/**
    How the rest of the desktop client reaches the media-library service: the library tree,
    the library's place on disk, the user's tags and the operations on items.
*/
class IMediaLibManager
{
public:
    virtual ~IMediaLibManager() = default;

    /** Told of the service's events; every slot does nothing by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A sync has merged the roots (on the sync's thread). */
        virtual void mediaLibReady() {}
        /** A download selection has ended (on the download task's thread). */
        virtual void mediaItemsAreDownloaded() {}
        /** A sharing operation has ended (on the calling thread). */
        virtual void sharingFilesFinished() {}
        /** Tags were added (on the calling thread). */
        virtual void tagsAdded() {}
        /** A sync or a media task has begun (on the message thread). */
        virtual void updateStarted() {}
        /** A sync has ended, or the last media task (on the message thread). */
        virtual void updateFinished() {}
    };

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    /** The media-library service, created on first use. */
    static IMediaLibManager* GetManager();

    virtual void markFileFavByID (int id) = 0;
    virtual void unFavFileByID (int id) = 0;
    virtual void rateItemByID (int id, double& rating) = 0;

    /** With rootsOnly the roots of the tree; otherwise every node, each folder after its
        contents, the nodes with an id of 0 or below only with includeUnregistered. The array
        is new at each call; the nodes stay the service's. */
    virtual juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool includeUnregistered) = 0;

    /** The whole addition of local files into a folder, on an add task's worker. */
    virtual void addFileToMediaLib (juce::StringArray& paths, KVMediaLibFile* parent, MediaLibPullTask* task,
                                    IpcCommon::AddPresetData const& plugins) = 0;

    virtual void shareMediaLibFile (KVMediaLibFile* item, KVUser* user, bool unshare) = 0;
    virtual juce::String getPrelistenUrl (KVMediaLibFile* item) = 0;

    /** Deletes the item of the id on the server and then its file, which must lie inside the
        library folder. */
    virtual void deleteMediaContentItem (juce::String const& path, int id) = 0;
    virtual void deleteMediaContentItem (KVMediaLibFile* item) = 0;
    virtual void moveMediaContentItem (KVMediaLibFile* item, KVMediaLibFile* newParent) = 0;

    /** Prepares the transfers of one item's files that are missing on disk; false when the
        server refused the item (the rest of a selection is then not asked for). */
    virtual bool downloadFile (KVMediaLibFile* item, MediaLibPullTask* task) = 0;

    virtual void markFileFav (KVMediaLibFile* item, bool broadcast) = 0;
    virtual void unFavFile (KVMediaLibFile* item, bool broadcast) = 0;

    /** The download task's work, on its worker: fetches the items' missing files, at most
        seven at once, and ends the task when all transfers have ended. */
    virtual void downloadFileSelection (juce::Array<KVMediaLibFile*> items, MediaLibPullTask* task) = 0;

    virtual void shareFileSelection (juce::Array<KVMediaLibFile*> items, bool unshare) = 0;
    virtual void shareFileSelectionToUsers (juce::Array<KVMediaLibFile*> items, std::vector<KVUser*> users, bool unshare) = 0;
    virtual void rateItem (KVMediaLibFile* item, double& rating) = 0;

    /** The folder "Sound library" of the user's folder. */
    virtual juce::File getMediaLibLocation() = 0;

    /** The user's tags. The array is a copy; the records stay the service's for as long as
        the service lives, deleted tags included. */
    virtual juce::Array<KVMediaLibTag*> accessTags() = 0;
    virtual KVMediaLibTag* accessTagByID (int id) = 0;
    virtual void addTag (juce::String const& type, juce::String const& value) = 0;
    virtual void deleteTag (KVMediaLibTag* tag) = 0;
    /** Replaces the tag list with the server's. */
    virtual void syncTagsWithServer() = 0;
    /** Bind or unbind on the server (offline items only locally); false when nothing changed
        because the call failed or was refused. */
    virtual bool bindTagToItem (KVMediaLibFile* item, KVMediaLibTag* tag) = 0;
    virtual bool unBindTagFromItem (KVMediaLibFile* item, KVMediaLibTag* tag) = 0;
    virtual void bindMultipleTags (juce::Array<KVMediaLibTag*> const& tags, juce::Array<KVMediaLibFile*> const& items) = 0;
    virtual void createMultipleTags (juce::String const& genres, juce::String const& moods, juce::String const& types) = 0;

    virtual void bindTagToItemByIDs (int itemId, int tagId) = 0;
    virtual void shareByID (int itemId, juce::Array<int> const& userIds, bool unshare) = 0;
    virtual void unBindTagFromItemByIDs (int itemId, int tagId) = 0;
    virtual void broadcastPresetsForPlugins (bool all, KVMediaLibFile* item) = 0;
    virtual void broadcastTagsForPlugins (bool all, KVMediaLibTag* tag) = 0;

    virtual KVMediaLibFile* getPresetFileFolder() = 0;

    /** The side bar's favourite folders: each row's item, found in the tree by id, owner,
        name and path. Without sound-library rows the items themselves are returned. */
    virtual juce::Array<KVMediaLibFile*> getLeftPanelItems (std::vector<std::map<std::string, juce::var>> rows) = 0;

    /** The whole edit of an item, on an edit task's worker. */
    virtual void editMediaLibFile (KVMediaLibFile* item, juce::String const& newName, KVMediaLibFile* newParent,
                                   bool reupload, MediaLibPullTask* task, bool force) = 0;
    virtual void renameMediaLibFileAsync (KVMediaLibFile* item, juce::String const& newName) = 0;

    /** The node with the id; with the owner id -223 by id alone (a user's item before a
        factory item), else the id, owner id and name must all match. Null when none does. */
    virtual KVMediaLibFile* getFileByID (int id, int ownerID, juce::String const& name) = 0;

    /** Whether a running task holds an item at the path, or a download was started into it
        (each started download answers true once). */
    virtual bool pathIsBeingUsed (juce::String const& path) = 0;

    virtual KVMediaLibFile* getKitsFileFolder() = 0;
    virtual KVMediaLibFile* getInstrumnetsFileFolder() = 0;
    virtual KVMediaLibFile* getChannelPresetsFileFolder() = 0;
    virtual void modifyTempo (KVMediaLibFile* item, int tempo) = 0;

    /** The recorded place on disk of a file added into a folder from outside the library,
        or empty text. */
    virtual juce::String getLocalPath (int parentId, juce::String const& name) = 0;

    /** One sync with the server, on the calling thread. */
    virtual void syncMediaLibWithServer() = 0;

    /** Numbers the add operations the sound-library view starts. */
    int addCounter = 0;

protected:
    /** Tells the listeners: at once on the message thread, from any other thread through the
        message thread. The views that listen are made and deleted there, so a sync or a job
        on its own thread never calls into one that is being deleted. */
    template <typename Callback>
    void tellListeners (Callback callback)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            listeners.call (callback);
        else
            listeners.callAsync (callback);
    }

    AsyncListenerList<Listener> listeners;
};
