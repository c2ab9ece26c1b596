/*
 * Drives the sound library panel, which shows one row of a row tree held through `trees` as the
 * root of its view. Library news from other threads goes through onMessageThread before it touches
 * rows or view. libraryReady refreshes the rows, fills leftBarFolders and picks the first root;
 * showSubTree and showFaved swap the root later and reset filterApplied, so the filter is worked
 * out anew. Recursive walks over ticked rows collect items for downloading, deleting and tagging,
 * and one over selected rows serves dragging. Teardown has a fixed order: listeners, job and
 * search threads, view, command workers, and the rows last.
 */
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"

#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVNotification.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/binding/KVTagBinding.h"
#include "client/ui/library/panel/SoundsLibraryTrees.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "client/ui/library/search/MediaLibSearch.h"

namespace
{
    /** Runs the call now on the message thread, or posts it there while the panel lives. */
    void onMessageThread (KorvanthellMediaLibPanel* panel, std::function<void (KorvanthellMediaLibPanel&)> call)
    {
        // On the message thread the call has run before this returns, so the caller can rely on
        // its effect; from another thread it is only queued.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            call (*panel);
            return;
        }

        juce::Component::SafePointer<KorvanthellMediaLibPanel> safe (panel);
        juce::MessageManager::callAsync ([safe, call]
        {
            if (auto* alive = safe.getComponent())
                call (*alive);
        });
    }

    SoundsTreeViewItem* subRow (SoundsTreeViewItem* row, int index)
    {
        // The row must not be null. The cast gives null for a child of another row type, so
        // callers test the result.
        return dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (index));
    }

    SoundsTreeViewItem* subRowNamed (SoundsTreeViewItem* row, const juce::String& name)
    {
        // Several rows of one name: the last one wins.
        SoundsTreeViewItem* found = nullptr;
        // A null row is accepted so that lookups can be nested: without a "User" row, asking for
        // its "Personal" child simply gives null.
        if (row != nullptr)
            for (int i = 0; i < row->getNumSubItems(); ++i)
                if (auto* child = subRow (row, i); child != nullptr && child->getName() == name)
                    found = child;
        return found;
    }

    /** Visits the rows below the row depth first; a visit that answers true skips the rows
        below the visited one. */
    void forEachRowBelow (SoundsTreeViewItem* row, const std::function<bool (SoundsTreeViewItem&)>& visit)
    {
        if (row == nullptr)
            return;
        // The starting row itself is not visited. For a row holding A (with A1 and A2) and B,
        // answering true at A gives the visits A, B; answering false gives A, A1, A2, B.
        for (int i = 0; i < row->getNumSubItems(); ++i)
            if (auto* child = subRow (row, i))
                if (! visit (*child))
                    forEachRowBelow (child, visit);
    }

    std::unique_ptr<DBWrapper> userDatabase()
    {
        // Null when there is no database connection, so each caller has to test the result before
        // using it.
        if (auto* connection = userDatabaseConnection())
            return std::make_unique<DBWrapper> (connection);
        return nullptr;
    }
}

// Answers true when the thread is null or has ended, which means a new operation may start.
// Otherwise it tells the user to wait and answers false, so a caller can use it as a guard.
bool checkUpdateThread (juce::Thread* thread)
{
    if (thread == nullptr || ! thread->isThreadRunning())
        return true;

    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Wait please",
                                         "Wait untill the previous operation will finish");
    return false;
}

