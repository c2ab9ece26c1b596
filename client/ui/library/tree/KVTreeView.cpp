/*
 * Shows a tree of items in a viewport, making components just for rows in or touching the visible
 * area. A change marks the layout as stale and posts an asynchronous update; recalculateIfNeeded()
 * then positions the items, makes or reuses row components and sizes the content. Vertical
 * scrolling skips the layout and refreshes the rows. A hidden root still takes part, placed above
 * y = 0, so several methods correct by its height or by one row. Row components point at items
 * without owning them and must go before the items do.
 */
#include "client/ui/library/tree/KVTreeView.h"

//==============================================================================
/** Holds one component per shown row inside the visible area and lays the tree out when
    the view marked itself for it. A click on a row beside its component selects the row alone
    and runs the item's own click; a row's component takes its own clicks, as in the framework:
    the view does not listen to it. */
class KVTreeView::ContentComponent : public juce::Component,
                                     public juce::TooltipClient,
                                     public juce::AsyncUpdater
{
public:
    explicit ContentComponent (KVTreeView& view) : owner (view) {}

    ~ContentComponent() override
    {
        rows.clear();
    }

    void paint (juce::Graphics&) override {}

    void handleAsyncUpdate() override
    {
        // Does nothing if a direct call has already done the layout, since that clears the flag.
        owner.recalculateIfNeeded();
    }

    juce::String getTooltip() override
    {
        const auto pos = getMouseXYRelative();
        if (auto* item = findItemAt (pos.y))
            return item->getTooltip();
        return owner.getTooltip();
    }

    KVTreeViewItem* findItemAt (int yInContent) const
    {
        auto* root = owner.rootItem;
        if (root == nullptr)
            return nullptr;

        // The search counts from the root's top, which lies above the content when the root is
        // hidden. With a root 20 high, y = 5 is looked up as 25.
        const int offset = owner.rootItemVisible ? 0 : root->itemHeight;
        return root->findItemRecursively (yInContent + offset);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        const auto local = e.getEventRelativeTo (this);
        auto* item = findItemAt (local.y);
        if (item == nullptr)
            return;

        // The open/close box takes the strip one indent wide to the left of the item: with an
        // indent of 20 and an item at x = 40, that is 20 to 39. A click there returns early and
        // leaves the selection alone.
        if (item->mightContainSubItems() && owner.openCloseButtonsVisible
            && local.x >= item->getIndentX() - owner.getIndentSize() && local.x < item->getIndentX())
        {
            item->setOpen (! item->isOpen());
            return;
        }

        // A popup click on a selected row keeps the selection, so a menu can apply to several
        // rows.
        if (e.mods.isPopupMenu() && item->isSelected())
            return;

        item->setSelected (true, true);
        item->itemClicked (local);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        const auto local = e.getEventRelativeTo (this);
        if (auto* item = findItemAt (local.y))
            item->itemDoubleClicked (local);
    }

    /** Keeps one component per shown row in the visible range, matched by unique id. */
    void updateComponents()
    {
        auto* root = owner.rootItem;
        // The viewport scrolls by moving the content upwards: at y = -120 in a parent 300 high,
        // 120 to 420 is visible.
        const int visibleTop = -getY();
        const int visibleBottom = visibleTop + getParentHeight();

        // Mark and sweep: the walk below marks the rows still needed, and the last loop deletes
        // the others.
        for (auto& row : rows)
            row.shouldKeep = false;

        if (root != nullptr)
        {
            // A hidden root gets no row, so the walk starts at its first child, and a closed
            // hidden root shows nothing.
            auto* item = owner.rootItemVisible ? root : (root->isOpen() ? root->subItems[0] : nullptr);
            while (item != nullptr)
            {
                if (! item->isVisible())
                {
                    item = item->getNextVisibleItem (false);
                    continue;
                }

                // In flat mode a folder gets no component, and its position does not end the walk
                // either.
                const bool flatFolder = owner.flatMode && item->isFolder();
                // The positions are content coordinates already: a hidden root lies above 0.
                const auto pos = item->getItemPosition (false);
                const int top = pos.getY();

                if (! flatFolder)
                {
                    // The walk relies on items coming from top to bottom, so the first one below
                    // the view ends it.
                    if (top >= visibleBottom)
                        break;

                    // A row whose lower edge just touches the top of the view is kept as well.
                    if (top + item->itemHeight >= visibleTop)
                    {
                        auto* row = findRow (item->uid);
                        if (row == nullptr)
                        {
                            // An item may return null; it then has no row and is asked again at
                            // the next update.
                            if (auto* comp = item->createItemComponent())
                            {
                                rows.push_back ({ item, std::unique_ptr<juce::Component> (comp), item->uid, true });
                                // Not listened to: a press inside it is the component's
                                // own (a tick box, a play button) and must not select the
                                // row before the component's own click has run; whoever
                                // made it decides what a click on it does (the library panel
                                // selects on the release).
                                addAndMakeVisible (comp);
                                row = &rows.back();
                            }
                        }

                        if (row != nullptr)
                        {
                            row->shouldKeep = true;
                            // Set for reused rows too, since opening or closing items above moves
                            // them.
                            row->component->setBounds (pos.getX(), top, pos.getWidth(), item->itemHeight);
                        }
                    }
                }

                item = item->getNextVisibleItem (true);
            }
        }

        for (auto it = rows.begin(); it != rows.end();)
        {
            if (it->shouldKeep)
            {
                ++it;
                continue;
            }

            // A row the mouse is dragging in stays (out of sight) until the drag ends.
            if (isMouseDraggingInChildComp (*it->component))
            {
                // Size zero hides the row without deleting it. A later update either gives it its
                // bounds back or erases it once the drag is over.
                it->component->setSize (0, 0);
                ++it;
                continue;
            }

            it = rows.erase (it);
        }
    }

    juce::Component* getComponentForItem (const KVTreeViewItem* item) const
    {
        for (auto& row : rows)
            if (row.item == item && row.uid == item->uid)
                return row.component.get();
        return nullptr;
    }

    /** Deletes the components of the item and of every item below it, before they go. */
    void forgetRowsOf (const KVTreeViewItem* item)
    {
        // Climbs from a row's item to the root and drops the row if the given item is met on the
        // way, itself included. The parent links must still be intact, so this has to run before
        // the item is detached.
        for (auto it = rows.begin(); it != rows.end();)
        {
            bool below = false;
            for (auto* p = it->item; p != nullptr && ! below; p = p->getParentItem())
                below = p == item;

            if (below)
            {
                it = rows.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    void forgetAllRows()
    {
        rows.clear();
    }

private:
    struct RowItem
    {
        // Not owned. The uid is copied beside it so that findRow() can match without touching the
        // item.
        KVTreeViewItem* item;
        std::unique_ptr<juce::Component> component;
        int uid;
        bool shouldKeep;
    };

    RowItem* findRow (int uid)
    {
        for (auto& row : rows)
            if (row.uid == uid)
                return &row;
        return nullptr;
    }

    static bool isMouseDraggingInChildComp (const juce::Component& comp)
    {
        // Checks the mouse and touch sources in turn; a drag counts if it is over the component or
        // one of its children.
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                if (auto* underMouse = source.getComponentUnderMouse())
                    if (&comp == underMouse || comp.isParentOf (underMouse))
                        return true;
        return false;
    }

    KVTreeView& owner;
    // A list keeps the address of a row valid while others are added or erased, which the pointers
    // from findRow() and back() rely on.
    std::list<RowItem> rows;
};

//==============================================================================
class KVTreeView::TreeViewport : public juce::Viewport
{
public:
    TreeViewport() = default;

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override
    {
        // An unchanged y means the same rows are in view, and their bounds are in content
        // coordinates, so nothing has to be made or moved. A change of the view's height is
        // handled by KVTreeView::resized().
        const bool hasScrolledSideways = newVisibleArea.getY() == lastY;
        lastY = newVisibleArea.getY();
        if (! hasScrolledSideways)
            if (auto* content = dynamic_cast<ContentComponent*> (getViewedComponent()))
                content->updateComponents();
    }

private:
    // Starts at a value no real scroll position has, so the first call updates the rows.
    int lastY = -1;
};

//==============================================================================
KVTreeView::KVTreeView (const juce::String& componentName) : juce::Component (componentName)
{
    viewport = std::make_unique<TreeViewport>();
    addAndMakeVisible (viewport.get());
    // The viewport owns the content and deletes it; the view reaches it by a cast.
    viewport->setViewedComponent (new ContentComponent (*this));
    setWantsKeyboardFocus (true);
}

KVTreeView::~KVTreeView()
{
    // The rows go first, while their items still exist. The root itself is not deleted here, just
    // detached; deleteRootItem() is the call that deletes it.
    if (auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent()))
        content->forgetAllRows();
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);
}

void KVTreeView::setRootItem (KVTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;

    // An item can belong to one view at a time. The other view gives it up through its own
    // setRootItem(), which also clears its rows.
    if (newRootItem != nullptr && newRootItem->ownerView != nullptr && newRootItem->ownerView != this)
        newRootItem->ownerView->setRootItem (nullptr);

    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);

    // Row components of the old tree belong to items that may go now.
    if (auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent()))
        content->forgetAllRows();

    rootItem = newRootItem;

    if (newRootItem != nullptr)
        newRootItem->setOwnerView (this);

    // Forces the layout to run at once, so positions and rows are valid when this returns.
    needsRecalculating = true;
    recalculateIfNeeded();

    if (rootItem != nullptr && (defaultOpenness || ! rootItemVisible))
    {
        // The root counts as open from the start.
    }
}

