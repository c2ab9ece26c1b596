#pragma once

// One node of the user's media library as the plug-in knows it: a file with its library id,
// name, owner and preview. The plug-in builds these from link records, from the shared
// database and from files on disk; the preset catalogue's records (PresetFile) extend it.

#include <juce_core/juce_core.h>

class KVMediaLibFile
{
public:
    /** An empty node (id -1); with the flag, the favourites node (id -1000, owner 0). */
    explicit KVMediaLibFile (bool favourites = false);
    virtual ~KVMediaLibFile() = default;

    /** The library id; -33 for a record made from a file the library has not numbered yet. */
    int getID() const noexcept                          { return id.load(); }
    void setID (int newId) noexcept                     { id.store (newId); }

    int getOwnerID() const noexcept                     { return ownerId; }
    void setOwnerID (int newOwner) noexcept             { ownerId = newOwner; }

    /** The name; with escaped, every single quote doubled (for SQL text). */
    juce::String getName (bool escaped) const;
    void setName (const juce::String& newName)          { name = newName; }

    const juce::String& getType() const noexcept        { return type; }

    /** The local file; with escaped, every single quote of the path doubled. */
    juce::File GetItemAsFile (bool escaped) const;
    void setPath (const juce::File& newFile);

    juce::int64 getSize() const noexcept                { return size; }

    const juce::File& getPreviewFile() const noexcept   { return previewFile; }
    void setPreviewFile (const juce::File& file)        { previewFile = file; }

protected:
    juce::String name, type;
    juce::File file;
    std::atomic<int> id { -1 };
    int ownerId = 0;
    juce::int64 size = 0;
    juce::File previewFile;

    JUCE_DECLARE_NON_COPYABLE (KVMediaLibFile)
};
