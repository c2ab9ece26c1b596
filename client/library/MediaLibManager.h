#pragma once

#include "client/library/IMediaLibManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class DBWrapper;
class MediaLibPullTask;
class UnreadableNames;
class ThreadPassingAnyFunction;

/** The names of the library's well-known folders on disk. */
struct MediaLibFoldersName
{
    static const juce::String channelPresets;
    static const juce::String pluginPresets;
    static const juce::String user;
    static const juce::String reverbs;
};

/**
    The media-library service: the library tree with its roots, the user's tags, the offline
    items and the recorded local paths, the sync with the server on "MediaLibLoadThread", the
    operations on items, and the feeds of the plug-in link (it serves the link's requests
    through an adapter of its own).

    One library lock guards the tree (roots, every node's parent and content), the offline
    registries, the recorded local paths and the tag list. It is held only for reading or
    changing them, never across a REST call, a database statement, a question to the user
    or a listener call. The sync lock keeps two syncs apart and is never held while the user
    is asked something.
*/
class MediaLibManager : public IMediaLibManager,
                        private juce::Timer
{
public:
    /** The service, created on first use; null while its constructor runs. */
    static MediaLibManager* getInstance();
    /** The service if it exists, without making one. */
    static MediaLibManager* getInstanceWithoutCreating();
    static void deleteInstance();

    /** At the program's end, before any service goes: the sync is stopped and joined (its
        REST call abandoned), no further sync starts, and every transfer task is cancelled. */
    void stopWorkers();

    /** The lock of the tree, the offline registries, the local paths and the tags. */
    static juce::CriticalSection& getLibraryLock();

    ~MediaLibManager() override;

    //==============================================================================
    // Sync
    void syncMediaLibWithServer() override;
    /** Starts a sync on the load thread, or one more after the running one. */
    void updateMediaLibAsync();
    /** Whether a sync runs or one more is waiting for the running one to end. */
    bool isSyncScheduled() const;
    bool isUpdating() const                      { return updating.load(); }
    /** The pause before a sync that waits for the running one is retried (1000 ms). */
    static void setRetryIntervalMs (int milliseconds);
    void pushOfflineAddedFiles();
    void bindOfflineTags();

    //==============================================================================
    // Tree and queries
    juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool includeUnregistered) override;
    juce::Array<KVMediaLibFile*> getDrumSamples();
    juce::File getMediaLibLocation() override;
    KVMediaLibFile* getPresetFileFolder() override;
    KVMediaLibFile* getKitsFileFolder() override;
    KVMediaLibFile* getInstrumnetsFileFolder() override;
    KVMediaLibFile* getChannelPresetsFileFolder() override;
    KVMediaLibFile* getFileByID (int id, int ownerID, juce::String const& name) override;
    /** The id of the root's child (0 when none); parentId is set to the last root's id. */
    int findChildOfRoots (juce::String const& rootName, juce::String const& childName, int& parentId);
    juce::Array<KVMediaLibFile*> getLeftPanelItems (std::vector<std::map<std::string, juce::var>> rows) override;

    /** Takes the trees as the library: the service owns every node reachable from the roots
        from now on, and frees the nodes of the trees they replace that the new trees no
        longer hold. */
    void setRoots (const juce::Array<KVMediaLibFile*>& newRoots);
    /** Keeps a node that left the tree alive until the service goes: views and posted
        notices may still name it. */
    void retireNode (KVMediaLibFile* node);
    /** Frees a node its parent refused, with the subtree built under it, outside the library
        lock; the offline items and the backups' folder no longer name any of them. */
    void discardNode (std::unique_ptr<KVMediaLibFile> node);

    //==============================================================================
    // Local paths, offline items, files the plug-ins pushed
    juce::String getLocalPath (int parentId, juce::String const& name) override;
    void recordLocalPath (int parentId, juce::String const& name, juce::String const& path);
    void removeFromLocalPath (KVMediaLibFile* item);
    void addOfflineFile (KVMediaLibFile* item);
    juce::var getOfflineSubFiles (int id);
    void removeOfflineFile (KVMediaLibFile* item);
    juce::Array<KVMediaLibFile*> getOfflineFiles();
    bool isPathPushedByIpcPlugins (juce::File const& file, bool forget);
    void addPathPushedByIpcPlugins (juce::File const& file);
    bool pathIsBeingUsed (juce::String const& path) override;

    //==============================================================================
    // Tasks
    void addTask (MediaLibPullTask* task);
    /** Takes the task out of the list, tells the plug-ins and deletes the task. */
    void abortTask (MediaLibPullTask* task);
    int getNumTasks() const;
    /** Whether the logged-in user may change the item: a factory item only with permissions
        2, any other item only its owner. */
    bool checkCreatorFilePermissions (KVMediaLibFile* item);

    //==============================================================================
    // Adding and uploading
    void addFileToMediaLib (juce::StringArray& paths, KVMediaLibFile* parent, MediaLibPullTask* task,
                            IpcCommon::AddPresetData const& plugins) override;
    juce::Array<KVMediaLibFile*> addFilesOffline (juce::StringArray& paths, KVMediaLibFile* parent);
    /** The file's offline item, and a folder's content down to the folder walks' depth bound
        (depth counts the levels below the first file added); the names passed over for not
        being UTF-8 are gathered in unreadable when it is given. */
    void createOfflineFile (juce::File const& file, KVMediaLibFile* parent, juce::Array<KVMediaLibFile*>& created,
                            int depth = 1, UnreadableNames* unreadable = nullptr);
    void uploadFiles (juce::StringArray& paths, KVMediaLibFile* parent, MediaLibPullTask* task, int parentId,
                      int soundParentId, IpcCommon::AddPresetData const& plugins);
    void processFileForAddition (juce::File& file, KVMediaLibFile* parent, MediaLibPullTask* task, int parentId,
                                 int soundParentId, IpcCommon::AddPresetData const& plugins, int depth = 1);
    /** Registers the items; the new id of a single item, else 0. Works without a task too. */
    int registerFileToMediaLib (juce::var& items, MediaLibPullTask* task);
    void processSoundFile (juce::File const& sound, int soundId, MediaLibPullTask* task, KVMediaLibFile* soundItem);
    /** The plug-in entries of a record as the "plugins" list of an upload item or an edit;
        void when the record names none. */
    static juce::var pluginEntriesOf (IpcCommon::AddPresetData const& record);
    bool isUploadMediaFiles();
    void setUploadMediaFiles (bool upload);

    //==============================================================================
    // Editing
    void editMediaLibFile (KVMediaLibFile* item, juce::String const& newName, KVMediaLibFile* newParent,
                           bool reupload, MediaLibPullTask* task, bool force) override;
    void renameMediaLibFileAsync (KVMediaLibFile* item, juce::String const& newName) override;
    void modifyTempo (KVMediaLibFile* item, int tempo) override;

    //==============================================================================
    // Deleting, moving, downloading
    void deleteMediaContentItem (juce::String const& path, int id) override;
    void deleteMediaContentItem (KVMediaLibFile* item) override;
    void moveMediaContentItem (KVMediaLibFile* item, KVMediaLibFile* newParent) override;
    bool downloadFile (KVMediaLibFile* item, MediaLibPullTask* task) override;
    void downloadFileSelection (juce::Array<KVMediaLibFile*> items, MediaLibPullTask* task) override;

    //==============================================================================
    // Tags
    juce::Array<KVMediaLibTag*> accessTags() override;
    KVMediaLibTag* accessTagByID (int id) override;
    void addTag (juce::String const& type, juce::String const& value) override;
    void deleteTag (KVMediaLibTag* tag) override;
    void syncTagsWithServer() override;
    bool bindTagToItem (KVMediaLibFile* item, KVMediaLibTag* tag) override;
    bool unBindTagFromItem (KVMediaLibFile* item, KVMediaLibTag* tag) override;
    void bindMultipleTags (juce::Array<KVMediaLibTag*> const& tags, juce::Array<KVMediaLibFile*> const& items) override;
    void createMultipleTags (juce::String const& genres, juce::String const& moods, juce::String const& types) override;
    void addTagsForType (juce::String const& list, juce::String const& type);
    /** The type text a new local tag record gets for the type sent to the server. */
    static juce::String tagsServerName (juce::String const& type);

    //==============================================================================
    // Sharing, favourites, ratings
    void shareMediaLibFile (KVMediaLibFile* item, KVUser* user, bool unshare) override;
    void shareFileSelection (juce::Array<KVMediaLibFile*> items, bool unshare) override;
    void shareFileSelectionToUsers (juce::Array<KVMediaLibFile*> items, std::vector<KVUser*> users, bool unshare) override;
    void showSharedMessage (bool failed, bool unshared);
    /** Whether the file's extension is refused for sharing (the archive list). */
    static bool isRefusedArchive (juce::File const& file);
    void markFileFav (KVMediaLibFile* item, bool broadcast) override;
    void unFavFile (KVMediaLibFile* item, bool broadcast) override;
    void rateItem (KVMediaLibFile* item, double& rating) override;
    void markFileFavByID (int id) override;
    void unFavFileByID (int id) override;
    void rateItemByID (int id, double& rating) override;
    juce::String getPrelistenUrl (KVMediaLibFile* item) override;

    //==============================================================================
    // Plug-in feeds
    void broadcastPresetsForPlugins (bool all, KVMediaLibFile* item) override;
    void broadcastTagsForPlugins (bool all, KVMediaLibTag* tag) override;
    void bindTagToItemByIDs (int itemId, int tagId) override;
    void unBindTagFromItemByIDs (int itemId, int tagId) override;
    void shareByID (int itemId, juce::Array<int> const& userIds, bool unshare) override;
    /** Starts one download task for the items (it frees itself when it ends). */
    void startDownloadTask (const juce::Array<KVMediaLibFile*>& items, bool notify, int number);
    /** Adds a file a plug-in saved under the folder, unless the path was pushed already: an
        edit task when the library holds the file, else an add task. */
    void addFileFromPlugin (const juce::File& file, KVMediaLibFile* folder, const IpcCommon::AddPresetData& record);

    /** The content type of a file extension, given with or without its dot; any thread. */
    static juce::String getContentType (const juce::String& extension);

    DBWrapper* getDatabase() const  { return database.get(); }


