#pragma once

#include "client/model/db/DBSchema.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

/**
    The process-wide cache of connections to the local database files, by path.

    The first time a process asks for a path, the file is opened (created when missing), its
    schema version is checked, the tables are created or upgraded and the software filter is
    emptied. Later requests for the same path text return the same connection. The plug-in
    opens the same file the same way.
*/
class DBConnector
{
public:
    /** The schema version this program writes and expects. */
    static constexpr int schemaVersion = DBSchema::schemaVersion;

    static DBConnector* getInstance();
    static void deleteInstance();

    virtual ~DBConnector();

    /** The open connection for the path, or null when the file cannot be opened or is not a
        database; see lastError() for why. The connection belongs to the cache. */
    sqlite3* add_connection (const std::string& path);

    /** The logged-in user's database ("korvanthell.sqlite" in the user's misc folder), opened
        through the cache; null before anybody has logged in, when there is no user folder and
        so no database to open. */
    sqlite3* userConnection();

    /** Why the last add_connection that failed did so; empty after a success. */
    juce::String lastError() const;

    void checkVersion (sqlite3* connection);
    void createTableIfNotExist (sqlite3* connection, const std::string& creation,
                                const std::string& table, int keyColumnCount);

    /** The creation statements of the twenty tables, in creation order. */
    using TableDefinition = DBSchema::TableDefinition;
    static const std::vector<TableDefinition>& tables();

private:
    DBConnector() = default;

    std::mutex cacheLock;
    std::map<std::string, sqlite3*> connections;
    juce::String lastErrorText;

    static DBConnector* instance;
    static std::mutex instanceLock;
};
