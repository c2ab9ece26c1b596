#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class KVMediaLibTag;
class KVTreeViewItem;
class KVUser;

/**
    One node of the media-library tree: a folder or a file of the user's cloud library, or an
    item that so far exists only on this computer (an offline item).

    A node is built with its whole subtree from the server's "/media" reply (or the offline
    tree) and knows where its file or folder lies in the local library folder. A parent does
    not delete its children itself: the media-library service owns the whole trees under its
    roots and frees the nodes of a tree that a sync replaces.
*/
class KVMediaLibFile
{
public:
    /** Transfer state of an item. */
    enum MediaFileState { idle = 0, adding = 1, busy = 2, offline = 3 };

    /** Builds the node and its subtree from one item object; row is the sound-library row
        its own row would hang under (null for none). */
    KVMediaLibFile (juce::var& json, KVMediaLibFile* parent, KVTreeViewItem* row);

    /** A local node: with true the "Favorites" pseudo-folder (id -1000), else an empty node
        with id -1. */
    explicit KVMediaLibFile (bool favourites);

    virtual ~KVMediaLibFile();

    /** The item id; for an offline item -1000 minus its local id. */
    int getID() const;
    /** The raw id: the server's, or the local one of an offline item. */
    int getOfflineID() const                        { return id; }
    bool isOffline() const                          { return offlineItem; }

    /** The name; with sqlQuoted every single quote doubled. */
    juce::String getName (bool sqlQuoted) const;
    /** The local file; with sqlQuoted its path has every single quote doubled. */
    juce::File GetItemAsFile (bool sqlQuoted) const;
    juce::String getPath() const                    { return localFile.getFullPathName(); }
    juce::String getDefaultPath() const             { return defaultPath.getFullPathName(); }

    juce::String getType() const                    { return type; }
    bool isFolder() const                           { return folder; }
    bool isFactory() const                          { return factory; }
    bool isShared() const                           { return shared; }
    bool isFaved() const                            { return faved; }
    float getRating() const                         { return rating; }
    int getTempo() const                            { return tempo; }
    juce::int64 getSize() const                     { return size; }
    int getOwnerID() const                          { return ownerId; }
    KVUser* getUser() const                         { return user; }
    KVMediaLibFile* getParent() const               { return parent; }
    juce::Array<KVMediaLibFile*>& getItemContent()  { return content; }
    juce::Array<KVMediaLibTag*>& getTags()          { return tags; }
    const juce::Array<KVMediaLibTag*>& getTags() const { return tags; }
    juce::String getPluginData() const              { return pluginData; }
    juce::File getPreviewFile() const               { return previewFile; }
    int getPreviewFileId() const                    { return previewFileId; }
    juce::String getHash() const                    { return hash; }
    MediaFileState getFileState() const             { return fileState; }
    /** The times as the server sent them. */
    juce::String getCreatedTime() const             { return created; }
    juce::String getModifiedTime() const            { return modified; }

    /** The "Favorites" pseudo-folder, made at program start. */
    static KVMediaLibFile* const favoritesFile;

private:
    void mapLocalFile();

    juce::String hash;
    KVMediaLibFile* parent = nullptr;
    juce::Array<KVMediaLibFile*> content;
    juce::Array<KVMediaLibTag*> tags;
    juce::File localFile;
    juce::String name;
    juce::String serverName;
    juce::String type;
    KVUser* user = nullptr;
    bool folder = false;
    bool factory = false;
    int id = -1;
    float rating = 0.0f;
    bool faved = false;
    bool shared = false;
    bool offlineItem = false;
    int ownerId = 0;
    juce::int64 size = 0;
    juce::String created;
    juce::String modified;
    juce::String pluginData;
    int tempo = 0;
    juce::File defaultPath;
    juce::File previewFile;
    int previewFileId = -1;
    MediaFileState fileState = idle;

    JUCE_DECLARE_NON_COPYABLE (KVMediaLibFile)
};

/** The ids of the tags that every one of the items carries, in ascending order; empty for
    no items. */
std::unique_ptr<juce::Array<juce::int64>> getCommonTagsForFiles (juce::Array<KVMediaLibFile*>& items);
