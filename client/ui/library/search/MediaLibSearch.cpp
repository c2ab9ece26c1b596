/*
 * Decides which library rows show under a filter and stores the result in their visible flags. A
 * MediaLibFilterPass is built from a root row, then run, then applied: the constructor flattens
 * the tree into entries linked by index, run works on that copy, and apply writes the marks to the
 * rows still alive. Two separate functions mark favourites directly on the rows and gather the tag
 * ids of the visible ones.
 */
#include "client/ui/library/search/MediaLibSearch.h"

#include "client/model/records/KVMediaLibTag.h"
#include "client/library/MediaLibManager.h"

// All tests have to pass, and the first failure ends the check.
bool isMatchMediaLibFile (KVMediaLibFile* item, const MediaLibFilterModel& model)
{
    if (item == nullptr)
        return false;

    // Names, ratings, tempos and tag lists change under the library lock.
    const juce::ScopedLock lock (MediaLibManager::getLibraryLock());

    if (model.favouritesOnly && ! item->isFaved())
        return false;
    // An empty search text is contained in every name, so it rules nothing out.
    if (! item->getName (false).containsIgnoreCase (model.text))
        return false;
    if (! item->isMatchRating (model.rating, model.exactRating))
        return false;
    if (! item->isMatchTempo ((int) model.tempoLow, (int) model.tempoHigh))
        return false;
    return item->isMatchTags (model.tags);
}

//==============================================================================
MediaLibFilterPass::MediaLibFilterPass (SoundsTreeViewItem* root)
{
    if (root != nullptr)
        copy (root, -1);
}

// Adds the row before its children, so entry 0 is the root and a parent's index is lower than
// those of its children.
void MediaLibFilterPass::copy (SoundsTreeViewItem* row, int parent)
{
    const int index = (int) entries.size();
    Entry entry;
    entry.row = row;
    // Kept beside the weak reference so that verdictOf can compare addresses without touching the
    // row.
    entry.rowAddress = row;
    entry.node = row->getFile();
    entry.parent = parent;
    // Starts from the current state, which entries that the pass skips will keep.
    entry.marked = row->visible;
    entries.push_back (entry);

    // Looked up by index because push_back can move the entries; a reference held across the
    // recursion could dangle.
    if (parent >= 0)
        entries[(size_t) parent].children.push_back (index);

    for (int i = 0; i < row->getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)))
            copy (child, index);
}

// The root is only the starting point: its own item is not tested, though a match below it can
// mark it.
void MediaLibFilterPass::run (MediaLibFilterModel& model, bool reduced)
{
    if (! entries.empty())
        filter (0, model, reduced);
}

void MediaLibFilterPass::mark (int index, bool withAncestors)
{
    auto& entry = entries[(size_t) index];
    entry.marked = true;
    entry.resetOpenness = true;

    if (! withAncestors)
        return;

    // Up to the first ancestor that shows already.
    for (int up = entry.parent; up >= 0; up = entries[(size_t) up].parent)
    {
        auto& ancestor = entries[(size_t) up];
        // Below the root, a folder gets its verdict before its children are filtered. A mark met
        // on the way up therefore belongs to this pass, and the folders above it are marked too.
        if (ancestor.marked)
            break;
        ancestor.marked = true;
        ancestor.resetOpenness = true;
    }
}

bool MediaLibFilterPass::passesRootFilters (KVMediaLibFile* file, const MediaLibFilterModel& model) const
{
    const auto flags = model.listFlags;
    const auto any = MediaLibFilterModel::factory | MediaLibFilterModel::personal
                   | MediaLibFilterModel::shared | MediaLibFilterModel::favorites;
    auto path = file->getDefaultPath();
    if (path.isEmpty())
        path = file->getPath();

    // The source bits are alternatives, so one hit is enough. With factory and shared set (16 + 64
    // = 80), a path containing either "Factory" or "Shared" passes; with none of the four bits
    // set, this test is skipped.
    if ((flags & any) != 0)
    {
        const bool passes = ((flags & MediaLibFilterModel::factory) != 0 && path.contains ("Factory"))
                         || ((flags & MediaLibFilterModel::personal) != 0 && path.contains ("Personal"))
                         || ((flags & MediaLibFilterModel::shared) != 0 && path.contains ("Shared"))
                         || ((flags & MediaLibFilterModel::favorites) != 0 && file->isFaved());
        if (! passes)
            return false;
    }

    static const char* const mainTypeFolders[] = { "Audio loops", "Drum samples", "Instruments", "Kits" };
    // Main types count from 1, so 1 picks "Audio loops" at index 0. Values outside 1 to 4 set no
    // limit.
    if (model.mainType >= 1 && model.mainType <= 4)
        return path.contains (mainTypeFolders[model.mainType - 1]);

    return true;
}

