/*
 * Runs DBWrapper on a logged-in user's database and reads the tables back with plain SQL, so that
 * a test can check the stored rows as well as the wrapper's own answers. Both fixtures log in
 * before they open the database. Programs drives the marks on programs and the filter that depends
 * on them, and collects the project manager's messages in a list that is counted after the message
 * loop has run. Tracking drives the tracked branches, the history and the scanned folders, then
 * failing connections, and ends with two wrappers that write from two threads.
 */
#include "client/model/db/DBWrapper.h"
#include "client/model/records/GenericProject.h"
#include "client/model/records/KVSoftware.h"
#include "client/projects/ProjectManager.h"
#include "support/client/ClientSession.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperProjectsTestFile
{

namespace
{
    // The tracking tables of a logged-in user's database, read back through the same connection.
    struct Tracking : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so no
            // test goes on without a login and an open database.
            ASSERT_TRUE (session.logIn ("jdoe"));
            ASSERT_TRUE (openDatabase());
        }

        // Only builds an absolute path below the session's home; no folder is created on disk. An
        // empty name gives the home folder itself, which the lookups by id pass as a filler.
        juce::String folder (const juce::String& name) const { return session.home().getChildFile (name).getFullPathName(); }

        // Four integers in a row are easy to swap: revision ("a", 3, 10, 2, 7, "h1") is project 3,
        // revision 10, program 2, branch 7.
        GenericProject revision (const juce::String& name, int project, int revisionId, int software, int branch,
                                 const juce::String& hash) const
        {
            return GenericProject (juce::File (folder (name)), project, revisionId, software, branch, hash);
        }

    };

    // The music programs in use, with the project service's messages heard as the views hear them.
    struct Programs : public kvtest::UserDatabaseTest,
                      public juce::ActionListener
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe"));
            ASSERT_TRUE (openDatabase());
            // Registered last, so messages sent during login and opening are not collected.
            IProjectManager::GetManager()->addActionListener (this);
        }

        void TearDown() override
        {
            // The fixture itself is the registered listener and is destroyed after the test, so
            // the manager goes first and cannot keep a pointer to it.
            ProjectManager::deleteInstance();
        }

        void actionListenerCallback (const juce::String& message) override { heard.add (message); }

        /** How often the filter's change was announced, once the messages have arrived. */
        int filterAnnouncements()
        {
            // Action messages are delivered by the message loop, after the sending call has
            // returned. Without this wait the count would be 0 whatever was sent, and the cases
            // that expect no announcement would prove nothing.
            kvtest::pumpFor (50);
            int n = 0;
            for (const auto& message : heard)
                n += message == "SoftwaresOSFilterUpdateFinished" ? 1 : 0;
            return n;
        }

        // Cells come back as text, ordered by id, so a program 5 marked used by the automatic way
        // reads { "5", "1", "0" }.
        Rows programs() { return rows ("SELECT id, isUsed, isManual FROM SOFTWARES ORDER BY id"); }

        juce::StringArray heard;
    };
}

TEST_F (Programs, AutomaticMarksNeverOverrideTheUsersOwnChoice)
{
    // The expected rows are the whole table after the step, so a stray extra row fails too.
    struct Step { int id; bool used, manual; Rows expected; };
    // The steps build on one another in one table. Program 5 is marked automatically, then
    // unmarked by hand, which sets isManual to 1; the automatic mark in the third step therefore
    // changes nothing, and only the fourth, by hand again, turns it back on. Program 6 has no mark
    // by hand, so automatic marks keep changing it.
    const Step steps[] = {
        { 5, true,  false, { { "5", "1", "0" } } },
        { 5, false, true,  { { "5", "0", "1" } } },
        { 5, true,  false, { { "5", "0", "1" } } },
        { 5, true,  true,  { { "5", "1", "1" } } },
        { 6, false, false, { { "5", "1", "1" }, { "6", "0", "0" } } },
        { 6, true,  false, { { "5", "1", "1" }, { "6", "1", "0" } } },
    };

    for (const auto& step : steps)
    {
        db->setSoftEnabled (step.id, step.used, step.manual);
        EXPECT_EQ (programs(), step.expected) << step.id << " " << step.used << " " << step.manual;
    }
}

