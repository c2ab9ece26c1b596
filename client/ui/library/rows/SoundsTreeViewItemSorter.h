#pragma once

class KVTreeViewItem;

/**
    The sort orders of the library rows. Each order has one shared instance; the full tree and
    the status-bar popup's reduced list each point at their current order (by name at start).
*/
class SoundsTreeViewItemSorter
{
public:
    virtual ~SoundsTreeViewItemSorter() = default;

    /** Negative puts `first` before `second`. Both are sound-library rows. */
    virtual int compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const = 0;

    static void setSorter (SoundsTreeViewItemSorter& sorter, bool reduced);
    static SoundsTreeViewItemSorter& getCurrentTreeSorter (bool reduced);

    static SoundsTreeViewItemSorter* currentTreeSorter;
    static SoundsTreeViewItemSorter* currentReducedTreeSorter;
};

/** Titles ignoring case. */
class SoundsTreeViewItemSorterByName : public SoundsTreeViewItemSorter
{
public:
    int compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const override;
    static SoundsTreeViewItemSorterByName sorterByName;
};

/** The most recently modified first; rows without an item last. */
class SoundsTreeViewItemSorterByLastUpdated : public SoundsTreeViewItemSorter
{
public:
    int compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const override;
    static SoundsTreeViewItemSorterByLastUpdated sorterByLastUpdated;
};

/** The larger first, equal sizes by name; rows without an item first. */
class SoundsTreeViewItemSorterBySize : public SoundsTreeViewItemSorter
{
public:
    int compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const override;
    static SoundsTreeViewItemSorterBySize sorterBySize;
};

/** The place a new row takes among sorted sub-rows (after rows it compares equal with). */
int findSortedInsertIndex (KVTreeViewItem& parent, KVTreeViewItem* newRow, const SoundsTreeViewItemSorter& sorter);
