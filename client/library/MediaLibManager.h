#pragma once

#include "client/library/IMediaLibManager.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class DBWrapper;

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

    /** Records the node of an item that exists only locally. */
    void addOfflineFile (KVMediaLibFile* item);
    /** The offline items whose nearest server parent has the id, or an empty value. */
    juce::var getOfflineSubFiles (int id);

    DBWrapper* getDatabase() const  { return database.get(); }

private:
    MediaLibManager();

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