// The filter is emptied as a whole, not trimmed: with filter 5 and 6, unmarking 6 removes 5 as
// well, although 5 is still in use.
TEST_F (Programs, FilterNamingAProgramNoLongerUsedIsEmptiedAndAnnouncedOnce)
{
    struct Case
    {
        const char* what;
        // Each text is pasted between the brackets of an INSERT, so "5,1,0" is program 5, used,
        // marked automatically.
        std::vector<const char*> before;   // SOFTWARES rows (id, isUsed, isManual)
        std::vector<int> filter;
        int id; bool used, manual;
        Rows filterAfter;
        int announcements;
    };

    // The check looks at the whole filter, not just at the program being changed: unmarking 5
    // empties a filter that names 7, because 7 has no used row. Marking 5 as used leaves the same
    // filter alone. In the last case the mark by hand wins, so 5 stays used and the filter stays
    // valid.
    const Case cases[] = {
        { "automatic unmark of a filtered program", { "5,1,0", "6,1,0" }, { 5, 6 }, 6, false, false, {}, 1 },
        { "unmark by hand of a filtered program",   { "5,1,0", "6,1,0" }, { 6 },    6, false, true,  {}, 1 },
        { "filter names a program never seen",      { "5,1,0" },          { 7 },    5, false, false, {}, 1 },
        { "every filtered program still used",      { "5,1,0", "6,1,0" }, { 5 },    6, false, false, { { "5" } }, 0 },
        { "marking used never looks at the filter", { "5,1,0" },          { 7 },    5, true,  false, { { "7" } }, 0 },
        { "automatic unmark of a program set by hand", { "5,1,1" },       { 5 },    5, false, false, { { "5" } }, 0 },
    };

    for (const auto& c : cases)
    {
        // All cases share one database, so both tables are emptied before the next case fills
        // them.
        exec ("DELETE FROM SOFTWARES");
        exec ("DELETE FROM SOFTWARES_OSFILTER");
        for (const auto* row : c.before)
            exec (std::string ("INSERT INTO SOFTWARES VALUES(") + row + ")");
        for (const auto id : c.filter)
            exec ("INSERT INTO SOFTWARES_OSFILTER VALUES(" + std::to_string (id) + ")");
        // Cleared just before the call under test, so the count belongs to this case alone.
        heard.clear();

        db->setSoftEnabled (c.id, c.used, c.manual);

        EXPECT_EQ (rows ("SELECT id FROM SOFTWARES_OSFILTER ORDER BY id"), c.filterAfter) << c.what;
        EXPECT_EQ (filterAnnouncements(), c.announcements) << c.what;
    }
}

TEST_F (Tracking, NewRowKeepsItsAutoPushSwitchAndListsItsFolder)
{
    db->trackRev (revision ("a", 3, 10, 2, 7, "h1"), "{}", true);
    db->trackRev (revision ("b", 3, 11, 2, 8, "h2"), "", false);

    EXPECT_EQ (rows ("SELECT branch_id, software_id, path, hash, revision_id, revision_meta, autopush FROM TRACKEDBRANCHES ORDER BY branch_id"),
               (Rows { { "7", "2", folder ("a").toStdString(), "h1", "10", "{}", "1" },
                       { "8", "2", folder ("b").toStdString(), "h2", "11", "", "0" } }));
    // With false only the folders switched to auto push are listed; with true both rows are.
    EXPECT_EQ (db->getAutoPush (false), juce::StringArray (folder ("a")));
    EXPECT_EQ (db->getAutoPush (true).size(), 2);
    // The lookup goes by program and branch: folder "x", project 0 and revision 0 match nothing
    // stored, yet 2 and 8 find folder "b". An unknown pair, 9 and 9, gives an empty text.
    EXPECT_EQ (db->getExistingPathForRevision (revision ("x", 0, 0, 2, 8, "")), folder ("b"));
    EXPECT_EQ (db->getExistingMetaForRevision (revision ("x", 0, 0, 2, 7, "")), "{}");
    EXPECT_EQ (db->getExistingPathForRevision (revision ("x", 0, 0, 9, 9, "")), "");
}

