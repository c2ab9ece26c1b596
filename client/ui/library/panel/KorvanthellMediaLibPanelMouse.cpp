// The library panel's mouse: selecting rows by click, Command-click (Ctrl here) and range
// drags; opening folders by click; carrying rows into another folder, onto the folder
// buttons of the launch window's tab column or out of the program; downloads by double-click.
// The panel hears the mouse of every child, the rows of its tree included.

#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"

#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/library/MediaLibManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "client/net/MediaLibPullTask.h"
#include "client/ui/library/panel/SoundsLibraryTrees.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "client/ui/library/widgets/KVRatingComponent.h"

namespace
{
    /** The launch window's header above the tabs. */
    constexpr int launchWindowHeaderHeight = 60;

    /** How far the pointer may wander while a press still counts as a click: the framework's
        own measure (MouseEvent::mouseWasClicked). */
    constexpr int clickWobble = 4;

    bool lies (KVMediaLibFile* node, KVMediaLibFile* ancestor)
    {
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        for (auto* up = node != nullptr ? node->getParent() : nullptr; up != nullptr; up = up->getParent())
            if (up == ancestor)
                return true;
        return false;
    }

    KVMediaLibFile* parentOf (KVMediaLibFile* node)
    {
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        return node->getParent();
    }

    template <class Target>
    Target* fromEvent (const juce::MouseEvent& e)
    {
        if (auto* direct = dynamic_cast<Target*> (e.eventComponent))
            return direct;
        return e.eventComponent != nullptr ? e.eventComponent->findParentComponentOfClass<Target>() : nullptr;
    }

    KVLaunchWindowTabBarButton* buttonAt (KVLaunchWindowTabbedPanel& tabs, const juce::MouseEvent& e)
    {
        auto* under = tabs.getComponentAt (e.getEventRelativeTo (&tabs).getPosition());
        if (auto* button = dynamic_cast<KVLaunchWindowTabBarButton*> (under))
            return button;
        return under != nullptr ? under->findParentComponentOfClass<KVLaunchWindowTabBarButton>() : nullptr;
    }
}

juce::Point<int> KorvanthellMediaLibPanel::treePosition (const juce::MouseEvent& e) const
{
    return e.getEventRelativeTo (libraryTree.get()).getPosition();
}

std::optional<juce::Rectangle<int>> KorvanthellMediaLibPanel::tickBoxUnder (const juce::MouseEvent& e) const
{
    auto* row = dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (treePosition (e).y));
    auto* component = row != nullptr ? row->getComponent() : nullptr;
    if (component == nullptr || ! component->testMouseEvent (e))
        return {};
    return libraryTree->getLocalArea (component, component->getTickBox().getBounds());
}

bool KorvanthellMediaLibPanel::isFromShareBox (const juce::MouseEvent& e) const
{
    // The share layer lies over the tree: its clicks are no clicks on rows.
    return e.eventComponent == shareViewport.get() || shareViewport->isParentOf (e.eventComponent);
}

//==============================================================================
void KorvanthellMediaLibPanel::mouseDown (const juce::MouseEvent& e)
{
    pressedBox.reset();
    pressedRow = nullptr;
    if (isFromShareBox (e) || ! e.mods.isLeftButtonDown())
        return;

    // The box ticks the row itself; what the panel does on the release depends on it.
    pressedBox = tickBoxUnder (e);
    // A drag carries the row the hand took, wherever the pointer is when the carry begins.
    pressedRow = dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (treePosition (e).y));

    if (fromEvent<juce::Button> (e) != nullptr || fromEvent<KVRatingComponent> (e) != nullptr)
    {
        toggleOpenPending = false;
        dragSelectMode = false;
        return;
    }

    const auto position = treePosition (e);
    auto* row = dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (position.y));
    if (row == nullptr)
        return;

    auto* component = row->getComponent();
    if (component == nullptr)
    {
        dragSelectMode = false;
        toggleOpenPending = true;
        return;
    }

    component->setEditable (false);
    if (e.mods.isCommandDown() || e.getEventRelativeTo (component).x < component->getTitleRightX())
    {
        dragSelectMode = false;
        toggleOpenPending = true;
        return;
    }

    // Right of the title: the row alone, and a range selection starts from it.
    row->setSelected (true, true, juce::sendNotification);
    row->setChecked (true);
    dragSelectMode = true;
    lastDragY = position.y;
    selectionAnchor = row;
}

void KorvanthellMediaLibPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (isFromShareBox (e) || e.mouseWasClicked() || externalDragActive || ! e.mods.isLeftButtonDown()
         || fromEvent<KVRatingComponent> (e) != nullptr)
        return;

    // A press on a tick box stays a click on the box while the hand wobbles within it: only a
    // pointer that has clearly left the box carries the row.
    const auto position = treePosition (e);
    if (pressedBox.has_value() && dragHolder == nullptr && pressedBox->expanded (clickWobble).contains (position))
        return;

    toggleOpenPending = false;

    if (auto* viewport = libraryTree->getViewport())
    {
        viewport->autoScroll (position.x, position.y, 10, 20);
        if (position.y <= 10 || position.y >= viewport->getHeight() - 10)
            beginDragAutoRepeat (10);
    }

    auto* row = dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (position.y));

    if (dragSelectMode)
    {
        rangeSelect (row, position.y);
        return;
    }

    if (auto* taken = pressedRow.get(); taken != nullptr && taken->getFile() != nullptr && dragHolder == nullptr && ! externalDragActive)
    {
        juce::Array<KVMediaLibFile*> items;
        if (taken->isSelected())
            getSelectionForDragging (libraryTree->getRootItem(), items);
        items.addIfNotAlreadyThere (taken->getFile());
        startCarrying (items);
    }

    if (dragHolder == nullptr)
    {
        toggleOpenPending = false;
        return;
    }

    libraryTree->setMouseCursor (juce::MouseCursor::CopyingCursor);
    if (row != hoverRow.get())
    {
        stopTimer();
        hoverRow = row;
        startTimer (1000);
    }

    carryTo (e, position);
}

void KorvanthellMediaLibPanel::rangeSelect (SoundsTreeViewItem* row, int y)
{
    auto* anchor = selectionAnchor;
    if (anchor == nullptr || anchor->getOwnerView() != libraryTree.get())
        return;

    if (libraryTree->isFlatMode())
    {
        int to = 0;
        if (row != nullptr)
            to = row->getItemY();
        else if (y > 0)
            to = libraryTree->getViewport() != nullptr && libraryTree->getViewport()->getViewedComponent() != nullptr
                     ? libraryTree->getViewport()->getViewedComponent()->getHeight() : 0;
        libraryTree->setSelectedInterval (anchor->getItemY(), to);
        return;
    }

    // In a tree only the anchor's siblings take part.
    auto* parent = anchor->KVTreeViewItem::getParentItem();
    if (row == nullptr || row == anchor || parent == nullptr || row->KVTreeViewItem::getParentItem() != parent)
        return;

    const int r = row->getIndexInParent();
    const int a = anchor->getIndexInParent();
    const int last = parent->getNumSubItems() - 1;

    // Sets rows to the state one after the other, up to the first that has it already.
    auto run = [parent] (int from, int to, bool state)
    {
        const int step = from <= to ? 1 : -1;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step)
        {
            auto* item = parent->getSubItem (i);
            if (item == nullptr)
                continue;
            if (item->isSelected() == state)
                break;
            item->setSelected (state, false, juce::sendNotification);
        }
    };

    if (r < a && ! dragAboveAnchor)
    {
        run (a + 1, last, false);
        dragAboveAnchor = true;
    }
    else if (r > a && dragAboveAnchor)
    {
        run (a - 1, 0, false);
        dragAboveAnchor = false;
    }
    const bool above = r < a;

    bool up = y < lastDragY, down = y > lastDragY;
    if (y == lastDragY)
    {
        const int height = libraryTree->getViewport() != nullptr ? libraryTree->getViewport()->getHeight() : libraryTree->getHeight();
        up = y <= 10;
        down = ! up && y >= height - 10;
    }

    if (up)
    {
        row->setSelected (above, false, juce::sendNotification);
        run (r + 1, above ? a - 1 : last, dragAboveAnchor);
    }
    else if (down)
    {
        row->setSelected (! above, false, juce::sendNotification);
        run (r - 1, above ? 0 : a - 1, ! dragAboveAnchor);
    }

    lastDragY = y;
}

