/*
 * Keeps a tree of rows in step with the nodes of the media library. A row is bound to a node by
 * construct(), or stands as a placeholder without one until updateSubTree() binds it by name.
 * Notices from nodes can come on other threads, so the listener methods pass their work on the
 * tree through onMessageThread(). Rows whose nodes have gone are detached and kept in orphanRows
 * until their former parent is destroyed. prelisten() starts a preview and points two shared
 * helpers at it: one carries the player's notices to the node, the other steps to neighbouring
 * rows.
 */
#include "client/ui/library/rows/SoundsTreeViewItem.h"

#include "common/link/IpcCommon.h"
#include "client/library/AudioPlayManager.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PlayerCache.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/Web.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/rows/SoundLibraryImages.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "platform/KVFolderWalk.h"

namespace
{
    /** Runs the call on the message thread: at once there, else posted while the row lives. */
    void onMessageThread (SoundsTreeViewItem* row, std::function<void (SoundsTreeViewItem&)> call)
    {
        // Without a message manager, or on another thread, the call is posted. The weak reference
        // is looked up when the message is delivered, so a row deleted in between drops the call.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && mm->isThisTheMessageThread())
        {
            call (*row);
            return;
        }

        juce::WeakReference<SoundsTreeViewItem> weak (row);
        juce::MessageManager::callAsync ([weak, call]
        {
            if (auto* alive = weak.get())
                call (*alive);
        });
    }

    /** Passes the player's notices to the node being previewed. One node follows the player
        at a time: the node of the previous preview is told it stopped when another starts. */
    struct PreviewFollower : public AudioPlayManager::Listener
    {
        void follow (KVMediaLibFile* node)
        {
            if (current != nullptr && current != node)
                current->stopped();
            current = node;
        }
        void played() override   { if (current != nullptr) current->played(); }
        void paused() override   { if (current != nullptr) current->paused(); }
        void stopped() override  { if (current != nullptr) current->stopped(); }

        KVMediaLibFile* current = nullptr;
    };

    PreviewFollower& previewFollower()
    {
        static PreviewFollower follower;
        static AudioPlayManager* registeredWith = nullptr;
        auto* player = AudioPlayManager::getInstance();
        // This runs at each preview start; adding the follower only when the player instance
        // differs avoids registering it again and again.
        if (player != registeredWith)
        {
            player->addListner (&follower);
            registeredWith = player;
        }
        return follower;
    }

    bool hasRenderedPreview (KVMediaLibFile* node)
    {
        // Only a .sound file counts, and only when its preview can be had by id (above 0) or from
        // a file on disk.
        return node->GetItemAsFile (false).getFileExtension().equalsIgnoreCase (".sound")
            && (node->getPreviewFileId() > 0 || node->getPreviewFile().existsAsFile());
    }
}

//==============================================================================
SoundsTreeViewItem::SoundsTreeViewItem (bool isFolder, juce::String newTitle, bool newFolder, bool)
{
    // This row has no node: file stays null, which is how updateSubTree() recognises a
    // placeholder.
    initialiseTitleOnly (isFolder, newTitle, newFolder);
}

SoundsTreeViewItem::SoundsTreeViewItem (KVMediaLibFile* node, bool)
{
    construct (node);
}

SoundsTreeViewItem::~SoundsTreeViewItem()
{
    // Row components refer to their rows: they go before the row.
    if (auto* view = getOwnerView())
        view->forgetRowsOf (this);

    if (file != nullptr)
        file->removeListener (this);
    file = nullptr;
    rowComponent = nullptr;
    favouriteWorker.reset();
    // From here weak references to this row read as null, so calls still waiting in the message
    // queue are dropped instead of reaching a half-destroyed row.
    masterReference.clear();

    for (int i = orphanRows.size(); --i >= 0;)
        orphanRows.remove (i, true);
    clearSubItems();
}

void SoundsTreeViewItem::initialiseTitleOnly (bool isFolder, const juce::String& newTitle, bool newFolder)
{
    title = newTitle;
    if (newFolder && title.isEmpty())
        title = "New Folder";
    folderRow = isFolder;
    setFolder (isFolder);
    isNewFolder = newFolder;
    playerState = SoundsPlayerState::stopped;
    loadFolderIcons();
}

