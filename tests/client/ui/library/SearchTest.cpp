// The library search: the filter pass as a table of cases over real library rows, the
// search thread's debounce and hand-over to the message thread, and the sort and location
// changes of the header's box.

#include "PanelFixture.h"

#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/library/search/MediaLibSearch.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SearchTestFile
{

using kvtest::PanelFixture;
using kvtest::pumpUntil;

namespace
{
    struct FilterCase
    {
        const char* what;
        std::function<void (MediaLibFilterModel&, MediaLibManager&)> setUp;
        bool reduced;
        juce::StringArray shown, hidden;
    };
}

TEST_F (PanelFixture, FilterPassMarksRowsAsTheModelSays)
{
    serveLibrary();   // replaced below by the panel's own library
    session.service.on ("GET", "/api/media", FakeReply::json (panelLibraryJson()));
    session.service.on ("GET", "/api/media/tags", FakeReply::json (panelTagsJson()));
    service()->syncMediaLibWithServer();

    auto trees = SoundsLibraryTrees::acquire();
    trees->refresh();
    ASSERT_NE (trees->getRootItem(), nullptr);

    auto findIn = [&] (SoundsTreeViewItem* top, const juce::String& name)
    {
        std::function<SoundsTreeViewItem* (SoundsTreeViewItem*)> walk = [&] (SoundsTreeViewItem* r) -> SoundsTreeViewItem*
        {
            if (r->getName() == name)
                return r;
            for (int i = 0; i < r->getNumSubItems(); ++i)
                if (auto* f = walk (dynamic_cast<SoundsTreeViewItem*> (r->getSubItem (i))))
                    return f;
            return nullptr;
        };
        return walk (top);
    };
    auto find = [&] (const juce::String& name) { return findIn (trees->getRootItem(), name); };

    // "Kick Hard.wav" and "crash.wav" exist on disk, the others only in the cloud.
    for (auto* name : { "Kick Hard.wav", "crash.wav" })
    {
        auto file = find (name)->getFile()->GetItemAsFile (false);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("RIFF"));
    }

    const std::vector<FilterCase> cases {
        { "text in any case", [] (MediaLibFilterModel& m, MediaLibManager&) { m.text = "KICK"; }, false,
          { "Kick Hard.wav", "Loop kick 90.wav", "kick.wav", "Drums", "Personal" }, { "snare.wav", "Bob pad.wav", "crash.wav" } },
        { "a matched folder shows its own files, not those of its sub-folders",
          [] (MediaLibFilterModel& m, MediaLibManager&) { m.text = "drums"; }, false,
          { "Drums", "Kick Hard.wav", "snare.wav" }, { "crash.wav", "Old", "Loop kick 90.wav", "Drum samples", "kick.wav" } },
        { "cloud only: files of a matched folder must match by themselves",
          [] (MediaLibFilterModel& m, MediaLibManager&) { m.text = "drums"; m.listFlags = MediaLibFilterModel::cloudOnly; }, false,
          { "Drums" }, { "Kick Hard.wav", "snare.wav" } },
        { "local only", [] (MediaLibFilterModel& m, MediaLibManager&) { m.listFlags = MediaLibFilterModel::localOnly; }, false,
          { "Kick Hard.wav", "crash.wav" }, { "snare.wav", "Loop kick 90.wav", "Bob pad.wav" } },
        { "two tags: items carrying both",
          [] (MediaLibFilterModel& m, MediaLibManager& s) { m.tags = { s.accessTagByID (1), s.accessTagByID (2) }; }, false,
          { "Kick Hard.wav" }, { "snare.wav", "Loop kick 90.wav", "Bob pad.wav" } },
        { "rating 3 or more", [] (MediaLibFilterModel& m, MediaLibManager&) { m.rating = 3; }, false,
          { "Kick Hard.wav", "snare.wav", "crash.wav", "Loop kick 90.wav" }, { "Bob pad.wav", "kick.wav" } },
        { "rating exactly 3", [] (MediaLibFilterModel& m, MediaLibManager&) { m.rating = 3; m.exactRating = true; }, false,
          { "snare.wav" }, { "Kick Hard.wav", "crash.wav", "Loop kick 90.wav" } },
        { "tempo 90 to 120", [] (MediaLibFilterModel& m, MediaLibManager&) { m.tempoLow = 90; m.tempoHigh = 120; }, false,
          { "Kick Hard.wav", "snare.wav" }, { "Loop kick 90.wav", "crash.wav" } },
        { "favourites only", [] (MediaLibFilterModel& m, MediaLibManager&) { m.favouritesOnly = true; }, false,
          { "Loop kick 90.wav", "kick.wav" }, { "Kick Hard.wav", "snare.wav" } },
        { "reduced: Factory and Favorites",
          [] (MediaLibFilterModel& m, MediaLibManager&) { m.listFlags = MediaLibFilterModel::factory | MediaLibFilterModel::favorites; }, true,
          { "kick.wav", "Loop kick 90.wav" }, { "Kick Hard.wav", "snare.wav", "Bob pad.wav" } },
        { "reduced: main type drum samples", [] (MediaLibFilterModel& m, MediaLibManager&) { m.mainType = 2; }, true,
          { "kick.wav" }, { "Kick Hard.wav", "Loop kick 90.wav" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MediaLibFilterModel model;
        c.setUp (model, *service());

        // The reduced variant filters the popup's flat list of files.
        auto* top = c.reduced ? trees->getRootItemForReducedVersion() : trees->getRootItem();
        MediaLibFilterPass pass (top);
        pass.run (model, c.reduced);

        // A row shows when it and every row above it are marked.
        auto shows = [&] (const juce::String& name)
        {
            auto* r = findIn (top, name);
            EXPECT_NE (r, nullptr) << name;
            for (; r != nullptr && r != top; r = r->getParentItem())
                if (! pass.verdictOf (r))
                    return false;
            return r == top;
        };
        for (auto& name : c.shown)
            EXPECT_TRUE (shows (name)) << name;
        for (auto& name : c.hidden)
            EXPECT_FALSE (shows (name)) << name;
        EXPECT_FALSE (model.folderMatched);
    }

    // A pass applied later leaves rows that left the tree meanwhile alone.
    MediaLibFilterPass pass (trees->getRootItem());
    MediaLibFilterModel model;
    model.text = "snare";
    pass.run (model, false);
    find ("Drums")->removeSubItem (find ("snare.wav"), true);
    pass.apply();
    EXPECT_FALSE (find ("Kick Hard.wav")->visible);
    EXPECT_TRUE (find ("Drums")->visible);
}

TEST_F (PanelFixture, TypingSearchesOnTheSearchThreadAfterTheDelay)
{
    openTab (false);
    show ("Personal");

    // The field tells its listeners on the next message; what the panel did is read as they
    // have been told (the field's own callback comes after them). A look later could miss the
    // pass: on a slow machine the framework's queue may deliver the whole pass, delay and all,
    // before the loop returns.
    auto& field = header().getSearchField();
    bool told = false, runningAsTold = false, appliedAsTold = true;
    field.onTextChange = [&]
    {
        told = true;
        runningAsTold = panel().isSearchRunning();
        appliedAsTold = panel().isFilterApplied();
    };
    field.setText ("SNARE", true);
    ASSERT_TRUE (pumpUntil ([&] { return told; }, 5000));
    field.onTextChange = nullptr;
    EXPECT_TRUE (runningAsTold);
    EXPECT_FALSE (appliedAsTold);

    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning(); }, 10000));
    EXPECT_TRUE (panel().isFilterApplied());
    EXPECT_FALSE (tree().isIgnoringFilter());
    EXPECT_TRUE (tree().areItemsOpenByDefault());
    EXPECT_TRUE (row ("snare.wav")->visible);
    EXPECT_FALSE (row ("Kick Hard.wav")->visible);
    EXPECT_FALSE (row ("Loop kick 90.wav")->visible);

    // Clearing the text brings back the whole folder, closed.
    field.setText ({}, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning() && ! panel().isFilterApplied(); }, 10000));
    EXPECT_TRUE (tree().isIgnoringFilter());
    EXPECT_FALSE (tree().areItemsOpenByDefault());

    // In the favourites view it brings back the favourites view.
    tab->sideButtonClicked (4);
    field.setText ("loop", true);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning() && panel().isFilterApplied(); }, 10000));
    field.setText ({}, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning() && ! panel().isFilterApplied(); }, 10000));
    EXPECT_TRUE (panel().isFavouritesMode());
    EXPECT_TRUE (tree().isFlatMode());
    EXPECT_FALSE (tree().isIgnoringFilter());
    EXPECT_TRUE (row ("kick.wav")->visible);
    EXPECT_FALSE (row ("snare.wav")->visible);
}

