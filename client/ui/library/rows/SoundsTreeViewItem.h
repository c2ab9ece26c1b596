#pragma once

#include "client/library/KVMediaLibFile.h"
#include "client/ui/library/rows/SoundsTreeViewItemSorter.h"
#include "client/ui/library/tree/KVTreeView.h"

class ThreadPassingAnyFunction;

/**
    One row of the sound-library tree: bound to a library node (file or folder), or a row with
    a title only (the roots, placeholders of files being added, a new folder being named).
    A bound row listens to its node and follows its renames, additions, deletions, favourite
    and player state; it starts the preview of its sound, switches the favourite on a worker
    and adds local files and folders to the library.

    The node tells a row of changes from several threads; the row changes the tree only on the
    message thread (changes from other threads are posted there).
*/
class SoundsTreeViewItem : public KVTreeViewItem,
                           private KVMediaLibFile::Listener
{
public:
    class SoundsTreeViewItemComponent;

    /** A title-only row; a new folder with an empty title is called "New Folder". */
    SoundsTreeViewItem (bool isFolder, juce::String title, bool isNewFolder, bool unused);
    /** A row bound to the node. */
    SoundsTreeViewItem (KVMediaLibFile* file, bool unused);
    ~SoundsTreeViewItem() override;

    /** Binds the row to the node (also turns a placeholder into a bound row). */
    void construct (KVMediaLibFile* file);

    juce::String getName() const                        { return title; }
    void setTitle (const juce::String& newTitle)        { title = newTitle; }
    KVMediaLibFile* getFile() const                     { return file; }
    SoundsTreeViewItemComponent* getComponent() const   { return rowComponent; }
    bool getIsChecked() const                           { return ticked; }
    bool mightContainSubItems() override                { return folderRow; }
    bool isReducedVersionEnabled() const                { return reducedVersionEnabled; }
    bool isNewFolderRow() const                         { return isNewFolder; }
    void clearNewFolderMark()                           { isNewFolder = false; }
    SoundsPlayerState getPlayerState() const            { return playerState; }
    int getFolderIconWidth() const                      { return folderIconWidth; }
    const juce::Image& getOpenedFolderImage() const     { return openedFolderImage; }
    const juce::Image& getClosedFolderImage() const     { return closedFolderImage; }

    /** The parent row, or null for the view's root and under a parent of another kind. */
    SoundsTreeViewItem* getParentItem() const;
    /** Number of ancestors below the view's root (plus one with countSelf). */
    virtual int getParentsDepth (bool countSelf) const;
    /** Whether the row is the last of its parent's rows (true for null and the root). */
    virtual bool isLastInParent (SoundsTreeViewItem* item) const;

    juce::String getUniqueName() const override;
    int getItemHeight() const override                  { return reducedVersionEnabled ? 44 : 32; }

    //==============================================================================
    /** Ticks the row and every row below it; the selection follows the tick. */
    void setChecked (bool tick);
    void setReducedVersionEnabled (bool reduced);
    void removeFromParent (bool deleteItem);
    /** Takes sub-rows out of the tree that no longer belong to the node. */
    void removeEmptyEntries();
    /** Starts or resumes the preview; false without a playable node. */
    bool prelisten();
    /** Switches the node's favourite flag on a worker; one request at a time. */
    void fav();
    bool isFavouriteRequestRunning() const;
    /** Adds local files and folders under the row's folder node; with placeholders unless
        noPlaceholders, inserted at insertIndex (negative appends). */
    void addFiles (const juce::StringArray& paths, bool markFirstBatch, bool noPlaceholders, int insertIndex);
    /** Appends a new folder row for the user to name. */
    void addFolder (const juce::String& name);

    /** Sorts `row`'s rows below it, deepest first. */
    template <typename Sorter>
    void sortSubItemsRecursively (Sorter& sorter, SoundsTreeViewItem* row)
    {
        if (row == nullptr)
            return;
        for (int i = 0; i < row->getNumSubItems(); ++i)
            sortSubItemsRecursively (sorter, dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)));
        row->sortSubItems (sorter);
    }

    /** Sorts the row's own sub-rows in place. */
    void sortSubItems (const SoundsTreeViewItemSorter& sorter);
    /** The rows taken out of the tree, kept until the row goes. */
    int getNumOrphanRows() const                        { return orphanRows.size(); }

    //==============================================================================
    juce::Component* createItemComponent() override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override {}
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;

    /** The row's component tells it of the mouse and of its own end. */
    bool hovered = false;
    void componentDeleted (SoundsTreeViewItemComponent* component);

    juce::WeakReference<SoundsTreeViewItem>::Master masterReference;
    friend class juce::WeakReference<SoundsTreeViewItem>;

    //==============================================================================
    // Node notices (public so that the tree's owners can replay them in tests)
    void KVMediaLibFileChanged (KVMediaLibFile*) override;
    void KVMediaLibFileFavedChanged (KVMediaLibFile*) override;
    void KVMediaLibFileSubItemDeleted (KVMediaLibFile*) override;
    void KVMediaLibFileSubItemAdded (KVMediaLibFile*) override;
    void KVMediaLibFilePlayerStateChanged (KVMediaLibFile*) override;
    void KVMediaLibFileStateChanged (KVMediaLibFile*) override;

private:
    void initialiseTitleOnly (bool isFolder, const juce::String& newTitle, bool newFolder);
    void loadFolderIcons();
    void detach (SoundsTreeViewItem* child);
    void releaseFavouriteWorker();
    void rebindOnMessageThread (KVMediaLibFile* node);

    juce::String title;
    KVMediaLibFile* file = nullptr;
    bool folderRow = false;
    bool isNewFolder = false;
    bool ticked = false;
    bool reducedVersionEnabled = false;
    SoundsPlayerState playerState = SoundsPlayerState::stopped;
    SoundsTreeViewItemComponent* rowComponent = nullptr;
    std::unique_ptr<ThreadPassingAnyFunction> favouriteWorker;
    juce::OwnedArray<KVTreeViewItem> orphanRows;
    juce::Image openedFolderImage, closedFolderImage;
    int folderIconWidth = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundsTreeViewItem)
};

/** Binds a placeholder named like the node, or inserts a new bound row at its sorted place. */
void updateSubTree (SoundsTreeViewItem* row, KVMediaLibFile* node);
/** Mirrors a local directory (its own files and sub-directories) as title-only rows. */
void addNewDirectoryToTree (juce::File& directory, SoundsTreeViewItem* parent, int depth = 1);
/** The preview address of a node: the service's item address (of its rendered preview for an
    instrument); empty for null. */
juce::String getUrl (KVMediaLibFile* node);