void SoundsTreeViewItem::loadFolderIcons()
{
    // Scaled once and shared by the rows. At height 15 the open folder (33 x 25) becomes 19 wide
    // and the closed one (30 x 25) 18, so folderIconWidth is 19.
    static const juce::Image opened = SoundLibraryImages::scaledToHeight (SoundLibraryImages::get (SoundLibraryImages::Kind::folderOpen), 15);
    static const juce::Image closed = SoundLibraryImages::scaledToHeight (SoundLibraryImages::get (SoundLibraryImages::Kind::folderClosed), 15);
    openedFolderImage = opened;
    closedFolderImage = closed;
    folderIconWidth = juce::jmax (opened.getWidth(), closed.getWidth());
}

// Binds a new row, a placeholder or an already bound row to a node. Tick, hover and rowComponent
// are reset too, so a caller with a live component must save that pointer first, as
// rebindOnMessageThread() does. A null node leaves the row untouched.
void SoundsTreeViewItem::construct (KVMediaLibFile* node)
{
    if (node == nullptr)
        return;

    title = node->getName (false);
    playerState = node->getPlayerState();
    rowComponent = nullptr;
    hovered = false;
    isNewFolder = false;
    ticked = false;
    folderRow = node->isFolder();
    setFolder (folderRow);
    loadFolderIcons();

    if (file != nullptr && file != node)
        file->removeListener (this);
    file = node;
    favouriteWorker.reset();
    node->addListener (this);
}

//==============================================================================
SoundsTreeViewItem* SoundsTreeViewItem::getParentItem() const
{
    if (getOwnerView() != nullptr && getOwnerView()->getRootItem() == this)
        return nullptr;
    return dynamic_cast<SoundsTreeViewItem*> (KVTreeViewItem::getParentItem());
}

int SoundsTreeViewItem::getParentsDepth (bool countSelf) const
{
    auto* parent = getParentItem();
    if (parent == nullptr)
        return 0;
    // Each level adds one, the root none: a row directly below the root gives 1 with countSelf and
    // 0 without, its own sub-rows 2 and 1.
    const int d = parent->getParentsDepth (true);
    return countSelf ? d + 1 : d;
}

bool SoundsTreeViewItem::isLastInParent (SoundsTreeViewItem* item) const
{
    // The answer concerns item, not this row; a missing item or one without parent counts as last.
    // With three sub-rows, index 2 is last because 2 + 1 == 3.
    if (item == nullptr)
        return true;
    auto* parent = item->getParentItem();
    if (parent == nullptr)
        return true;
    return item->getIndexInParent() + 1 == parent->getNumSubItems();
}

juce::String SoundsTreeViewItem::getUniqueName() const
{
    // A row without title gets a new random name on each call, so the result must not be kept as a
    // lasting key for it.
    if (title.isEmpty())
        return "ID" + juce::String (juce::Random::getSystemRandom().nextInt (0x7fffffff));
    return title;
}

//==============================================================================
void SoundsTreeViewItem::setChecked (bool tick)
{
    // itemSelectionChanged() calls back into this method; the comparison keeps a row that already
    // has the wanted selection from being selected again. The loop below then carries the tick
    // down through the levels under the row.
    if (tick != isSelected())
        setSelected (tick, false, juce::sendNotification);
    ticked = tick;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<SoundsTreeViewItem*> (getSubItem (i)))
            child->setChecked (tick);
}

void SoundsTreeViewItem::setReducedVersionEnabled (bool reduced)
{
    reducedVersionEnabled = reduced;
    if (auto* comp = rowComponent)
    {
        comp->repaint();
        comp->resized();
    }
}

void SoundsTreeViewItem::removeFromParent (bool deleteItem)
{
    if (auto* parent = getParentItem())
        parent->removeSubItem (getIndexInParent(), deleteItem);
}

void SoundsTreeViewItem::detach (SoundsTreeViewItem* child)
{
    // The row leaves the tree but stays alive: posted notices may still name it. It no
    // longer follows its node, and neither do the rows below it.
    std::function<void (SoundsTreeViewItem*)> leave = [&leave] (SoundsTreeViewItem* row)
    {
        if (row->file != nullptr)
            row->file->removeListener (row);
        for (int i = 0; i < row->getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)))
                leave (sub);
    };
    leave (child);

    // The false keeps the child from being deleted on removal; orphanRows takes it over, and the
    // destructor deletes it from there.
    removeSubItem (child, false);
    orphanRows.add (child);
}