void KVTreeView::deleteRootItem()
{
    // Holds the old root until the end of the scope: setRootItem() first detaches it and deletes
    // its row components, and the items go after that. A null root is harmless here.
    const std::unique_ptr<KVTreeViewItem> deleter (rootItem);
    setRootItem (nullptr);
}

void KVTreeView::setRootItemVisible (bool shouldBeVisible)
{
    // Showing or hiding the root shifts the rows by its height, so a new layout is needed.
    rootItemVisible = shouldBeVisible;
    itemsChanged();
}

void KVTreeView::setDefaultOpenness (bool isOpenByDefault)
{
    if (defaultOpenness != isOpenByDefault)
        defaultOpenness = isOpenByDefault;
    itemsChanged();
}

void KVTreeView::setOpenCloseButtonsVisible (bool shouldBeVisible)
{
    if (openCloseButtonsVisible != shouldBeVisible)
    {
        openCloseButtonsVisible = shouldBeVisible;
        itemsChanged();
    }
}

void KVTreeView::setIndentSize (int newIndentSize)
{
    if (indentSize != newIndentSize)
    {
        indentSize = newIndentSize;
        // Used for its effect: it marks the layout as stale and runs it immediately.
        resized();
    }
}

juce::Viewport* KVTreeView::getViewport() const noexcept
{
    return viewport.get();
}

