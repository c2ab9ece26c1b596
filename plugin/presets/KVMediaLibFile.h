#pragma once

// One node of the user's media library as the plug-in knows it: a file with its library id,
// name, owner, rating, tags and preview. The plug-in builds these from link records, from the
// shared database and from files on disk; the preset catalogue's records (PresetFile) extend it.
//
// The link's thread updates a node while views read it on the message thread: texts, files and
// the tag list are read and written under the node's lock, numbers and flags are atomic.

#include "plugin/presets/KVMediaLibTag.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** Preview state of a library node. */
enum SoundsPlayerState { playing = 0, paused = 1, rendering = 2, stopped = 3 };

class KVMediaLibFile
{
public:
    /** An empty node (id -1); with the flag, the favourites node (id -1000, owner 0). */
    explicit KVMediaLibFile (bool favourites = false);
    virtual ~KVMediaLibFile() = default;

    /** The library id; -33 for a record made from a file the library has not numbered yet. */
    int getID() const noexcept                          { return id.load(); }
    void setID (int newId) noexcept                     { id.store (newId); }

    int getOwnerID() const noexcept                     { return ownerId.load(); }
    void setOwnerID (int newOwner) noexcept             { ownerId.store (newOwner); }

    /** The name; with escaped, every single quote doubled (for SQL text). */
    juce::String getName (bool escaped) const;
    void setName (const juce::String& newName);

    juce::String getType() const;

    /** The local file; with escaped, every single quote of the path doubled. */
    juce::File GetItemAsFile (bool escaped) const;
    void setPath (const juce::File& newFile);

    juce::int64 getSize() const noexcept                { return size.load(); }
    float getRating() const noexcept                    { return rating.load(); }
    void updateRating (int newRating) noexcept          { rating.store ((float) newRating); }
    bool isFaved() const noexcept                       { return faved.load(); }
    /** Sets the favourite flag only (the plug-in keeps no node listeners). */
    void Like (bool like) noexcept                      { faved.store (like); }
    bool isShared() const noexcept                      { return shared.load(); }
    void setShared (bool isShared) noexcept             { shared.store (isShared); }
    bool isFolder() const noexcept                      { return folder.load(); }
    int getTempo() const noexcept                       { return tempo.load(); }
    juce::String getCreatedTime() const;
    juce::String getModifiedTime() const;

    /** The node's tags (not owned: the catalogue keeps them). */
    juce::Array<KVMediaLibTag*> getTags() const;
    void setTags (const juce::Array<KVMediaLibTag*>& newTags);
    void addTag (KVMediaLibTag* tag);

    juce::File getPreviewFile() const;
    void setPreviewFile (const juce::File& newPreview);
    int getPreviewFileId() const noexcept               { return previewFileId.load(); }
    juce::String getPreviewHash() const;

    //==============================================================================
    /** Rating at least the value, or equal to it when exact. */
    bool isMatchRating (int value, bool exact) const;

    /** Every given tag (by id) is among the node's tags. */
    bool isMatchTags (const juce::Array<KVMediaLibTag*>& wanted) const;

    /** The size as a number and a unit: "0 B" style for bytes, e.g. "2 KB" for 1536 bytes. */
    juce::String getSizeString() const;
    static juce::String sizeString (juce::int64 bytes);

    /** Whether the preview player can play the node (or, for an instrument, its preview). */
    bool isPlayable() const noexcept                    { return playable.load(); }
    void updatePlayable();

    /** For an instrument (".sound"): the earliest-created ".ogg" or ".wav" beside it becomes
        the preview file. */
    void updatePreview();

    SoundsPlayerState getPlayerState() const noexcept  { return playerState.load(); }
    void setPlayerState (SoundsPlayerState state);

    /** The preview renderer's calls, on the message thread. */
    virtual void renderingStarted();
    virtual void renderingFinished();

    /** Tells whoever follows this node that its player state changed; nothing here. */
    virtual void notifyPlayerStateChanged (KVMediaLibFile*) {}

    //==============================================================================
    struct SorterByName    { static int compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b); };
    struct SorterByRating  { static int compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b); };
    struct SorterByDate    { static int compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b); };
    struct SorterBySize    { static int compareElements (const KVMediaLibFile* a, const KVMediaLibFile* b); };

protected:
    /** The node's fields as one set, written by the records' updates under the node's lock. */
    struct Fields
    {
        juce::String name, type, ownerName, created, modified, previewHash;
        juce::File file, previewFile;
        juce::Array<KVMediaLibTag*> tags;
    };

    mutable juce::CriticalSection nodeLock;
    Fields fields;

    std::atomic<int> id { -1 };
    std::atomic<int> ownerId { 0 };
    std::atomic<juce::int64> size { 0 };
    std::atomic<float> rating { 0.0f };
    std::atomic<bool> faved { false }, shared { false }, folder { false }, playable { false };
    std::atomic<int> tempo { 0 };
    std::atomic<int> previewFileId { -1 };
    std::atomic<SoundsPlayerState> playerState { stopped };

    JUCE_DECLARE_NON_COPYABLE (KVMediaLibFile)
};
