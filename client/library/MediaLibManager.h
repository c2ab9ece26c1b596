#pragma once

#include "client/library/IMediaLibManager.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class DBWrapper;
class MediaLibPullTask;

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
    items and the recorded local paths, and the service's own wrapper of the local database.
*/
class MediaLibManager : public IMediaLibManager
{
public:
    /** The service, created on first use; null while its constructor runs. */
    static MediaLibManager* getInstance();
    static void deleteInstance();

    ~MediaLibManager() override;

    juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool includeUnregistered) override;
    juce::File getMediaLibLocation() override;
    juce::Array<KVMediaLibTag*>& accessTags() override;
    KVMediaLibTag* accessTagByID (int id) override;
    void syncTagsWithServer() override;
    juce::String getLocalPath (int parentId, juce::String const& name) override;
    bool downloadFile (KVMediaLibFile* item, MediaLibPullTask* task) override;
    void downloadFileSelection (juce::Array<KVMediaLibFile*> items, MediaLibPullTask* task) override;
    KVMediaLibFile* getFileByID (int id, int ownerID, juce::String const& name) override;

    /** The content type of a file extension, given with or without its dot; any thread. */
    static juce::String getContentType (const juce::String& extension);

    /** The running transfer tasks; the plug-ins are told their number at every change. */
    void addTask (MediaLibPullTask* task);
    /** Takes the task out of the list, tells the plug-ins and deletes the task. */
    void abortTask (MediaLibPullTask* task);
    int getNumTasks() const;

    /** Whether the logged-in user may change the item: a factory item only with permissions
        2, any other item only its owner. */
    bool checkCreatorFilePermissions (KVMediaLibFile* item);

    /** Takes the trees of a sync as the library: the service owns every node reachable from
        the roots from now on, and frees the nodes of the trees they replace that the new
        trees no longer hold. */
    void setRoots (const juce::Array<KVMediaLibFile*>& newRoots);

    /** Records the node of an item that exists only locally. */
    void addOfflineFile (KVMediaLibFile* item);
    /** The offline items whose nearest server parent has the id, or an empty value. */
    juce::var getOfflineSubFiles (int id);

    DBWrapper* getDatabase() const  { return database.get(); }

private:
    MediaLibManager();

    /** Prepares the transfers of one reply entry (a file, or a folder's content). */
    void parseGetResponseAndStartDownloading (juce::var& json, KVMediaLibFile* item, MediaLibPullTask* task,
                                              juce::String const& path);

    juce::CriticalSection tasksLock;
    juce::Array<MediaLibPullTask*> tasks;

    // The roots own their trees: a parent's content is freed with it (see setRoots).
    juce::Array<KVMediaLibFile*> roots;
    std::unordered_map<int, juce::var> offlineTree;
    juce::Array<KVMediaLibFile*> offlineFiles;

    juce::CriticalSection tagsLock;
    juce::Array<KVMediaLibTag*> tags;
    std::unordered_map<int, KVMediaLibTag*> tagTable;
    // Every tag record ever made: items and views may still point at records that a later
    // fetch replaced, so those stay valid until the service goes.
    juce::OwnedArray<KVMediaLibTag> tagRecords;

    std::unique_ptr<DBWrapper> database;
    std::unordered_map<int, std::unordered_map<std::string, juce::String>> localPaths;

    static MediaLibManager* instance;
    static std::recursive_mutex _singletonLock;
    static bool constructing;
};
