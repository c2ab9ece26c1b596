/*
 * Describes the local database as a list of tables and brings an opened file into line with it.
 * prepare() drives the work: checkVersion() first drops a set of tables when the stored version
 * differs, then createTableIfNotExist() goes through the list and creates what is absent. Nothing
 * is migrated row by row, so a dropped table comes back with only the rows its creation text
 * inserts. The steps report no result to the caller.
 */
#include "common/db/DBSchema.h"

#include "common/db/DBStatement.h"
#include "platform/KVUtf8.h"

#include <sqlite3.h>

namespace DBSchema
{
    // The list is built on the first call and shared by later ones. Each entry gives the name to
    // look up, the creation text and the expected number of primary key columns, where -1 means
    // that the name alone is checked. A creation text may hold several statements: VERSION and
    // SETTINGS also insert their first row, which therefore happens only when the table is
    // created.
    const std::vector<TableDefinition>& tables()
    {
        static const std::vector<TableDefinition> definitions {
            { "VERSION", "CREATE TABLE VERSION (key varchar(7), value integer); INSERT INTO VERSION VALUES('version',23);", -1 },
            { "IMAGES", "CREATE TABLE IMAGES (path varchar(200), url varchar(200), lastused TIMESTAMP  not null DEFAULT CURRENT_TIMESTAMP , PRIMARY KEY(url));", -1 },
            { "MEDIA", "CREATE TABLE MEDIA (id integer , path varchar(200), name varchar(200), type varchar(20), ownerID integer, rating integer, plugin_name varchar(50), faved boolean, tempo integer, primary key(id, name, path, ownerID));", -1 },
            { "MEDIA_OFFLINE", "CREATE TABLE MEDIA_OFFLINE (id INTEGER primary key, path varchar(200) not null unique, name varchar(200), type varchar(20), ownerID integer, rating integer, plugin_name varchar(50), faved boolean, tempo integer, parentId integer, localParent boolean);", -1 },
            { "TAGS", "CREATE TABLE TAGS (id integer not null primary key, value varchar(200), type varchar(200), userID integer);", -1 },
            { "MEDIATAGS", "CREATE TABLE MEDIATAGS (tagID integer, itemID integer, PRIMARY KEY(tagID,itemID));", -1 },
            // Where each server item of MEDIA sits in the library tree, so the tree can be shown
            // from this file when the server cannot be reached.
            { "MEDIATREE", "CREATE TABLE MEDIATREE (id integer, name varchar(200), path varchar(200), parentId integer, factory boolean, shared boolean, primary key(id, name, path));", -1 },
            { "MEDIATAGS_OFFLINE", "CREATE TABLE MEDIATAGS_OFFLINE (tagID integer, path varchar(200), itemID integer, local boolean, PRIMARY KEY(tagID, path, itemID));", -1 },
            { "SOFTWARES", "CREATE TABLE SOFTWARES (id integer not null primary key, isUsed boolean, isManual boolean);", -1 },
            { "TRACKEDBRANCHES", "CREATE TABLE TRACKEDBRANCHES (branch_id\tINTEGER, software_id INTEGER, path TEXT UNIQUE, hash varchar(64), revision_id\tINTEGER UNIQUE, revision_meta TEXT, autopush boolean, PRIMARY KEY(branch_id,software_id));", -1 },
            { "HISTORYTRACKED", "CREATE TABLE HISTORYTRACKED (branch_id INTEGER, software_id INTEGER, project_id INTEGER, path TEXT UNIQUE, hash varchar(64), revision_id\tINTEGER UNIQUE);", -1 },
            { "SCANNED", "CREATE TABLE SCANNED (software_id INTEGER, path TEXT UNIQUE);", -1 },
            { "SCANDIR", "CREATE TABLE SCANDIR (path TEXT UNIQUE);", -1 },
            { "MEDIALEFT", "CREATE TABLE MEDIALEFT(name varchar(200), owner_id integer, media_id integer, num integer, path varchar(200), PRIMARY KEY(name,owner_id,media_id, path));", -1 },
            { "TIPS", "CREATE TABLE IF NOT EXISTS TIPS (tipType integer, numInOrder integer, strId varchar(100), title varchar(100), description varchar(2048))", -1 },
            { "PLUGINS", "CREATE TABLE PLUGINS (id integer , path varchar(200), name varchar(200), type varchar(20), ownerID integer, rating integer, plugin_name varchar(50), faved boolean, tempo integer, primary key(id, name, ownerID));", -1 },
            { "MEDIALOCALPATH", "CREATE TABLE MEDIALOCALPATH (parentId integer , name varchar(200) , path varchar(200), primary key (parentId, name));", -1 },
            { "SOFTWARESALL", "CREATE TABLE SOFTWARESALL (id integer , name varchar(200), patterns varchar(200), ignored varchar(200), path varchar(200), imageUrl varchar(200), primary key (id));", -1 },
            { "SOFTWARES_OSFILTER", "CREATE TABLE IF NOT EXISTS SOFTWARES_OSFILTER (id integer not null primary key)", -1 },
            { "FULLBACKUP", "CREATE TABLE IF NOT EXISTS FULLBACKUP (enabled integer not null primary key, enabledNew integer not null)", -1 },
            { "SETTINGS", "CREATE TABLE IF NOT EXISTS SETTINGS (scanProjects integer not null, autoLogin integer not null, uploadMedia integer not null, PRIMARY KEY(scanProjects, autoLogin, uploadMedia)); INSERT INTO SETTINGS VALUES(0, 1, 1);", 3 },
            { "PULLSTAGING", "CREATE TABLE IF NOT EXISTS PULLSTAGING (path TEXT UNIQUE, target TEXT);", -1 },
        };
        return definitions;
    }

