/*
 * Implements the items of the tree: who owns and orders the sub-items, which of them count as
 * open, shown or selected, and where each one sits. A change to the child list takes the view's
 * lock when there is a view, then reports through treeHasChanged so that the view lays out again.
 * updatePositions caches tops, heights and widths down the tree, and findItemRecursively and
 * getItemPosition read that cache. The row functions count afresh from openness and filter marks,
 * so the two can differ until the next layout.
 */
#include "client/ui/library/tree/KVTreeView.h"

namespace
{
    // Unique ids tell the content component when a row needs a new component.
    std::atomic<int> nextUid { 0 };
}

KVTreeViewItem::KVTreeViewItem() : uid (nextUid++) {}

KVTreeViewItem::~KVTreeViewItem() = default;

bool KVTreeViewItem::canBeSelected() const
{
    if (ownerView == nullptr)
        return visible;
    // Tested before the filter switch, so ignoring the filter does not make folders selectable in
    // flat mode.
    if (folder && ownerView->isFlatMode())
        return false;
    if (ownerView->isIgnoringFilter())
        return true;
    return visible;
}

void KVTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                           juce::Colour backgroundColour, bool isMouseOver)
{
    if (ownerView != nullptr)
        ownerView->drawTreeviewPlusMinusBox (g, area, backgroundColour, isOpen(), isMouseOver);
}

void KVTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (mightContainSubItems())
        setOpen (! isOpen());
}

//==============================================================================
void KVTreeViewItem::addSubItem (KVTreeViewItem* newItem, int insertPosition)
{
    if (newItem == nullptr)
        return;

    // Parent and view are set before the insertion, so the item is already linked when it appears
    // in the list.
    newItem->parentItem = this;
    newItem->setOwnerView (ownerView);
    newItem->y = 0;
    newItem->itemHeight = newItem->getItemHeight();
    // With a zero total height findItemRecursively cannot hit the item until updatePositions has
    // measured it.
    newItem->totalHeight = 0;
    newItem->itemWidth = newItem->getItemWidth();
    newItem->totalWidth = 0;

    if (ownerView != nullptr)
    {
        {
            // The inner braces release the lock before the view is told.
            const juce::ScopedLock lock (ownerView->nodeAlterationLock);
            subItems.insert (insertPosition, newItem);
        }
        treeHasChanged();
    }
    else
    {
        subItems.insert (insertPosition, newItem);
    }

    // Asked after the view is set: in flat mode every added item counts as open and gets this
    // call.
    if (newItem->isOpen())
        newItem->itemOpennessChanged (true);
}

// Leaves locking and treeHasChanged to the caller, so clearSubItems can do both once for the whole
// batch. Without deleteItem the caller receives a detached item that it must own.
void KVTreeViewItem::removeSubItemFromList (int index, bool deleteItem)
{
    if (auto* child = subItems[index])
    {
        // Row components refer to their items: they go first.
        if (auto* view = child->ownerView)
        {
            // A view may be rooted at an inner item; it must let go of that root before the item
            // leaves.
            if (view->getRootItem() == child)
                view->setRootItem (nullptr);
            else
                view->forgetRowsOf (child);
        }
        // Both links are cleared before remove, which may delete the child.
        child->setOwnerView (nullptr);
        child->parentItem = nullptr;
        subItems.remove (index, deleteItem);
    }
}

void KVTreeViewItem::removeSubItem (int index, bool deleteItem)
{
    // Checked here so that a bad index causes no new layout.
    if (! juce::isPositiveAndBelow (index, subItems.size()))
        return;

    if (ownerView != nullptr)
    {
        {
            const juce::ScopedLock lock (ownerView->nodeAlterationLock);
            removeSubItemFromList (index, deleteItem);
        }
        treeHasChanged();
    }
    else
    {
        removeSubItemFromList (index, deleteItem);
    }
}

void KVTreeViewItem::removeSubItem (KVTreeViewItem* item, bool deleteItem)
{
    const int index = subItems.indexOf (item);
    if (index >= 0)
        removeSubItem (index, deleteItem);
}