//==============================================================================
void KVTreeView::clearSelectedItems()
{
    if (rootItem != nullptr)
        rootItem->deselectAllRecursively (nullptr);
}

int KVTreeView::getNumSelectedItems (int maximumDepthOfItems) const noexcept
{
    return rootItem != nullptr ? rootItem->countSelectedItemsRecursively (maximumDepthOfItems) : 0;
}

KVTreeViewItem* KVTreeView::getSelectedItem (int index) const noexcept
{
    return rootItem != nullptr ? rootItem->getSelectedItemWithIndex (index) : nullptr;
}

int KVTreeView::getNumRowsInTree() const
{
    if (rootItem == nullptr)
        return 0;
    // The root counts itself as a row. With a hidden root, a count of 4 means 3 shown rows, and
    // getItemOnRow() shifts its index by one for the same reason.
    return rootItem->getNumRows() - (rootItemVisible ? 0 : 1);
}

KVTreeViewItem* KVTreeView::getItemOnRow (int index) const
{
    if (rootItem == nullptr || index < 0)
        return nullptr;
    return rootItem->getItemOnRow (index + (rootItemVisible ? 0 : 1));
}

KVTreeViewItem* KVTreeView::getItemAt (int y) const noexcept
{
    auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent());
    if (content == nullptr)
        return nullptr;
    // Turns a y of this view into one of the content: 30 in a view scrolled down by 200 is looked
    // up at 230.
    return content->findItemAt (y - viewport->getY() + viewport->getViewPositionY());
}

