#pragma once

// The preset browser's filter: a search text, tags, a minimum rating and the local/cloud
// choice, shared by the list panel that makes it and the tree of rows that applies it. Also
// the four sort orders of the rows.

#include "plugin/presets/PresetsTracker.h"

#include <juce_core/juce_core.h>

class SearchModel : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SearchModel>;

    /** The panel's sort orders. */
    enum SortOrder { byName = 1, byRating = 2, bySize = 3, byDate = 4 };

    SearchModel (const juce::String& text, const juce::Array<KVMediaLibTag*>& tags, int minimumRating,
                 bool cloudOnly, bool localOnly);

    /** Local only: the record's file is on disk; else cloud only: it is not. The name holds
        the text (ignoring case), every tag is bound to the record, the rating reaches the
        minimum. */
    bool matches (const PresetFile& record) const;

    /** The candidates that match, in their order; all of them without a model. */
    static PresetsTracker::Records filter (const PresetsTracker::Records& candidates, const SearchModel* model);

    /** Name ascending ignoring case; rating or size descending, ties by name; date text
        descending. Any other order leaves the records as they are. */
    static void sort (PresetsTracker::Records& records, int order);

    const juce::String searchText;
    const juce::Array<KVMediaLibTag*> tags;   // not owned: the catalogue keeps its tags
    const int minRating;
    const bool localOnly, cloudOnly;
};