//==============================================================================
KorvanthellMediaLibPanel::KorvanthellMediaLibPanel (KVSoundLibraryHeaderBar* bar, KVTagsPanel* tags, juce::TextEditor* editor)
    : tagsPanel (tags), searchEditor (editor), headerBar (bar), trees (SoundsLibraryTrees::acquire())
{
    // The second argument makes the panel hear the mouse events of its nested children as well as
    // its own.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    addKeyListener (this);

    if (headerBar != nullptr)
    {
        headerBar->addListener (this);
        headerBar->addListenerToListComboBox (*this);
        headerBar->setListByDelegate (this);
    }

    if (searchEditor != nullptr)
    {
        searchEditor->setTextToShowWhenEmpty ("Search sounds or tags", KVAppColours::FramesTextEditorPlaceholderColour);
        searchEditor->setIndents (5, 14);
        searchEditor->setTooltip ("Search sounds or categories");
        searchEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour ((juce::uint8) 56, (juce::uint8) 56, (juce::uint8) 56, (juce::uint8) 254));
        searchEditor->setColour (juce::TextEditor::textColourId, juce::Colours::grey);
        searchEditor->addListener (this);
    }

    IUtilsManager::getManager()->addActionListener (this);
    IMediaLibManager::GetManager()->addListener (this);

    // The search thread and the tag binder both call back into this panel through a captured
    // pointer, so the destructor has to end them while the panel's members still exist.
    searchThread = std::make_unique<ThreadPassingAnyFunction> ([this] { search(); }, "SearchThread", false);
    tagBinder = std::make_unique<KVTagBinder> ([this] { updateUsedTags(); });

    libraryTree = std::make_unique<MediaLibraryTreeView> ("sounds_tree_view");
    libraryTree->setComponentID ("sounds_tree_view");
    // The root is the folder being shown, so only its contents are listed and not the folder's own
    // row.
    libraryTree->setRootItemVisible (false);
    updateUsedTags();
    libraryTree->setColour (KVTreeView::backgroundColourId, KVAppColours::SoundLibItemBackgroundColour);
    libraryTree->setColour (KVTreeView::selectedItemBackgroundColourId, juce::Colour ((juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50));
    libraryTree->setDefaultOpenness (false);
    libraryTree->setIndentSize (0);
    libraryTree->setOpenCloseButtonsVisible (false);
    // Keys pressed while the tree has the focus reach keyPressed through this registration; the
    // one on the panel covers the panel's own focus.
    libraryTree->addKeyListener (this);
    addAndMakeVisible (*libraryTree);

    shareViewport = std::make_unique<CustomViewPort> ("share_view_view_port");
    shareViewport->setComponentID ("share_view_view_port");
    shareBox = new KVRShareBoxComponent();
    shareBox->setContainer (shareViewport.get());
    shareBox->setOwner (this);
    addAndMakeVisible (*shareViewport);
    shareViewport->set_content_component (shareBox);
    shareViewport->setVisible (false);
}

KorvanthellMediaLibPanel::~KorvanthellMediaLibPanel()
{
    // Both managers are looked up without creating them: at shutdown one may be gone already, and
    // the usual accessor could bring it back just to remove a listener.
    if (auto* library = MediaLibManager::getInstanceWithoutCreating())
        library->removeListener (this);
    if (auto* utils = UtilsManager::getInstanceWithoutCreating())
        utils->removeActionListener (this);
    // The header bar and the search field are handed in from outside and can outlive the panel, so
    // neither may keep a pointer to it.
    if (headerBar != nullptr)
    {
        headerBar->removeListener (this);
        headerBar->setListByDelegate (nullptr);
        headerBar->getListComboBox().removeListener (this);
    }
    if (searchEditor != nullptr)
        searchEditor->removeListener (this);
    stopTimer();

    // Waiting with -1 has no time limit: the job has to be over before anything it may use is
    // destroyed.
    if (jobThread != nullptr)
    {
        jobThread->signalThreadShouldExit();
        jobThread->waitForThreadToExit (-1);
        jobThread.reset();
    }

    // The search takes the message thread's lock with itself as the exit check: told to stop,
    // it gives up waiting for the lock and leaves the tree alone.
    searchThread->signalThreadShouldExit();
    // Wakes the thread if it is sleeping, so that it sees the exit request now and the wait below
    // does not hang on an idle search.
    searchThread->notify();
    searchThread->waitForThreadToExit (-1);

    clearDragHolder();
    // The view only points at rows held through `trees`. It lets go of its root and is destroyed
    // here, well before `trees` is given up at the end.
    libraryTree->setRootItem (nullptr);
    libraryTree.reset();
    shareViewport.reset();

    tagBinder.reset();
    // Workers are joined, not cut short, so closing the panel takes as long as the slowest of
    // them.
    for (auto& worker : commandWorkers)
        worker->waitForThreadToExit (-1);
    commandWorkers.clear();

    searchThread.reset();
    trees.reset();
}