TEST_F (PanelFixture, RequestsDuringARunAreNotLost)
{
    openTab (false);
    show ("Personal");

    // Many requests while passes run: the last state always wins.
    auto& field = header().getSearchField();
    for (auto* text : { "k", "ki", "kic", "snare" })
    {
        field.setText (text, true);
        panel().tagsAndOptionsChanged();
    }
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning(); }, 10000));
    EXPECT_TRUE (row ("snare.wav")->visible);
    EXPECT_FALSE (row ("Kick Hard.wav")->visible);
}

TEST_F (PanelFixture, TempoRangeAtItsEndsIsNoFilter)
{
    openTab (false);
    show ("Personal");

    auto& bar = header().getTagsPanel().intervalPanel.getBar();
    bar.setValues (40, 300);
    panel().tagsAndOptionsChanged();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning(); }, 10000));
    EXPECT_FALSE (panel().isFilterApplied());

    bar.setValues (90, 120);
    panel().tagsAndOptionsChanged();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning(); }, 10000));
    EXPECT_TRUE (panel().isFilterApplied());
    EXPECT_TRUE (row ("snare.wav")->visible);
    EXPECT_FALSE (row ("Loop kick 90.wav")->visible);
}

TEST_F (PanelFixture, SortOrderChangesWithoutAPassAndLocationRunsOne)
{
    openTab (false);
    show ("Drums");
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning(); }, 10000));
    auto* drums = tree().getRootItem();
    ASSERT_EQ (drums->getNumSubItems(), 3);
    EXPECT_EQ (dynamic_cast<SoundsTreeViewItem*> (drums->getSubItem (0))->getName(), "Kick Hard.wav");

    // "Size": the larger first.
    auto& box = header().getSortComboBox();
    KVMulticheckedComboBox::popupMenuFinishedCallback (KVSoundLibraryHeaderBar::sortBySize, &box);
    ASSERT_TRUE (pumpUntil ([this] { return panel().getListFlags() == 256; }, 3000));
    EXPECT_EQ (dynamic_cast<SoundsTreeViewItem*> (drums->getSubItem (0))->getName(), "snare.wav");
    EXPECT_FALSE (panel().isSearchRunning());
    EXPECT_FALSE (panel().isFilterApplied());

    KVMulticheckedComboBox::popupMenuFinishedCallback (KVSoundLibraryHeaderBar::localOnly, &box);
    ASSERT_TRUE (pumpUntil ([this] { return panel().getListFlags() == 260 && ! panel().isSearchRunning() && panel().isFilterApplied(); }, 10000));

    SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorterByName::sorterByName, false);
}

} // namespace SearchTestFile
