#pragma once

// The tables of the local database, which the desktop client and the plug-in share: the one
// description both programs compile, and the one way both create or upgrade a file they open.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

struct sqlite3;

namespace DBSchema
{
    /** The schema version both programs write and expect. */
    constexpr int schemaVersion = 23;

    /** The creation statement of one table; keyColumnCount >= 0 also checks its primary key. */
    struct TableDefinition
    {
        const char* name;
        const char* creation;
        int keyColumnCount;
    };

    /** The twenty-one tables, in creation order. */
    const std::vector<TableDefinition>& tables();

    /** A file of another schema version loses the tables that version changed. */
    void checkVersion (sqlite3* connection);

    /** Creates the table when missing (or when its primary key has another number of columns). */
    void createTableIfNotExist (sqlite3* connection, const std::string& creation,
                                const std::string& table, int keyColumnCount);

    /** Checks the version, creates the missing tables and empties the software filter: what
        every process does when it first opens a database file. */
    void prepare (sqlite3* connection);
}
