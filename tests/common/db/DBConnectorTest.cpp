/*
 * Checks how the connector opens the local SQLite file: the tables and defaults of a new file,
 * what an upgrade to version 23 empties or keeps, when the settings are rebuilt, and which files
 * are refused. Most scenarios follow one path: open through the singleton, change the file over a
 * separate raw connection, delete the singleton, then open again and compare the rows. Deleting it
 * matters because a connector hands out its cached connection for a path it already opened,
 * without a new check. The table lists at the top drive both the filling and the comparisons, so a
 * schema change has to be carried into them. One more test covers the helper that creates missing
 * parent folders.
 */
#include "common/db/DBConnector.h"
#include "client/model/MissingFolders.h"
#include "support/KVTestUtils.h"
#include "support/client/RawDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBConnectorTestFile
{

namespace
{
    using kvtest::RawDb;

    // Together with the count of 22 in the new-file test, these names rule out a surplus table as
    // well as a missing one.
    const std::vector<std::string> allTables { "VERSION", "IMAGES", "MEDIA", "MEDIA_OFFLINE", "TAGS", "MEDIATAGS", "MEDIATREE",
        "MEDIATAGS_OFFLINE", "SOFTWARES", "TRACKEDBRANCHES", "HISTORYTRACKED", "SCANNED", "SCANDIR", "MEDIALEFT",
        "TIPS", "PLUGINS", "MEDIALOCALPATH", "SOFTWARESALL", "SOFTWARES_OSFILTER", "FULLBACKUP", "SETTINGS", "PULLSTAGING" };

    // The first four stand in the order the upgrade works through them, which the test of the
    // interrupted upgrade relies on: with the fourth one missing, only the first three are
    // emptied.
    const std::vector<std::string> droppedOnUpgrade { "IMAGES", "MEDIA", "TAGS", "MEDIA_OFFLINE", "MEDIALOCALPATH",
        "MEDIATAGS", "SOFTWARES", "TIPS", "SOFTWARES_OSFILTER", "MEDIATREE" };

    // With the ten dropped tables and VERSION these eleven make up all 22, so a new table belongs
    // in exactly one of the two lists.
    const std::vector<std::string> keptOnUpgrade { "MEDIATAGS_OFFLINE", "TRACKEDBRANCHES", "HISTORYTRACKED", "SCANNED",
        "SCANDIR", "MEDIALEFT", "PLUGINS", "SOFTWARESALL", "FULLBACKUP", "SETTINGS", "PULLSTAGING" };

    // One row for every table, written with a connection of its own (as another process would).
    const std::vector<std::pair<std::string, std::string>> oneRowEach {
        { "IMAGES", "INSERT INTO IMAGES(path,url) VALUES('p','u')" },
        { "MEDIA", "INSERT INTO MEDIA VALUES(1,'p','n','t',1,0,'',0,0)" },
        { "MEDIA_OFFLINE", "INSERT INTO MEDIA_OFFLINE(path,name) VALUES('p','n')" },
        { "TAGS", "INSERT INTO TAGS VALUES(1,'v','genre',1)" },
        { "MEDIATAGS", "INSERT INTO MEDIATAGS VALUES(1,1)" },
        { "MEDIATREE", "INSERT INTO MEDIATREE VALUES(1,'n','p',0,0,0)" },
        { "MEDIATAGS_OFFLINE", "INSERT INTO MEDIATAGS_OFFLINE VALUES(1,'p',1,0)" },
        { "SOFTWARES", "INSERT INTO SOFTWARES VALUES(1,1,0)" },
        { "TRACKEDBRANCHES", "INSERT INTO TRACKEDBRANCHES VALUES(1,1,'p','h',1,'m',0)" },
        { "HISTORYTRACKED", "INSERT INTO HISTORYTRACKED VALUES(1,1,1,'p','h',1)" },
        { "SCANNED", "INSERT INTO SCANNED VALUES(1,'p')" },
        { "SCANDIR", "INSERT INTO SCANDIR VALUES('p')" },
        { "MEDIALEFT", "INSERT INTO MEDIALEFT VALUES('n',1,1,0,'p')" },
        { "TIPS", "INSERT INTO TIPS VALUES(1,1,'s','t','d')" },
        { "PLUGINS", "INSERT INTO PLUGINS VALUES(1,'p','n','t',1,0,'',0,0)" },
        { "MEDIALOCALPATH", "INSERT INTO MEDIALOCALPATH VALUES(1,'n','p')" },
        { "SOFTWARESALL", "INSERT INTO SOFTWARESALL VALUES(1,'n','*.x','','p','i')" },
        { "SOFTWARES_OSFILTER", "INSERT INTO SOFTWARES_OSFILTER VALUES(1)" },
        { "FULLBACKUP", "INSERT INTO FULLBACKUP VALUES(1,1)" },
        { "SETTINGS", "INSERT INTO SETTINGS VALUES(1,0,0)" },
        { "PULLSTAGING", "INSERT INTO PULLSTAGING VALUES('/p/.n.pulling-0123456789ab','/p/n')" },
    };

    // Each test gets a connector of its own, as each process has one.
    struct LocalDatabase : public ::testing::Test
    {
        // An instance left by an earlier test in the same process would bring its cached
        // connections along.
        void SetUp() override { DBConnector::deleteInstance(); }
        // Runs before the folder member is destroyed, so the connector is gone by the time its
        // database folder goes.
        void TearDown() override { DBConnector::deleteInstance(); }

        // Neither folder exists in a fresh test, so opening this path also relies on the connector
        // to create them.
        juce::File dbFile() const { return folder / "user/.misc/korvanthell.sqlite"; }
        // After deleteInstance() this builds a new connector, which stands for the next start of
        // the program; without it, the call returns the cached connection.
        sqlite3* open() { return DBConnector::getInstance()->add_connection (dbFile().getFullPathName().toStdString()); }

        // Needs a successful open() first, since the inserts expect the tables to exist. SETTINGS
        // already holds its default row then, so it ends up with two rows. The method returns void
        // because ASSERT_EQ requires that.
        void fillEveryTable()
        {
            RawDb raw (dbFile());
            for (const auto& [table, sql] : oneRowEach)
                ASSERT_EQ (raw.exec (sql), SQLITE_OK) << table;
        }

        kvtest::TempFolder folder;
    };
}

TEST_F (LocalDatabase, NewFileGetsTwentyTwoTablesVersion23AndDefaultSettings)
{
    ASSERT_NE (open(), nullptr);
    EXPECT_TRUE (dbFile().existsAsFile());

    RawDb raw (dbFile());
    EXPECT_EQ (raw.count ("sqlite_master WHERE type='table'"), 22);
    for (const auto& table : allTables)
        EXPECT_TRUE (raw.hasTable (table)) << table;

    EXPECT_EQ (raw.rows ("SELECT key, value FROM VERSION"), (std::vector<std::vector<std::string>> { { "version", "23" } }));
    EXPECT_EQ (raw.rows ("SELECT * FROM SETTINGS"), (std::vector<std::vector<std::string>> { { "0", "1", "1" } }));
    for (const auto& table : allTables)
        if (table != "VERSION" && table != "SETTINGS")
            EXPECT_EQ (raw.count (table), 0) << table;

    // The tab separators of the tracking tables are part of the stored schema.
    const auto sql = raw.rows ("SELECT sql FROM sqlite_master WHERE name='TRACKEDBRANCHES'");
    // Guards the access to sql[0][0] below.
    ASSERT_EQ (sql.size(), 1u);
    EXPECT_NE (sql[0][0].find ("branch_id\tINTEGER"), std::string::npos);
}

TEST_F (LocalDatabase, CurrentVersionKeepsRowsButEmptiesTheSoftwareFilter)
{
    ASSERT_NE (open(), nullptr);
    fillEveryTable();
    // Without this the next open() would return the cached connection and the start-up check under
    // test would not run.
    DBConnector::deleteInstance();

    ASSERT_NE (open(), nullptr);
    RawDb raw (dbFile());
    for (const auto& [table, sql] : oneRowEach)
    {
        // SETTINGS counts the default row 0,1,1 plus the filled row 1,0,0. The software filter is
        // emptied on a start even when the version is current, and the other filled tables keep
        // their single row.
        const long expected = table == "SOFTWARES_OSFILTER" ? 0 : table == "SETTINGS" ? 2 : 1;
        EXPECT_EQ (raw.count (table), expected) << table;
    }
}

TEST_F (LocalDatabase, OlderVersionDropsTheMirrorTablesAndKeepsTheRest)
{
    ASSERT_NE (open(), nullptr);
    fillEveryTable();
    {
        // The block ends this raw connection's life before the connector opens the file again. 22
        // is the nearest older version, so a single step back is enough to trigger the upgrade.
        RawDb raw (dbFile());
        raw.exec ("UPDATE VERSION SET value=22");
    }
    DBConnector::deleteInstance();

    ASSERT_NE (open(), nullptr);
    RawDb raw (dbFile());
    for (const auto& table : droppedOnUpgrade)
        EXPECT_EQ (raw.count (table), 0) << table;
    // At least one rather than exactly one, because SETTINGS holds two rows after the filling.
    for (const auto& table : keptOnUpgrade)
        EXPECT_GE (raw.count (table), 1) << table;
    EXPECT_EQ (raw.rows ("SELECT key, value FROM VERSION"), (std::vector<std::vector<std::string>> { { "version", "23" } }));
}

TEST_F (LocalDatabase, UpgradeStopsAtTheFirstMissingTable)
{
    ASSERT_NE (open(), nullptr);
    fillEveryTable();
    {
        RawDb raw (dbFile());
        // The old version asks for an upgrade, and the missing table breaks it off at its fourth
        // drop.
        raw.exec ("UPDATE VERSION SET value=7");
        raw.exec ("DROP TABLE MEDIA_OFFLINE");
    }
    DBConnector::deleteInstance();

    // An interrupted upgrade still yields a usable connection.
    ASSERT_NE (open(), nullptr);
    {
        RawDb raw (dbFile());
        for (const auto& table : { "IMAGES", "MEDIA", "TAGS" })
            EXPECT_EQ (raw.count (table), 0) << table;
        // These come after the missing table in the drop order, so their rows survive.
        // SOFTWARES_OSFILTER is not listed, as a start empties it even without an upgrade.
        for (const auto& table : { "MEDIALOCALPATH", "MEDIATAGS", "SOFTWARES", "TIPS" })
            EXPECT_EQ (raw.count (table), 1) << table;
        // The version is written only once the upgrade is complete. The old 7 left here is what
        // makes the next start try again.
        EXPECT_EQ (raw.rows ("SELECT value FROM VERSION"), (std::vector<std::vector<std::string>> { { "7" } }));
    }

    // The next process finishes the upgrade.
    DBConnector::deleteInstance();
    ASSERT_NE (open(), nullptr);
    RawDb raw (dbFile());
    for (const auto& table : { "MEDIALOCALPATH", "MEDIATAGS", "SOFTWARES", "TIPS" })
        EXPECT_EQ (raw.count (table), 0) << table;
    EXPECT_EQ (raw.rows ("SELECT value FROM VERSION"), (std::vector<std::vector<std::string>> { { "23" } }));
}

TEST_F (LocalDatabase, SettingsWithTheWrongKeyIsRecreatedWithDefaults)
{
    struct Case { const char* creation; bool recreated; };
    // All three definitions have the same columns and differ only in the primary key, so a check
    // of the column names could not tell them apart. Only the key over all three columns is
    // accepted.
    const std::vector<Case> cases {
        { "CREATE TABLE SETTINGS (scanProjects integer not null, autoLogin integer not null, uploadMedia integer not null, PRIMARY KEY(scanProjects))", true },
        { "CREATE TABLE SETTINGS (scanProjects integer not null, autoLogin integer not null, uploadMedia integer not null, PRIMARY KEY(scanProjects, autoLogin))", true },
        { "CREATE TABLE SETTINGS (scanProjects integer not null, autoLogin integer not null, uploadMedia integer not null, PRIMARY KEY(scanProjects, autoLogin, uploadMedia))", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.creation);
        DBConnector::deleteInstance();
        // Each case starts from a new file, so a SETTINGS table altered by the case before cannot
        // leak in.
        dbFile().deleteFile();
        ASSERT_NE (open(), nullptr);
        {
            RawDb raw (dbFile());
            raw.exec ("DROP TABLE SETTINGS");
            raw.exec (c.creation);
            // Differs from the defaults in every column: reading 0,1,1 afterwards proves a rebuilt
            // table, reading 1,0,0 an untouched one.
            raw.exec ("INSERT INTO SETTINGS VALUES(1,0,0)");
        }
        DBConnector::deleteInstance();
        ASSERT_NE (open(), nullptr);

        RawDb raw (dbFile());
        const auto expected = c.recreated ? std::vector<std::string> { "0", "1", "1" } : std::vector<std::string> { "1", "0", "0" };
        EXPECT_EQ (raw.rows ("SELECT * FROM SETTINGS"), (std::vector<std::vector<std::string>> { expected }));
    }
}

TEST_F (LocalDatabase, SamePathTwiceReusesTheConnectionWithoutASecondCheck)
{
    auto* first = open();
    ASSERT_NE (first, nullptr);
    {
        RawDb raw (dbFile());
        // Serves as a marker: a start-up check would empty this table, so the row still counted
        // below shows that the second open() ran none.
        raw.exec ("INSERT INTO SOFTWARES_OSFILTER VALUES(3)");
    }
    EXPECT_EQ (open(), first);

    RawDb raw (dbFile());
    EXPECT_EQ (raw.count ("SOFTWARES_OSFILTER"), 1);

    // Another text for the same file is another cache entry.
    const auto doubled = (folder.get().getFullPathName() + "/user/.misc//korvanthell.sqlite").toStdString();
    auto* second = DBConnector::getInstance()->add_connection (doubled);
    EXPECT_NE (second, nullptr);
    EXPECT_NE (second, first);
}

// A user's file where the misc folder belongs is never deleted to make room: no database then.
TEST_F (LocalDatabase, PlainFileInPlaceOfTheMiscFolderIsKept)
{
    (folder / "user").createDirectory();
    ASSERT_TRUE ((folder / "user/.misc").replaceWithText ("in the way"));

    EXPECT_EQ (open(), nullptr);
    EXPECT_TRUE ((folder / "user/.misc").existsAsFile());
    EXPECT_EQ ((folder / "user/.misc").loadFileAsString(), "in the way");
}

TEST_F (LocalDatabase, UnopenablePathGivesNullAndIsTriedAgain)
{
    auto blocker = folder / "blocked";
    ASSERT_TRUE (blocker.createDirectory());
    const auto path = blocker.getFullPathName().toStdString();  // a folder is not a database file

    auto* connector = DBConnector::getInstance();
    EXPECT_EQ (connector->add_connection (path), nullptr);
    EXPECT_FALSE (connector->lastError().isEmpty());
    // SQLite usually hands out a handle even when opening fails. Asking the same connector again
    // shows that no such handle was cached for the path.
    EXPECT_EQ (connector->add_connection (path), nullptr);
}

TEST_F (LocalDatabase, FileThatIsNotADatabaseIsRefusedAndLeftUntouched)
{
    // A real database cut inside its first page: the header is there, the schema is not.
    std::string truncated;
    {
        kvtest::TempFolder scratch;
        {
            RawDb raw (scratch / "full.sqlite");
            // The 20000 random bytes spread the file over several pages, so there is plenty to cut
            // from.
            raw.exec ("CREATE TABLE t (a); INSERT INTO t VALUES (randomblob(20000));");
        }
        juce::MemoryBlock full;
        (scratch / "full.sqlite").loadFileAsData (full);
        // SQLite's file header takes the first 100 bytes, while the table definitions are stored
        // from the end of the first page backwards. The first 1000 bytes therefore keep the header
        // and lose the schema.
        truncated.assign (static_cast<const char*> (full.getData()), 1000);
    }

    struct Case { const char* name; std::string bytes; };
    const std::vector<Case> cases {
        { "text", "this is not a database, just some words that fill more than a header of bytes ......" },
        { "binary", std::string (4096, '\x5a') },
        { "truncated", truncated },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DBConnector::deleteInstance();
        // The connector has not run yet in this case, so the test makes the folders itself before
        // it writes the file.
        dbFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (dbFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        auto* connector = DBConnector::getInstance();
        // SQLite reads a file lazily, so merely opening such a file succeeds. The refusal has to
        // come from a first real read.
        EXPECT_EQ (connector->add_connection (dbFile().getFullPathName().toStdString()), nullptr);
        EXPECT_TRUE (connector->lastError().contains ("korvanthell.sqlite"));

        juce::MemoryBlock after;
        dbFile().loadFileAsData (after);
        // Comparing size and content catches an appended byte as well as a changed one: a refused
        // file may be the user's own and must not be written to.
        EXPECT_EQ (std::string (static_cast<const char*> (after.getData()), after.getSize()), c.bytes);
    }
}

// Uses no database, hence a plain TEST without the fixture.
TEST (MissingFolders, CreatesEveryFolderAboveTheFileButNotTheFile)
{
    kvtest::TempFolder folder;
    auto file = folder / "a/b/c/file.txt";
    WEB::createMissingFolders (file);
    EXPECT_TRUE ((folder / "a/b/c").isDirectory());
    EXPECT_FALSE (file.exists());

    // Nothing happens when the parent exists.
    WEB::createMissingFolders (file);
    EXPECT_TRUE ((folder / "a/b/c").isDirectory());
}

} // namespace DBConnectorTestFile
