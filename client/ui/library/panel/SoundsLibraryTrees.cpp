/*
 * Builds two row trees from the media library's nodes and keeps them in step: a nested one for the
 * full panel and a flat list of files for the reduced version. acquire() shares one pair among its
 * holders for as long as the service stays the same. refresh() creates the roots if there are none
 * yet, then compares nodes with the top rows by pointer, removing and adding only what differs.
 */
#include "client/ui/library/panel/SoundsLibraryTrees.h"

#include "client/library/MediaLibManager.h"

#include <set>

namespace
{
    juce::Array<KVMediaLibFile*> contentOf (KVMediaLibFile* node)
    {
        // The lock covers only the fetching of the list, not later use of the nodes in it.
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        return node->getItemContent();
    }

    SoundsTreeViewItem* rowAt (KVTreeViewItem* parent, int index)
    {
        return dynamic_cast<SoundsTreeViewItem*> (parent->getSubItem (index));
    }
}

std::shared_ptr<SoundsLibraryTrees> SoundsLibraryTrees::acquire()
{
    // Weak, so this does not keep the trees alive: when the last holder lets go they are deleted,
    // and the next call makes new ones.
    static std::weak_ptr<SoundsLibraryTrees> shared;

    auto* current = IMediaLibManager::GetManager();
    auto trees = shared.lock();

    // Rows follow the nodes of one service: a new service (a new login) gets new trees.
    if (trees == nullptr || trees->service != current)
    {
        trees.reset (new SoundsLibraryTrees());
        trees->service = current;
        shared = trees;
    }

    return trees;
}

SoundsLibraryTrees::~SoundsLibraryTrees()
{
    // Views may still show a row as their root: they let go of it first (see the panel).
    reducedRoot.reset();
    root.reset();
}

SoundsTreeViewItem* SoundsLibraryTrees::getRootItem() const
{
    return root.get();
}

SoundsTreeViewItem* SoundsLibraryTrees::getRootItemForReducedVersion() const
{
    return reducedRoot.get();
}

// Returns a row the caller must own; in the recursion addSubItem() takes it over. A null node
// gives an empty row and not null.
SoundsTreeViewItem* SoundsLibraryTrees::buildRows (KVMediaLibFile* node, bool reduced)
{
    if (node == nullptr)
    {
        auto* empty = new SoundsTreeViewItem (false, {}, false, false);
        empty->setReducedVersionEnabled (reduced);
        return empty;
    }

    auto* row = new SoundsTreeViewItem (node, false);
    row->setReducedVersionEnabled (reduced);

    const auto& sorter = SoundsTreeViewItemSorter::getCurrentTreeSorter (reduced);
    for (auto* child : contentOf (node))
    {
        if (child == nullptr)
            continue;
        auto* childRow = buildRows (child, reduced);
        // Each child goes to its sorted place among those already in: by name, c, a, b go in at 0,
        // 0 and 1.
        row->addSubItem (childRow, findSortedInsertIndex (*row, childRow, sorter));
    }

    return row;
}

void SoundsLibraryTrees::refresh()
{
    // Trees of a replaced service stay as they are, since their rows follow the old service's
    // nodes.
    if (service == nullptr || service != IMediaLibManager::GetManager())
        return;

    const auto roots = service->getMediaLib (true, true);
    // An empty answer leaves the rows alone; going on would remove the library's roots and keep
    // just the favourites.
    if (roots.isEmpty())
        return;

    if (root == nullptr)
    {
        root = std::make_unique<SoundsTreeViewItem> (true, "rootItem", false, false);
        root->addSubItem (new SoundsTreeViewItem (KVMediaLibFile::favoritesFile, false));
    }

    // Roots the library no longer has leave; new roots are appended in the library's order.
    for (int i = root->getNumSubItems(); --i >= 0;)
        if (auto* row = rowAt (root.get(), i); row != nullptr && row->getFile() != KVMediaLibFile::favoritesFile
                                               && ! roots.contains (row->getFile()))
            root->removeSubItem (i, true);

    for (auto* node : roots)
    {
        // A root that already has a row is left as it is here, subrows included.
        bool shown = false;
        for (int i = 0; i < root->getNumSubItems() && ! shown; ++i)
            if (auto* row = rowAt (root.get(), i))
                shown = row->getFile() == node;
        if (! shown && node != nullptr)
            root->addSubItem (buildRows (node, false));
    }

    refreshReduced (roots);
    root->treeHasChanged();
}

void SoundsLibraryTrees::refreshReduced (const juce::Array<KVMediaLibFile*>& roots)
{
    // The popup lists files only: no folders, no instruments' parts and no ".sound" files.
    juce::Array<KVMediaLibFile*> files;
    std::function<void (KVMediaLibFile*)> collect = [&] (KVMediaLibFile* node)
    {
        for (auto* child : contentOf (node))
        {
            if (child == nullptr)
                continue;
            if (child->isFolder())
                collect (child);
            else if (! child->GetItemAsFile (false).hasFileExtension (".sound") && ! node->isInstrument())
                files.add (child);
        }
    };
    for (auto* node : roots)
        if (node != nullptr)
            collect (node);

    if (reducedRoot == nullptr)
    {
        reducedRoot = std::make_unique<SoundsTreeViewItem> (true, "rootItemReduced", false, false);
        reducedRoot->setReducedVersionEnabled (true);
    }

    std::set<KVMediaLibFile*> listed;
    // Backwards, because a removal shifts the rows after it. Rows that stay are noted in the set,
    // so the loop below does not add them again.
    for (int i = reducedRoot->getNumSubItems(); --i >= 0;)
    {
        auto* row = rowAt (reducedRoot.get(), i);
        if (row == nullptr || ! files.contains (row->getFile()))
            reducedRoot->removeSubItem (i, true);
        else
            listed.insert (row->getFile());
    }

    const auto& sorter = SoundsTreeViewItemSorter::getCurrentTreeSorter (true);
    for (auto* file : files)
    {
        // The insert fails for a file that has a row or came up twice: with A listed, files A, B,
        // B add one row.
        if (! listed.insert (file).second)
            continue;
        auto* row = new SoundsTreeViewItem (file, false);
        row->setReducedVersionEnabled (true);
        reducedRoot->addSubItem (row, findSortedInsertIndex (*reducedRoot, row, sorter));
    }

    reducedRoot->treeHasChanged();
}