void KVTreeViewItem::clearSubItems()
{
    if (ownerView != nullptr)
    {
        {
            const juce::ScopedLock lock (ownerView->nodeAlterationLock);
            // Runs backwards so that no removal shifts an index still to be visited.
            for (int i = subItems.size(); --i >= 0;)
                removeSubItemFromList (i, true);
        }
        treeHasChanged();
    }
    else
    {
        for (int i = subItems.size(); --i >= 0;)
            removeSubItemFromList (i, true);
    }
}

// `less` must be a strict weak ordering, as std::sort requires. The sort is not stable: items that
// compare equal may swap places.
void KVTreeViewItem::reorderSubItems (const std::function<bool (KVTreeViewItem*, KVTreeViewItem*)>& less)
{
    auto reorder = [this, &less]
    {
        std::vector<KVTreeViewItem*> order (subItems.begin(), subItems.end());
        std::sort (order.begin(), order.end(), less);
        // Empties the list without deleting; the pointers live on in `order` and are added back.
        subItems.clearQuick (false);
        for (auto* item : order)
            subItems.add (item);
    };

    if (ownerView != nullptr)
    {
        {
            const juce::ScopedLock lock (ownerView->nodeAlterationLock);
            reorder();
        }
        treeHasChanged();
    }
    else
    {
        reorder();
    }
}

int KVTreeViewItem::getIndexInParent() const noexcept
{
    return parentItem == nullptr ? 0 : parentItem->subItems.indexOf (this);
}

void KVTreeViewItem::treeHasChanged() const noexcept
{
    if (ownerView != nullptr)
        ownerView->itemsChanged();
}

void KVTreeViewItem::repaintItem() const
{
    if (ownerView != nullptr)
        ownerView->repaint();
}

//==============================================================================
void KVTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst, juce::NotificationType notify)
{
    // Only selecting can be refused, so an item hidden later can still be deselected. Returning
    // before the others are touched keeps the old selection after a refusal.
    if (shouldBeSelected && ! canBeSelected())
        return;

    // Starts at the top of the whole tree and skips this item, which would otherwise be deselected
    // and selected again. `notify` is not passed on to the others.
    if (deselectOtherItemsFirst)
        getTopLevelItem()->deselectAllRecursively (this);

    if (shouldBeSelected != selected)
    {
        // Stored before the callback, so itemSelectionChanged already sees the new state.
        selected = shouldBeSelected;
        if (ownerView != nullptr)
            ownerView->repaint();
        if (notify != juce::dontSendNotification)
            itemSelectionChanged (shouldBeSelected);
    }
}

void KVTreeViewItem::deselectAllRecursively (KVTreeViewItem* itemToIgnore)
{
    if (this != itemToIgnore)
        setSelected (false, false);

    for (auto* child : subItems)
        child->deselectAllRecursively (itemToIgnore);
}

KVTreeViewItem* KVTreeViewItem::getTopLevelItem() noexcept
{
    auto* item = this;
    while (item->parentItem != nullptr)
        item = item->parentItem;
    return item;
}

//==============================================================================
bool KVTreeViewItem::isOpen() const noexcept
{
    // Flat mode and being the view's root override the stored state; then comes an explicit open
    // or closed, and last the view's default.
    if (ownerView != nullptr && (ownerView->isFlatMode() || ownerView->getRootItem() == this))
        return true;
    if (openness == opennessOpen)
        return true;
    if (openness == opennessClosed)
        return false;
    return ownerView != nullptr && ownerView->areItemsOpenByDefault();
}

void KVTreeViewItem::setOpen (bool shouldBeOpen)
{
    const bool forcedOpen = ownerView != nullptr && (ownerView->isFlatMode() || ownerView->getRootItem() == this);
    if (forcedOpen)
    {
        // Takes effect once the view leaves flat mode or takes another root.
        if (! shouldBeOpen)
            openness = opennessClosed;
        // No callback or layout is needed, because isOpen() still answers true.
        return;
    }

    // A request that matches the current state stores nothing, so an item open by default goes on
    // following the default.
    if (isOpen() != shouldBeOpen)
        setOpenness (shouldBeOpen ? opennessOpen : opennessClosed);
}

