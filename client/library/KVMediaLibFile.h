#pragma once

#include "common/events/AsyncListenerList.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class KVMediaLibTag;
class KVTreeViewItem;
class KVUser;

/** Preview state of a library item. */
enum SoundsPlayerState { playing = 0, paused = 1, starting = 2, stopped = 3 };

/**
    One node of the media-library tree: a folder or a file of the user's cloud library, or an
    item that so far exists only on this computer (an offline item).

    A node is built with its whole subtree from the server's "/media" reply (or the offline
    tree) and knows where its file or folder lies in the local library folder. A parent does
    not delete its children itself: the media-library service owns the whole trees under its
    roots and frees the nodes of a tree that a sync replaces.

    The tree (every node's parent, content and local file) is changed only under the
    service's library lock; listeners are called outside it.
*/
class KVMediaLibFile : private juce::Timer
{
public:
    /** Transfer state of an item. */
    enum MediaFileState { idle = 0, adding = 1, busy = 2, offline = 3 };

    /** Told of changes of the item: the sound-library rows implement it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void KVMediaLibFileChanged (KVMediaLibFile*) {}
        virtual void KVMediaLibFileFavedChanged (KVMediaLibFile*) {}
        virtual void KVMediaLibFileSubItemDeleted (KVMediaLibFile*) {}
        virtual void KVMediaLibFileSubItemAdded (KVMediaLibFile*) {}
        virtual void KVMediaLibFilePlayerStateChanged (KVMediaLibFile*) {}
        virtual void KVMediaLibFileStateChanged (KVMediaLibFile*) {}
    };

    /** Listener calls that a tree change collects under the library lock and makes after
        it has been released. */
    using PendingCalls = std::vector<std::function<void()>>;

    /** Builds the node and its subtree from one item object; row is the sound-library row
        its own row would hang under (null for none). */
    KVMediaLibFile (juce::var& json, KVMediaLibFile* parent, KVTreeViewItem* row);

    /** A local node: with true the "Favorites" pseudo-folder (id -1000), else an empty node
        with id -1. */
    explicit KVMediaLibFile (bool favourites);

    ~KVMediaLibFile() override;

    /** The item id; for an offline item -1000 minus its local id. */
    int getID() const;
    /** The raw id: the server's, or the local one of an offline item. */
    int getOfflineID() const                        { return id; }
    bool isOffline() const                          { return offlineItem; }

    /** The name; with sqlQuoted every single quote doubled. */
    juce::String getName (bool sqlQuoted) const;
    /** The local file; with sqlQuoted its path has every single quote doubled. */
    juce::File GetItemAsFile (bool sqlQuoted) const;
    juce::String getPath() const                    { return getLocalFile().getFullPathName(); }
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
    /** The children themselves: read or change them only with the library lock held, as a
        task's worker may be adding to them at any time. */
    juce::Array<KVMediaLibFile*>& getItemContent()  { return content; }
    /** The children as they are now, copied under the library lock: the way to walk them
        from a thread that does not hold it. */
    juce::Array<KVMediaLibFile*> getContentCopy() const;
    juce::Array<KVMediaLibTag*>& getTags()          { return tags; }
    const juce::Array<KVMediaLibTag*>& getTags() const { return tags; }
    juce::String getPluginData() const              { return pluginData; }
    juce::File getPreviewFile() const               { return previewFile; }
    int getPreviewFileId() const                    { return previewFileId; }
    juce::String getHash() const                    { return hash; }
    MediaFileState getFileState() const             { return fileState.load(); }
    /** The times as the server (or the offline record) gave them. */
    juce::String getCreatedTime() const;
    juce::String getModifiedTime() const;

    juce::String getServerName() const              { return serverName; }
    SoundsPlayerState getPlayerState() const        { return playerState; }

    void setName (const juce::String& newName);
    void setId (int newId)                          { id = newId; }
    /** The user who owns the item (null: nobody). */
    void setOwner (KVUser* owner);
    void setTempo (int newTempo)                    { tempo = newTempo; }
    void updateRating (int value)                   { rating = (float) value; }
    void setShared (bool isShared)                  { shared = isShared; }
    void setOffline (bool isOffline)                { offlineItem = isOffline; }
    void setHash (const juce::String& newHash)      { hash = newHash; }
    void setPlayerState (SoundsPlayerState state)   { playerState = state; }
    /** Stores the state and tells the listeners on the message thread. */
    void setFileState (MediaFileState state);
    /** Sets the favourite mark and tells the listeners at once. */
    void Like (bool isFaved);

