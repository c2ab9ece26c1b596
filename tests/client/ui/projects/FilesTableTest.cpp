/*
 * Drives the new-project view and its table with real folders under a temporary home, hand-written
 * tracking records and the project scanner. A test usually loads the project list, writes folders
 * and records, opens the view and calls scan(), which pumps messages until the table has the
 * expected number of rows. Clicks and menu choices are then passed straight to the table, with a
 * hook standing in for the open menu. Their effects are read back from the row statuses, the
 * database and the recorded alerts. Row numbers hold only until the next rebuild, so tests that
 * change the rows look them up again by folder name.
 */
#include "ProjectViewsFixture.h"

#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/KVComponentSearch.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FilesTableTestFile
{

namespace
{
    // Owns the view under test and the helpers that fill its sources: folders on disk and records
    // in the database.
    struct FilesTable : public kvtest::ProjectViews
    {
        // Popups go before the view because their content can hold a pointer to it as its owner.
        // popups() returns a list of its own, so deleting a dialog, which takes it off the
        // desktop, does not disturb the loop.
        ~FilesTable() override
        {
            for (auto* popup : popups())
                delete popup;
            view.reset();
        }

        juce::File folder (const juce::String& name) { return s.client.home().getChildFile ("Documents/" + name); }
        // The same path as a std::string, ready to be joined into the SQL statements.
        std::string path (const juce::String& name)  { return folder (name).getFullPathName().toStdString(); }

        // The content is a bare "x": the tests rest on the file's name and place alone.
        void project (const juce::String& name, const juce::String& file)
        {
            kvtest::ProjectSession::write (folder (name).getChildFile (file), "x");
        }

        // The default size is the one the geometry checks calculate with.
        void open (int width = 640, int height = 420)
        {
            view = std::make_unique<KVNewProjectMainView>();
            view->setSize (width, height);
        }

        KVNewProjectProjectsTableList& table() { return view->getTable(); }

        ::testing::AssertionResult scan (int rows)
        {
            // The count is read before the trigger, so an earlier scan cannot satisfy the wait.
            // The row count alone would not do either, since it may already be right when a test
            // scans a second time.
            const int before = ProjectScanner::getInstance()->getScanRequests();
            ProjectScanner::getInstance()->triggerScan();
            if (kvtest::pumpUntil ([&] { return ProjectScanner::getInstance()->getScanRequests() > before
                                                 && ! ProjectScanner::getInstance()->isScanning()
                                                 && table().getNumRows() == rows; }, 15000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "rows: " << table().getNumRows() << " " << statuses().joinIntoString (",");
        }

        juce::StringArray statuses()
        {
            juce::StringArray texts;
            for (int i = 0; i < table().getNumRows(); ++i)
                texts.add (table().statusOf (i));
            return texts;
        }

        // Reduces each row's directory to its last part, in display order, so indexOf() on the
        // result gives a row number for the table.
        juce::StringArray folders()
        {
            juce::StringArray names;
            for (int i = 0; i < table().getNumRows(); ++i)
                names.add (juce::File (table().getRow (i).project.getDirectory()).getFileName());
            return names;
        }

        // Static, so that lambdas without a capture can call it while they wait for a popup to
        // come or go.
        static std::vector<KVPopupDialog*> popups()
        {
            std::vector<KVPopupDialog*> found;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)))
                    found.push_back (popup);
            return found;
        }

        /** Tracked (Live, manual), Backed (FL, automatic push), a history folder, a folder an
            earlier scan reported and one never seen. */
        void fiveFolders()
        {
            project ("Tracked", "song.als");
            project ("Backed", "beat.flp");
            project ("History", "old.als");
            project ("Found", "new.als");
            project ("Seen", "seen.als");
            // The fifth value is the revision id, 703 or 704, and the last one is the autopush
            // flag. That flag decides between "Tracked" for 0 and "Back up" for 1.
            exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 2, '" + path ("Tracked") + "', 'h1', 703, '', 0);");
            exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 3, '" + path ("Backed") + "', 'h2', 704, '', 1);");
            exec ("INSERT INTO HISTORYTRACKED VALUES (70, 2, 7, '" + path ("History") + "', 'h3', 702);");
            exec ("INSERT INTO SCANNED VALUES (2, '" + path ("Seen") + "');");
        }

        // Keeps a value set on the machine running the tests from reaching the code under test,
        // for as long as the fixture lives.
        kvtest::ScopedEnv dataHome { "XDG_DATA_HOME", nullptr };
        std::unique_ptr<KVNewProjectMainView> view;
    };
}