//==============================================================================
SoundsTreeViewItem* KorvanthellMediaLibPanel::getServiceRootItem() const
{
    return trees->getRootItem();
}

void KorvanthellMediaLibPanel::setReducedVersionEnabled (bool reduced)
{
    // Best set before the library is first shown: libraryReady uses this flag to choose the root
    // row, but only while the view has none.
    reducedVersion = reduced;
    libraryTree->setReducedVersionEnabled (reduced);
    if (auto* root = libraryTree->getRootItem())
        root->setReducedVersionEnabled (reduced);

    if (headerBar != nullptr)
    {
        headerBar->setTagsPanelVisible (true);
        headerBar->setTagsPanelVisible (false);
    }
    if (searchEditor != nullptr)
        searchEditor->setIndents (5, 7);
}

int KorvanthellMediaLibPanel::getNumItems() const
{
    auto* root = libraryTree->getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

bool KorvanthellMediaLibPanel::ownsItem (KVMediaLibFile* item) const
{
    // Without a current user nothing counts as owned, so selections limited to own items come out
    // empty.
    auto* self = IUserDataManager::getManager()->GetSelf();
    return item != nullptr && self != nullptr && (juce::int64) item->getOwnerID() == self->GetId();
}

bool KorvanthellMediaLibPanel::userMayChange (KVMediaLibFile* item) const
{
    auto* service = MediaLibManager::getInstance();
    // Leaves the decision to the library's permission check instead of comparing owner ids, so
    // this and ownsItem are not interchangeable.
    return item != nullptr && service != nullptr && service->checkCreatorFilePermissions (item);
}

//==============================================================================
void KorvanthellMediaLibPanel::updateLeftBarFolders()
{
    // Works in one of two ways. Rows stored in the database decide the folders; when none are
    // stored, a default set is looked up by name and stored, so that a later call finds it and
    // takes the first way. Until both the database and the root row exist, leftBarFolders stays as
    // it is.
    auto database = userDatabase();
    auto* root = trees->getRootItem();
    if (database == nullptr || root == nullptr)
        return;

    const auto rows = database->getLeftPanelIDs();

    if (! rows.empty())
    {
        juce::Array<SoundsTreeViewItem*> folders;
        for (auto* item : IMediaLibManager::GetManager()->getLeftPanelItems (rows))
        {
            SoundsTreeViewItem* row = nullptr;
            // The favourites entry is looked for only among the root's direct children, and the
            // loop ends at the first match; other items are searched for through the whole tree.
            if (item == KVMediaLibFile::favoritesFile)
            {
                for (int i = 0; i < root->getNumSubItems() && row == nullptr; ++i)
                    if (auto* child = subRow (root, i); child != nullptr && child->getFile() == item)
                        row = child;
            }
            else
            {
                row = getItemForFile (item, root);
            }

            // An item without a row in the tree is left out, so leftBarFolders can be shorter than
            // the list of stored rows, and positions in the two need not match.
            if (row != nullptr)
                folders.add (row);
        }
        leftBarFolders = folders;
        return;
    }

    auto* user = subRowNamed (root, "User");
    SoundsTreeViewItem* favourites = nullptr;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (auto* child = subRow (root, i); child != nullptr && child->getFile() == KVMediaLibFile::favoritesFile)
            favourites = child;

    leftBarFolders.clear();
    for (auto* row : { subRowNamed (root, "Factory"), subRowNamed (user, "Personal"), subRowNamed (root, "Shared"),
                       subRowNamed (user, "Instruments"), favourites })
        // The side bar shows a folder only once the database holds it.
        if (row != nullptr && row->getFile() != nullptr && database->addtoLeftPanel (row->getFile(), -1))
            leftBarFolders.add (row);
}

// Makes the row the view's root and goes back from favourites to the normal folder display. A null
// row keeps the present root but still resets the display modes and the filter state, and hides
// the tags panel, which is shown for "Factory" only.
void KorvanthellMediaLibPanel::showSubTree (SoundsTreeViewItem* row)
{
    if (headerBar != nullptr)
        headerBar->setTagsPanelVisible (row != nullptr && row->getName() == "Factory");
    if (tagsPanel != nullptr)
        tagsPanel->setEditMode (false);

    libraryTree->setFlatMode (false);
    favouritesMode = false;
    // Hidden until the fade at the end, so the swap of roots is not seen and the finished tree is
    // what fades in.
    libraryTree->setVisible (false);

    if (row != nullptr)
    {
        // Clearing the root first means the row is set afresh even when it is the one already on
        // display.
        libraryTree->setRootItem (nullptr);
        libraryTree->setRootItem (row);
    }

    libraryTree->setIgnoreFilter (true);
    libraryTree->setDefaultOpenness (false);
    filterApplied = false;
    updateUsedTags();

    // An active filter applies to the folder now shown.
    if (! isSearchRunning())
        requestSearch (false);

    juce::Desktop::getInstance().getAnimator().fadeIn (libraryTree.get(), 1000);
}

void KorvanthellMediaLibPanel::showFaved()
{
    // A repeated call while favourites are on display rebuilds the list but leaves the tags panel
    // as the user has it.
    if (! favouritesMode && headerBar != nullptr)
        headerBar->setTagsPanelVisible (false);
    favouritesMode = true;
    libraryTree->setVisible (false);

    showFavedLocked();

    filterApplied = false;
    updateUsedTags();
    juce::Desktop::getInstance().getAnimator().fadeIn (libraryTree.get(), 1000);
}

void KorvanthellMediaLibPanel::showFavedLocked()
{
    // Favourites are not shown as a folder: the marks are set across the whole library tree, which
    // then becomes the root in flat mode with the filter respected, where showSubTree has it
    // ignored. Without a root row the view keeps what it had.
    auto* root = trees->getRootItem();
    if (root == nullptr)
        return;

    libraryTree->setRootItem (nullptr);
    // The marks change while the view has no root, so it never displays a half-marked tree.
    markFavourites (root);
    libraryTree->setFlatMode (true);
    libraryTree->setRootItem (root);
    libraryTree->setIgnoreFilter (false);
    libraryTree->setDefaultOpenness (false);
    root->treeHasChanged();
}

//==============================================================================
void KorvanthellMediaLibPanel::mediaLibReady()
{
    // Heard on the sync's thread: the rows and the view change on the message thread.
    onMessageThread (this, [] (KorvanthellMediaLibPanel& panel) { panel.libraryReady(); });
}

void KorvanthellMediaLibPanel::updateFinished()
{
    // Heard on the message thread when a sync or the last media task has ended: what a task
    // added (a plug-in backup among others) is listed now, in the popup's list as well.
    trees->refresh();
    showPluginBackups();
}

void KorvanthellMediaLibPanel::showPluginBackups()
{
    // Before the library is shown there is nothing to look at yet.
    if (reducedVersion || trees->getRootItem() == nullptr)
        return;

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* folder = manager != nullptr ? manager->getPlugins() : nullptr;
    // The folder counts as listed only when it also has a row in the tree, since pinning it is of
    // use only then.
    const bool listed = folder != nullptr && getItemForFile (folder, trees->getRootItem()) != nullptr;

    // The side bar is where the panel lists a folder: a backup made is found there at once.
    // A person who took the folder off keeps it off until the next backup, also across
    // restarts: the backups found at the first look of a run are no news (the side bar's
    // folders are stored, so one pinned for an earlier backup is there already). A library
    // first shown without the folder has seen none, so the first backup that comes is news.
    const int backups = listed ? folder->getContentCopy().size() : 0;
    // A negative pluginBackupsSeen means no look has been taken yet. If the first look finds 2
    // backups, nothing is pinned and 2 is stored; finding 3 next pins the folder, and finding 3
    // again does nothing. A first look without the folder stores 0, so a single backup after it is
    // pinned.
    if (listed && pluginBackupsSeen >= 0 && backups > pluginBackupsSeen)
        pinFoldersToLeftBar ({ folder }, -1);
    // Stored when the count falls too: after going from 3 to 2, the next backup makes 3 again and
    // counts as news.
    pluginBackupsSeen = backups;
}

void KorvanthellMediaLibPanel::libraryReady()
{
    // The rows are refreshed before anything else, because the side bar folders, the backups and
    // the first root are all looked up in them. This can run many times; a root already on display
    // is kept.
    trees->refresh();

    if (! reducedVersion)
    {
        updateLeftBarFolders();
        showPluginBackups();
    }

    if (libraryTree->getRootItem() == nullptr)
    {
        if (reducedVersion)
        {
            libraryTree->setRootItem (trees->getRootItemForReducedVersion());
        }
        else
        {
            // The active tab of bar 1 picks the first folder shown: index 2 takes the third entry
            // of leftBarFolders. Without a tabbed panel or that bar the index stays 0 and the
            // first entry is used. An index outside the list leaves the view without a root, and
            // the next run tries again.
            long index = 0;
            if (auto* tabs = findParentComponentOfClass<KVLaunchWindowTabbedPanel>())
                if (auto* bar = tabs->getBar (1))
                    index = (long) bar->getActiveTabButtonIndex();

            if (index >= 0 && index < leftBarFolders.size())
            {
                auto* row = leftBarFolders[(int) index];
                // Favourites need showFaved, which marks rows across the tree and shows them flat;
                // setting their row as the root would skip both.
                if (auto* item = row->getFile(); item != nullptr && item->getName (false) == "Favorites" && item->getID() == -1000)
                {
                    showFaved();
                }
                else
                {
                    libraryTree->setRootItem (row);
                    if (headerBar != nullptr)
                        headerBar->setTagsPanelVisible (row->getName() == "Factory");
                }
            }
        }
    }

    if (tagsPanel != nullptr)
    {
        // Emptied before it is refilled, so a second run does not list the tags twice; the height
        // is worked out once all of them are in.
        tagsPanel->clear();
        for (auto* tag : IMediaLibManager::GetManager()->accessTags())
            tagsPanel->addTag (tag);
        tagsPanel->changeHeight();
        tagsPanel->resized();
    }
    if (auto* parent = getParentComponent())
        parent->resized();
    libraryTree->setDefaultOpenness (false);
    updateUsedTags();

    if (reducedVersion && headerBar != nullptr)
    {
        // The header's height is updated before the tab hears of it, so that the tab lays itself
        // out with the new value.
        headerBar->updateHeight();
        if (auto* tab = findParentComponentOfClass<KVSoundLibraryHeaderBarTab>())
            tab->headerBarHeightChanged();
        headerBar->setTagsPanelVisible (true);
    }
}

void KorvanthellMediaLibPanel::mediaItemsAreDownloaded()
{
    // A repaint only: the rows, their order and the root stay as they are.
    onMessageThread (this, [] (KorvanthellMediaLibPanel& panel) { panel.libraryTree->repaint(); });
}

void KorvanthellMediaLibPanel::sharingFilesFinished()
{
    // The service has set the items' shared flags from its answers: the rows show them now.
    onMessageThread (this, [] (KorvanthellMediaLibPanel& panel)
    {
        if (auto* root = panel.libraryTree->getRootItem())
            root->treeHasChanged();
        panel.libraryTree->repaint();
    });
}

void KorvanthellMediaLibPanel::actionListenerCallback (const juce::String& message)
{
    // Other messages are ignored, and without tab content there is no tab on which to show a
    // count.
    if (message != "Notifications" || tabContent == nullptr)
        return;

    unsigned long count = 0;
    if (auto* utils = UtilsManager::getInstance())
    {
        // The lock covers just the counting and is released before the tab is told, so no
        // interface work runs while it is held.
        const juce::ScopedLock lock (utils->getNotificationsLock());
        for (auto* notification : utils->accessNotifications())
            if (notification != nullptr && notification->getType() == "media_item_shared")
                ++count;
    }

    // The count is passed on when it is zero too, so that an earlier number on the tab is
    // replaced. A negative index names no tab.
    if (auto* tabs = tabContent->getTabbedPanelInterface(); tabs != nullptr && tabContent->getIndex() >= 0)
        tabs->setNumEventsForTab (tabContent->getLayer(), tabContent->getIndex(), count);
}

void KorvanthellMediaLibPanel::timerCallback()
{
    // Stopping first makes this fire once per start. By now the hovered row may be gone, hence the
    // test; a folder is opened and selected, while a file is left alone.
    stopTimer();
    if (auto* row = hoverRow.get(); row != nullptr && row->getFile() != nullptr && row->getFile()->isFolder())
    {
        row->setOpen (true);
        row->setSelected (true, true, juce::sendNotification);
    }
}

//==============================================================================
void KorvanthellMediaLibPanel::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::SoundLibItemBackgroundColour);
}

