#pragma once

#include "common/db/DBSchema.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

/**
    The process-wide cache of connections to the local database files, by path; the desktop
    client and the plug-in open the shared file through it in the same way.

    The first time a process asks for a path, the file is opened (created when missing, with
    its folders), its schema version is checked, the tables are created or upgraded and the
    software filter is emptied. Later requests for the same path text return the same
    connection. Every connection waits a while for the other program's locks instead of
    failing at once.
*/
class DBConnector
{
public:
    /** The schema version this program writes and expects. */
    static constexpr int schemaVersion = DBSchema::schemaVersion;

    /** How long a statement waits for a lock the other program holds. */
    static constexpr int busyTimeoutMs = 2000;

    static DBConnector* getInstance();
    static void deleteInstance();

    /** Closes every connection (the plug-in deletes the cache when the host releases it, before
        unloading it, so that no connection is left open behind). */
    ~DBConnector();

    /** The open connection for the path, or null when the path is not absolute (never a file
        relative to the working folder), the file cannot be opened or is not a database; see
        lastError() for why. The connection belongs to the cache. */
    sqlite3* add_connection (const std::string& path);

    /** Closes every cached connection and empties the cache. */
    void close_all();

    /** The lock that every user of the connection in this process holds around its statements
        and around each transaction, from its BEGIN to its COMMIT: a transaction belongs to the
        connection, not to whoever began it, so two writers sharing a connection must take turns.
        One lock for each connection for the life of the process. */
    static std::recursive_mutex& lockOf (sqlite3* connection);

    /** Why the last add_connection that failed did so; empty after a success. */
    juce::String lastError() const;

    void checkVersion (sqlite3* connection);
    void createTableIfNotExist (sqlite3* connection, const std::string& creation,
                                const std::string& table, int keyColumnCount);

    /** The creation statements of the twenty-one tables, in creation order. */
    using TableDefinition = DBSchema::TableDefinition;
    static const std::vector<TableDefinition>& tables();

private:
    DBConnector() = default;

    mutable std::mutex cacheLock;
    std::map<std::string, sqlite3*> connections;
    juce::String lastErrorText;

    static DBConnector* instance;
    static std::mutex instanceLock;
};