// Takes out sub-rows without a node and those whose node is no longer in this folder's content. If
// this row has no node itself, its sub-rows go as well.
void SoundsTreeViewItem::removeEmptyEntries()
{
    // The folder's children as the library holds them now (an add worker may be appending).
    const auto content = file != nullptr ? file->getContentCopy() : juce::Array<KVMediaLibFile*>();

    // Backwards, because detach() shifts later rows down: taking out index 2 leaves 1 and 0 where
    // they were.
    for (int i = getNumSubItems(); --i >= 0;)
    {
        auto* child = dynamic_cast<SoundsTreeViewItem*> (getSubItem (i));
        if (child == nullptr)
            continue;

        auto* node = child->file;
        if (node == nullptr || file == nullptr || ! content.contains (node))
            detach (child);

        // The child may have been detached just above; it is still alive in orphanRows, so going
        // into it is valid. Only offline folders are swept further down.
        if (node != nullptr && child->folderRow && node->isOffline())
            child->removeEmptyEntries();
    }
}

void SoundsTreeViewItem::sortSubItems (const SoundsTreeViewItemSorter& sorter)
{
    const int n = getNumSubItems();
    if (n < 2)
        return;

    // compareElements() gives a signed result; testing for below zero makes equal rows compare as
    // false both ways, which a sort predicate requires.
    reorderSubItems ([&sorter] (KVTreeViewItem* a, KVTreeViewItem* b)
    {
        return sorter.compareElements (a, b) < 0;
    });
}

//==============================================================================
juce::Component* SoundsTreeViewItem::createItemComponent()
{
    auto* comp = new SoundsTreeViewItemComponent (*this);
    rowComponent = comp;
    return comp;
}

void SoundsTreeViewItem::componentDeleted (SoundsTreeViewItemComponent* component)
{
    // A replaced component may go after its successor has been made; comparing the pointers keeps
    // the successor known.
    if (rowComponent == component)
        rowComponent = nullptr;
    hovered = false;
}

void SoundsTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    if (mightContainSubItems())
        setOpen (! isOpen());
}

void SoundsTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    setChecked (isNowSelected);
    repaintItem();
}

void SoundsTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (KVAppColours::SoundLibItemBackgroundColour);
    g.fillRect (0, 0, width, height);
}

//==============================================================================
void SoundsTreeViewItem::KVMediaLibFileSubItemAdded (KVMediaLibFile* node)
{
    if (reducedVersionEnabled || node == nullptr)
        return;

    onMessageThread (this, [node] (SoundsTreeViewItem& row)
    {
        updateSubTree (&row, node);
        row.treeHasChanged();
    });
}

void SoundsTreeViewItem::KVMediaLibFileSubItemDeleted (KVMediaLibFile* node)
{
    onMessageThread (this, [node] (SoundsTreeViewItem& row)
    {
        // A null node names no particular row and means a sweep of the sub-rows. Otherwise the
        // first direct sub-row showing the node is detached and the search ends, since the indices
        // have changed.
        if (node == nullptr)
        {
            row.removeEmptyEntries();
            return;
        }

        for (int i = 0; i < row.getNumSubItems(); ++i)
            if (auto* child = dynamic_cast<SoundsTreeViewItem*> (row.getSubItem (i)); child != nullptr && child->file == node)
            {
                row.detach (child);
                row.treeHasChanged();
                return;
            }
    });
}

void SoundsTreeViewItem::KVMediaLibFileChanged (KVMediaLibFile* node)
{
    // The node changes on the sync's or a task's thread; the row is rebound on the message
    // thread, where the tree is read.
    onMessageThread (this, [node] (SoundsTreeViewItem& row) { row.rebindOnMessageThread (node); });
}

