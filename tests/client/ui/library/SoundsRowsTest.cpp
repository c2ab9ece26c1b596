// The library rows: titles, depth, ticks, sort orders, binding placeholders to nodes, keeping
// in step with the nodes, favourites and new folders.

#include "LibraryRowsFixture.h"

#include "client/ui/library/rows/SoundsTreeViewItemSorter.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SoundsRowsTestFile
{

using namespace kvtest;

namespace
{
    // Gives null when the row at that index is of another type. The callers use the result
    // unchecked, so they pass an index that exists.
    SoundsTreeViewItem* sub (KVTreeViewItem* row, int index)
    {
        return dynamic_cast<SoundsTreeViewItem*> (row->getSubItem (index));
    }

    // Names come in the rows' present order, so comparing the result with a list checks the
    // sorting as well as the content.
    juce::StringArray titles (KVTreeViewItem* row)
    {
        juce::StringArray names;
        for (int i = 0; i < row->getNumSubItems(); ++i)
            names.add (sub (row, i)->getName());
        return names;
    }

    // The current sorters are static and outlive a test. This puts both trees back to sorting by
    // name when the scope ends, also when an ASSERT returns early.
    struct SorterReset
    {
        ~SorterReset()
        {
            SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorterByName::sorterByName, false);
            SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorterByName::sorterByName, true);
        }
    };
}

TEST (SoundsRows, TitleOnlyRowsNameNewFoldersAndAnswerAnIdWithoutTitle)
{
    // The third argument makes this a new-folder row, which supplies its own title when the given
    // one is empty.
    SoundsTreeViewItem newFolder (true, "", true, false);
    EXPECT_EQ (newFolder.getName(), "New Folder");
    EXPECT_TRUE (newFolder.mightContainSubItems());
    EXPECT_TRUE (newFolder.isFolder());

    SoundsTreeViewItem blank (false, "", false, false);
    EXPECT_EQ (blank.getName(), "");
    // A row with neither title nor node still has to be told apart from others, so its unique name
    // is "ID" followed by digits. substring (2) skips that prefix.
    EXPECT_TRUE (blank.getUniqueName().startsWith ("ID"));
    EXPECT_TRUE (blank.getUniqueName().substring (2).containsOnly ("0123456789"));
    // Without a node there is nothing to play: the state reads as stopped and prelisten() reports
    // false.
    EXPECT_EQ (blank.getPlayerState(), SoundsPlayerState::stopped);
    EXPECT_FALSE (blank.prelisten());
}

TEST (SoundsRows, DepthCountsAncestorsBelowTheRootAndTicksSpreadDown)
{
    // The tree is root > folder > inner > file. The view only refers to the root, which the test
    // owns through the unique_ptr.
    KVTreeView view;
    auto root = std::make_unique<SoundsTreeViewItem> (true, "root", false, false);
    auto* folder = new SoundsTreeViewItem (true, "folder", false, false);
    auto* inner = new SoundsTreeViewItem (true, "inner", false, false);
    auto* file = new SoundsTreeViewItem (false, "a.wav", false, false);
    inner->addSubItem (file);
    folder->addSubItem (inner);
    root->addSubItem (folder);
    view.setRootItemVisible (false);
    view.setDefaultOpenness (true);
    view.setRootItem (root.get());

    // The argument says whether the root counts. For "inner" the ancestors are "folder" and the
    // root, so false gives 1 and true gives 2.
    EXPECT_EQ (folder->getParentsDepth (false), 0);
    EXPECT_EQ (inner->getParentsDepth (false), 1);
    EXPECT_EQ (inner->getParentsDepth (true), 2);
    EXPECT_EQ (root->getParentItem(), nullptr);
    EXPECT_TRUE (folder->isLastInParent (folder));
    EXPECT_EQ (file->getItemHeight(), 32);

    // A tick travels down through every level and selects the rows it reaches.
    folder->setChecked (true);
    EXPECT_TRUE (inner->getIsChecked() && file->getIsChecked());
    EXPECT_TRUE (file->isSelected() && inner->isSelected());

    // Clearing a tick also goes downwards only: "file" loses its tick and selection with "inner",
    // while "folder" above keeps its tick.
    inner->setChecked (false);
    EXPECT_FALSE (file->getIsChecked());
    EXPECT_FALSE (file->isSelected());
    EXPECT_TRUE (folder->getIsChecked());

    file->setReducedVersionEnabled (true);
    EXPECT_EQ (file->getItemHeight(), 44);
    // The root is declared after the view and so is destroyed first. Detaching it here keeps the
    // view from holding a pointer to a deleted item.
    view.setRootItem (nullptr);
}