void MediaLibFilterPass::filter (int parent, MediaLibFilterModel& model, bool reduced)
{
    const bool localOnly = (model.listFlags & MediaLibFilterModel::localOnly) != 0;
    const bool cloudOnly = (model.listFlags & MediaLibFilterModel::cloudOnly) != 0;

    for (int index : entries[(size_t) parent].children)
    {
        auto* node = entries[(size_t) index].node;
        if (node == nullptr)
            continue;   // keeps its mark; nothing below it is looked at

        if (node->isFolder())
        {
            if (localOnly && ! node->isLocal())
            {
                entries[(size_t) index].marked = false;
                // The subtree is not filtered, so the entries below keep the marks they were
                // copied with.
                continue;
            }

            const bool matched = isMatchMediaLibFile (node, model);
            if (matched)
                mark (index, true);
            else
                entries[(size_t) index].marked = false;

            // Saved and restored around the recursion so that this folder's result does not reach
            // its siblings.
            const bool before = model.folderMatched;
            // Only the nearest folder counts: an unmatched folder inside a matched one sets this
            // to false, and its items are then tested one by one.
            model.folderMatched = matched;
            filter (index, model, reduced);
            model.folderMatched = before;
            continue;
        }

        // With either bit set, an item does not inherit its folder's match and must pass its own
        // tests. If both bits are set, localOnly wins: local items go on and the others are
        // unmarked.
        if (localOnly || cloudOnly)
        {
            const bool local = node->isLocal();
            if ((localOnly && ! local) || (! localOnly && local))
            {
                entries[(size_t) index].marked = false;
                continue;
            }
        }
        else if (model.folderMatched)
        {
            // The matched folder was marked together with its ancestors before its children were
            // reached, so no walk up is needed.
            mark (index, false);
            continue;
        }

        if (reduced && ! passesRootFilters (node, model))
        {
            entries[(size_t) index].marked = false;
            continue;
        }

        if (isMatchMediaLibFile (node, model))
            mark (index, true);
        else
            entries[(size_t) index].marked = false;
    }
}

void MediaLibFilterPass::apply()
{
    for (auto& entry : entries)
        if (auto* row = entry.row.get())
        {
            row->visible = entry.marked;
            // Set only for entries that mark() touched; the other rows keep their openness.
            if (entry.resetOpenness)
                row->setOpenness (KVTreeViewItem::opennessDefault, false);
        }
}

// Linear search by address; a row that is not in the copy gives false.
bool MediaLibFilterPass::verdictOf (const SoundsTreeViewItem* row) const
{
    for (auto& entry : entries)
        if (entry.rowAddress == row)
            return entry.marked;
    return false;
}

//==============================================================================
namespace
{
    void markFavouritesBelow (SoundsTreeViewItem* row, std::vector<SoundsTreeViewItem*>& ancestors)
    {
        auto* node = row->getFile();
        if (node != nullptr && node->isFaved())
        {
            row->visible = true;
            // ancestors holds the path from the starting row down to the parent, so the reverse
            // walk begins at the parent. It stops at the first visible row, since those above it
            // were made visible along with it.
            for (auto it = ancestors.rbegin(); it != ancestors.rend() && ! (*it)->visible; ++it)
            {
                (*it)->visible = true;
                (*it)->setOpenness (KVTreeViewItem::opennessDefault, false);
            }
        }
        else
        {
            // Cleared before the children are visited, so a favourite further down can turn it on
            // again.
            row->visible = false;
        }

        ancestors.push_back (row);
        for (int i = 0; i < row->getNumSubItems(); ++i)
            if (auto* child = dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)))
                markFavouritesBelow (child, ancestors);
        // Undoes the push above so that the next sibling sees only its own ancestors.
        ancestors.pop_back();
    }
}

void markFavourites (SoundsTreeViewItem* row)
{
    std::vector<SoundsTreeViewItem*> ancestors;
    if (row != nullptr)
        markFavouritesBelow (row, ancestors);
}

// A hidden row ends its whole branch. The null test also covers children of another type, for
// which the cast below gives null.
void collectUsedTags (SoundsTreeViewItem* row, std::set<int>& ids)
{
    if (row == nullptr || ! row->isVisible())
        return;

    // An item without a positive id adds no tags, but its children are still walked.
    if (auto* node = row->getFile(); node != nullptr && node->getOfflineID() > 0)
    {
        // Held only while this item's tags are read and released before the recursion.
        const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
        for (auto* tag : node->getTags())
            if (tag != nullptr)
                ids.insert (tag->getIdent());
    }

    for (int i = 0; i < row->getNumSubItems(); ++i)
        collectUsedTags (dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (i)), ids);
}