void SoundsTreeViewItem::rebindOnMessageThread (KVMediaLibFile* node)
{
    if (node == nullptr)
        return;

    auto* oldComponent = rowComponent;
    construct (node);
    if (oldComponent != nullptr)
    {
        // The component still shows the row: it stays known until the view replaces it.
        rowComponent = oldComponent;
        reCreateItemComponent();
    }

    // The library lock covers just the count; the sweep runs after it is released.
    // removeEmptyEntries() only takes rows out: with 3 nodes and 4 rows the surplus goes, while
    // rows for added nodes come through KVMediaLibFileSubItemAdded().
    int children = 0;
    {
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        children = node->getItemContent().size();
    }
    if (children != getNumSubItems())
        removeEmptyEntries();
    treeHasChanged();
}

void SoundsTreeViewItem::KVMediaLibFilePlayerStateChanged (KVMediaLibFile* node)
{
    onMessageThread (this, [node] (SoundsTreeViewItem& row)
    {
        // The state is read when the call runs, not when the notice came, so after several quick
        // changes the row ends with the node's latest one.
        if (node != nullptr)
            row.playerState = node->getPlayerState();
        row.repaintItem();
        if (row.rowComponent != nullptr)
            row.rowComponent->repaint();
    });
}

void SoundsTreeViewItem::KVMediaLibFileStateChanged (KVMediaLibFile*)
{
    onMessageThread (this, [] (SoundsTreeViewItem& row)
    {
        row.repaintItem();
        if (row.rowComponent != nullptr)
            row.rowComponent->repaint();
    });
}

void SoundsTreeViewItem::KVMediaLibFileFavedChanged (KVMediaLibFile*)
{
    // Heard on the thread of the request, possibly the row's own worker: the worker is let go
    // on the message thread once it has ended.
    onMessageThread (this, [] (SoundsTreeViewItem& row) { row.treeHasChanged(); });
}

//==============================================================================
bool SoundsTreeViewItem::isFavouriteRequestRunning() const
{
    // True until the slot is freed on the message thread, which can be a little after the worker
    // itself has finished.
    return favouriteWorker != nullptr;
}

void SoundsTreeViewItem::releaseFavouriteWorker()
{
    if (favouriteWorker != nullptr && ! favouriteWorker->isThreadRunning())
        favouriteWorker.reset();
}

void SoundsTreeViewItem::fav()
{
    if (file == nullptr || favouriteWorker != nullptr)
        return;

    // Node and direction are fixed here, before the worker starts. The request does not capture
    // this, only a weak reference that is read on the message thread.
    auto* node = file;
    const bool unfav = node->isFaved();
    juce::WeakReference<SoundsTreeViewItem> weak (this);

    // Whatever the request's outcome, the slot is freed once the worker has ended.
    auto request = [node, unfav, weak]
    {
        if (auto* service = dynamic_cast<MediaLibManager*> (IMediaLibManager::GetManager()))
        {
            if (unfav)
                service->unFavFile (node, true);
            else
                service->markFileFav (node, true);
        }

        // The worker cannot wait for its own end, so it posts the release. Posting is its last
        // step, so the wait without time limit (-1) is short, and a row deleted meanwhile is
        // skipped.
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* row = weak.get())
                if (row->favouriteWorker != nullptr)
                {
                    row->favouriteWorker->waitForThreadToExit (-1);
                    row->favouriteWorker.reset();
                }
        });
    };

    favouriteWorker = std::make_unique<ThreadPassingAnyFunction> (request, (unfav ? "UnFavThread" : "FavThread") + node->getName (false), false);
    favouriteWorker->startThread();
}

//==============================================================================
juce::String getUrl (KVMediaLibFile* node)
{
    // A null node gives an empty string. For a .sound file with a rendered preview the address
    // names the preview: file id 42 and preview id 57 give a path ending in /media/57.
    if (node == nullptr)
        return {};
    const int id = hasRenderedPreview (node) ? node->getPreviewFileId() : node->getID();
    return juce::String (URL_BASE()) + "/media/" + juce::String (id);
}