void KorvanthellMediaLibPanel::paintOverChildren (juce::Graphics& g)
{
    // Both rectangles lie just outside the panel, one 3 pixels high above its top and one below
    // its bottom, so only their blurred edges fall over the rows.
    const juce::DropShadow shadow (juce::Colours::black.withAlpha (0.4f), 8, {});
    shadow.drawForRectangle (g, { 0, -3, getWidth(), 3 });
    shadow.drawForRectangle (g, { 0, getHeight(), getWidth(), 3 });
}

void KorvanthellMediaLibPanel::resized()
{
    if (libraryTree->getHeight() == getHeight())
    {
        libraryTree->setBounds (0, 0, getWidth() - 2, libraryTree->getHeight());
    }
    else
    {
        // The bottom of what shows stays where it was.
        auto* viewport = libraryTree->getViewport();
        const auto old = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
        const int oldHeight = libraryTree->getHeight();
        libraryTree->setBounds (0, 0, getWidth() - 2, getHeight());
        // Say the height goes from 400 to 300 at scroll position 100, so the view ended at 500.
        // The new position is 100 + 400 - 300 = 200, and 200 + 300 ends at 500 again. The position
        // is read before setBounds, which may itself move the view.
        if (viewport != nullptr)
            viewport->setViewPosition (old.x, old.y + oldHeight - getHeight());
    }

    // The share box is laid out only while it is visible, so showing it needs a layout afterwards.
    // Its content takes its own calculated height, which may exceed the panel's and then scrolls.
    if (shareViewport->isVisible())
    {
        shareViewport->setBounds (getLocalBounds());
        shareViewport->set_content_bounds ({ 0, 0, getWidth(), shareBox->calculate_height() }, true);
    }
}