void KorvanthellMediaLibPanel::startCarrying (const juce::Array<KVMediaLibFile*>& items)
{
    // The holder is never shown: it only keeps the carried rows.
    dragHolder = std::make_unique<MediaLibraryTreeView> ("draggedTreeView");
    dragHolder->setColour (KVTreeView::backgroundColourId, libraryTree->findColour (KVTreeView::backgroundColourId));
    dragHolder->setColour (KVTreeView::selectedItemBackgroundColourId, libraryTree->findColour (KVTreeView::selectedItemBackgroundColourId));
    dragHolder->setRootItemVisible (false);
    dragHolder->setDefaultOpenness (false);
    dragHolder->setIndentSize (0);
    dragHolder->setOpenCloseButtonsVisible (false);

    dragHolderRoot = std::make_unique<SoundsTreeViewItem> (true, "sounds_root_item", false, false);
    dragHolderRoot->setReducedVersionEnabled (libraryTree->isReducedVersionEnabled());
    for (auto* item : items)
    {
        auto* row = new SoundsTreeViewItem (item, false);
        row->setReducedVersionEnabled (libraryTree->isReducedVersionEnabled());
        dragHolderRoot->addSubItem (row);
    }
    dragHolder->setRootItem (dragHolderRoot.get());
    dragHolderRoot->setOpen (true);
}

juce::Array<KVMediaLibFile*> KorvanthellMediaLibPanel::carriedItems() const
{
    juce::Array<KVMediaLibFile*> carried;
    for (int i = 0; dragHolderRoot != nullptr && i < dragHolderRoot->getNumSubItems(); ++i)
        if (auto* row = dynamic_cast<SoundsTreeViewItem*> (dragHolderRoot->getSubItem (i)); row != nullptr && row->getFile() != nullptr)
            carried.add (row->getFile());
    return carried;
}

void KorvanthellMediaLibPanel::clearDragHolder()
{
    if (dragHolder != nullptr)
        dragHolder->setRootItem (nullptr);
    dragHolderRoot.reset();
    dragHolder.reset();
}

void KorvanthellMediaLibPanel::carryTo (const juce::MouseEvent& e, juce::Point<int> position)
{
    const int x = position.x, y = position.y;
    const int headerHeight = headerBar != nullptr ? headerBar->getHeight() : 0;
    const bool inside = x > (reducedVersion ? 0 : -200) && x < getWidth()
                     && y < getHeight() + (reducedVersion ? 30 : 0) && y > -(headerHeight + launchWindowHeaderHeight);

    if (inside)
    {
        // Over the tab column: the drop goes between two folder buttons, or into one.
        if (x < 0)
            if (auto* tabs = findParentComponentOfClass<KVLaunchWindowTabbedPanel>())
                if (auto* button = buttonAt (*tabs, e))
                {
                    const int quarter = button->getHeight() / 4;
                    const int yb = e.getEventRelativeTo (button).y;
                    const long index = button->getBar().indexOfButton (button);
                    if (yb < quarter)
                    {
                        leftBarInsertIndex = (int) index;
                        button->setCurrentDragDropTarget (false);
                    }
                    else if (yb > 3 * quarter)
                    {
                        leftBarInsertIndex = (int) index + 1;
                        button->setCurrentDragDropTarget (false);
                    }
                    else
                    {
                        button->setCurrentDragDropTarget (true);
                    }
                }
        toggleOpenPending = false;
        return;
    }

    // The pointer left the window: the carried items' files go to the desktop's drag.
    juce::StringArray paths;
    for (auto* item : carriedItems())
        if (auto file = item->GetItemAsFile (false); file.exists())
            paths.add (file.getFullPathName());

    externalDragActive = ! paths.isEmpty();
    clearDragHolder();
    if (auto* root = libraryTree->getRootItem())
        root->treeHasChanged();

    if (! paths.isEmpty())
    {
        if (dragFilesOut != nullptr)
            dragFilesOut (paths);
        else
            juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, libraryTree.get());
    }
    toggleOpenPending = false;
}

