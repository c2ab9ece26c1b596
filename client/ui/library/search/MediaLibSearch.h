#pragma once

#include "client/ui/library/rows/SoundsTreeViewItem.h"

#include <set>
#include <vector>

class KVMediaLibTag;

/** What one filter pass of the library panel asks of an item. */
struct MediaLibFilterModel
{
    /** Bits of `listFlags`: the ids of the header's sort and filter box. */
    enum Flags : juce::int64
    {
        localOnly = 4, cloudOnly = 8, factory = 16, personal = 32, shared = 64, favorites = 128
    };

    bool favouritesOnly = false;
    juce::String text;
    juce::Array<KVMediaLibTag*> tags;
    int rating = 0;
    bool exactRating = false;
    juce::int64 tempoLow = 0, tempoHigh = 0;
    juce::int64 listFlags = 0;
    bool folderMatched = false;
    int mainType = 0;
};

/** Whether the item passes the model's favourite, text, rating, tempo and tag tests. */
bool isMatchMediaLibFile (KVMediaLibFile* item, const MediaLibFilterModel& model);

/**
    One filter pass over the rows a library panel shows.

    The rows change only on the message thread, so the pass works on a copy of the tree's
    shape: the copy is taken on the message thread (or under its lock), the verdicts are
    worked out from the library's nodes on any thread, and the marks and openness are written
    back on the message thread again. Rows that left the tree meanwhile are skipped; rows that
    came meanwhile keep their marks until the next pass.
*/
class MediaLibFilterPass
{
public:
    /** Copies the tree below the root (message thread). */
    explicit MediaLibFilterPass (SoundsTreeViewItem* root);

    /** Works out every row's mark; `reduced` adds the root filters and the main type. */
    void run (MediaLibFilterModel& model, bool reduced);

    /** Writes the marks, and resets the openness of the matched rows (message thread). */
    void apply();

    /** The mark the pass gives the row (for rows of the copy). */
    bool verdictOf (const SoundsTreeViewItem* row) const;

private:
    struct Entry
    {
        juce::WeakReference<SoundsTreeViewItem> row;
        const SoundsTreeViewItem* rowAddress = nullptr;
        KVMediaLibFile* node = nullptr;
        int parent = -1;
        std::vector<int> children;
        bool marked = true;
        bool resetOpenness = false;
    };

    void copy (SoundsTreeViewItem* row, int parent);
    void filter (int parent, MediaLibFilterModel& model, bool reduced);
    void mark (int index, bool withAncestors);
    bool passesRootFilters (KVMediaLibFile* file, const MediaLibFilterModel& model) const;

    std::vector<Entry> entries;
};

/** Marks the favourite items' rows and their ancestors, unmarks the others; the newly marked
    ancestors get the tree's default openness (message thread). */
void markFavourites (SoundsTreeViewItem* row);

/** The ids of the tags bound to the items of the rows that show under the current marks,
    starting at the row; rows without a stored id give none (message thread). */
void collectUsedTags (SoundsTreeViewItem* row, std::set<int>& ids);