//==============================================================================
bool KorvanthellMediaLibPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Answering true uses the key up; false lets it travel on, as when space finds no selected
    // row.
    if (! isVisible())
        return false;

    auto* root = libraryTree->getRootItem();

    // With the command key down only A and N do anything. The branch returns in every case, so
    // command with backspace, for one, never reaches the deletion below.
    if (key.getModifiers().isCommandDown())
    {
        // The letter is read from the end of the key's description: "ctrl + A" gives "A". Further
        // modifiers such as shift therefore make no difference.
        const auto text = key.getTextDescription();
        const auto last = text.getLastCharacters (1).toUpperCase();

        if (last == "A")
        {
            if (root != nullptr)
                root->setChecked (true);
            return true;
        }
        if (last == "N")
        {
            // A new folder needs a library item behind the shown root to go into; without one the
            // key is passed on.
            if (root == nullptr || root->getFile() == nullptr)
                return false;
            root->addFolder ({});
            return true;
        }
        return false;
    }

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::spaceKey)
    {
        auto* first = getFirstSelectedItem (root);
        // A selected row that has no component at the moment is not played.
        if (first == nullptr || first->getComponent() == nullptr)
            return false;
        first->prelisten();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        getMissingItemsWithSelection();
        return true;
    }
    if (code == juce::KeyPress::backspaceKey)
    {
        // The list serves only to learn whether anything is ticked and is not handed to
        // deleteSelection. With nothing ticked the key is passed on.
        juce::Array<KVMediaLibFile*> files;
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            getFileSelection (subRow (root, i), files, false);
        if (files.isEmpty())
            return false;
        deleteSelection (true);
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (libraryTree->getNumSelectedItems() == 0)
            return false;

        // Right on a closed folder opens it; the next Right goes into it.
        if (auto* selected = libraryTree->getSelectedItem (0);
                code == juce::KeyPress::rightKey && selected != nullptr && selected->mightContainSubItems()
                && ! selected->isOpen() && ! libraryTree->isFlatMode())
        {
            selected->setOpen (true);
            return true;
        }
        // Left steps one row back and Right one row on, and the row landed on is played at once.
        auto* landed = dynamic_cast<SoundsTreeViewItem*> (libraryTree->moveSelectedRow (code == juce::KeyPress::leftKey ? -1 : 1));
        if (landed == nullptr || landed->getComponent() == nullptr)
            return false;
        landed->prelisten();
        return true;
    }

    return false;
}