namespace
{
    /** Next and Previous of the player in the sound-library tree: from the row that played
        last (a row deleted since ends the walk), the neighbouring row becomes the selection
        and plays. */
    struct LibraryTreeStepper : public AudioPlayManager::Stepper
    {
        bool playNeighbour (int, int step) override
        {
            // A deleted row reads as null here, and a row outside a view has no neighbours to
            // offer; both end the walk, as does a step of 0.
            auto* current = row.get();
            auto* view = current != nullptr ? current->getOwnerView() : nullptr;
            if (view == nullptr || step == 0)
                return false;

            // moveSelectedRow() starts from the selection, which may have moved since the preview
            // began, so the playing row is selected first.
            current->setSelected (true, true);
            auto* landed = dynamic_cast<SoundsTreeViewItem*> (view->moveSelectedRow (step));
            // Landing on the same row means there is no neighbour that way. A row that cannot be
            // previewed, such as one without a node, also gives false, though the selection has
            // moved by then.
            return landed != nullptr && landed != current && landed->prelisten();
        }

        juce::WeakReference<SoundsTreeViewItem> row;
    };

    LibraryTreeStepper& libraryStepper()
    {
        static LibraryTreeStepper stepper;
        return stepper;
    }
}

bool SoundsTreeViewItem::prelisten()
{
    if (file == nullptr || ! file->isPlayable())
        return false;

    // Neighbours are put in the cache ahead of time, in the order next, previous, second next,
    // second previous; rows that cannot be played are passed over.
    if (auto* view = getOwnerView())
        for (int delta : { 1, -1, 2, -2 })
            if (auto* next = dynamic_cast<SoundsTreeViewItem*> (view->getNextRow (delta)))
                if (next->file != nullptr && next->file->isPlayable())
                    if (auto* cache = PlayerCache::getInstance())
                        cache->addToCache (getUrl (next->file), next->file->getHash(), false);

    int id = file->getID();
    juce::File local = file->GetItemAsFile (false);
    const juce::String hash = file->getHash();

    // The player gets the rendered audio in place of the .sound file, so path and id switch
    // together; the hash stays that of the node itself.
    if (hasRenderedPreview (file))
    {
        local = file->getPreviewFile();
        id = file->getPreviewFileId();
    }

    KVPrelistenEntity::KVPrelistenEntityPredplayingAction* action = nullptr;
    if (! local.existsAsFile())
        action = new KVPrelistenEntity::KVPrelistenEntityPredplayingAction { juce::String (URL_BASE()) + "/media/" + juce::String (id), "name", "url" };

    CEditedPrelistenEntity entry (file->GetItemAsFile (false).getFileName(),
                                  "not_empty_string_for_media_lib" + juce::String (id),
                                  local.getFullPathName(), hash, action, this);

    auto* player = AudioPlayManager::getInstance();
    // A paused row only resumes; follower, stepper and play context are left as they are.
    if (playerState == SoundsPlayerState::paused)
    {
        player->resume();
    }
    else
    {
        // State and follower are set before play(), so notices the player sends while starting
        // already reach this node. follow() also tells the previously previewed node that it
        // stopped.
        file->setPlayerState (SoundsPlayerState::starting);
        playerState = SoundsPlayerState::starting;
        previewFollower().follow (file);

        // The player steps through this tree from here.
        entry.setPlayContext (juce::jmax (0, getIndexInParent()), nullptr, nullptr);
        libraryStepper().row = this;
        player->setStepper (&libraryStepper());
        player->play (entry);
    }
    return true;
}

//==============================================================================
void SoundsTreeViewItem::addFiles (const juce::StringArray& paths, bool markFirstBatch, bool noPlaceholders, int insertIndex)
{
    if (file == nullptr)
        return;

    if (auto* service = IMediaLibManager::GetManager())
    {
        // The batch takes the current number and the counter then moves on: at 7 this batch is 7
        // and the next is 8. With markFirstBatch the same number is also kept in
        // lastMarkedAddNumber.
        file->lastAddNumber = service->addCounter;
        if (markFirstBatch)
            file->lastMarkedAddNumber = service->addCounter;
        ++service->addCounter;
    }
    file->receivingFiles = true;

    // A copy, so whatever startAdding() does to its list, the loop below still walks the caller's
    // paths.
    juce::StringArray toAdd (paths);
    MediaLibPullTask::startAdding (toAdd, file, IpcCommon::AddPresetData());

    if (noPlaceholders)
        return;

    setSelected (false, true, juce::sendNotification);

    for (auto& path : paths)
    {
        juce::File entry (path);
        if (entry.isDirectory())
        {
            addNewDirectoryToTree (entry, this);
            continue;
        }

        bool taken = false;
        for (int i = 0; i < getNumSubItems() && ! taken; ++i)
            if (auto* child = dynamic_cast<SoundsTreeViewItem*> (getSubItem (i)))
                taken = child->title == entry.getFileName();
        if (taken)
            break;

        // The title must equal the file name, because updateSubTree() finds the placeholder by
        // name once the node arrives.
        auto* placeholder = new SoundsTreeViewItem (false, entry.getFileName(), false, false);
        addSubItem (placeholder, insertIndex);
        placeholder->setSelected (true, false, juce::sendNotification);
    }
}

