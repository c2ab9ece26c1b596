#pragma once

// What the plug-in link asks of the media-library service. The link server knows only this
// interface: the library service implements it and registers itself with the server, and
// tests put a recording stand-in in its place.

#include "common/link/IpcCommon.h"

#include <juce_core/juce_core.h>

class KVMediaLibFile;
class KVMediaLibTag;

class IpcLibraryService
{
public:
    virtual ~IpcLibraryService() = default;

    /** The tag feed: with full, the tag count and all tags to every plug-in; else the one tag. */
    virtual void broadcastTagsForPlugins (bool full, KVMediaLibTag* tag) = 0;

    /** The preset feed: with full, the preset count and all presets, then the kit count and
        all kits, to every plug-in; else the one item. */
    virtual void broadcastPresetsForPlugins (bool full, KVMediaLibFile* item) = 0;

    virtual void markFileFavByID (int id) = 0;
    virtual void unFavFileByID (int id) = 0;
    virtual void rateItemByID (int id, double rating) = 0;
    virtual void bindTagToItemByIDs (int itemId, int tagId) = 0;
    virtual void unBindTagFromItemByIDs (int itemId, int tagId) = 0;

    /** Deletes the library item (its local file goes to the trash). */
    virtual void deleteMediaContentItem (const juce::String& path, int id) = 0;

    /** Shares or unshares the item with the users, or with everyone when there are none. */
    virtual void shareByID (int id, const juce::Array<int>& userIds, bool unshare) = 0;

    /** Every node of the library (see IMediaLibManager::getMediaLib). */
    virtual juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool includeUnregistered) = 0;

    /** The folder "Sound library" of the user's folder: the only place the link's paths may name. */
    virtual juce::File getMediaLibLocation() = 0;

    /** Starts one download task for the items; with notify the plug-ins hear its end under
        the number. */
    virtual void startDownloadTask (const juce::Array<KVMediaLibFile*>& items, bool notify, int number) = 0;

    /** The library folder a file from a plug-in is added under. */
    enum class AddTarget { kits, instruments, channelPresets, pluginPresets };

    /** Adds a file a plug-in saved to the cloud library under the target folder, unless the
        service has no such folder or the path was pushed already (an edit task when the
        folder already holds the file, else an add task with the plug-ins of the record). */
    virtual void addFileFromPlugin (const juce::File& file, AddTarget target,
                                    const IpcCommon::AddPresetData& record) = 0;
};