//==============================================================================
bool KorvanthellMediaLibPanel::testFullSelection (SoundsTreeViewItem* row, bool ownOnly)
{
    // True only if this row and each row below it is ticked, has an id of 1 or more and, with
    // ownOnly, belongs to the current user. One row that fails makes the answer false for all the
    // folders above it.
    if (row == nullptr)
        return false;
    auto* item = row->getFile();
    if (item == nullptr || item->getID() < 1 || (ownOnly && ! ownsItem (item)))
        return false;
    if (row->getNumSubItems() == 0)
        return row->getIsChecked();
    if (! row->getIsChecked())
        return false;
    for (int i = 0; i < row->getNumSubItems(); ++i)
        if (! testFullSelection (subRow (row, i), ownOnly))
            return false;
    return true;
}

// Collects the ticked items in their shortest form: a folder that is ticked all the way down
// stands for its contents. With folder F and files a and b all ticked the result is F alone; with
// b unticked it is just a.
void KorvanthellMediaLibPanel::getFileSelection (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& files, bool ownOnly)
{
    if (row == nullptr)
        return;
    if (testFullSelection (row, ownOnly))
    {
        files.add (row->getFile());
        return;
    }

    for (int i = 0; i < row->getNumSubItems(); ++i)
        getFileSelection (subRow (row, i), files, ownOnly);

    // Reached by rows that did not pass the full test. A ticked file can still be added, for
    // instance one with an id below 1, but a folder cannot, as it would bring its unticked files
    // along.
    auto* item = row->getFile();
    if (item != nullptr && ! item->isFolder() && row->getIsChecked() && (! ownOnly || ownsItem (item)))
        files.add (item);
}

