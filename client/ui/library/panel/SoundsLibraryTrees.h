#pragma once

#include "client/ui/library/rows/SoundsTreeViewItem.h"

#include <memory>

class IMediaLibManager;

/**
    The two trees of library rows that the sound-library views show: the full tree (root
    "rootItem", the "Favorites" pseudo-folder first, then one row per root of the library with
    all its rows below) and the reduced list of the status-bar popup (root "rootItemReduced",
    every file that is no instrument part or ".sound" file, in the reduced layout).

    The media-library service keeps the nodes; these rows follow them through their listener
    calls. The trees are shared by every panel that holds them and go with the last one,
    always before the service whose nodes they show. Message thread only.
*/
class SoundsLibraryTrees
{
public:
    /** The trees for the current service, made on first use. */
    static std::shared_ptr<SoundsLibraryTrees> acquire();

    ~SoundsLibraryTrees();

    /** The root of the full tree; null before the library has any root. */
    SoundsTreeViewItem* getRootItem() const;
    /** The root of the reduced list; null before the library has any root. */
    SoundsTreeViewItem* getRootItemForReducedVersion() const;

    /** Brings both trees in line with the service's roots: rows for roots and files that
        have none yet; rows of nodes that left the library are taken out. */
    void refresh();

    /** A new row for the node with rows for all its sub-nodes, each level sorted by the
        current sorter of the layout. A null node gives a row without node or sub-rows. */
    static SoundsTreeViewItem* buildRows (KVMediaLibFile* node, bool reduced);

private:
    SoundsLibraryTrees() = default;
    void refreshReduced (const juce::Array<KVMediaLibFile*>& roots);

    IMediaLibManager* service = nullptr;
    std::unique_ptr<SoundsTreeViewItem> root, reducedRoot;

    JUCE_DECLARE_NON_COPYABLE (SoundsLibraryTrees)
};
