#pragma once

#include <juce_core/juce_core.h>

class KVMediaLibFile;
class KVMediaLibTag;
class MediaLibPullTask;

/**
    How the rest of the desktop client reaches the media-library service: the library tree,
    the library's place on disk and the user's tags.
*/
class IMediaLibManager
{
public:
    virtual ~IMediaLibManager() = default;

    /** The media-library service, created on first use. */
    static IMediaLibManager* GetManager();

    /** With rootsOnly the roots of the tree; otherwise every node, each folder after its
        contents, the nodes with an id of 0 or below only with includeUnregistered. The array
        is new at each call; the nodes stay the service's. */
    virtual juce::Array<KVMediaLibFile*> getMediaLib (bool rootsOnly, bool includeUnregistered) = 0;

    /** The folder "Sound library" of the user's folder. */
    virtual juce::File getMediaLibLocation() = 0;

    /** The user's tags, owned by the service. */
    virtual juce::Array<KVMediaLibTag*>& accessTags() = 0;
    virtual KVMediaLibTag* accessTagByID (int id) = 0;

    /** Replaces the tag list with the server's. */
    virtual void syncTagsWithServer() = 0;

    /** The recorded place on disk of a file added into a folder from outside the library,
        or empty text. */
    virtual juce::String getLocalPath (int parentId, juce::String const& name) = 0;

    /** Prepares the transfers of one item's files that are missing on disk; false when the
        server refused the item (the rest of a selection is then not asked for). */
    virtual bool downloadFile (KVMediaLibFile* item, MediaLibPullTask* task) = 0;

    /** The download task's work, on its worker: fetches the items' missing files, at most
        seven at once, and ends the task when all transfers have ended. */
    virtual void downloadFileSelection (juce::Array<KVMediaLibFile*> items, MediaLibPullTask* task) = 0;

    /** The node with the id; with the owner id -223 by id alone (a user's item before a
        factory item), else the id, owner id and name must all match. Null when none does. */
    virtual KVMediaLibFile* getFileByID (int id, int ownerID, juce::String const& name) = 0;
};
