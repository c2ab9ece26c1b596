// The preset browser's tree on a real catalogue: which records a reload lists for each content
// kind, mode and filter, the four sorts (moving the rows, not rebuilding them), the extended
// form, and the cursor keys left to the panel.

#include "BrowserRows.h"
#include "support/plugin/TagFixtures.h"

#include <optional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetTreeViewTestFile
{

namespace
{
    using namespace rows;

    // Fixture for the tree tests: the two tags and the plug-in description have to exist before a
    // test adds records, because the records refer to them by tag id and by plug-in name.
    struct TreeFixture : public RowsFixture
    {
        TreeFixture()
        {
            // Ids 1 and 2 are the ones the records below carry in their tag lists, and the
            // filter's tags use them again. Changing an id here breaks that match.
            PresetsTracker::getInstance()->addTagOrUpdate (KVMediaLibTag (1, "Genre", "Pad", 0));
            PresetsTracker::getInstance()->addTagOrUpdate (KVMediaLibTag (2, "Genre", "Lead", 0));
            // Plug-in presets are matched on this name, so it has to equal the "Synth A" written
            // in the records. A record of "Synth B" must stay out of the list.
            synthA.name = "Synth A";
        }

        juce::PluginDescription synthA;
    };
}

TEST_F (TreeFixture, AReloadListsTheRecordsOfTheKindAndModeThatPassTheFilter)
{
    // The columns that decide a case are the path, id, owner, rating, the flag for a file on this
    // machine, the plug-in name and the tag ids. Owner 9 stands for another user. Gamma has the
    // highest rating, 5, yet appears in no expected list because its plug-in is "Synth B".
    add ({
        { "Plugin Presets/alpha.preset", 11, userId, 3, 10, {}, true, false, false, "Synth A", { 1 } },
        { "Plugin Presets/beta.preset", 12, userId, 1, 10, {}, false, false, false, "Synth A", { 1, 2 } },
        { "Plugin Presets/gamma.preset", 13, userId, 5, 10, {}, true, false, false, "Synth B", {} },
        { "Plugin Presets/delta.preset", 14, 9, 4, 10, {}, true, false, false, "Synth A", {} },
        { "Channel Presets/chain one.kgraph", 21, userId, 0, 10, {}, true },
        { "Channel Presets/chain two.kgraph", 22, 9, 0, 10, {}, false },
        { "Instruments/Piano.sound", 31, userId, 4, 10, {}, true },
        { "Instruments/Organ.sound", 32, userId, 2, 10, {}, false },
        { "Instruments/Bass.sound", 33, 9, 0, 10, {}, true },
        { "Factory/Instruments/Strings.sound", 34, 1, 0, 10, {}, true },
    });

    // The filter takes tag pointers, so the set is declared before the cases that hold them and
    // outlives them.
    kvtest::TagSet tags;
    auto* pad = tags.add (1, "Genre", "Pad");
    auto* lead = tags.add (2, "Genre", "Lead");

    // The members follow the argument order of the SearchModel constructor, with cloudOnly before
    // localOnly: the pair "false, true" means files on this machine.
    struct Filter { juce::String text; juce::Array<KVMediaLibTag*> tags; int minRating; bool cloudOnly, localOnly; };
    struct Case
    {
        const char* what;
        PresetsTracker::TypeOfContent content;
        PresetsTracker::PresetOwnership mode;
        // False passes a null description. Plug-in presets then list nothing, while the other
        // kinds are listed without one.
        bool withDescription;
        // Empty means that no model is passed at all, which is a different input from a model
        // whose fields are all at their defaults.
        std::optional<Filter> filter;
        juce::StringArray expected;
    };

    // Each case names the rows in their shown order. With a minimum rating of 2, alpha (3) stays
    // and beta (1) goes. With both tags, alpha goes because it has tag 1 but not tag 2. Organ
    // comes before Piano although Piano was added first. The last case casts a number outside the
    // known kinds and expects an empty list.
    const Case cases[] = {
        { "own presets of the plug-in", PresetsTracker::pluginPresets, PresetsTracker::own, true, {}, { "alpha.preset", "beta.preset" } },
        { "presets others shared", PresetsTracker::pluginPresets, PresetsTracker::others, true, {}, { "delta.preset" } },
        { "no plug-in, no presets", PresetsTracker::pluginPresets, PresetsTracker::own, false, {}, {} },
        { "local only drops a missing file", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { {}, {}, 0, false, true }, { "alpha.preset" } },
        { "cloud only keeps only missing files", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { {}, {}, 0, true, false }, { "beta.preset" } },
        { "search text ignores case", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { "ALP", {}, 0, false, false }, { "alpha.preset" } },
        { "every tag must be bound", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { {}, { pad, lead }, 0, false, false }, { "beta.preset" } },
        { "one tag", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { {}, { pad }, 0, false, false }, { "alpha.preset", "beta.preset" } },
        { "minimum rating", PresetsTracker::pluginPresets, PresetsTracker::own, true, Filter { {}, {}, 2, false, false }, { "alpha.preset" } },
        { "own instruments", PresetsTracker::instruments, PresetsTracker::own, false, {}, { "Organ.sound", "Piano.sound" } },
        { "own instruments on disk", PresetsTracker::instruments, PresetsTracker::own, false, Filter { {}, {}, 0, false, true }, { "Piano.sound" } },
        { "factory instruments", PresetsTracker::instruments, PresetsTracker::factory, false, {}, { "Strings.sound" } },
        { "instruments of others", PresetsTracker::instruments, PresetsTracker::others, false, {}, { "Bass.sound" } },
        { "own channel presets", PresetsTracker::channelPresets, PresetsTracker::own, false, {}, { "chain one.kgraph" } },
        { "channel presets of others", PresetsTracker::channelPresets, PresetsTracker::others, false, {}, { "chain two.kgraph" } },
        { "own kits without kits", PresetsTracker::kits, PresetsTracker::own, false, {}, {} },
        { "an unknown kind", (PresetsTracker::TypeOfContent) 7, PresetsTracker::own, true, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Stays null when the case has no filter, so the reload also runs without a model.
        SearchModel::Ptr model;
        if (c.filter)
            model = new SearchModel (c.filter->text, c.filter->tags, c.filter->minRating, c.filter->cloudOnly, c.filter->localOnly);

        // One tree serves all cases, so a reload also has to clear the rows of the case before it:
        // "no plug-in, no presets" follows a case that showed delta.
        tree.SetDataAndReload (nullptr, c.mode, c.content, c.withDescription ? &synthA : nullptr, model);
        EXPECT_EQ (shownNames(), c.expected) << c.what;
    }

    // The rows are built for what is shown; a reload replaces them all.
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::instruments, nullptr, nullptr);
    // Organ is the first row here. The pointer is valid until the reload below and must not be
    // used after it.
    auto* first = row (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getFile()->getName (false), "Organ.sound");
    // The title is the file name without its extension, in capitals: "Organ.sound" shows as
    // "ORGAN".
    EXPECT_EQ (first->getTitleLabel().getText(), "ORGAN");
    // A SafePointer turns null when its component is deleted. Comparing raw addresses would prove
    // less, since a new row could be created at the address of the old one.
    juce::Component::SafePointer<PresetComponent> old (first);
    tree.reload();
    EXPECT_EQ (old, nullptr);
}

TEST_F (TreeFixture, SortsOrderTheRowsAndMoveThemWithoutRebuilding)
{
    // The ties are deliberate inputs: b and A share rating 2, while b and c share size 10 and the
    // same date. The records are added out of name order, so the first sort already has something
    // to move.
    add ({
        { "Plugin Presets/b.preset", 41, userId, 2, 10, "2024-01-02 10:00", true, false, false, "Synth A" },
        { "Plugin Presets/A.preset", 42, userId, 2, 30, "2024-01-03 10:00", true, false, false, "Synth A" },
        { "Plugin Presets/c.preset", 43, userId, 5, 10, "2024-01-02 10:00", true, false, false, "Synth A" },
        { "Plugin Presets/d.preset", 44, userId, 0, 5, "2024-01-01 10:00", true, false, false, "Synth A" },
    });
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
    // Before a sort the presets stand in the order they were added. The name sort below relies on
    // this start to show a change.
    ASSERT_EQ (shownNames(), juce::StringArray ({ "b.preset", "A.preset", "c.preset", "d.preset" }));

    // Remembers which component showed which record before sorting. The pointers are compared at
    // the end to tell a moved row from a rebuilt one.
    std::map<juce::String, PresetComponent*> rowsByName;
    for (int i = 0; i < 4; ++i)
    {
        auto* r = row (i);
        // Ends the test on a missing row, before the next line would dereference it.
        ASSERT_NE (r, nullptr);
        rowsByName[r->getFile()->getName (false)] = r;
    }

    // The sorts take no arguments, so a case can hold a pointer to the member function and run it
    // on the fixture's tree.
    struct Case { const char* what; void (CPresetTreeView::*sort)(); juce::StringArray expected; };
    // Rating and size run from high to low: ratings 5, 2, 2, 0 give c, A, b, d, and sizes 30, 10,
    // 10, 5 give A, b, c, d. The size order equals the name order, but the rating sort between
    // them has moved the rows, so the size sort has to move them back.
    const Case cases[] = {
        { "name, ignoring case", &CPresetTreeView::sortByName, { "A.preset", "b.preset", "c.preset", "d.preset" } },
        { "rating, equal ratings by name", &CPresetTreeView::sortByRating, { "c.preset", "A.preset", "b.preset", "d.preset" } },
        { "size, equal sizes by name", &CPresetTreeView::sortBySize, { "A.preset", "b.preset", "c.preset", "d.preset" } },
    };

    for (const auto& c : cases)
    {
        (tree.*c.sort)();
        EXPECT_EQ (shownNames(), c.expected) << c.what;
    }

    // Date text, newest first; the two of the same date have no fixed order between them.
    tree.sortByDate();
    const auto byDate = shownNames();
    ASSERT_EQ (byDate.size(), 4);
    EXPECT_EQ (byDate[0], "A.preset");
    // The lower bound also catches a missing row, because indexOf gives -1 when the name is not
    // found.
    EXPECT_TRUE (byDate.indexOf ("b.preset") >= 1 && byDate.indexOf ("b.preset") <= 2);
    EXPECT_TRUE (byDate.indexOf ("c.preset") >= 1 && byDate.indexOf ("c.preset") <= 2);
    EXPECT_EQ (byDate[3], "d.preset");

    // The rows moved with their items: each is still the row of its record.
    for (int i = 0; i < 4; ++i)
    {
        auto* item = tree.getRowItem (i);
        // The item may have no row component until the message loop has run, so wait for it before
        // comparing.
        ASSERT_TRUE (pumpUntil ([&] { return item->getRow() != nullptr; }));
        // The lookup goes by the item's record, not by position, so it holds for whichever order b
        // and c ended in.
        EXPECT_EQ (item->getRow(), rowsByName[item->getRecord()->getName (false)]);
    }
}

TEST_F (TreeFixture, ExtendingARowMakesItsItemTallAndTheKeysOfTheCursorGoToThePanel)
{
    add ({
        { "Plugin Presets/wide.preset", 51, userId, 0, 10, {}, true, false, false, "Synth A" },
        { "Plugin Presets/next.preset", 52, userId, 0, 10, {}, true, false, false, "Synth A" },
    });
    tree.SetDataAndReload (nullptr, PresetsTracker::own, PresetsTracker::pluginPresets, &synthA, nullptr);
    auto* r = row (0);
    ASSERT_NE (r, nullptr);
    // The normal row height, to which the second extend() has to return.
    EXPECT_EQ (r->getHeight(), 20);

    // extend() is a toggle: this call opens the row and the same call further down closes it.
    r->extend();
    // The item's state and height are checked without pumping messages, as they change within the
    // call. The component's size follows later, hence the wait below.
    EXPECT_TRUE (tree.getRowItem (0)->isExtended());
    EXPECT_EQ (tree.getRowItem (0)->getItemHeight(), 120);
    // Waits for the whole layout, not just the tall row: the next row's top left corner, converted
    // to the tree's coordinates, has to move from 20 down to 120.
    ASSERT_TRUE (pumpUntil ([&] { return r->getHeight() == 120 && row (1) != nullptr && tree.getLocalPoint (row (1), juce::Point<int>()).y == 120; }));
    EXPECT_EQ (r->getTitleLabel().getHeight(), 120);

    r->extend();
    EXPECT_FALSE (tree.getRowItem (0)->isExtended());
    ASSERT_TRUE (pumpUntil ([&] { return r->getHeight() == 20; }));

    // A row of another tree changes nothing here.
    CPresetTreeView other;
    other.PresetComponentExtendedModeChanged (*r);
    // The row was closed just before, so a tree that wrongly toggled a foreign row would show up
    // here as extended.
    EXPECT_FALSE (tree.getRowItem (0)->isExtended());

    // In JUCE a false result means the key was not used and goes on to the parent component, which
    // is how the panel gets to see it.
    for (const int key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        EXPECT_FALSE (tree.keyPressed (juce::KeyPress (key))) << key;
    // Home is the counterexample: the tree still consumes it, so the override lets go of the
    // cursor keys without dropping the tree's other keys.
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
}

} // namespace PresetTreeViewTestFile