void KVTreeView::scrollToKeepItemVisible (KVTreeViewItem* item)
{
    if (item == nullptr || item->ownerView != this)
        return;

    // Pending changes have to be laid out first, or the item's y would be out of date.
    recalculateIfNeeded();
    const int top = item->y;   // content coordinates (a hidden root lies above 0)
    const int bottom = top + item->itemHeight;
    const int viewTop = viewport->getViewPositionY();

    // Scrolls no further than needed: a row above the view goes to its top edge, one below to its
    // bottom edge. With a view 300 high at 0, a row from 310 to 330 scrolls to 30; a row in view
    // scrolls nothing.
    if (top < viewTop)
        viewport->setViewPosition (viewport->getViewPositionX(), top);
    else if (bottom > viewTop + viewport->getViewHeight())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, bottom - viewport->getViewHeight()));
}

//==============================================================================
KVTreeViewItem* KVTreeView::findRowFrom (int startRow, int delta) const
{
    const int numRows = getNumRowsInTree();
    if (rootItem == nullptr || numRows <= 0)
        return nullptr;

    // Jumps by delta, held within the rows, then goes on one row at a time in the same direction
    // until a row can be selected. With 10 rows, start 8 and delta 5 give row 9.
    int row = juce::jlimit (0, numRows - 1, startRow + delta);
    for (;;)
    {
        auto* item = getItemOnRow (row);
        if (item == nullptr)
            return nullptr;
        if (item->canBeSelected())
            return item;

        const int next = juce::jlimit (0, numRows - 1, row + (delta >= 0 ? 1 : -1));
        // The limit gave the same row again, so the end is reached without a selectable row.
        if (next == row)
            return nullptr;
        row = next;
    }
}

KVTreeViewItem* KVTreeView::getNextRow (int delta) const
{
    auto* first = getSelectedItem (0);
    // With several rows selected the first one is the start; with none, counting starts at row 0.
    return findRowFrom (first != nullptr ? first->getRowNumberInTree() : 0, delta);
}

KVTreeViewItem* KVTreeView::moveSelectedRow (int delta)
{
    auto* item = getNextRow (delta);
    // Without a target the selection stays as it is and null is returned.
    if (item != nullptr)
    {
        item->setSelected (true, true);
        scrollToKeepItemVisible (item);
    }
    return item;
}

void KVTreeView::setSelectedInterval (int y1, int y2)
{
    if (rootItem == nullptr)
        return;

    // The ends may come in either order, as when dragging upwards.
    const int low = juce::jmin (y1, y2), high = juce::jmax (y1, y2);
    for (auto* item = rootItem->getNextVisibleItem (true); item != nullptr; item = item->getNextVisibleItem (true))
    {
        // Folders are passed over and keep whatever selection they have.
        if (item->isFolder())
            continue;

        // The row's top edge decides: for 50 to 90 and rows at 40, 60, 80 and 100, those at 60 and
        // 80 are selected. The flag is written directly, without setSelected(), so one row does
        // not clear the others.
        if (item->y >= low && item->y <= high)
        {
            if (item->canBeSelected() && ! item->selected)
            {
                item->selected = true;
                repaint();
            }
        }
        else if (item->selected)
        {
            item->selected = false;
            repaint();
        }
    }
}

//==============================================================================
void KVTreeView::itemsChanged() noexcept
{
    // Cheap enough to call repeatedly: changes made before the message loop runs again share one
    // layout.
    needsRecalculating = true;
    repaint();
    if (auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent()))
        content->triggerAsyncUpdate();
}

void KVTreeView::forgetRowsOf (const KVTreeViewItem* item)
{
    if (auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent()))
        content->forgetRowsOf (item);
}

void KVTreeView::updateNow()
{
    // For callers that need positions straight away instead of after the asynchronous update.
    needsRecalculating = true;
    recalculateIfNeeded();
}