void KorvanthellMediaLibPanel::getAllCheckedItems (SoundsTreeViewItem* row, std::vector<SoundsTreeViewItem*>& rows)
{
    if (row == nullptr)
        return;
    // The rows below go in before the row itself, and a ticked folder is listed beside its ticked
    // files instead of standing for them as in getFileSelection. The starting row counts too.
    for (int i = 0; i < row->getNumSubItems(); ++i)
        getAllCheckedItems (subRow (row, i), rows);
    if (row->getFile() != nullptr && row->getIsChecked() && row->getFile()->getID() > 0)
        rows.push_back (row);
}

SoundsTreeViewItem* KorvanthellMediaLibPanel::getFirstSelectedItem (SoundsTreeViewItem* row)
{
    if (row == nullptr)
        return nullptr;
    // Looks for the highlighted row, not a ticked one, going down into each child before its next
    // sibling. The starting row itself is not tested.
    for (int i = 0; i < row->getNumSubItems(); ++i)
    {
        auto* child = subRow (row, i);
        if (child == nullptr)
            continue;
        if (child->isSelected())
            return child;
        if (auto* below = getFirstSelectedItem (child))
            return below;
    }
    return nullptr;
}

SoundsTreeViewItem* KorvanthellMediaLibPanel::generateLib (KVMediaLibFile* item)
{
    return SoundsLibraryTrees::buildRows (item, libraryTree->isReducedVersionEnabled());
}