//==============================================================================
void KorvanthellMediaLibPanel::mouseUp (const juce::MouseEvent& e)
{
    if (isFromShareBox (e))
        return;

    beginDragAutoRepeat (0);
    libraryTree->setMouseCursor (juce::MouseCursor::NormalCursor);

    if (! externalDragActive)
    {
        lastDragY = 0;
        const auto position = treePosition (e);
        juce::WeakReference<SoundsTreeViewItem> row (dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (position.y)));

        if (e.mods.isLeftButtonDown() && row != nullptr)
        {
            if (dragHolder != nullptr)
                putDownCarried (e, row, position);
            else
                releaseOnRow (e, row, position);
        }
        else if (e.mods.isRightButtonDown() && row != nullptr)
        {
            showContextMenu (row.get());
        }
    }

    externalDragActive = false;
    clearDragHolder();
    if (auto* root = libraryTree->getRootItem())
        root->treeHasChanged();
    leftBarInsertIndex = -1;
    pressedBox.reset();
    pressedRow = nullptr;
}

void KorvanthellMediaLibPanel::releaseOnRow (const juce::MouseEvent& e, juce::WeakReference<SoundsTreeViewItem> row, juce::Point<int> position)
{
    const bool box = pressedBox.has_value();
    const int selected = libraryTree->getNumSelectedItems (row->getParentsDepth (false) + 1);
    // A click whose hand wobbled a little is still a click.
    const bool moved = e.mouseWasDraggedSinceMouseDown();
    const bool command = e.mods.isCommandDown();

    if (! box && (! row->isSelected() || command || (selected > 1 && ! moved)))
    {
        const bool state = ! ((command && row->isSelected()) || dragSelectMode);
        row->setSelected (state, ! (command || dragSelectMode), juce::sendNotification);
        if (auto* alive = row.get())
            alive->setChecked (state);
    }

    if (auto* alive = row.get(); alive != nullptr && alive != libraryTree->getRootItem()
                                  && position.x > 0 && position.x < getWidth() && toggleOpenPending)
    {
        // The second click of a double-click leaves the folder as the first one made it, so a
        // double-click opens a closed folder.
        if (alive->mightContainSubItems() && e.getNumberOfClicks() < 2)
            alive->setOpen (! alive->isOpen());
        toggleOpenPending = false;
    }
}

void KorvanthellMediaLibPanel::putDownCarried (const juce::MouseEvent& e, juce::WeakReference<SoundsTreeViewItem> row, juce::Point<int> position)
{
    // Rows carried back to the row they were taken from are put down: nothing is dropped,
    // even where other carried rows would have moved.
    if (row.get() == pressedRow.get())
        return;

    const bool command = e.mods.isCommandDown();
    const bool state = ! (command && row->isSelected());

    bool movedAny = false;
    if (auto* alive = row.get(); alive != libraryTree->getRootItem() && position.x > 0 && position.x < getWidth())
    {
        if (alive->getFile() != nullptr && userMayChange (alive->getFile()))
            movedAny = dropIntoTree (alive);
    }
    else if (position.x > -200 && position.x < 0)
    {
        movedAny = dropOnTabColumn (e);
    }

    // A drop that moved nothing (rows let go in their own folder, on an item the person may
    // not change, or into themselves) was no drop: the selection and the ticks stay as the
    // person left them. One that moved something leaves the row it landed on chosen.
    if (auto* alive = row.get(); alive != nullptr && movedAny)
    {
        alive->setSelected (state, ! command, juce::sendNotification);
        if (auto* still = row.get())
            still->setChecked (state);
    }
}

void KorvanthellMediaLibPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isFromShareBox (e))
        return;

    auto* row = dynamic_cast<SoundsTreeViewItem*> (libraryTree->getItemAt (treePosition (e).y));
    auto* item = row != nullptr ? row->getFile() : nullptr;
    if (item == nullptr || item->isFolder() || item->isOffline() || item->GetItemAsFile (false).exists())
        return;

    juce::Array<KVMediaLibFile*> files { item };
    new MediaLibPullTask (files, false, 0);   // the service deletes it when it ends
}

