// The library panel's commands: the context menu of a row with its entries (create, rename,
// delete, favourite, pull, unshare, tag binding, reveal), and the toolbar's new folder and
// favourite switch. Deletions and favourite switches run on workers of the panel, shares on
// its one-job worker.

#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"

#include "client/library/MediaLibManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/ui/library/panel/KVFileManagerReveal.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "platform/KVFolderWalk.h"

namespace
{
    // The positive ids are commands that performMenuCommand handles. The two negative ones belong
    // to lines that merely show text, and a dismissed menu gives 0, so these three end in its
    // default case and do nothing.
    enum MenuId
    {
        itemName = -1, itemTags = -2, createId = 1, renameId = 2, deleteId = 3, favouriteId = 6, pullId = 7,
        unshareAllId = 8, unshareUsersId = 9, bindId = 10, revealId = 13
    };

    // An offline item counts as idle too, so its menu still opens. An item that deleteSelection
    // has marked busy does not, which keeps a second command from being chosen for it while the
    // worker is deleting it.
    bool isIdle (KVMediaLibFile* item)
    {
        const auto state = item->getFileState();
        return state == KVMediaLibFile::idle || state == KVMediaLibFile::offline;
    }

    void warn (const juce::String& title, const juce::String& text)
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, title, text);
    }
}

