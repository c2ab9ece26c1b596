// The preset browser's filter and sort orders on catalogue records made from link records,
// some with their file on disk: text, tags, minimum rating, local and cloud only, as one table.

#include "plugin/presets/browser/SearchModel.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BrowserSearchModelTestFile
{

namespace
{
    // Piano, pad, Bass, Arp is an insertion order that no sort by name, rating, size or date
    // gives, so a sort that did nothing would fail every row but the one for order 0.
    struct Library
    {
        Library()
        {
            tags.push_back (std::make_unique<KVMediaLibTag> (3, "genre", "House", 7));
            tags.push_back (std::make_unique<KVMediaLibTag> (4, "mood", "Dark", 7));

            // Piano and pad share rating 4, Bass and Arp share size 200, so both tie-breaks get
            // exercised. The small p in pad would put it after Piano if names were compared by
            // character code.
            add (11, "Piano.sound", 4, 300, "2024-01-02", { 3 }, true);
            add (12, "pad.sound", 4, 100, "2024-03-01", { 3, 4 }, false);
            add (13, "Bass.sound", 1, 200, "2023-12-31", {}, true);
            add (14, "Arp.sound", 0, 200, "2024-02-01", { 4 }, false);
        }

        // The tag lookup captures this, so a Library must stay where it was built for as long as
        // its records may call it.
        void add (int id, const juce::String& name, int rating, int size, const juce::String& modified,
                  std::initializer_list<int> tagIds, bool onDisk)
        {
            const auto file = folder.get().getChildFile (name);
            // Local or cloud is decided by the file on disk alone: Piano and Bass get one, pad and
            // Arp keep a path to nothing.
            if (onDisk)
                file.replaceWithText ("x");

            IpcCommon::PresetData r;
            // Zeroing first leaves the tag slots after the given ids at 0. The list must fit into
            // r.tags, as the loop below does not check.
            std::memset (&r, 0, sizeof (r));
            r.id = id;
            IpcCommon::writeText (r.path, file.getFullPathName());
            IpcCommon::writeText (r.name, name);
            IpcCommon::writeText (r.modified, modified);
            r.rating = rating;
            r.size = size;
            r.previewId = -1;
            int i = 0;
            for (const int t : tagIds)
                r.tags[i++] = t;

            records.push_back (std::make_shared<PresetFile> (r, [this] (int tagId) -> KVMediaLibTag*
            {
                for (auto& tag : tags)
                    if (tag->getIdent() == tagId)
                        return tag.get();
                return nullptr;
            }));
        }

        juce::StringArray names (const PresetsTracker::Records& list) const
        {
            juce::StringArray result;
            for (const auto& record : list)
                result.add (record->getName (false).upToFirstOccurrenceOf (".", false, false));
            return result;
        }

        // Members are destroyed in reverse order: the records go before the tags they may point
        // to, and the folder goes last.
        kvtest::TempFolder folder;
        std::vector<std::unique_ptr<KVMediaLibTag>> tags;
        PresetsTracker::Records records;
    };
}

TEST (BrowserSearchModel, FiltersKeepTheCatalogueOrderAsOneTable)
{
    Library library;
    auto* house = library.tags[0].get();
    auto* dark = library.tags[1].get();

    // The fields stand in the order of SearchModel's constructor, cloud before local; swapping the
    // two flags would still compile. In the "all together" row Piano passes each test: an i in its
    // name, the House tag, rating 4 and a file on disk. Of the others, pad has the tag and rating
    // but neither the i nor the file.
    struct Case { const char* what; juce::String text; juce::Array<KVMediaLibTag*> tags; int minRating; bool cloud, local; const char* expected; };
    const Case cases[] = {
        { "nothing",               "",    {},            0, false, false, "Piano pad Bass Arp" },
        { "text ignoring case",    "A",   {},            0, false, false, "Piano pad Bass Arp" },
        { "text",                  "pa",  {},            0, false, false, "pad" },
        { "one tag",               "",    { house },     0, false, false, "Piano pad" },
        { "every tag",             "",    { house, dark }, 0, false, false, "pad" },
        { "minimum rating",        "",    {},            1, false, false, "Piano pad Bass" },
        { "local only",            "",    {},            0, false, true,  "Piano Bass" },
        { "cloud only",            "",    {},            0, true,  false, "pad Arp" },
        { "local wins over cloud", "",    {},            0, true,  true,  "Piano Bass" },
        { "all together",          "i",   { house },     4, false, true,  "Piano" },
        { "no match",              "zzz", {},            0, false, false, "" },
    };

    for (const auto& c : cases)
    {
        const SearchModel::Ptr model (new SearchModel (c.text, c.tags, c.minRating, c.cloud, c.local));
        EXPECT_EQ (library.names (SearchModel::filter (library.records, model.get())).joinIntoString (" "), c.expected) << c.what;
    }

    // A null model means no filter, so all four records come back.
    EXPECT_EQ (SearchModel::filter (library.records, nullptr).size(), library.records.size());
}

TEST (BrowserSearchModel, TheFourSortOrders)
{
    Library library;

    // Ratings, sizes and dates run from high to low. By size that is 300, then the two of 200 as
    // Arp and Bass, then 100; by date it starts at 2024-03-01 and ends at 2023-12-31. Order 0
    // leaves the list as it was.
    struct Case { int order; const char* expected; };
    const Case cases[] = {
        { SearchModel::byName,   "Arp Bass pad Piano" },
        { SearchModel::byRating, "pad Piano Bass Arp" },   // equal ratings by name
        { SearchModel::bySize,   "Piano Arp Bass pad" },   // equal sizes by name
        { SearchModel::byDate,   "pad Arp Piano Bass" },
        { 0,                     "Piano pad Bass Arp" },
    };

    for (const auto& c : cases)
    {
        // The sort works in place, so each row needs a fresh copy; otherwise the last row would
        // see the date order left by the row before it.
        auto records = library.records;
        SearchModel::sort (records, c.order);
        EXPECT_EQ (library.names (records).joinIntoString (" "), c.expected) << c.order;
    }
}

} // namespace BrowserSearchModelTestFile