void KVTreeView::recalculateIfNeeded()
{
    auto* content = dynamic_cast<ContentComponent*> (viewport->getViewedComponent());
    if (! needsRecalculating || content == nullptr)
        return;

    if (rootItem != nullptr)
    {
        const juce::ScopedLock lock (nodeAlterationLock);
        // A hidden root is placed at minus its height, which puts the row after it at 0.
        rootItem->updatePositions (rootItemVisible ? 0 : -rootItem->getItemHeight());
    }
    // Cleared before components are made, so that a change reported meanwhile marks the layout as
    // stale again instead of being lost.
    needsRecalculating = false;

    content->updateComponents();

    if (rootItem != nullptr)
        content->setSize (juce::jmax (rootItem->totalWidth, viewport->getMaximumVisibleWidth()),
                          rootItem->totalHeight - (rootItemVisible ? 0 : rootItem->itemHeight));
    else
        content->setSize (0, 0);

    // The new size can move the scroll position, for instance when a tree scrolled to its end gets
    // shorter, so the visible range is walked again. Rows already made are found by uid and
    // reused.
    content->updateComponents();
}

//==============================================================================
void KVTreeView::enablementChanged()
{
    repaint();
}

void KVTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId, true));
}

void KVTreeView::resized()
{
    viewport->setBounds (getLocalBounds());
    // Marks the layout as stale, without which the next call would return at once. The
    // asynchronous update it posts then usually finds nothing left to do.
    itemsChanged();
    recalculateIfNeeded();
}

void KVTreeView::colourChanged()
{
    // An opaque component must cover its whole area, which paint() does just when the background
    // has no transparency.
    setOpaque (findColour (backgroundColourId, true).isOpaque());
    repaint();
}

bool KVTreeView::keyPressed (const juce::KeyPress& key)
{
    if (rootItem == nullptr)
        return false;

    if (key == juce::KeyPress::upKey)    { moveSelectedRow (-1); return true; }
    if (key == juce::KeyPress::downKey)  { moveSelectedRow (1); return true; }
    // Home and End use a delta far beyond any row count, which findRowFrom() limits to the first
    // or last row. It is small enough that adding the current row does not overflow an int.
    if (key == juce::KeyPress::homeKey)  { moveSelectedRow (-0x3fffffff); return true; }
    if (key == juce::KeyPress::endKey)   { moveSelectedRow (0x3fffffff); return true; }

    // A page is the view height divided by the root's row height, so 300 and 20 give 15 rows. Both
    // limits keep it at 1 or more and avoid a division by zero.
    const int page = juce::jmax (1, viewport->getViewHeight() / juce::jmax (1, rootItem->getItemHeight()));
    if (key == juce::KeyPress::pageUpKey)   { moveSelectedRow (-page); return true; }
    if (key == juce::KeyPress::pageDownKey) { moveSelectedRow (page); return true; }

    if (auto* item = getSelectedItem (0))
    {
        if (key == juce::KeyPress::returnKey)
        {
            item->setOpen (! item->isOpen());
            return true;
        }
        if (key == juce::KeyPress::leftKey)
        {
            // Left closes an open item that may have children; otherwise the selection moves to
            // the parent, but not to a hidden root.
            if (item->isOpen() && item->mightContainSubItems())
                item->setOpen (false);
            else if (auto* parent = item->getParentItem(); parent != nullptr && (parent != rootItem || rootItemVisible))
                parent->setSelected (true, true);
            return true;
        }
        if (key == juce::KeyPress::rightKey)
        {
            if (item->mightContainSubItems())
            {
                // Right first opens a closed item; on an open one it moves down a row. The key
                // counts as handled even if nothing changes.
                if (item->isOpen())
                    moveSelectedRow (1);
                else
                    item->setOpen (true);
            }
            return true;
        }
    }
    return false;
}

void KVTreeView::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                           juce::Colour backgroundColour, bool isOpen, bool isMouseOver)
{
    // The triangle is drawn in a unit square, pointing down when open and right when closed, and
    // scaled to the area afterwards.
    juce::Path p;
    if (isOpen)
        p.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        p.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    g.setColour (backgroundColour.contrasting (1.0f).withAlpha (isMouseOver ? 0.5f : 0.3f));
    // Keeps the proportions inside a margin of 2 at the sides and a quarter of the height above
    // and below: an area of 16 by 16 leaves 12 by 8.
    g.fillPath (p, p.getTransformToScaleToFit (area.reduced (2.0f, area.getHeight() / 4.0f), true));
}