// The flag selects the tree: false is the full one, true the reduced one. The sorters are shared
// static objects, so comparing addresses tells which one is current.
TEST (SoundsRows, SettingTheFullTreesSorterLeavesTheReducedOne)
{
    SorterReset reset;
    SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorterBySize::sorterBySize, false);
    EXPECT_EQ (&SoundsTreeViewItemSorter::getCurrentTreeSorter (false), &SoundsTreeViewItemSorterBySize::sorterBySize);
    EXPECT_EQ (&SoundsTreeViewItemSorter::getCurrentTreeSorter (true), &SoundsTreeViewItemSorterByName::sorterByName);
}

// Among b, d and f, "c" goes to index 1 and "g" to the end at 3. "D" gets 2: letter case is
// ignored, and a name equal to an existing one goes behind it.
TEST (SoundsRows, InsertionFollowsTheBisectionRule)
{
    SoundsTreeViewItem parent (true, "p", false, false);
    for (auto name : { "b", "d", "f" })
        parent.addSubItem (new SoundsTreeViewItem (false, name, false, false));

    struct Case { const char* name; int index; };
    for (auto c : { Case { "a", 0 }, Case { "c", 1 }, Case { "D", 2 }, Case { "e", 2 }, Case { "g", 3 } })
    {
        // This row never joins the parent. Only the index it would get is asked for, so the parent
        // keeps its three rows for the next case.
        SoundsTreeViewItem row (false, c.name, false, false);
        EXPECT_EQ (findSortedInsertIndex (parent, &row, SoundsTreeViewItemSorterByName::sorterByName), c.index) << c.name;
    }
}

// Looks up library nodes by their path of names. The result can be null when the path leads
// nowhere, so several tests assert it before use.
struct SoundsRowsWithNodes : public LibraryRowsFixture
{
    KVMediaLibFile* kits()      { return node ({ "User", "Kits" }); }
    KVMediaLibFile* personal()  { return node ({ "User", "Personal" }); }
};

TEST_F (SoundsRowsWithNodes, SortOrdersPutRowsWithoutNodesLastByDateAndFirstBySize)
{
    auto* folder = kits();
    ASSERT_NE (folder, nullptr);
    SoundsTreeViewItem parent (true, "p", false, false);
    auto files = folder->getItemContent();
    ASSERT_GE (files.size(), 2);
    // The placeholder goes in first, at index 0. Sorting by date must therefore move it to 2, and
    // sorting by size must bring it back to 0.
    parent.addSubItem (new SoundsTreeViewItem (false, "zz placeholder", false, false));
    parent.addSubItem (new SoundsTreeViewItem (files[0], false));
    parent.addSubItem (new SoundsTreeViewItem (files[1], false));

    parent.sortSubItems (SoundsTreeViewItemSorterByLastUpdated::sorterByLastUpdated);
    EXPECT_EQ (sub (&parent, 2)->getFile(), nullptr);

    parent.sortSubItems (SoundsTreeViewItemSorterBySize::sorterBySize);
    EXPECT_EQ (sub (&parent, 0)->getFile(), nullptr);

    // By name the missing node plays no part: "zz placeholder" comes last because of its letters
    // alone.
    parent.sortSubItems (SoundsTreeViewItemSorterByName::sorterByName);
    EXPECT_EQ (sub (&parent, 2)->getName(), "zz placeholder");
}

// The size order is made current on purpose. The rows still have to end up by name after the
// binding, so the result shows that updateSubTree does not follow the current sorter here.
TEST_F (SoundsRowsWithNodes, AnAdditionNamedLikeAPlaceholderBindsItAndSortsByName)
{
    SorterReset reset;
    SoundsTreeViewItemSorter::setSorter (SoundsTreeViewItemSorterBySize::sorterBySize, false);

    auto* folder = kits();
    ASSERT_NE (folder, nullptr);
    auto* drums = folder->getItemContent()[0];
    ASSERT_EQ (drums->getName (false), "Drums.tkit");

    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    row->addSubItem (new SoundsTreeViewItem (false, "zz.tkit", false, false));
    row->addSubItem (new SoundsTreeViewItem (false, "Drums.tkit", false, false));

    // The node's name matches the waiting "Drums.tkit" row, which takes the node over. The count
    // stays at 2, and the row moves ahead of "zz.tkit" although it was added after it.
    updateSubTree (row, drums);
    EXPECT_EQ (row->getNumSubItems(), 2);
    EXPECT_EQ (titles (row), juce::StringArray ({ "Drums.tkit", "zz.tkit" }));
    EXPECT_EQ (sub (row, 0)->getFile(), drums);

    // A node that no row waits for gets a bound row of its own, and only one.
    auto* other = folder->getItemContent()[1];
    updateSubTree (row, other);
    updateSubTree (row, other);
    EXPECT_EQ (row->getNumSubItems(), 3);
}