void addNewDirectoryToTree (juce::File& directory, SoundsTreeViewItem* parent, int depth)
{
    auto* row = new SoundsTreeViewItem (true, directory.getFileName(), false, false);

    // Only the directory's own entries: deeper levels come through the recursion. Sorted, so
    // the rows do not depend on the order the file system lists them in.
    auto entries = KVFolderWalk::childrenOf (directory);
    for (auto& entry : entries)
    {
        // At the depth limit a directory still gets its row, but nothing below it is read, which
        // bounds the recursion however deep the folders go.
        if (entry.isDirectory() && depth < KVFolderWalk::defaultDepth)
            addNewDirectoryToTree (entry, row, depth + 1);
        else if (entry.isDirectory())
            row->addSubItem (new SoundsTreeViewItem (true, entry.getFileName(), false, false));
        else
            row->addSubItem (new SoundsTreeViewItem (false, entry.getFileName(), false, false));
    }

    // The finished row is handed over last; with no parent to own it, the row and its sub-rows are
    // deleted.
    if (parent != nullptr)
        parent->addSubItem (row);
    else
        delete row;
}

void SoundsTreeViewItem::addFolder (const juce::String& name)
{
    auto* service = dynamic_cast<MediaLibManager*> (IMediaLibManager::GetManager());
    if (file == nullptr || service == nullptr || ! service->checkCreatorFilePermissions (file))
        return;

    // On a file row the new folder goes beside the file, into the parent row.
    SoundsTreeViewItem* target = file->isFolder() ? this : getParentItem();
    if (target == nullptr)
        return;

    auto* row = new SoundsTreeViewItem (true, name, true, false);
    target->addSubItem (row);
    setOpen (true);
    if (auto* view = getOwnerView())
        view->scrollToKeepItemVisible (row);
}

//==============================================================================
void updateSubTree (SoundsTreeViewItem* row, KVMediaLibFile* node)
{
    if (row == nullptr || node == nullptr)
        return;

    const auto name = node->getName (false);
    for (int i = 0; i < row->getNumSubItems(); ++i)
    {
        auto* placeholder = dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i));
        if (placeholder == nullptr || placeholder->getFile() != nullptr || placeholder->getName() != name)
            continue;

        placeholder->construct (node);
        juce::Array<KVMediaLibFile*> children;
        {
            // The children are copied under the library lock and walked after it is released, so
            // the recursion does not hold it. Each child finds its own placeholder, is already
            // shown or gets a new row.
            const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
            children = node->getItemContent();
        }
        for (auto* child : children)
            updateSubTree (placeholder, child);
        row->sortSubItems (SoundsTreeViewItemSorterByName::sorterByName);
        placeholder->reCreateItemComponent();
        return;
    }

    // A node the row shows already gets no second row.
    for (int i = 0; i < row->getNumSubItems(); ++i)
        if (auto* existing = dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)); existing != nullptr && existing->getFile() == node)
            return;

    auto& sorter = SoundsTreeViewItemSorter::getCurrentTreeSorter (row->isReducedVersionEnabled());
    // Sorted first, so the index found with the same sorter fits the order of the rows: by name, a
    // new b between a and c goes in at 1.
    row->sortSubItems (sorter);
    auto* newRow = new SoundsTreeViewItem (node, false);
    newRow->setReducedVersionEnabled (row->isReducedVersionEnabled());
    row->addSubItem (newRow, findSortedInsertIndex (*row, newRow, sorter));
}