//==============================================================================
void KorvanthellMediaLibPanel::showContextMenu (SoundsTreeViewItem* row)
{
    // A missing row or a row without an item gets the same message as a busy item, and no menu
    // opens.
    auto* item = row != nullptr ? row->getFile() : nullptr;
    if (item == nullptr || ! isIdle (item))
    {
        warn ("One moment", "We're working on your files right now, hold-on for a sec and they will be ready for you");
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (itemName, item->getName (false));
    menu.addSeparator();

    // The tag texts are copied under the library lock and the lock is released at the end of the
    // block. Holding it while the modal menu is open would block other threads that need the
    // library.
    juce::StringArray tagValues;
    {
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        for (auto* tag : item->getTags())
            if (tag != nullptr)
                tagValues.add (tag->getValue());
    }
    if (! tagValues.isEmpty())
    {
        menu.addItem (itemTags, tagValues.joinIntoString (", "));
        menu.addSeparator();
    }

    const bool mayChange = userMayChange (item);
    if (mayChange && item->isFolder())
        menu.addItem (createId, "Create");
    if (mayChange)
        menu.addItem (renameId, "Rename");
    // Delete does not depend on mayChange: for an item the user may not change, deleteSelection
    // removes the local copy and leaves the library item alone.
    menu.addItem (deleteId, "Delete");
    menu.addItem (favouriteId, item->isFaved() ? "Unfavorite" : "Favorite");
    menu.addItem (pullId, "Pull");
    if (item->isShared())
    {
        menu.addItem (unshareAllId, "Unshare from ALL");
        menu.addItem (unshareUsersId, "Unshare from Users");
    }
    // Tested on disk when the menu is built; revealInFileManager tests again, since the file can
    // go while the menu is open.
    if (item->GetItemAsFile (false).exists())
        menu.addItem (revealId, "Reveal in Finder");
    menu.addSeparator();
    menu.addItem (bindId, "Bind/Unbind Tags(Set tempo)");

    // The menu is modal: the row may go while it is open.
    juce::WeakReference<SoundsTreeViewItem> weak (row);
    const int chosen = runContextMenu != nullptr ? runContextMenu (menu, row->getComponent())
                                                 : menu.showAt (row->getComponent());
    if (auto* alive = weak.get())
        performMenuCommand (chosen, alive);
}

void KorvanthellMediaLibPanel::performMenuCommand (int id, SoundsTreeViewItem* row)
{
    // The row is what the menu was opened on, but not every command is limited to it: delete and
    // favourite gather their items from the whole tree, and tag binding falls back to the row when
    // nothing is gathered. Create, rename, pull, reveal and the unshare entries use the row or its
    // item.
    auto* item = row != nullptr ? row->getFile() : nullptr;
    if (item == nullptr)
        return;

    // An item counts as known once it has a positive id, or when it is offline and so may have
    // none. Delete and tag binding skip all others.
    const bool known = item->getID() > 0 || item->isOffline();

    switch (id)
    {
        case createId:
            row->addFolder ({});
            break;

        case renameId:
            if (item->isFolder() && item->getID() > 0)
                if (auto* component = row->getComponent())
                {
                    // The title is made editable just for this edit; mouseDown switches that off
                    // again when the row is pressed outside its buttons and rating.
                    component->setEditable (true);
                    component->showEditor();
                }
            break;

        case deleteId:
            // The menu deletes without a question, and with ask false the worker does not request
            // a library update afterwards either.
            if (known)
                deleteSelection (false);
            break;

        case favouriteId:
            favouriteSwitch (row);
            break;

        case pullId:
        {
            juce::Array<KVMediaLibFile*> files { item };
            new MediaLibPullTask (files, false, 0);   // the service deletes it when it ends
            break;
        }

        case unshareAllId:    unshareFromAll (row); break;
        case unshareUsersId:  unshareFromUsers (row); break;

        case bindId:
            if (known)
                bindTags (row);
            break;

        case revealId:
            revealInFileManager (item);
            break;

        default:
            break;
    }
}

//==============================================================================
void KorvanthellMediaLibPanel::deleteSelection (bool ask)
{
    // The ticked rows are sorted into two lists: items the user may change, which are deleted
    // through the service on a worker, and local copies of other items, which are removed right
    // here. After this loop the rows are no longer used, just their items and files, so rows that
    // vanish during the question do no harm.
    juce::Array<SoundsTreeViewItem*> rows;
    getItemsSelectionForDeleting (libraryTree->getRootItem(), rows);

    juce::Array<KVMediaLibFile*> toDelete;
    juce::Array<juce::File> localCopies;
    const auto library = IMediaLibManager::GetManager()->getMediaLibLocation();

    for (auto* row : rows)
    {
        auto* item = row->getFile();
        // isAChildOf accepts any depth below the library folder but not the folder itself. An item
        // the user may not change whose file lies elsewhere enters neither list and is left
        // untouched.
        if (userMayChange (item))
            toDelete.add (item);
        else if (auto copy = item->GetItemAsFile (false); copy.isAChildOf (library))
            localCopies.add (copy);   // only a file inside the library folder is ever touched
    }

    if (toDelete.isEmpty() && localCopies.isEmpty())
        return;

    if (ask)
    {
        // The question is modal: the panel may go while it is open (the items themselves stay
        // with the library service until it ends).
        const juce::Component::SafePointer<KorvanthellMediaLibPanel> panel (this);
        // Both lists count: three items of the user's own and two local copies ask about 5 items.
        const auto count = toDelete.size() + localCopies.size();
        const auto answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::QuestionIcon, "Delete",
                                                         "Delete " + juce::String (count) + " selected item(s)? "
                                                         "Items of other users lose only their copy on this computer.",
                                                         { "Delete", "Cancel" });
        // Answer 0 is the first button, "Delete". If the panel has gone meanwhile, the method must
        // leave here, because startCommandWorker below uses its members.
        if (answer != 0 || panel == nullptr)
            return;
    }

    // Others' items stay in the library: only their copies here go (a folder only when empty).
    for (auto& copy : localCopies)
        if (copy.existsAsFile() || (copy.isDirectory() && ! KVFolderWalk::holdsAnything (copy)))
            copy.deleteFile();

    // Marked before the worker starts, so that there is no moment in which the menu would still
    // accept an item already waiting to be deleted.
    for (auto* item : toDelete)
        item->setFileState (KVMediaLibFile::busy);

    // The library update follows a confirmed deletion of library items; removing nothing but local
    // copies does not call for one.
    const bool sync = ask && ! toDelete.isEmpty();
    // The job captures copies of the list and the flag, not the panel, so it never touches the
    // panel's state from its own thread.
    startCommandWorker ([toDelete, sync]
    {
        auto* service = IMediaLibManager::GetManager();
        for (auto* item : toDelete)
            service->deleteMediaContentItem (item);

        // Requested after the loop, so the update starts when every deletion call has returned.
        // The instance is tested because there may be none by then.
        if (sync)
            if (auto* library = MediaLibManager::getInstance())
                library->updateMediaLibAsync();
    });
}

