#pragma once

#include "client/app/tabs/KVTabContentComponentHandler.h"
#include "client/library/IMediaLibManager.h"
#include "client/ui/kit/containers/KVEditableLabel.h"
#include "client/ui/kit/lists/KVMulticheckedComboBox.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/panel/MediaLibraryTreeView.h"
#include "client/ui/library/rows/SoundsTreeDragState.h"
#include "client/ui/library/share/KVRShareBoxComponent.h"
#include "client/ui/library/tags/KVTagsPanel.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class KVTagBinder;
class KVUser;
class SoundsLibraryTrees;
class ThreadPassingAnyFunction;

/**
    The body of the samples tab: the library tree (rows of the shared library trees, never a
    copy of the library) with the state that the header bar, the tags panel and the side-bar
    folder buttons steer: the side-bar folders, the favourites view, the search, the keys, the
    context menu and its commands, the mouse selection and drag and drop, sharing and tag
    binding.

    All of it runs on the message thread, except the search (thread "SearchThread"), the
    share jobs (one at a time), the tag bindings and the deletion and favourite workers of
    the commands; the panel joins every one of them before it goes.
*/
class KorvanthellMediaLibPanel : public juce::Component,
                                 public juce::ActionListener,
                                 public juce::TextEditor::Listener,
                                 public KVTagsPanel::Listener,
                                 public KVSoundLibraryHeaderBar::Listener,
                                 public juce::KeyListener,
                                 public KVTabContentComponentHandler,
                                 public KVMulticheckedComboBox::Listener,
                                 public juce::Timer,
                                 public IMediaLibManager::Listener,
                                 public SoundsTreeDragState,
                                 public KVRShareBoxComponent::Owner
{
public:
    KorvanthellMediaLibPanel (KVSoundLibraryHeaderBar* headerBar, KVTagsPanel* tagsPanel, juce::TextEditor* searchEditor);
    ~KorvanthellMediaLibPanel() override;

    //==============================================================================
    // Structure, side-bar folders and views
    void setReducedVersionEnabled (bool reduced);
    bool isReducedVersion() const                           { return reducedVersion; }
    /** The number of rows under the tree's root; 0 without a root. */
    int getNumItems() const;
    void updateLeftBarFolders();
    void showSubTree (SoundsTreeViewItem* row);
    void showFaved();

    juce::Array<SoundsTreeViewItem*>& getLeftBarFolders()   { return leftBarFolders; }
    MediaLibraryTreeView& getLibraryTree()                  { return *libraryTree; }
    KVSoundLibraryHeaderBar* getHeaderBar() const           { return headerBar; }
    bool isFavouritesMode() const                           { return favouritesMode; }
    bool isFilterApplied() const                            { return filterApplied; }
    /** The library's trees of rows (full and reduced) this panel shows rows of. */
    SoundsLibraryTrees& getTrees()                          { return *trees; }
    /** The root of the full library tree, or null before the library has loaded. */
    SoundsTreeViewItem* getServiceRootItem() const;

    //==============================================================================
    // Selection helpers
    bool testFullSelection (SoundsTreeViewItem* row, bool ownOnly);
    void getFileSelection (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& files, bool ownOnly);
    void getAllCheckedItems (SoundsTreeViewItem* row, std::vector<SoundsTreeViewItem*>& rows);
    SoundsTreeViewItem* getFirstSelectedItem (SoundsTreeViewItem* row);
    SoundsTreeViewItem* generateLib (KVMediaLibFile* item);
    void getMissingItemsWithSelection();
    /** The first row below `start` (the tree's root when null), depth first, showing `file`. */
    SoundsTreeViewItem* getItemForFile (KVMediaLibFile* file, SoundsTreeViewItem* start);
    void getItemsSelectionForDeleting (SoundsTreeViewItem* row, juce::Array<SoundsTreeViewItem*>& rows);
    void getFileSelectionForTagging (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& files);
    void getSelectionForDragging (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& items);

    //==============================================================================
    // Search and filters
    void search();
    /** Starts the search thread, or asks the running pass for one more run. */
    void requestSearch (bool delayed);
    bool isSearchRunning() const;
    void updateUsedTags();
    juce::int64 getListFlags() const                        { return listFlags.load(); }

    //==============================================================================
    // Commands
    void createNewEmptyDirectory();
    void performFavourite();
    /** The context menu of a row, as the release of the right button opens it. */
    void showContextMenu (SoundsTreeViewItem* row);
    /** Runs a menu entry for the row (the menu's choice). */
    void performMenuCommand (int id, SoundsTreeViewItem* row);
    /** Deletes the ticked rows' items: the library item when the user may change it, else only
        its local copy. After a question when `ask` is set. On a worker. */
    void deleteSelection (bool ask);
    void shareItemsWithSelectionToUsers (std::vector<KVUser*> users);
    void unshareFilesFromUsers (juce::Array<KVMediaLibFile*>& files) override;
    void unshareFromAll (SoundsTreeViewItem* row);
    void unshareFromUsers (SoundsTreeViewItem* row);
    /** Waits until the command, share and binding workers have ended (tests). */
    bool waitForWorkers (int timeoutMs);

    /** How the context menu is shown: the chosen id, 0 when dismissed. Tests replace it. */
    std::function<int (juce::PopupMenu&, juce::Component* target)> runContextMenu;
    /** Hands files to the desktop's drag and drop; tests replace it. */
    std::function<bool (const juce::StringArray& paths)> dragFilesOut;
    /** Shows a file in the desktop's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealFile;

    //==============================================================================
    // Mouse
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool isExternalDrag() const override                    { return externalDragActive; }
    /** Pins the folders among the items to the side bar at the index (-1 appends), in their
        order: a database row, a folder button of the enclosing tab column and a side-bar
        folder each, the button and the folder only once the row is stored. */
    void pinFoldersToLeftBar (const juce::Array<KVMediaLibFile*>& items, int index);
    MediaLibraryTreeView* getDragHolder() const             { return dragHolder.get(); }
    int getLeftBarInsertIndex() const                       { return leftBarInsertIndex; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void tagsPanelWasHide (KVTagsPanel*) override;
    void mediaLibReady() override;
    void updateFinished() override;
    void mediaItemsAreDownloaded() override;
    void sharingFilesFinished() override;
    void tagsAndOptionsChanged() override;
    void actionListenerCallback (const juce::String&) override;
    void textEditorFocusLost (juce::TextEditor&) override {}
    void textEditorTextChanged (juce::TextEditor&) override;
    void comboBoxChanged (KVMulticheckedComboBox*) override;
    void timerCallback() override;

    CustomViewPort& getShareViewport()                      { return *shareViewport; }
    KVRShareBoxComponent& getShareBox()                     { return *shareBox; }
    KVTagBinder& getTagBinder()                             { return *tagBinder; }

private:
    void libraryReady();
    /** Puts the backups' "Plugins" folder on the side bar when it holds more backups than
        when it was last looked at in this run; the first look only counts them. */
    void showPluginBackups();
    void showFavedLocked();
    void applySortOrder();
    bool userMayChange (KVMediaLibFile* item) const;
    bool ownsItem (KVMediaLibFile* item) const;
    /** Runs the function on a worker of the panel's own (joined before the panel goes). */
    void startCommandWorker (std::function<void()> work);
    /** Replaces the ended one-job worker by a new one running the job. */
    void startJob (const juce::String& name, std::function<void()> job);
    /** The row's item when the user may unshare it now; null after telling why not. */
    KVMediaLibFile* unsharableItem (SoundsTreeViewItem* row);
    /** The items of the carried rows, in order. */
    juce::Array<KVMediaLibFile*> carriedItems() const;
    /** Ends the search run: it no longer counts as scheduled. */
    void searchEnded();
    void newFolderIn (SoundsTreeViewItem* row, const juce::String& name);
    void favouriteSwitch (SoundsTreeViewItem* row);
    void bindTags (SoundsTreeViewItem* row);
    void revealInFileManager (KVMediaLibFile* item);
    /** The release of a press that carried nothing: a click on the row. */
    void releaseOnRow (const juce::MouseEvent&, juce::WeakReference<SoundsTreeViewItem> row, juce::Point<int> position);
    /** The release of carried rows over a row of the tree (or the tab column at its height). */
    void putDownCarried (const juce::MouseEvent&, juce::WeakReference<SoundsTreeViewItem> row, juce::Point<int> position);
    /** Each returns whether anything moved (or, on the tab column, was pinned). */
    bool dropIntoTree (SoundsTreeViewItem* target);
    bool dropOnTabColumn (const juce::MouseEvent&);
    void startCarrying (const juce::Array<KVMediaLibFile*>& items);
    void carryTo (const juce::MouseEvent&, juce::Point<int> position);
    bool isFromShareBox (const juce::MouseEvent&) const;
    void clearDragHolder();
    void rangeSelect (SoundsTreeViewItem* row, int y);
    juce::Point<int> treePosition (const juce::MouseEvent&) const;
    /** The tick box of the row under the event, in the tree's coordinates, when the event lies
        on it; none elsewhere. */
    std::optional<juce::Rectangle<int>> tickBoxUnder (const juce::MouseEvent&) const;

    juce::Array<SoundsTreeViewItem*> leftBarFolders;
    KVTagsPanel* tagsPanel;
    juce::TextEditor* searchEditor;
    KVSoundLibraryHeaderBar* headerBar;
    std::atomic<bool> filterApplied { false };
    std::atomic<bool> searchAgain { false };
    bool reducedVersion = false;
    std::shared_ptr<SoundsLibraryTrees> trees;
    std::unique_ptr<MediaLibraryTreeView> libraryTree;
    std::unique_ptr<MediaLibraryTreeView> dragHolder;
    std::unique_ptr<SoundsTreeViewItem> dragHolderRoot;
    SoundsTreeViewItem* selectionAnchor = nullptr;
    std::optional<juce::Rectangle<int>> pressedBox;      // the tick box the press landed on, while pressed
    juce::WeakReference<SoundsTreeViewItem> pressedRow;  // the row the press landed on: a drag carries it
    juce::WeakReference<SoundsTreeViewItem> hoverRow;
    KVRShareBoxComponent* shareBox = nullptr;
    std::unique_ptr<CustomViewPort> shareViewport;
    std::unique_ptr<juce::Thread> jobThread;
    std::unique_ptr<ThreadPassingAnyFunction> searchThread;
    std::unique_ptr<KVTagBinder> tagBinder;
    std::vector<std::unique_ptr<ThreadPassingAnyFunction>> commandWorkers;
    bool toggleOpenPending = false, externalDragActive = false, dragSelectMode = false, dragAboveAnchor = false;
    int lastDragY = 0;
    int leftBarInsertIndex = -1;
    int pluginBackupsSeen = -1;   // none looked at yet in this run
    std::atomic<bool> searchDelayPending { false };
    std::atomic<bool> favouritesMode { false };
    std::atomic<juce::int64> listFlags { 0 };
    juce::CriticalSection usedTagsLock;
    std::mutex searchStateLock;
    bool searchScheduled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanthellMediaLibPanel)
};

/** The one-job-at-a-time test: true when the thread is null or has ended; otherwise the user
    is asked to wait ("Wait please") and the answer is false. */
bool checkUpdateThread (juce::Thread* thread);