    // The preview player's calls: the state, and the listeners told at once.
    void played();
    void paused();
    void stopped();

    //==============================================================================
    // Tree edits (under the library lock; no listener is told)
    /** Appends the new child unless a child of the same name is there already. Taken, it
        belongs to the tree (the pointer is emptied) and the answer is the node; refused, it
        stays with the caller, who frees it, and the answer is null. */
    KVMediaLibFile* addContentFile (std::unique_ptr<KVMediaLibFile>& child);
    /** Moves a node of the tree out of its parent's content into this node's, unless another
        child of the same name is here (refused, it stays where it was); setNewParent() then
        hangs it here. */
    bool takeContentFile (KVMediaLibFile* child);
    void removeFile (KVMediaLibFile* child);
    /** Hangs the node under the new parent, its local file inside the parent's folder. */
    void setNewParent (KVMediaLibFile* newParent);

    void notifyAdded (KVMediaLibFile* child);
    void notifyDeleted (KVMediaLibFile* child);
    void notifyChanged (KVMediaLibFile* file);

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    //==============================================================================
    bool isLocal();
    bool isInstrument();
    bool isPlayable();
    void updatePreviewFile();
    bool isMatchRating (int value, bool exact) const;
    bool isMatchTempo (int low, int high) const;
    bool isMatchTags (const juce::Array<KVMediaLibTag*>& wanted) const;

    //==============================================================================
    /** Re-reads the node from a newer server object and merges its children; the listeners
        hear of it after the library lock has been released. */
    void syncWithNewData (juce::var& json);
    /** The same under the library lock held by the caller, who makes the collected calls
        once the lock is released. */
    void syncWithNewData (juce::var& json, PendingCalls& pending);

    /** Re-checks the item's folder after the delay; a new request within it postpones the
        re-check, so a burst of changes gives one. */
    void pushChanges (int milliseconds);
    /** The re-check: new files in the folder are added, a changed file is uploaded again. */
    void checkForNewFiles();
    bool isRecheckPending() const                   { return isTimerRunning(); }

    /** Orders by size, larger first, then by name ignoring case; null first. */
    struct SorterBySize
    {
        static int compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b);
    };

    // Add bookkeeping of the sound-library view
    bool receivingFiles = false;
    int lastAddNumber = -1;
    int lastMarkedAddNumber = -1;

    /** The "Favorites" pseudo-folder, made at program start. */
    static KVMediaLibFile* const favoritesFile;

private:
    void timerCallback() override;
    void readAttributes (const juce::var& json);
    void mapLocalFile();
    void applyRecordedPath();
    /** The server's children and the offline children the server does not list. */
    juce::Array<juce::var> childListOf (const juce::var& json) const;
    void pickPreview();
    void callListeners (const std::function<void (Listener&)>& call);
    /** Whether the content has a child of that name other than the given one. */
    bool holdsOtherNamed (const juce::String& childName, const KVMediaLibFile* other) const;

    juce::String hash;
    KVMediaLibFile* parent = nullptr;
    juce::Array<KVMediaLibFile*> content;
    juce::Array<KVMediaLibTag*> tags;
    juce::File localFile;                 // set by mapLocalFile() under pathLock
    mutable juce::SpinLock pathLock;
    juce::File getLocalFile() const;
    juce::String name;
    juce::String serverName;
    juce::String type;
    KVUser* user = nullptr;
    bool folder = false;
    bool factory = false;
    int id = -1;
    float rating = 0.0f;
    bool faved = false;
    std::atomic<bool> shared { false };   // set by the sharing job's thread, read by the rows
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
    int playableState = -1;
    bool instrumentKnown = false;
    AsyncListenerList<Listener> listeners;
    SoundsPlayerState playerState = SoundsPlayerState::stopped;
    std::atomic<MediaFileState> fileState { idle };

    JUCE_DECLARE_NON_COPYABLE (KVMediaLibFile)
};

/** The ids of the tags that every one of the items carries, in ascending order; empty for
    no items. */
std::unique_ptr<juce::Array<juce::int64>> getCommonTagsForFiles (juce::Array<KVMediaLibFile*>& items);