TEST_F (FilesTable, RowsComeFromTheDatabaseAndTheScannerInDisplayOrder)
{
    // An ASSERT inside loadProjects() only leaves that function. The wrapper ends this test as
    // well, instead of letting it run on without a project list.
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));

    // Rows are grouped by status: new folders first, then automatic push, then tracked, then the
    // ones that are off.
    EXPECT_EQ (folders(), (juce::StringArray { "Found", "Backed", "Tracked", "History", "Seen" }));
    EXPECT_EQ (statuses(), (juce::StringArray { "New", "Back up", "Tracked", "OFF", "OFF" }));
    // Tracked and history rows carry the revision id of their record. The new folder has no
    // revision yet and gets -10, with "new" as its first child name.
    EXPECT_EQ (table().getRow (2).project.getID(), 703);
    EXPECT_EQ (table().getRow (3).project.getID(), 702);
    EXPECT_EQ (table().getRow (0).project.getID(), -10);
    EXPECT_EQ (table().getRow (0).project.getFirstChildName(), "new");

    // One notice for the one folder never seen, and its SCANNED record.
    EXPECT_EQ (s.notices.get(), (juce::StringArray { "Project scan finished / 1 new projects found" }));
    EXPECT_EQ (rows ("SELECT count(*) FROM SCANNED WHERE path='" + path ("Found") + "'"), (kvtest::RawDb::Rows { { "1" } }));

    // Seen again: still new, not announced again.
    ASSERT_TRUE (scan (5));
    // "Found" now has a SCANNED record just as "Seen" does, yet it stays "New" while "Seen" is
    // "OFF". The record alone therefore does not settle the status.
    EXPECT_EQ (statuses(), (juce::StringArray { "New", "Back up", "Tracked", "OFF", "OFF" }));
    EXPECT_EQ (s.notices.get().size(), 1);
    EXPECT_FALSE (view->getPlaceholder().isVisible());

    // Geometry of the view and the columns.
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (11, 104, 640 - 22, 420 - 133));
    EXPECT_EQ (view->getPlaceholder().getBounds(), juce::Rectangle<int> (0, 68, 640, 420 - 68));
    auto& header = table().getHeader();
    const juce::StringArray names { "File name", "Location", "Status", "Up to date", "Project" };
    // The widths add up to 618, the full width of the table. The check allows two pixels either
    // way because the columns are fitted to that width.
    const int widths[] { 149, 156, 79, 78, 156 };
    // Column ids start at 1, so the arrays are read at id - 1. Other tests pass the same ids to
    // cellClicked(): 2 is Location and 3 is Status.
    for (int id = 1; id <= 5; ++id)
    {
        EXPECT_EQ (header.getColumnName (id), names[id - 1]);
        EXPECT_NEAR (header.getColumnWidth (id), widths[id - 1], 2) << id;
    }
    EXPECT_EQ (table().getRowHeight(), 33);
    EXPECT_EQ (table().getHeaderHeight(), 33);
    EXPECT_EQ (view->getRegisterButton().getBounds(), juce::Rectangle<int> (11, 11, view->getRegisterButton().getBestWidth(), 70));
    EXPECT_EQ (view->getStartButton().getX(), view->getRegisterButton().getRight() + 11);

    // A local parent for the picture only. The fixture owns the view, so it is taken out again
    // before this window is destroyed.
    juce::Component window;
    window.setSize (640, 420);
    window.addAndMakeVisible (*view);
    EXPECT_TRUE (kvtest::writeScreenshot (*view, "NewProjectTab").existsAsFile());
    window.removeChildComponent (view.get());
}

