/*
 * Orders library rows by title, modification time or size, and finds where a new row belongs among
 * rows already sorted. Two static pointers hold the current orders, one for the full tree and one
 * for the reduced list. setSorter changes one of them, getCurrentTreeSorter reads it back, and
 * findSortedInsertIndex works with whichever order it is given.
 */
#include "client/ui/library/rows/SoundsTreeViewItemSorter.h"

#include "client/library/KVMediaLibFile.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"

SoundsTreeViewItemSorterByName SoundsTreeViewItemSorterByName::sorterByName;
SoundsTreeViewItemSorterByLastUpdated SoundsTreeViewItemSorterByLastUpdated::sorterByLastUpdated;
SoundsTreeViewItemSorterBySize SoundsTreeViewItemSorterBySize::sorterBySize;

SoundsTreeViewItemSorter* SoundsTreeViewItemSorter::currentTreeSorter = &SoundsTreeViewItemSorterByName::sorterByName;
SoundsTreeViewItemSorter* SoundsTreeViewItemSorter::currentReducedTreeSorter = &SoundsTreeViewItemSorterByName::sorterByName;

// Keeps only the address, so the sorter must outlive its use as the current order; the static
// instances above do.
void SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorter& sorter, bool reduced)
{
    (reduced ? currentReducedTreeSorter : currentTreeSorter) = &sorter;
}

SoundsTreeViewItemSorter& SoundsTreeViewItemSorter::getCurrentTreeSorter (bool reduced)
{
    return *(reduced ? currentReducedTreeSorter : currentTreeSorter);
}

namespace
{
    // Null for a null row as well as for a row of another type, because dynamic_cast gives null in
    // both cases.
    KVMediaLibFile* fileOf (KVTreeViewItem* row)
    {
        auto* soundRow = dynamic_cast<SoundsTreeViewItem*> (row);
        return soundRow != nullptr ? soundRow->getFile() : nullptr;
    }

    juce::String titleOf (KVTreeViewItem* row)
    {
        auto* soundRow = dynamic_cast<SoundsTreeViewItem*> (row);
        return soundRow != nullptr ? soundRow->getName() : juce::String();
    }
}

int SoundsTreeViewItemSorterByName::compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const
{
    return titleOf (first).compareIgnoreCase (titleOf (second));
}

int SoundsTreeViewItemSorterByLastUpdated::compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const
{
    auto* a = fileOf (first);
    auto* b = fileOf (second);
    if (a == nullptr)
        return 1;
    if (b == nullptr)
        return -1;
    // The operands are swapped so that the later time gives a negative result and goes first.
    return b->getModifiedTime().compare (a->getModifiedTime());
}

int SoundsTreeViewItemSorterBySize::compareElements (KVTreeViewItem* first, KVTreeViewItem* second) const
{
    return KVMediaLibFile::SorterBySize::compareElements (fileOf (first), fileOf (second));
}

// Binary search. With rows A, C, E, G and a new D, the range goes from 0..4 to 0..2 to 1..2, and
// the result is 2.
int findSortedInsertIndex (KVTreeViewItem& parent, KVTreeViewItem* newRow, const SoundsTreeViewItemSorter& sorter)
{
    int first = 0, last = parent.getNumSubItems();
    while (first < last)
    {
        if (sorter.compareElements (newRow, parent.getSubItem (first)) == 0)
            return first + 1;

        const int middle = (first + last) / 2;
        const bool notBefore = sorter.compareElements (newRow, parent.getSubItem (middle)) >= 0;
        // One candidate is left. Setting first to middle would no longer shrink the range, so the
        // loop has to end here.
        if (middle == first)
            return notBefore ? first + 1 : first;
        if (notBefore)
            first = middle;
        else
            last = middle;
    }
    // Reached only when the parent has no sub-rows, so the result is 0.
    return first;
}