TEST_F (Tracking, SameBranchAndProgramMovesTheRowAndKeepsMetadataOnlyWhenNoneIsGiven)
{
    db->trackRev (revision ("a", 3, 10, 2, 7, "h1"), "first", true);

    // The same pair of branch 7 and program 2 updates the row instead of adding one. The empty
    // metadata leaves "first" in place, and the false passed for auto push does not undo the
    // stored 1.
    db->trackRev (revision ("b", 3, 11, 2, 7, "h2"), "", false);
    EXPECT_EQ (rows ("SELECT path, hash, revision_id, revision_meta, autopush FROM TRACKEDBRANCHES"),
               (Rows { { folder ("b").toStdString(), "h2", "11", "first", "1" } }));

    db->trackRev (revision ("c", 3, 12, 2, 7, "h3"), "second", false);
    EXPECT_EQ (rows ("SELECT path, hash, revision_id, revision_meta, autopush FROM TRACKEDBRANCHES"),
               (Rows { { folder ("c").toStdString(), "h3", "12", "second", "1" } }));
}

TEST_F (Tracking, TrackedFolderTakesTheOtherBranchWithItsMetadataEvenWhenEmpty)
{
    db->trackRev (revision ("a", 3, 10, 2, 7, "h1"), "first", true);
    // Here the folder is what matches, and the row passes from branch 7 to branch 9. Unlike a
    // repeat of the same branch, this overwrites "first" with the empty metadata, since the old
    // text described another branch's revision; the auto push switch still stays at 1.
    db->trackRev (revision ("a", 3, 20, 2, 9, "h9"), "", false);

    EXPECT_EQ (rows ("SELECT branch_id, path, hash, revision_id, revision_meta, autopush FROM TRACKEDBRANCHES"),
               (Rows { { "9", folder ("a").toStdString(), "h9", "20", "", "1" } }));
}

TEST_F (Tracking, ApostrophesInFoldersAndMetadataAreStoredAndMatchedAsGiven)
{
    const auto path = folder ("Anna's song");
    // The apostrophe would end an SQL literal if the text were pasted into a statement, and the
    // rest would then be read as a condition and a comment.
    const juce::String meta = R"({"title":"it's ' OR 1=1 --"})";
    db->trackRev (revision ("Anna's song", 3, 10, 2, 7, "h1"), meta, false);

    EXPECT_FALSE (db->isFreePath (path));
    // "Anna" is the beginning of the tracked folder's name but still counts as free: paths are
    // matched whole, not by prefix.
    EXPECT_TRUE (db->isFreePath (folder ("Anna")));
    const auto found = db->getRevisionIDByPath (path);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ ((int) found[0].at ("revision_id"), 10);
    EXPECT_EQ ((int) found[0].at ("branch_id"), 7);
    EXPECT_EQ (db->getExistingMetaForRevision (revision ("", 0, 0, 2, 7, "")), meta);

    db->untrackPath (path);
    EXPECT_TRUE (db->isFreePath (path));
    EXPECT_TRUE (db->getTrackedRevisions().empty());
}

TEST_F (Tracking, AutoPushSwitchesOnlyAnExistingRow)
{
    // Nothing is tracked yet, so there is no row to switch, and none may be created.
    db->addToAutoPush (revision ("a", 3, 10, 2, 7, "h1"));
    EXPECT_TRUE (rows ("SELECT * FROM TRACKEDBRANCHES").empty());

    db->trackRev (revision ("a", 3, 10, 2, 7, "h1"), "", false);
    // The row is found by branch and program; the different folder name neither prevents the match
    // nor replaces the stored path.
    db->addToAutoPush (revision ("other", 0, 0, 2, 7, ""));
    EXPECT_EQ (db->getAutoPush (false), juce::StringArray (folder ("a")));
    // The branch comes first and the program second, the reverse of their order in revision().
    db->stopAutoPush (7, 2);
    EXPECT_TRUE (db->getAutoPush (false).isEmpty());
}