TEST_F (FilesTable, TheSearchFiltersAfterThePauseAndAMissHidesNothingButTheRows)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));

    // Capitals still find the "New" row, so the filter ignores letter case. It is applied after a
    // pause, which is why each change of the text is followed by a wait.
    table().getSearchEditor().setText ("NEW");
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return table().getNumRows() == 1; }));
    EXPECT_EQ (table().statusOf (0), "New");
    EXPECT_TRUE (table().isFiltered());

    table().getSearchEditor().setText ("zzz");
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return table().getNumRows() == 0; }));
    // A search without a hit gives -1 here instead of 0, and the placeholder for an empty table
    // stays hidden.
    EXPECT_EQ (table().getNumRowsForView(), -1);
    EXPECT_FALSE (view->getPlaceholder().isVisible());

    table().getSearchEditor().setText ("");
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return table().getNumRows() == 5; }));
    EXPECT_FALSE (table().isFiltered());
}

TEST_F (FilesTable, StaleRecordsGoOnlyAfterAFullRefreshAndNeverOnAMissingDisk)
{
    // Four kinds of stale record: a branch missing from the project list whose folder exists, a
    // tracked folder on a missing disk, a deleted history folder, and a history folder on the
    // missing disk.
    project ("Orphan", "orphan.als");
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (99, 2, '" + path ("Orphan") + "', 'h1', 991, '', 0);");
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (98, 2, '/kv-missing-disk-7f3/Songs/Old', 'h2', 981, '', 0);");
    exec ("INSERT INTO HISTORYTRACKED VALUES (70, 2, 7, '" + path ("Deleted") + "', 'h3', 702);");
    exec ("INSERT INTO HISTORYTRACKED VALUES (98, 2, 7, '/kv-missing-disk-7f3/Songs/Older', 'h4', 9999);");
    // The parent directory exists while "Deleted" does not. That is the difference between a
    // folder that was deleted and one whose disk is not there.
    folder ("Deleted").getParentDirectory().createDirectory();

    // The public list in use: a missing branch says nothing.
    s.projects.setNewProjects (kvtest::projectListJson());
    // The list has to be filled. Otherwise the branches would be missing only because nothing was
    // loaded, and the test would not show that the public list is not enough to drop a record.
    ASSERT_FALSE (kvtest::ProjectSession::service()->getProjectList().empty());
    open();
    ASSERT_TRUE (scan (4));
    // Nothing has been dropped so far: both tables still hold their two records.
    EXPECT_EQ (rows ("SELECT count(*) FROM TRACKEDBRANCHES"), (kvtest::RawDb::Rows { { "2" } }));
    EXPECT_EQ (rows ("SELECT count(*) FROM HISTORYTRACKED"), (kvtest::RawDb::Rows { { "2" } }));

    // After a full refresh the orphan and the deleted folder go (the deleted folder's record
    // shows no row, on this rebuild or a later one); the missing disk keeps its records.
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    ASSERT_TRUE (scan (2));
    // "Orphan" returns as "New", because its folder is still on disk while its record is gone. The
    // "Tracked" row is the one on the missing disk.
    EXPECT_EQ (statuses(), (juce::StringArray { "New", "Tracked" }));
    EXPECT_FALSE (folders().contains ("Deleted"));
    EXPECT_EQ (rows ("SELECT path FROM TRACKEDBRANCHES"), (kvtest::RawDb::Rows { { "/kv-missing-disk-7f3/Songs/Old" } }));
    EXPECT_EQ (rows ("SELECT path FROM HISTORYTRACKED"), (kvtest::RawDb::Rows { { "/kv-missing-disk-7f3/Songs/Older" } }));
    // Dropping a record is also broadcast, so listeners elsewhere learn that the revision is no
    // longer tracked.
    EXPECT_TRUE (s.broadcasts.contains ("RevisionUntracked"));
}