TEST_F (SoundsRowsWithNodes, AnOrphanedRowLeavesItsNodeAndTheTree)
{
    auto* folder = kits();
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    // Gives each node of the folder a bound row, so that there is one to orphan.
    for (auto* child : folder->getItemContent())
        updateSubTree (row, child);
    ASSERT_EQ (row->getNumSubItems(), folder->getItemContent().size());
    const int before = row->getNumSubItems();

    auto* gone = folder->getItemContent()[0];
    // The row has to be found while it is still in the tree. Afterwards its parent no longer lists
    // it, and this pointer is the only way to look at it.
    SoundsTreeViewItem* goneRow = nullptr;
    for (int i = 0; i < row->getNumSubItems(); ++i)
        if (sub (row, i)->getFile() == gone)
            goneRow = sub (row, i);
    ASSERT_NE (goneRow, nullptr);

    // The deletion notice is delivered by hand. The row leaves the sub-items but is kept as an
    // orphan instead of being deleted, which is why goneRow can still be read below.
    row->KVMediaLibFileSubItemDeleted (gone);
    EXPECT_EQ (row->getNumSubItems(), before - 1);
    EXPECT_EQ (row->getNumOrphanRows(), 1);

    // The orphan no longer follows its node: a change of the node reaches no row.
    gone->setName ("renamed.wav");
    gone->notifyChanged (gone);
    // Gives a change that was wrongly passed on time to arrive. Without the wait the old name
    // would prove nothing, as rebinding happens through the message loop.
    pumpFor (50);
    EXPECT_EQ (goneRow->getName(), "Drums.tkit");
}

TEST_F (SoundsRowsWithNodes, ANodeChangedOnAnotherThreadRebindsItsRowOnTheMessageThread)
{
    auto* folder = kits();
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    auto* item = folder->getItemContent()[0];
    updateSubTree (row, item);
    auto* fileRow = sub (row, 0);

    // Renames the node and sends its notice away from the message thread, as background work on
    // the library might.
    std::thread worker ([&]
    {
        item->setName ("b.tkit");
        item->notifyChanged (item);
    });
    // Joining first means that the notice has been sent and the node is no longer written when
    // this thread goes on. No messages are pumped between here and the first check.
    worker.join();

    // Nothing changed on the worker's thread; the message thread rebinds.
    EXPECT_EQ (fileRow->getName(), "Drums.tkit");
    EXPECT_TRUE (pumpUntil ([&] { return fileRow->getName() == "b.tkit"; }));
}

// Runs the same steps with a successful and a failing reply. The running flag has to clear after
// both, or the row would ignore every later fav().
TEST_F (SoundsRowsWithNodes, AFavouriteWorkerFreesItsSlotWhetherTheRequestWorkedOrNot)
{
    for (int status : { 200, 500 })
    {
        session.service.on ("POST", "/api/media/favourites/.*", FakeReply::json ("{}", status));
        auto* item = kits()->getItemContent()[0];
        ASSERT_NE (item, nullptr);
        auto* row = new SoundsTreeViewItem (item, false);
        show (row);

        row->fav();
        EXPECT_TRUE (row->isFavouriteRequestRunning());
        row->fav();   // ignored while the first runs
        EXPECT_TRUE (pumpUntil ([&] { return ! row->isFavouriteRequestRunning(); }, 10000)) << status;

        // Each pass shows a row of its own, so the view lets go of the old root before that root
        // is deleted.
        view.setRootItem (nullptr);
        root.reset();
    }
}

