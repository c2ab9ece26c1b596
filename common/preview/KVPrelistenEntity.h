#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SoundsTreeViewItem;
class KVTiledMediaBrowserContainer;

/**
    Base of everything the preview player can play: revisions, projects, branches, and the
    general entries of library items and attachments.

    The record carries a streaming address and a title, or a local file; the views fill the
    links back to themselves just before they ask for playback.
*/
class KVPrelistenEntity
{
public:
    /** Where the player fetches a library item's stream from instead of the preview address:
        the item's REST address and the key names of its name and address. */
    struct KVPrelistenEntityPredplayingAction
    {
        juce::String itemAddress, nameKey, urlKey;
    };

    KVPrelistenEntity() = default;
    /** Copies the texts, the file, the links and the index; a pre-play action belongs to one
        record and is not copied. */
    KVPrelistenEntity (const KVPrelistenEntity& other);
    KVPrelistenEntity& operator= (const KVPrelistenEntity& other);
    virtual ~KVPrelistenEntity() = default;

    juce::String getPrelistenURL() const                        { return prelistenUrl; }
    juce::String getPrelistenName() const                       { return prelistenName; }
    juce::File getFile() const                                  { return file; }
    juce::String getFileHash() const                            { return fileHash; }
    KVPrelistenEntityPredplayingAction* getAction() const       { return action.get(); }
    SoundsTreeViewItem* getTreeViewItem() const                 { return treeViewItem; }
    int getIndex() const                                        { return index; }
    KVTiledMediaBrowserContainer* getTiledContainer() const     { return tiledContainer; }
    juce::TreeView* getProjectTreeView() const                  { return projectTreeView; }

    /** The views note where the entry sits just before they ask for playback. */
    void setPlayContext (int newIndex, KVTiledMediaBrowserContainer* container, juce::TreeView* projectView)
    {
        index = newIndex;
        tiledContainer = container;
        projectTreeView = projectView;
    }

    /** True when there is a preview address (blanks do not count), else whether the local
        file exists. */
    bool checkEntity() const;

protected:
    juce::String prelistenUrl;
    juce::String prelistenName;
    juce::File file;
    juce::String fileHash;
    std::unique_ptr<KVPrelistenEntityPredplayingAction> action;
    SoundsTreeViewItem* treeViewItem = nullptr;
    int index = -1;
    KVTiledMediaBrowserContainer* tiledContainer = nullptr;
    juce::TreeView* projectTreeView = nullptr;
};

/** The general playable entry: a library item's preview or a chat attachment. */
class CEditedPrelistenEntity : public KVPrelistenEntity
{
public:
    /** The entry takes over the action. */
    CEditedPrelistenEntity (const juce::String& name, const juce::String& address, const juce::String& localPath,
                            const juce::String& hash, KVPrelistenEntityPredplayingAction* preplayAction,
                            SoundsTreeViewItem* item);
};