TEST_F (FilesTable, StatusMenusAndTheirActions)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));

    using Items = std::vector<std::string>;
    // The star marks the current setting. A new folder has no "OFF" entry, so its numbers shift: 1
    // means Track there, but OFF on a tracked row.
    EXPECT_EQ (kvtest::ProjectViews::itemsOf (table().buildStatusMenu (1)), (Items { "1:OFF", "2:Track", "3:Backup*" }));
    EXPECT_EQ (kvtest::ProjectViews::itemsOf (table().buildStatusMenu (2)), (Items { "1:OFF", "2:Track*", "3:Backup" }));
    EXPECT_EQ (kvtest::ProjectViews::itemsOf (table().buildStatusMenu (0)), (Items { "1:Track", "2:Backup" }));

    // "Backup" on a tracked row puts it on automatic push.
    table().handleStatusMenuResult (2, 3);
    EXPECT_EQ (rows ("SELECT autopush FROM TRACKEDBRANCHES WHERE revision_id=703"), (kvtest::RawDb::Rows { { "1" } }));
    EXPECT_EQ (statuses(), (juce::StringArray { "New", "Back up", "Back up", "OFF", "OFF" }));

    // "OFF" untracks.
    table().handleStatusMenuResult (1, 1);
    EXPECT_EQ (rows ("SELECT count(*) FROM TRACKEDBRANCHES"), (kvtest::RawDb::Rows { { "1" } }));

    // A new folder that went away: Cancel pushes nothing; OK looks for it again.
    folder ("Found").deleteRecursively();
    // The scan count shows whether an answer started a new search. It must stay the same after
    // Cancel, which is answer 1, and rise by one after OK, which is answer 0.
    const int scans = ProjectScanner::getInstance()->getScanRequests();
    s.alerts.answer (1);
    table().handleStatusMenuResult (0, 1);
    EXPECT_EQ (s.alerts.getAsked().size(), 1);
    EXPECT_TRUE (s.alerts.getAsked()[0].startsWith ("Files don't found: Your files seems to have moved"));
    EXPECT_TRUE (s.projects.creationForms().empty());
    // A choice that was cancelled must not leave the row animating as if a push were under way.
    EXPECT_EQ (table().getNumRunningAnimations(), 0);
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), scans);

    s.alerts.answer (0);
    table().handleStatusMenuResult (0, 1);
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), scans + 1);
    EXPECT_TRUE (s.projects.creationForms().empty());
}

TEST_F (FilesTable, TrackOrBackupChosenWhileProjectsTrackingIsOffSaysSoOnce)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));
    auto* watcher = FileSystemWatcher::getInstance();
    // The first cases depend on the switch being off, so a changed default should stop the test
    // here.
    ASSERT_FALSE (watcher->isProjectsWatchingEnabled());   // as on a new account

    // Each case chooses from the status menu of one row, as a click on its status cell opens
    // it; "Tracked" starts on manual push and "Backed" on automatic push.
    struct Case { bool tracking; const char* folder; int choice; const char* status; bool told; };
    // The OFF case has to come last. It removes the record of "Tracked", and the reset at the
    // start of a pass can only update records that still exist.
    const Case cases[] {
        { false, "Tracked", 3, "Back up", true },    // Backup
        { false, "Backed",  2, "Tracked", true },    // Track
        { true,  "Tracked", 3, "Back up", false },
        { true,  "Backed",  2, "Tracked", false },
        { false, "Tracked", 1, "",        false },   // OFF
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.folder) + " " + juce::String (c.choice) + (c.tracking ? " tracking on" : " tracking off"));
        // The comparison yields 1 for revision 704 and 0 for any other, so each case starts with
        // "Backed" on automatic push and "Tracked" on manual, whatever the case before it chose.
        exec ("UPDATE TRACKEDBRANCHES SET autopush = (revision_id = 704);");
        watcher->setProjectsWatching (c.tracking);
        // The records were changed behind the table's back, so it has to read them again before a
        // row is looked up. The position of a folder depends on its status and can differ from
        // case to case.
        table().updateAll (false);
        table().updateContent();
        const int row = folders().indexOf (c.folder);
        ASSERT_GE (row, 0);
        // Alerts pile up over the cases, so this count is also the index of the box that this case
        // may add.
        const int before = s.alerts.getShown().size();

        // Takes the place of the open menu and returns the case's choice at once, so cellClicked()
        // carries the whole action out before it returns.
        KVProjectViewHooks::setMenuRunner ([&c] (const juce::PopupMenu&) { return c.choice; });
        table().cellClicked (row, 3, mouseEvent (table(), { 20, 50 }, 1, false));

        const auto shown = s.alerts.getShown();
        ASSERT_EQ (shown.size() - before, c.told ? 1 : 0) << shown.joinIntoString ("\n");
        // What the box says fits the choice: "Track" backs nothing up by itself.
        const juce::String whereTheSwitchIs = " To turn tracking on, choose \"Turn ON projects tracking\" in the File menu (Ctrl+S).";
        if (c.told && c.choice == 3)
            EXPECT_EQ (shown[before], "Projects tracking is off: Projects tracking is off, so changes in this folder are not "
                                      "watched and are not backed up as you save them." + whereTheSwitchIs);
        if (c.told && c.choice == 2)
            EXPECT_EQ (shown[before], "Projects tracking is off: Projects tracking is off, so changes in this folder are not "
                                      "watched. With \"Track\" the folder stays linked to its cloud project, but your changes "
                                      "are not backed up until you back them up: choose \"Backup\" to have them backed up "
                                      "as you save." + whereTheSwitchIs);

        // The choice is kept and the switch stays as it was; a folder on automatic push is
        // watched only while the switch is on.
        EXPECT_EQ (watcher->isProjectsWatchingEnabled(), c.tracking);
        // An empty status stands for the OFF case, where the row's status is not compared.
        if (*c.status != 0)
            EXPECT_EQ (table().statusOf (folders().indexOf (c.folder)), c.status);
        // Only the third case expects the path to be watched. It is the one with the switch on and
        // a folder that ends on automatic push.
        EXPECT_EQ (watcher->getTrackedPaths().contains (folder (c.folder).getFullPathName()),
                   c.tracking && juce::String (c.status) == "Back up");
    }
}