TEST_F (SoundsRowsWithNodes, AddingFilesMakesPlaceholdersUntilANameIsTaken)
{
    auto* folder = personal();
    ASSERT_NE (folder, nullptr);
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    // This row already holds the name "b.wav", which makes the third path given to addFiles() the
    // taken one.
    row->addSubItem (new SoundsTreeViewItem (false, "b.wav", false, false));

    TempFolder temp;
    auto source = temp.get();
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        source.getChildFile (name).replaceWithText ("x");
    auto dir = source.getChildFile ("Kit");
    // createDirectory() also makes the missing parent, so "Kit" exists before files are written
    // into it.
    dir.getChildFile ("Sub").createDirectory();
    dir.getChildFile ("kick.wav").replaceWithText ("x");
    dir.getChildFile ("Sub/deep.wav").replaceWithText ("x");

    row->addFiles ({ dir.getFullPathName(), source.getChildFile ("a.wav").getFullPathName(),
                     source.getChildFile ("b.wav").getFullPathName(), source.getChildFile ("c.wav").getFullPathName() },
                   false, false, 0);

    // The directory is mirrored level by level; a.wav gets a placeholder at the top; b.wav
    // is taken, so c.wav gets none.
    EXPECT_EQ (titles (row), juce::StringArray ({ "a.wav", "b.wav", "Kit" }));
    auto* kit = sub (row, 2);
    // The top level is ordered by name regardless of case, but inside "Kit" the folder "Sub"
    // stands before "kick.wav", which that order would put first.
    EXPECT_EQ (titles (kit), juce::StringArray ({ "Sub", "kick.wav" }));
    EXPECT_EQ (titles (sub (kit, 0)), juce::StringArray ({ "deep.wav" }));
    // The node is marked as receiving files, and the new placeholder is selected.
    EXPECT_TRUE (folder->receivingFiles);
    EXPECT_TRUE (sub (row, 0)->isSelected());
}

TEST_F (SoundsRowsWithNodes, ANewFolderNameThatLeadsOutOfTheFolderIsRefused)
{
    auto* folder = personal();
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    // New folders are made inside the node's directory on disk, so that directory has to exist
    // first.
    folder->GetItemAsFile (false).createDirectory();

    struct Case { juce::String name; bool created; juce::String alert; };
    // "Drums" must stay last. Every case checks whether a "Drums" directory exists, and once it
    // has been created the refused names could no longer expect false.
    const Case cases[] = {
        { "",         false, "Folder name missing|Please give a name to folder" },
        { "../out",   false, "Wrong folder name" },
        { "..",       false, "Wrong folder name" },
        { "a/b",      false, "Wrong folder name" },
        { "Drums",    true,  "" },
    };

    int alertsBefore = alerts.all().size();
    for (const auto& c : cases)
    {
        auto* newRow = new SoundsTreeViewItem (true, "", true, false);
        row->addSubItem (newRow);
        // The row gets its component when the view is updated, so this has to come before
        // getComponent().
        view.updateNow();
        auto* comp = newRow->getComponent();
        ASSERT_NE (comp, nullptr) << c.name;
        // The text is set without a notification and the callback is then called by hand, so the
        // name is handled exactly once.
        comp->getTitleLabel().setText (c.name, juce::dontSendNotification);
        comp->labelTextChanged (&comp->getTitleLabel());

        EXPECT_EQ (folder->GetItemAsFile (false).getChildFile ("Drums").isDirectory(), c.created) << c.name;
        // A refused name leaves the row waiting as a new-folder row. An accepted one ends that
        // state.
        EXPECT_EQ (newRow->isNewFolderRow(), ! c.created) << c.name;
        if (c.alert.isNotEmpty())
        {
            // Alerts pile up over the cases. The old count is therefore the index of the newest
            // one, and exactly one may have been added.
            ASSERT_EQ (alerts.all().size(), alertsBefore + 1) << c.name;
            EXPECT_TRUE (alerts.all()[alertsBefore].startsWith (c.alert)) << c.name;
            EXPECT_EQ (comp->getTitleLabel().getText(), "New Folder");
            alertsBefore = alerts.all().size();
        }
        newRow->removeFromParent (true);
        view.updateNow();
    }
    // "../out" would have landed beside the folder, not in it, so the parent directory is searched
    // for it.
    EXPECT_FALSE (folder->GetItemAsFile (false).getParentDirectory().getChildFile ("out").exists());
}