void KorvanthellMediaLibPanel::getMissingItemsWithSelection()
{
    juce::Array<KVMediaLibFile*> files;
    // Starts at the root's children, so with the whole shown folder ticked the task gets its
    // children as separate entries and not the folder.
    if (auto* root = libraryTree->getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            getFileSelection (subRow (root, i), files, false);

    if (! files.isEmpty())
        new MediaLibPullTask (files, false, 0);   // the service deletes it when it ends
}

// Finds the first row, depth first, whose file is the very same object; a second object for the
// same item does not match. A null start means the root on display, so a search through the whole
// library has to pass the root of `trees`.
SoundsTreeViewItem* KorvanthellMediaLibPanel::getItemForFile (KVMediaLibFile* file, SoundsTreeViewItem* start)
{
    if (start == nullptr)
        start = libraryTree->getRootItem();
    if (start == nullptr || file == nullptr)
        return nullptr;
    if (start->getFile() == file)
        return start;
    for (int i = 0; i < start->getNumSubItems(); ++i)
        if (auto* child = subRow (start, i))
            if (auto* found = getItemForFile (file, child))
                return found;
    return nullptr;
}

void KorvanthellMediaLibPanel::getItemsSelectionForDeleting (SoundsTreeViewItem* row, juce::Array<SoundsTreeViewItem*>& rows)
{
    // A ticked row is taken whole, or skipped whole when it has nothing to delete.
    forEachRowBelow (row, [&rows] (SoundsTreeViewItem& child)
    {
        auto* item = child.getFile();
        if (! child.getIsChecked() || item == nullptr)
            return false;
        // An item without a positive id can still be deleted if it is offline.
        if (item->getID() > 0 || item->isOffline())
            rows.add (&child);
        return true;
    });
}

// Unlike the walk for deleting, this one goes on below a ticked row, so a ticked folder and each
// ticked item in it are all added.
void KorvanthellMediaLibPanel::getFileSelectionForTagging (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& files)
{
    forEachRowBelow (row, [&files] (SoundsTreeViewItem& child)
    {
        auto* item = child.getFile();
        if (child.getIsChecked() && item != nullptr && (item->getID() > 0 || item->isOffline()))
            files.add (item);
        return false;
    });
}

void KorvanthellMediaLibPanel::getSelectionForDragging (SoundsTreeViewItem* row, juce::Array<KVMediaLibFile*>& items)
{
    forEachRowBelow (row, [&items] (SoundsTreeViewItem& child)
    {
        // Goes by selection, not by ticks. A selected folder is dragged as a whole, so the walk
        // stops there and nothing inside it is added a second time.
        if (! child.isSelected() || child.getFile() == nullptr)
            return false;
        items.add (child.getFile());
        return true;
    });
}

//==============================================================================
void KorvanthellMediaLibPanel::tagsPanelWasHide (KVTagsPanel* panel)
{
    tagBinder->tagsPanelWasHide (panel);
}

void KorvanthellMediaLibPanel::startCommandWorker (std::function<void()> work)
{
    // Ended workers go; running ones stay until the panel joins them.
    commandWorkers.erase (std::remove_if (commandWorkers.begin(), commandWorkers.end(),
                                          [] (const std::unique_ptr<ThreadPassingAnyFunction>& w) { return ! w->isThreadRunning(); }),
                          commandWorkers.end());

    // Added after the sweep above, not before: a worker that has not started yet also reads as not
    // running and would be erased.
    commandWorkers.push_back (std::make_unique<ThreadPassingAnyFunction> (std::move (work), juce::String(), false));
    commandWorkers.back()->startThread();
}

// Waits for the command workers, the job thread and the tag binder in turn, and answers false at
// the first thread that is not done in time. Nothing is told to stop, so whatever is late keeps
// running. The limit covers all the waits together: with 1000 ms and a first worker that takes
// 700, about 300 are left for the rest.
bool KorvanthellMediaLibPanel::waitForWorkers (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // Held at zero or above, because a negative timeout would make waitForThreadToExit wait for
    // ever. The 64-bit subtraction lets a missed deadline come out negative instead of as a huge
    // unsigned number.
    auto remaining = [deadline] { return (int) juce::jmax<juce::int64> (0, (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter()); };

    for (auto& worker : commandWorkers)
        if (! worker->waitForThreadToExit (remaining()))
            return false;
    if (jobThread != nullptr && ! jobThread->waitForThreadToExit (remaining()))
        return false;
    return tagBinder->waitUntilIdle (remaining());
}