void KorvanthellMediaLibPanel::favouriteSwitch (SoundsTreeViewItem*)
{
    // The row passed in is not used: the items are collected from the root of the tree down, and
    // the list is copied into the worker.
    juce::Array<KVMediaLibFile*> items;
    getFileSelectionForTagging (libraryTree->getRootItem(), items);

    // Each item flips on its own: in a mixed selection the favourites become plain.
    startCommandWorker ([items]
    {
        auto* service = IMediaLibManager::GetManager();
        for (auto* item : items)
        {
            if (item->isFaved())
                service->unFavFile (item, false);
            else
                service->markFileFav (item, false);
        }
        // Sent once after the whole loop rather than once for each item.
        service->broadcastPresetsForPlugins (true, nullptr);
    });
}

void KorvanthellMediaLibPanel::performFavourite()
{
    // The walk starts at the root's children, so the root row itself is never handed over as a
    // candidate.
    std::vector<SoundsTreeViewItem*> rows;
    if (auto* root = libraryTree->getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            getAllCheckedItems (dynamic_cast<SoundsTreeViewItem*> (root->getSubItem (i)), rows);

    // A ticked folder and its ticked items end up in one state: items that differ from their
    // folder already stay as they are.
    std::vector<SoundsTreeViewItem*> flipping;
    // Take an unfavoured ticked folder with ticked items A (favourite) and B (plain). The folder
    // flips to favourite, B equals the folder's old state and flips with it, and A differs and
    // stays, so all three end as favourites.
    for (auto* row : rows)
    {
        auto* parent = row->getParentItem();
        auto* parentItem = parent != nullptr ? parent->getFile() : nullptr;
        // A parent without an item or without a positive id, such as a root row, sets no state to
        // follow, so its rows flip on their own.
        if (parent != nullptr && parent->getIsChecked() && parentItem != nullptr && parentItem->getID() > 0)
        {
            if (row->getFile()->isFaved() == parentItem->isFaved())
                flipping.push_back (row);
        }
        else
        {
            flipping.push_back (row);
        }
    }

    // Flipping waits until every row has been judged. Done inside the loop above, a folder's flip
    // could change the state its items are compared with.
    for (auto* row : flipping)
        row->fav();
}

void KorvanthellMediaLibPanel::createNewEmptyDirectory()
{
    auto* root = libraryTree->getRootItem();
    if (root == nullptr)
        return;

    // The first selected row is the target; without a selection it is the root.
    const int selected = libraryTree->getNumSelectedItems();
    auto* target = selected > 0 ? dynamic_cast<SoundsTreeViewItem*> (libraryTree->getSelectedItem (0)) : root;
    if (target == nullptr)
        return;

    juce::File directory ("/");
    if (auto* item = target->getFile())
    {
        // The name has to be free where the new folder will lie: inside a folder's own directory,
        // or beside an item that is no folder.
        if (item->isFolder())
            directory = item->GetItemAsFile (false);
        else if (auto* parent = item->getParent())
            directory = parent->GetItemAsFile (false);
        else
            directory = item->GetItemAsFile (false).getParentDirectory();
    }

    juce::String name = "New Folder";
    // Numbering starts at 2: if "New Folder" and "New Folder 2" exist on disk, the loop stops at
    // "New Folder 3".
    for (int k = 2; directory.getChildFile (name).exists(); ++k)
        name = "New Folder " + juce::String (k);

    target->addFolder (name);
}

void KorvanthellMediaLibPanel::bindTags (SoundsTreeViewItem* row)
{
    // With nothing selected for tagging, the row the menu was opened on is bound alone. The
    // binding itself is left to the tags panel, which the header bar opens with these files.
    juce::Array<KVMediaLibFile*> files;
    getFileSelectionForTagging (libraryTree->getRootItem(), files);
    if (files.isEmpty())
        files.add (row->getFile());

    if (headerBar != nullptr)
        headerBar->showTagsPanelInEditMode (files, true);
}

void KorvanthellMediaLibPanel::revealInFileManager (KVMediaLibFile* item)
{
    const auto file = item->GetItemAsFile (false);
    if (! file.exists())
        return;

    if (revealFile != nullptr)
        revealFile (file);
    else
        kvRevealInFileManager (file);
}

//==============================================================================
void KorvanthellMediaLibPanel::shareItemsWithSelectionToUsers (std::vector<KVUser*> users)
{
    // Tested before anything is collected: startJob may run only when the previous job has ended.
    if (! checkUpdateThread (jobThread.get()))
        return;

    juce::Array<KVMediaLibFile*> files;
    if (auto* root = libraryTree->getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            getFileSelection (dynamic_cast<SoundsTreeViewItem*> (root->getSubItem (i)), files, true);

    // A run with nothing to share would only report a success.
    if (files.isEmpty() || users.empty())
    {
        warn ("Nothing to share", "Tick at least one of your own items and choose at least one contact.");
        return;
    }

    // The last argument sets the direction: false shares, while unshareFilesFromUsers passes true
    // to the same call. Files and users are captured by value because the job outlives this
    // method.
    startJob ("ShareThread", [files, users] { IMediaLibManager::GetManager()->shareFileSelectionToUsers (files, users, false); });
}

KVMediaLibFile* KorvanthellMediaLibPanel::unsharableItem (SoundsTreeViewItem* row)
{
    // An item the server does not know yet (no positive id) is refused silently. One that is not
    // shared or not the user's own gets a warning, and a job still running gets the request to
    // wait from checkUpdateThread. A non-null result therefore also means that startJob may be
    // called.
    auto* item = row != nullptr ? row->getFile() : nullptr;
    if (item == nullptr || item->getID() <= 0)
        return nullptr;

    if (! item->isShared() || ! ownsItem (item))
    {
        warn ("Error", "You cannot unshare this item");
        return nullptr;
    }

    return checkUpdateThread (jobThread.get()) ? item : nullptr;
}

void KorvanthellMediaLibPanel::startJob (const juce::String& name, std::function<void()> job)
{
    // The previous job has ended (checkUpdateThread): replacing it only joins it.
    jobThread.reset();
    jobThread = std::make_unique<ThreadPassingAnyFunction> (std::move (job), name, false);
    jobThread->startThread();
}

void KorvanthellMediaLibPanel::unshareFromAll (SoundsTreeViewItem* row)
{
    // This ends the sharing with everybody; shares to single users stay and are ended through
    // unshareFromUsers. The job captures the item rather than the row, which may be gone before
    // the job runs.
    auto* item = unsharableItem (row);
    if (item == nullptr)
        return;

    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::InfoIcon, "Note",
                                         "Notice that the items you share to specific users, won't be unshared at this point");

    // The row drops its shared look once the service has the server's answer
    // (sharingFilesFinished), not before: a refused unshare leaves the item shared.
    startJob ("UnShareThread", [item] { IMediaLibManager::GetManager()->shareFileSelection ({ item }, true); });
}

void KorvanthellMediaLibPanel::unshareFromUsers (SoundsTreeViewItem* row)
{
    // No job starts here. The item is handed to the share box, and the work is done in
    // unshareFilesFromUsers, which the panel provides as the box's owner, once contacts are
    // chosen.
    auto* item = unsharableItem (row);
    if (item == nullptr)
        return;

    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::InfoIcon, "Note",
                                         "Notice that the items you share to all, won't be unshared at this point");

    juce::Array<KVMediaLibFile*> files { item };
    shareBox->performUnshare (files);
    // Emptied first, otherwise each opening would add the whole contact list once more.
    shareBox->clearContactContainer();
    for (auto* contact : IUserDataManager::getManager()->AccessContactList())
        shareBox->add (contact);

    shareViewport->setVisible (true);
    shareViewport->toFront (false);
    // Making a child visible does not lay out its parent, so the layout is run by hand.
    resized();
}

void KorvanthellMediaLibPanel::unshareFilesFromUsers (juce::Array<KVMediaLibFile*>& files)
{
    // The test in unshareFromUsers is out of date by now: another job may have started while the
    // share box was open.
    if (! checkUpdateThread (jobThread.get()))
        return;

    const auto users = shareBox->getUserContainer()->getSelectedUsers();
    if (files.isEmpty() || users.empty())
    {
        warn ("Nothing to unshare", "Choose at least one contact to unshare the item from.");
        return;
    }

    // The list belongs to the caller, so the job gets a copy of its own.
    juce::Array<KVMediaLibFile*> items (files);
    startJob ("UnShareThread", [items, users] { IMediaLibManager::GetManager()->shareFileSelectionToUsers (items, users, true); });
}
