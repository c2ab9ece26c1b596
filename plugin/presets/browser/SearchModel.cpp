/*
 * Decides which records the list shows and in what order. filter() runs matches() on the
 * candidates and returns the hits in their existing order, while sort() rearranges a list in
 * place.
 */
#include "plugin/presets/browser/SearchModel.h"

#include <algorithm>

// The cloud flag comes before the local one; both are bools, so swapped arguments would still
// compile.
SearchModel::SearchModel (const juce::String& text, const juce::Array<KVMediaLibTag*>& tagList, int minimumRating,
                          bool cloud, bool local)
    : searchText (text), tags (tagList), minRating (minimumRating), localOnly (local), cloudOnly (cloud)
{
}

bool SearchModel::matches (const PresetFile& record) const
{
    // A record counts as local when its file exists on disk. If both flags are set, local wins and
    // the cloud flag is not looked at.
    if (localOnly)
    {
        if (! record.GetItemAsFile (false).existsAsFile())
            return false;
    }
    else if (cloudOnly && record.GetItemAsFile (false).existsAsFile())
    {
        return false;
    }

    return record.getName (false).containsIgnoreCase (searchText)
        && record.isMatchTags (tags)
        && record.isMatchRating (minRating, false);
}

PresetsTracker::Records SearchModel::filter (const PresetsTracker::Records& candidates, const SearchModel* model)
{
    // Without a model the candidates pass unchanged, null entries included; with one, null entries
    // are dropped.
    if (model == nullptr)
        return candidates;

    PresetsTracker::Records shown;
    for (const auto& record : candidates)
        if (record != nullptr && model->matches (*record))
            shown.push_back (record);
    return shown;
}

void SearchModel::sort (PresetsTracker::Records& records, int order)
{
    const auto by = [&records] (auto sorter)
    {
        // std::sort is not stable, so records that compare as equal may change places.
        std::sort (records.begin(), records.end(), [sorter] (const PresetsTracker::Record& a, const PresetsTracker::Record& b)
        {
            return sorter.compareElements (a.get(), b.get()) < 0;
        });
    };

    switch (order)
    {
        case byName:    by (KVMediaLibFile::SorterByName()); break;
        case byRating:  by (KVMediaLibFile::SorterByRating()); break;
        case bySize:    by (KVMediaLibFile::SorterBySize()); break;
        case byDate:    by (KVMediaLibFile::SorterByDate()); break;
        default:        break;
    }
}