TEST_F (Tracking, LostRevisionLeavesTheTable)
{
    db->trackRev (revision ("a", 3, 10, 2, 7, "h1"), "", false);
    db->trackRev (revision ("b", 3, 11, 2, 8, "h2"), "", false);

    // Only the revision id 11 is filled in, so it alone must find the row.
    const auto hashAndPath = db->getHashAndPath (revision ("", 0, 11, 0, 0, ""));
    ASSERT_EQ (hashAndPath.size(), 1u);
    EXPECT_EQ (hashAndPath[0].at ("hash").toString(), "h2");

    // One row is removed through the plain id and the other through a record, so both overloads
    // are covered.
    db->revisionLost (10);
    db->revisionLost (revision ("", 0, 11, 0, 0, ""));
    EXPECT_TRUE (db->getTrackedRevisions().empty());
}

TEST_F (Tracking, HistoryEntriesAreFoundByFolderAndByRevision)
{
    // An id of 0 is the answer for "not in the history".
    EXPECT_EQ (db->isHistoryTrack (folder ("a")).getID(), 0);

    db->addHistoryTrack (revision ("a", 3, 10, 2, 7, "h1"));
    const auto byPath = db->isHistoryTrack (folder ("a"));
    EXPECT_EQ (byPath.getID(), 10);
    EXPECT_EQ (byPath.getProjectID(), 3);
    EXPECT_EQ (byPath.getSoftwareID(), 2);
    EXPECT_EQ (byPath.getBranchID(), 7);
    EXPECT_EQ (byPath.getHash(), "h1");
    EXPECT_EQ (byPath.getDirectory(), folder ("a"));

    // The arguments are revision and program, and both must match: revision 10 with program 3
    // finds nothing.
    const auto byRevision = db->isHistoryTrack (10, 2);
    EXPECT_EQ (byRevision.getDirectory(), folder ("a"));
    EXPECT_EQ (byRevision.getBranchID(), 7);
    EXPECT_EQ (db->isHistoryTrack (10, 3).getID(), 0);
}

TEST_F (Tracking, HistoryConflictsUpdateTheRowTheConflictNames)
{
    // One row lives through the whole test. Its project stays 3 although 4 and 5 are passed later,
    // and its hash stays "h2" when "h3" arrives with a revision already known.
    db->addHistoryTrack (revision ("a", 3, 10, 2, 7, "h1"));

    // Same folder, new revision: branch, hash and revision follow; the project stays.
    db->addHistoryTrack (revision ("a", 4, 11, 2, 8, "h2"));
    EXPECT_EQ (rows ("SELECT branch_id, software_id, project_id, path, hash, revision_id FROM HISTORYTRACKED"),
               (Rows { { "8", "2", "3", folder ("a").toStdString(), "h2", "11" } }));

    // Same revision in another folder: the entry moves; hash and project stay.
    db->addHistoryTrack (revision ("b", 5, 11, 2, 8, "h3"));
    EXPECT_EQ (rows ("SELECT branch_id, project_id, path, hash, revision_id FROM HISTORYTRACKED"),
               (Rows { { "8", "3", folder ("b").toStdString(), "h2", "11" } }));

    db->deleteHistory (folder ("b"));
    EXPECT_TRUE (db->getHistoryRevisions().empty());
}

TEST_F (Tracking, ScannedFolderKeepsItsFirstProgramAndScanFoldersAreReplacedAsAWhole)
{
    db->addScanned (folder ("a"), 2);
    // The second program for the same folder is ignored, so 2 stays and no second row appears.
    db->addScanned (folder ("a"), 5);
    const auto scanned = db->getScanned();
    ASSERT_EQ (scanned.size(), 1u);
    EXPECT_EQ ((int) scanned[0].at ("software_id"), 2);

    const juce::File one (folder ("one")), two (folder ("two"));
    // The repeated folder is stored once, and the doubled entry must not make the rewrite fail.
    db->syncScanDirs ({ one, two, one });
    EXPECT_EQ (rows ("SELECT path FROM SCANDIR"), (Rows { { one.getFullPathName().toStdString() }, { two.getFullPathName().toStdString() } }));
    EXPECT_EQ (db->getScanDirs().size(), 2u);

    // An empty list is a valid rewrite and clears the table.
    db->syncScanDirs ({});
    EXPECT_TRUE (db->getScanDirs().empty());
}