//==============================================================================
bool KorvanthellMediaLibPanel::dropIntoTree (SoundsTreeViewItem* target)
{
    auto* targetItem = target->getFile();
    auto* folder = targetItem->isFolder() ? targetItem : parentOf (targetItem);
    auto* folderRow = targetItem->isFolder() ? target : target->getParentItem();
    if (folder == nullptr || dragHolderRoot == nullptr)
        return false;

    const auto carried = carriedItems();
    bool movedAny = false;

    juce::WeakReference<SoundsTreeViewItem> into (folderRow);
    for (auto* item : carried)
    {
        // Nothing moves into itself or below itself, or where it is already.
        if (parentOf (item) == folder || item == folder || lies (folder, item))
            continue;

        if (auto* shown = getItemForFile (item, nullptr))
            shown->removeFromParent (true);
        if (auto* alive = into.get())
            alive->addSubItem (generateLib (item));
        IMediaLibManager::GetManager()->moveMediaContentItem (item, folder);
        movedAny = true;
    }
    return movedAny;
}

bool KorvanthellMediaLibPanel::dropOnTabColumn (const juce::MouseEvent& e)
{
    auto* tabs = findParentComponentOfClass<KVLaunchWindowTabbedPanel>();
    if (tabs == nullptr || dragHolderRoot == nullptr)
        return false;

    const auto carried = carriedItems();

    auto* button = buttonAt (*tabs, e);

    if (button != nullptr && button->isCurrentDragDropTarget())
    {
        // Into the side-bar folder itself.
        const long index = button->getBar().indexOfButton (button);
        button->setCurrentDragDropTarget (false);
        if (index < 0 || index >= leftBarFolders.size() || leftBarFolders[(int) index]->getFile() == nullptr)
            return false;

        auto* folder = leftBarFolders[(int) index]->getFile();
        auto* shownFolder = getItemForFile (folder, nullptr);
        auto* self = IUserDataManager::getManager()->GetSelf();
        const juce::int64 selfId = self != nullptr ? self->GetId() : -1;

        bool movedAny = false;
        for (auto* item : carried)
        {
            auto* itemParent = parentOf (item);
            auto* folderParent = parentOf (folder);
            if (item == folder || itemParent == folder || folderParent == item
                 || (folderParent == itemParent && ! folder->isFolder())
                 || (juce::int64) item->getOwnerID() != selfId || (juce::int64) folder->getOwnerID() != selfId
                 || ! (item->getID() > 0 || item->isOffline()) || lies (folder, item))
                continue;

            if (auto* shown = getItemForFile (item, nullptr))
                shown->removeFromParent (true);
            if (shownFolder != nullptr)
            {
                auto* row = new SoundsTreeViewItem (item, false);
                row->setReducedVersionEnabled (libraryTree->isReducedVersionEnabled());
                shownFolder->addSubItem (row);
            }
            IMediaLibManager::GetManager()->moveMediaContentItem (item, folder);
            movedAny = true;
        }
        return movedAny;
    }

    // Between the buttons (or after the last): the folders are pinned to the side bar.
    const int pinnedBefore = leftBarFolders.size();
    pinFoldersToLeftBar (carried, button != nullptr ? leftBarInsertIndex : -1);
    return leftBarFolders.size() > pinnedBefore;
}

void KorvanthellMediaLibPanel::pinFoldersToLeftBar (const juce::Array<KVMediaLibFile*>& items, int index)
{
    auto* tabs = findParentComponentOfClass<KVLaunchWindowTabbedPanel>();
    auto* connection = userDatabaseConnection();
    if (tabs == nullptr || connection == nullptr)
        return;

    DBWrapper database (connection);
    auto* content = dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent());

    for (auto* item : items)
    {
        if (item->getType() != "folder")
            continue;

        bool pinned = false;
        for (auto* row : leftBarFolders)
            pinned = pinned || row->getFile() == item;
        auto* row = getItemForFile (item, trees->getRootItem());
        if (pinned || row == nullptr)
            continue;

        // The table's positions count from 1 and keep gaps after removals: the folder takes
        // the position of the one now at the index, so table and buttons keep one order.
        int position = -1;
        if (index >= 0)
        {
            const auto rows = database.getLeftPanelIDs();
            if (index < (int) rows.size())
                position = rows[(size_t) index].at ("num").toString().getIntValue();
        }

        // The side bar changes only once the database holds the folder.
        if (! database.addtoLeftPanel (item, position))
            continue;

        tabs->addButton (1, item->getName (false), juce::Image(), content, index);
        if (index < 0 || index >= leftBarFolders.size())
            leftBarFolders.add (row);
        else
            leftBarFolders.insert (index, row);

        // Folders dropped together keep their order.
        if (index >= 0)
            ++index;
    }
}