    // Must run before the tables are created, since it only drops. A matching version or a locked
    // file leaves everything as it is. Tables that the drop batch does not name, such as
    // TRACKEDBRANCHES, SCANNED and SETTINGS, keep their rows across a version change.
    void checkVersion (sqlite3* connection)
    {
        // In a new file this query fails because VERSION does not exist, which gives no rows and
        // leads on to the drop batch; that stops at once on the absent IMAGES, so a new file
        // passes through unchanged.
        const auto version = DBStatement::run (connection, "SELECT * FROM VERSION", {});

        // A file locked by the other program says nothing about its version: dropping tables then
        // would throw away a good mirror, so the check waits for the next start.
        const int primary = version.code & 0xff;
        // The low byte is SQLite's primary code, so extended codes are caught too: 517, a form of
        // busy, gives 517 & 0xff = 5, which is SQLITE_BUSY.
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return;

        // Cells are read as text, so the comparison is between strings: a stored 23 reads as "23"
        // and matches, while 22 or an empty table goes on to the drops. Only the first row counts.
        if (! version.rows.empty() && DBStatement::textOf (version.rows.front(), "value") == juce::String (schemaVersion))
            return;

        // SQLite stops the batch at the first statement that fails, so a missing table keeps the
        // ones behind it; the next process to open the file drops them.
        sqlite3_exec (connection,
                      "DROP TABLE IMAGES; DROP TABLE MEDIA; DROP TABLE TAGS; DROP TABLE MEDIA_OFFLINE; "
                      "DROP TABLE MEDIALOCALPATH; DROP TABLE MEDIATAGS; DROP TABLE VERSION; DROP TABLE SOFTWARES; "
                      "DROP TABLE TIPS; DROP TABLE SOFTWARES_OSFILTER; DROP TABLE MEDIATREE",
                      nullptr, nullptr, nullptr);
    }

    // Two ways of checking: a negative count asks only whether the name exists, any other count
    // also compares the primary key. A key mismatch replaces the table and loses its rows.
    void createTableIfNotExist (sqlite3* connection, const std::string& creation,
                                const std::string& table, int keyColumnCount)
    {
        // Table names come from this program's own list, never from outside; they are still bound
        // or quoted so that a name can never change what the statement does.
        std::vector<DBStatement::Row> found;

        if (keyColumnCount < 0)
        {
            // sqlite_master has one row for each table, so an empty result means the table is
            // absent. The columns of an existing table are not compared, so changing a creation
            // text alone does not alter files that already have that table.
            found = DBStatement::run (connection, "SELECT name FROM sqlite_master WHERE name=?",
                                      { KVUtf8::text (table) }).rows;
        }
        else
        {
            char* quoted = sqlite3_mprintf ("pragma table_info(%Q)", table.c_str());
            found = DBStatement::run (connection, quoted, {}).rows;
            sqlite3_free (quoted);

            // table_info returns one row for each column; pk is 0 outside the primary key and
            // otherwise the column's position in it, counted from 1. The three columns of SETTINGS
            // give 1, 2 and 3, so the count is 3 and matches its entry.
            int keyColumns = 0;
            for (const auto& row : found)
                if (DBStatement::integerOf (row, "pk") > 0)
                    ++keyColumns;

            // An absent table has no columns and counts 0, so with an expected 3 it also comes
            // here: the drop then fails without effect and the creation goes ahead.
            if (keyColumns != keyColumnCount)
            {
                // The old table has to go first, because a creation text with IF NOT EXISTS would
                // otherwise leave the wrong key in place. For SETTINGS the new table starts again
                // from the row 0, 1, 1.
                char* drop = sqlite3_mprintf ("DROP TABLE %Q", table.c_str());
                sqlite3_exec (connection, drop, nullptr, nullptr, nullptr);
                sqlite3_free (drop);
                sqlite3_exec (connection, creation.c_str(), nullptr, nullptr, nullptr);
                return;
            }
        }

        // Reached after a lookup by name or when the key count agrees. sqlite3_exec runs all
        // statements of the text and stops at the first failure, so the INSERT behind a failed
        // CREATE is not run.
        if (found.empty())
            sqlite3_exec (connection, creation.c_str(), nullptr, nullptr, nullptr);
    }

    // The order matters: the version check may drop VERSION and others, and the loop then
    // recreates them, writing the current version number with the new VERSION table. Reversed, the
    // file would be left without those tables.
    void prepare (sqlite3* connection)
    {
        checkVersion (connection);

        for (const auto& table : tables())
        {
            // One pass serves new and existing files alike, as tables already in place are left
            // alone. The filter is emptied only after this call, when its table has had its chance
            // to be created.
            createTableIfNotExist (connection, table.creation, table.name, table.keyColumnCount);

            // Every process that opens the file starts with an empty software filter.
            if (juce::String (table.name) == "SOFTWARES_OSFILTER")
                sqlite3_exec (connection, "DELETE FROM SOFTWARES_OSFILTER", nullptr, nullptr, nullptr);
        }
    }
}