void KVTreeViewItem::setOpenness (Openness newOpenness, bool relayout)
{
    // Compares the effective state, not the stored value: going from default to open in a view
    // that opens by default triggers nothing.
    const bool wasOpen = isOpen();
    openness = newOpenness;
    const bool isNowOpen = isOpen();

    if (wasOpen != isNowOpen)
    {
        if (ownerView != nullptr && relayout)
            treeHasChanged();
        itemOpennessChanged (isNowOpen);
    }
}

bool KVTreeViewItem::isVisible() const noexcept
{
    if (ownerView == nullptr)
        return visible;
    return ownerView->isIgnoringFilter() || visible;
}

//==============================================================================
int KVTreeViewItem::getRowNumberInTree() const noexcept
{
    if (parentItem == nullptr || ownerView == nullptr)
        return 0;

    // Rows count from 0 at the first child of the root. If A is open with A1 and A2 and is
    // followed by B, they get 0, 1, 2 and 3.
    int n = parentItem->parentItem == nullptr || ownerView->getRootItem() == parentItem
                ? 0 : parentItem->getRowNumberInTree() + 1;

    for (auto* sibling : parentItem->subItems)
    {
        if (sibling == this)
            break;
        n += sibling->getNumRows();
    }
    return n;
}

int KVTreeViewItem::getNumRows() const noexcept
{
    // A hidden item takes its whole subtree out of the count. A folder in flat mode still counts
    // as one row, though it has no height.
    if (! isVisible())
        return 0;

    int num = 1;
    if (isOpen())
        for (auto* child : subItems)
            num += child->getNumRows();
    return num;
}

int KVTreeViewItem::getIndentX() const noexcept
{
    if (ownerView == nullptr)
        return 0;

    const int size = ownerView->getIndentSize();
    // With an indent of 20, an item two levels down starts at 60, or at 40 when the root is
    // hidden; hiding the buttons takes off another 20.
    int x = ownerView->isRootItemVisible() ? size : 0;
    if (! ownerView->areOpenCloseButtonsVisible())
        x -= size;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        x += size;
    return x;
}

juce::Rectangle<int> KVTreeViewItem::getItemPosition (bool relativeToTreeViewTopLeft) const noexcept
{
    const int x = getIndentX();
    int width = itemWidth;
    // A negative width means the rest of the viewport: 300 wide at x 60 gives 240.
    if (ownerView != nullptr && width < 0)
        width = ownerView->getViewport()->getViewWidth() - x;

    // The height covers the item and its laid-out sub-items, not just its own row.
    juce::Rectangle<int> r (x, y, juce::jmax (0, width), totalHeight);
    if (relativeToTreeViewTopLeft && ownerView != nullptr)
        r -= ownerView->getViewport()->getViewPosition();
    return r;
}

//==============================================================================
void KVTreeViewItem::updatePositions (int newY)
{
    // The root keeps its height in flat mode: the rows hang below it as in the tree.
    const bool flat = ownerView != nullptr && ownerView->isFlatMode() && ownerView->getRootItem() != this;
    // A folder in flat mode takes no space, so its files close up.
    if (flat && folder)
    {
        y = 0;
        itemHeight = 0;
        totalHeight = 0;
    }
    else
    {
        y = newY;
        itemHeight = getItemHeight();
        totalHeight = itemHeight;
    }

    itemWidth = getItemWidth();
    totalWidth = juce::jmax (itemWidth, 0) + getIndentX();

    if (! isVisible())
        return;

    if (isOpen())
    {
        // Built on newY because y is 0 for a flat folder. Such a folder at 100 with two files of
        // 20 puts them at 100 and 120, and the next sibling at 140.
        int childY = newY + totalHeight;
        for (auto* child : subItems)
        {
            // Hidden children keep stale positions, so code that reads the cache must skip them
            // too.
            if (! child->isVisible())
                continue;
            child->updatePositions (childY);
            childY += child->totalHeight;
            totalHeight += child->totalHeight;
            totalWidth = juce::jmax (totalWidth, child->totalWidth);
        }
    }
}