TEST_F (FilesTable, TrackOrBackupOfAFolderWhoseRevisionTheServiceLostSaysSo)
{
    // Tracked as revision 799 of branch 70: the branch is in the service's list, the revision
    // is not (the service lost it).
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    project ("Lost", "lost.als");
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 2, '" + path ("Lost") + "', 'h9', 799, '', 0);");
    open();
    ASSERT_TRUE (scan (1));
    ASSERT_EQ (statuses(), (juce::StringArray { "Tracked" }));

    // "Backup" and "Track" must both be refused. The recorded alerts are not cleared between them,
    // so the second message is found at index 1 of two.
    for (const int choice : { 3, 2 })
    {
        table().handleStatusMenuResult (0, choice);
        ASSERT_EQ (s.alerts.getShown().size(), choice == 3 ? 1 : 2);
        EXPECT_TRUE (s.alerts.getShown()[choice == 3 ? 0 : 1].startsWith (
            "Revision not found: The service no longer has the revision this folder is tracked as."));
    }
    // A refused choice changes nothing: the folder keeps its record, still on manual push.
    EXPECT_EQ (rows ("SELECT autopush FROM TRACKEDBRANCHES WHERE revision_id=799"), (kvtest::RawDb::Rows { { "0" } }));
    EXPECT_EQ (statuses(), (juce::StringArray { "Tracked" }));
}

TEST_F (FilesTable, AScanEndingUnderTheStatusMenuLeavesTheChoiceWithItsFolder)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));
    // The click below uses row 2 directly, so the order is confirmed first.
    ASSERT_EQ (folders()[2], "Tracked");

    // While the menu of "Tracked" is open, a scan finds one more new folder: the rows below
    // the new ones move down by one. The user chooses "Backup".
    KVProjectViewHooks::setMenuRunner ([this] (const juce::PopupMenu& menu)
    {
        menus.push_back (itemsOf (menu));
        project ("Another", "more.als");
        // The scan pumps messages from inside the menu hook, so the table is rebuilt while
        // cellClicked() is still waiting for its answer. The new row moves "Tracked" from 2 to 3
        // and puts "Backed" at 2.
        EXPECT_TRUE (scan (6));
        return 3;
    });
    table().cellClicked (2, 3, mouseEvent (table(), { 20, 50 }, 1, false));

    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0], (std::vector<std::string> { "1:OFF", "2:Track*", "3:Backup" }));
    // Revision 703 is now on automatic push, so the choice followed the folder. Had it gone by row
    // number 2, it would have hit "Backed", which already was, and 703 would still show 0.
    EXPECT_EQ (rows ("SELECT revision_id, autopush FROM TRACKEDBRANCHES ORDER BY revision_id"),
               (kvtest::RawDb::Rows { { "703", "1" }, { "704", "1" } }));

    // A folder whose row went while the menu was open is left alone, and so is the row that
    // took its place.
    KVProjectViewHooks::setMenuRunner ([this] (const juce::PopupMenu&)
    {
        // Record and folder both have to go. With only the record removed, the scan would find the
        // folder again and the row would not disappear.
        exec ("DELETE FROM TRACKEDBRANCHES WHERE revision_id=703;");
        folder ("Tracked").deleteRecursively();
        EXPECT_TRUE (scan (5));
        return 1;
    });
    // The extra folder has moved this row, so its number is looked up again.
    const int trackedRow = folders().indexOf ("Tracked");
    ASSERT_GE (trackedRow, 0);
    table().cellClicked (trackedRow, 3, mouseEvent (table(), { 20, 50 }, 1, false));
    EXPECT_EQ (rows ("SELECT revision_id, autopush FROM TRACKEDBRANCHES"), (kvtest::RawDb::Rows { { "704", "1" } }));
    EXPECT_FALSE (folders().contains ("Tracked"));
}