TEST_F (SoundsRowsWithNodes, TheRowComponentShowsTheCloudMarkAndPlaceholdersSpin)
{
    auto* folder = kits();
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    for (auto* child : folder->getItemContent())
        updateSubTree (row, child);
    view.updateNow();

    for (int i = 0; i < row->getNumSubItems(); ++i)
    {
        auto* comp = sub (row, i)->getComponent();
        ASSERT_NE (comp, nullptr);
        EXPECT_TRUE (comp->getItemIcon().isValid());
        EXPECT_FALSE (comp->getPlayButton().isVisible());
        // The snapshot paints the component without a window on screen. The cloud mark and the
        // spinner are checked after that painting.
        comp->createComponentSnapshot (comp->getLocalBounds());
        EXPECT_TRUE (comp->isCloudMarkShown());   // stored in the cloud, not on disk
        EXPECT_FALSE (comp->getSyncSpinner().isVisible());
    }

    // This row has no node behind it, which is what makes it show the spinner that the bound rows
    // above keep hidden.
    auto* placeholder = new SoundsTreeViewItem (false, "new.wav", false, false);
    row->addSubItem (placeholder);
    view.updateNow();
    auto* comp = placeholder->getComponent();
    ASSERT_NE (comp, nullptr);
    comp->createComponentSnapshot (comp->getLocalBounds());
    EXPECT_TRUE (comp->getSyncSpinner().isVisible());
}

TEST (SoundsRowIcons, FilesWithoutAProgramGetTheMidiArchiveOrMelodyIcon)
{
    struct Case { const char* name; };
    juce::Image midi, archive, melody;
    for (auto name : { "song.mid", "pack.rar", "pack.7zip", "pack.zip", "notes.txt" })
    {
        SoundsTreeViewItem row (false, name, false, false);
        // The row belongs to no view, so the test owns the component it asks for and deletes it at
        // the end of the pass.
        auto* comp = dynamic_cast<SoundsTreeViewItem::SoundsTreeViewItemComponent*> (row.createItemComponent());
        ASSERT_NE (comp, nullptr);
        const auto icon = comp->getItemIcon();
        EXPECT_EQ (icon.getHeight(), 15) << name;
        const juce::String n (name);
        // "pack.rar" comes first among the archives and sets the reference for the other two.
        // Comparing juce::Image objects tests whether they share pixel data, not whether they look
        // alike.
        if (n.endsWith (".mid")) midi = icon;
        else if (n.endsWith (".txt")) melody = icon;
        else if (archive.isValid()) EXPECT_EQ (icon, archive) << name;
        else archive = icon;
        delete comp;
    }
    EXPECT_NE (midi, archive);
    EXPECT_NE (midi, melody);
    EXPECT_NE (archive, melody);
}

TEST_F (SoundsRowsWithNodes, ThePreviewControlFollowsThePlayerState)
{
    auto* kick = node ({ "Factory", "Drum samples", "kick.wav" });
    ASSERT_NE (kick, nullptr);
    ASSERT_TRUE (kick->isPlayable());
    auto* row = new SoundsTreeViewItem (kick, false);
    show (row);
    auto* comp = row->getComponent();
    ASSERT_NE (comp, nullptr);
    EXPECT_TRUE (comp->getPlayButton().isVisible());

    // In each state exactly one of the three controls is visible. "playing" is listed twice so
    // that it is reached both from starting and from paused.
    struct Case { SoundsPlayerState state; bool play, pause, spinner; };
    const Case cases[] = {
        { SoundsPlayerState::starting, false, false, true },
        { SoundsPlayerState::playing,  false, true,  false },
        { SoundsPlayerState::paused,   true,  false, false },
        { SoundsPlayerState::playing,  false, true,  false },
        { SoundsPlayerState::stopped,  true,  false, false },
    };
    for (const auto& c : cases)
    {
        // The node's state is set first, since the row and its component read it. Calling the
        // component's update directly means no messages have to be pumped before the checks.
        kick->setPlayerState (c.state);
        row->KVMediaLibFilePlayerStateChanged (kick);
        comp->updatePlayerButtonState();
        EXPECT_EQ (comp->getPlayButton().isVisible(), c.play) << (int) c.state;
        EXPECT_EQ (comp->getPauseButton().isVisible(), c.pause) << (int) c.state;
        EXPECT_EQ (comp->getPreviewSpinner().isVisible(), c.spinner) << (int) c.state;
    }
    kick->setPlayerState (SoundsPlayerState::stopped);
}

TEST_F (SoundsRowsWithNodes, ScreenshotOfLibraryRows)
{
    auto* folder = kits();
    auto* row = new SoundsTreeViewItem (folder, false);
    show (row);
    for (auto* child : folder->getItemContent())
        updateSubTree (row, child);
    // Adds a placeholder beside the bound rows, so the picture shows both kinds. The hover state
    // is set directly because no mouse is involved.
    row->addSubItem (new SoundsTreeViewItem (false, "adding.wav", false, false));
    sub (row, 0)->hovered = true;
    view.setSize (600, 200);
    view.updateNow();
    EXPECT_TRUE (writeScreenshot (view, "LibraryRows").existsAsFile());
}

} // namespace SoundsRowsTestFile