private:
    MediaLibManager();

    /** The plug-in link's requests reach the service through this adapter. */
    void connectToLink();
    void disconnectFromLink();
    class LinkAdapter;
    LinkAdapter* linkAdapter = nullptr;

    void timerCallback() override;
    /** One sync; false when it could not run (another holds the sync lock and waiting was
        not wanted) or failed. */
    bool runSync (bool mayWait, bool& failed);
    static bool syncRunsOnThisThread();
    /** Whether the person signed in while the server could not be reached. */
    static bool isSignedInOffline();
    /** A library with no roots yet takes the tree the local database holds, and the listeners
        hear that the library is ready (also when nothing is stored); false when the tree had
        roots already or the message thread did not take the step. */
    bool showStoredLibrary();
    /** Takes the stored tag list while there is none. */
    void loadStoredTags();
    /** The tag feed and the preset feed to every connected plug-in. */
    void answerPlugins();
    /** Merges the reply's roots into the tree; the listener calls are made by the caller. */
    void mergeRoots (juce::var& reply, std::vector<std::function<void()>>& pending);
    KVMediaLibFile* userFolderChild (juce::String const& name);
    /** Makes the backups' "Plugins" folder, registered with that id, a node under "User" (or,
        without "User", a folder outside the tree) and hands it to the plug-in backups. */
    void addPluginsFolder (int id, KVUser* owner);

    /** Prepares the transfers of one reply entry (a file, or a folder's content). */
    void parseGetResponseAndStartDownloading (juce::var& json, KVMediaLibFile* item, MediaLibPullTask* task,
                                              juce::String const& path);
    /** Installs a downloaded plug-in into its place, after the user agreed; false when it
        could not be installed (the user has been told why). */
    bool restorePluginBundle (KVMediaLibFile* item);
    /** Drops the archives noted for the items' restores (their folders go with the task). */
    void forgetBundleArchives (const juce::Array<KVMediaLibFile*>& items);

    /** Moves the item's file into the new parent's folder; false when the target is taken. */
    bool moveMediaFile (KVMediaLibFile* item, KVMediaLibFile* newParent);
    /** Takes the files of the item's server items to the trash, leaving items that exist
        only here and the folders that still hold something. */
    void trashServerFiles (KVMediaLibFile* item);
    /** Deletes a file or folder inside the library folder, to the trash when there is one. */
    bool deleteInsideLibrary (juce::File const& file);

    juce::CriticalSection tasksLock;
    juce::Array<MediaLibPullTask*> tasks;
    juce::StringArray pathsBeingDownloaded;   // under the library lock
    std::map<KVMediaLibFile*, juce::File> bundleArchives;   // under the library lock
    std::map<juce::String, juce::String> packedBundles;      // archive path -> bundle path, under the library lock

    std::atomic<bool> updating { false };
    std::atomic<bool> workersStopped { false };
    bool favouriteFolderPending = true;

    // The roots own their trees: a parent's content is freed with it (see setRoots).
    juce::Array<KVMediaLibFile*> roots;
    std::vector<KVMediaLibFile*> retired;
    std::unordered_map<int, juce::var> offlineTree;
    juce::Array<KVMediaLibFile*> offlineFiles;

    juce::Array<KVMediaLibTag*> tags;
    std::unordered_map<int, KVMediaLibTag*> tagTable;
    // Every tag record ever made: items and views may still point at records that a later
    // fetch replaced or a deletion removed, so those stay valid until the service goes.
    juce::OwnedArray<KVMediaLibTag> tagRecords;

    // Counters of the sharing and favourite messages
    std::atomic<int> shareRequests { 0 }, shareSuccesses { 0 };
    std::atomic<int> favouritesPending { 0 }, favouritesDone { 0 };
    std::atomic<int> unfavouritesPending { 0 }, unfavouritesDone { 0 };

    std::unique_ptr<DBWrapper> database;
    juce::CriticalSection syncLock;
    std::unique_ptr<ThreadPassingAnyFunction> loadThread;
    std::unordered_map<int, std::unordered_map<std::string, juce::String>> localPaths;

    juce::CriticalSection pushedLock;
    juce::Array<juce::File> pushedByPlugins;

    static std::atomic<MediaLibManager*> instance;
    static std::recursive_mutex _singletonLock;
    static bool constructing;
};