KVTreeViewItem* KVTreeViewItem::getItemOnRow (int index) noexcept
{
    // Row 0 is this item itself, so from the root the first child is row 1, one more than
    // getRowNumberInTree gives.
    if (index == 0)
        return this;

    if (index > 0 && isOpen())
    {
        --index;
        for (auto* child : subItems)
        {
            if (! child->isVisible())
                continue;
            if (index == 0)
                return child;

            const int numRows = child->getNumRows();
            if (numRows > index)
                return child->getItemOnRow (index);
            index -= numRows;
        }
    }
    return nullptr;
}

// targetY is relative to this item's top. With rows of 20 and a first child 60 high in all, 45
// becomes 25 for that child, then 5, which hits its first sub-item.
KVTreeViewItem* KVTreeViewItem::findItemRecursively (int targetY) noexcept
{
    if (! isVisible() || ! juce::isPositiveAndBelow (targetY, totalHeight))
        return nullptr;

    const int h = itemHeight;
    if (targetY < h)
        return this;

    if (isOpen())
    {
        targetY -= h;
        for (auto* child : subItems)
        {
            if (! child->isVisible())
                continue;
            if (targetY < child->totalHeight)
                return child->findItemRecursively (targetY);
            targetY -= child->totalHeight;
        }
    }
    return nullptr;
}

int KVTreeViewItem::countSelectedItemsRecursively (int depth) const noexcept
{
    int total = selected ? 1 : 0;
    // Depth 0 counts this item alone; a negative depth never reaches 0 and so covers the whole
    // subtree.
    if (depth != 0)
        for (auto* child : subItems)
            total += child->countSelectedItemsRecursively (depth - 1);
    return total;
}

// `index` is one countdown shared by the whole recursion, parents before children, so the caller's
// variable is changed.
KVTreeViewItem* KVTreeViewItem::getSelectedItemWithIndex (int& index) noexcept
{
    if (selected)
    {
        if (index == 0)
            return this;
        --index;
    }

    if (index >= 0)
        for (auto* child : subItems)
            if (auto* found = child->getSelectedItemWithIndex (index))
                return found;
    return nullptr;
}

KVTreeViewItem* KVTreeViewItem::nextItem (bool recurse, bool intoClosedItems) const noexcept
{
    // Depth first: own children, then the next sibling, then the parent's next sibling. Climbing
    // passes recurse as false, or it would enter the same children again.
    if (recurse && (intoClosedItems || isOpen()) && subItems.size() > 0)
        return subItems[0];

    if (parentItem != nullptr)
    {
        const int nextIndex = parentItem->subItems.indexOf (this) + 1;
        if (nextIndex < parentItem->subItems.size())
            return parentItem->subItems[nextIndex];
        return parentItem->nextItem (false, intoClosedItems);
    }
    return nullptr;
}

KVTreeViewItem* KVTreeViewItem::getNextItem (bool recurse) const noexcept
{
    return nextItem (recurse, true);
}

KVTreeViewItem* KVTreeViewItem::getNextVisibleItem (bool recurse) const noexcept
{
    // Skips the contents of closed items only; filter marks are not consulted.
    return nextItem (recurse, false);
}

void KVTreeViewItem::reCreateItemComponent() noexcept
{
    uid = nextUid++;
}

// Reaches the whole subtree, but ownerViewChanged is called for the descendants only, not for the
// item this starts from.
void KVTreeViewItem::setOwnerView (KVTreeView* newOwner) noexcept
{
    ownerView = newOwner;
    for (auto* child : subItems)
    {
        child->setOwnerView (newOwner);
        child->ownerViewChanged (newOwner);
    }
}