TEST_F (FilesTable, ASingleClickOpensThePopupAfterTheDoubleClickTimeAndADoubleClickOpensTheFile)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));

    // The view needs a parent here, and this one does not own it. It is taken out again at the
    // end, before the local goes out of scope.
    juce::Component parent;
    parent.addAndMakeVisible (*view);
    const auto projectFile = folder ("Found").getChildFile ("new.als");

    // A double click: the file opens, no popup.
    table().cellClicked (0, 1, mouseEvent (table(), { 20, 50 }, 1, false));
    EXPECT_TRUE (table().getDoubleClickWaiter().isPending());
    table().cellDoubleClicked (0, 1, mouseEvent (table(), { 20, 50 }, 2, false));
    EXPECT_FALSE (table().getDoubleClickWaiter().isPending());
    EXPECT_EQ (s.opened, (juce::StringArray { projectFile.getFullPathName() }));
    EXPECT_TRUE (popups().empty());

    // A single click: the push-to-branch popup for the folder, once the wait is over.
    table().cellClicked (0, 1, mouseEvent (table(), { 20, 50 }, 1, false));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! popups().empty(); }));
    auto* content = findDescendantOfClass<KVCreateOrSelectProjectBranchComponent> (*popups().front());
    ASSERT_NE (content, nullptr);
    // The popup gets both the project file found in the folder and the folder itself, the latter
    // as the directory of the revision.
    EXPECT_EQ (content->getPath(), projectFile.getFullPathName());
    EXPECT_EQ (content->getRevision().getDirectory(), folder ("Found").getFullPathName());
    EXPECT_EQ (content->getOwner(), view.get());
    popups().front()->dismiss();
    // The dialog does not have to be gone when dismiss() returns, so the test waits before it
    // counts popups again.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return popups().empty(); }));

    // A tracked row: the wait ends without a popup.
    table().cellClicked (2, 1, mouseEvent (table(), { 20, 50 }, 1, false));
    // Tracked rows go through the same wait with skipPopup set. The test lets the wait run out
    // first, as checking for popups any earlier would prove nothing.
    EXPECT_TRUE (table().getDoubleClickWaiter().skipPopup);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! table().getDoubleClickWaiter().isPending(); }));
    EXPECT_TRUE (popups().empty());

    // Location of a deleted folder: nothing opens and nothing is said.
    folder ("Seen").deleteRecursively();
    table().cellDoubleClicked (4, 2, mouseEvent (table(), { 20, 50 }, 2, false));
    // The one entry is still the file opened by the double click above.
    EXPECT_EQ (s.opened.size(), 1);
    EXPECT_TRUE (s.alerts.getShown().isEmpty());
    parent.removeChildComponent (view.get());
}