TEST_F (Tracking, UnreadableTableNeverCountsAsFree)
{
    kvtest::TempFolder elsewhere;
    sqlite3* bare = nullptr;
    // SQLite opens a new database without tables here, so the wrapper's queries fail although the
    // connection works.
    ASSERT_EQ (sqlite3_open ((elsewhere / "empty.sqlite").getFullPathName().toRawUTF8(), &bare), SQLITE_OK);

    {
        DBWrapper withoutTables (bare);
        // A failed query must not read as "nobody uses this path", so the answer leans to
        // occupied; the other reads fall back to their empty values.
        EXPECT_FALSE (withoutTables.isFreePath ("/any"));
        EXPECT_TRUE (withoutTables.getAutoPush (true).isEmpty());
        EXPECT_EQ (withoutTables.isHistoryTrack ("/any").getID(), 0);
        EXPECT_EQ (withoutTables.getExistingMetaForRevision (GenericProject()), "");
        withoutTables.trackRev (GenericProject(), "", true);  // fails quietly
    }

    // The test opened this connection and closes it, after the inner scope has ended the wrapper
    // that used it.
    sqlite3_close (bare);
    EXPECT_FALSE (DBWrapper (nullptr).isFreePath ("/any"));
}

TEST_F (Tracking, TwoWritersSharingTheConnectionTakeTurnsWithTheirTransactions)
{
    // The folder watch, the library and the projects each hold a wrapper of their own on the
    // one connection of the user's database, and write from their own threads. Each rewrite is
    // one transaction; neither may find the other's open and be left undone.
    DBWrapper scanner (connection), programs (connection);
    constexpr int rounds = 150, rowsPerRound = 120;
    // The folder thread only counts failures in this atomic, and the assertion is made on the
    // test's thread after the join.
    std::atomic<int> stale { 0 };

    std::thread folders ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            juce::Array<juce::File> list;
            for (int i = 0; i < rowsPerRound; ++i)
                list.add (juce::File (folder ("round " + juce::String (round) + "/" + juce::String (i))));
            scanner.syncScanDirs (list);

            // No one else writes the folder list, so what is read back must be this round's. The
            // slash after the number keeps "round 1" from matching "round 12".
            const auto stored = scanner.getScanDirs();
            if (stored.size() != (size_t) rowsPerRound
                || ! juce::String (DBStatement::textOf (stored.front(), "path")).contains ("round " + juce::String (round) + "/"))
                ++stale;
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        // Ids of different rounds never overlap, as 120 rows fit within a step of 1000: round 2
        // uses 2000 to 2119.
        std::vector<KVSoftware> list;
        for (int i = 0; i < rowsPerRound; ++i)
            list.emplace_back (round * 1000 + i, "Program " + juce::String (i), "*.prj", "", juce::File(), "");
        programs.syncSoftwares (list);
    }
    // The thread holds references to this function's locals, so it must end before they do and
    // before the count is read.
    folders.join();

    EXPECT_EQ (stale.load(), 0) << "rewrites of the folders left undone";
    EXPECT_EQ (rows ("SELECT count(*) FROM SOFTWARESALL"), (Rows { { std::to_string (rowsPerRound) } }));
    // The smallest id tells which round is stored: 149 * 1000 = 149000 for the last one. An undone
    // final rewrite would leave a lower number.
    EXPECT_EQ (rows ("SELECT min(id) FROM SOFTWARESALL"), (Rows { { std::to_string ((rounds - 1) * 1000) } }));
}

} // namespace DBWrapperProjectsTestFile