TEST_F (FilesTable, PlaceholderTextsFollowTheWatchingSetting)
{
    open();
    EXPECT_EQ (table().getNumRows(), 0);
    // No scan runs: the placeholder asks for one at once instead of promising a search.
    EXPECT_EQ (view->getPlaceholder().getText(), "Allow the app to find DAW projects on your desktop");
    EXPECT_TRUE (view->getPlaceholder().getButton().isVisible());
    EXPECT_EQ (view->getPlaceholder().getButton().getButtonText(), "Start tracking");

    // The list's callback is called by hand with no rows, as after a scan that found nothing. The
    // text must still ask for permission while watching is off.
    view->KVNewProjectProjectsTableListChanged (&table());
    EXPECT_TRUE (view->getPlaceholder().isVisible());
    EXPECT_EQ (view->getPlaceholder().getText(), "Allow the app to find DAW projects on your desktop");

    FileSystemWatcher::getInstance()->setProjectsWatching (true);
    // The placeholder's wording is chosen from the watching setting when the empty screen is
    // updated, so this has to follow the change of the setting.
    view->updateEmptyScreen();
    view->KVNewProjectProjectsTableListChanged (&table());
    EXPECT_EQ (view->getPlaceholder().getText(), "We didn't find any software files, click to \n adjust the scanning directories");
    EXPECT_EQ (view->getPlaceholder().getButton().getButtonText(), "Manage directories");

    // The wizards open from the buttons and from a folder.
    view->buttonClicked (&view->getStartButton());
    EXPECT_TRUE (view->getNewProjectWizard().isVisible());
    EXPECT_EQ (view->getNewProjectWizard().getPath(), "");
    view->createProject ("/home/x/Song");
    EXPECT_EQ (view->getNewProjectWizard().getPath(), "/home/x/Song");
}


TEST_F (FilesTable, TrackWhileTrackingIsOffSaysInItsBoxWhatTrackDoes)
{
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    fiveFolders();
    open();
    ASSERT_TRUE (scan (5));
    FileSystemWatcher::getInstance()->setProjectsWatching (false);
    // Every folder is put on automatic push, so that choosing "Track" for "Backed" is a real
    // change.
    exec ("UPDATE TRACKEDBRANCHES SET autopush = 1;");
    table().updateAll (false);
    table().updateContent();

    // The box the person sees: the program's own alert window.
    struct WindowBoxes
    {
        explicit WindowBoxes (KVAlertPresenter& recorded) : alerts (recorded) { KVAlertPresenter::install (nullptr); }
        ~WindowBoxes() { KVAlertPresenter::install (&alerts); }
        KVAlertPresenter& alerts;
    } windowBoxes { s.alerts };

    // Searches the desktop for an alert window that is showing and gives null when there is none.
    // The same lambda therefore serves to wait for the box to open and for it to close.
    const auto box = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
                return window;
        return static_cast<juce::AlertWindow*> (nullptr);
    };

    KVProjectViewHooks::setMenuRunner ([] (const juce::PopupMenu&) { return 2; });   // "Track"
    table().cellClicked (folders().indexOf ("Backed"), 3, mouseEvent (table(), { 20, 50 }, 1, false));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return box() != nullptr; })) << "no box";

    auto* shown = box();
    EXPECT_EQ (shown->getName(), "Projects tracking is off");
    // What the window reads out: its title, then its text.
    juce::StringArray texts;
    for (auto* child : shown->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
    // Only the end is compared, because the title is read out ahead of the text.
    EXPECT_TRUE (texts.joinIntoString (" ").endsWith ("Projects tracking is off, so changes in this folder are not watched. With \"Track\" the "
                                 "folder stays linked to its cloud project, but your changes are not backed up until you "
                                 "back them up: choose \"Backup\" to have them backed up as you save. To turn tracking on, "
                                 "choose \"Turn ON projects tracking\" in the File menu (Ctrl+S)."))
        << texts.joinIntoString ("\n");
    // This phrase belongs to the message for "Backup". Finding it here would mean that the box for
    // the other choice was shown.
    EXPECT_FALSE (texts.joinIntoString (" ").contains ("are not backed up as you save them")) << "that is Backup's text";
    kvtest::writeScreenshot (*shown, "TrackingIsOffBoxForTrack");
    // Closes the box as a button would. The wait that follows keeps the window from outliving the
    // test.
    shown->exitModalState (0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return box() == nullptr; }));
}

} // namespace FilesTableTestFile
