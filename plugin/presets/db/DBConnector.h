#pragma once

// The plug-in's cache of connections to the shared database files, by path. A file is opened
// the way the desktop client opens it (created when missing, tables created or upgraded by the
// shared schema); every connection waits for the other program's locks for a while instead of
// failing at once.

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <string>

struct sqlite3;

class DBConnector
{
public:
    /** How long a statement waits for a lock the desktop client holds. */
    static constexpr int busyTimeoutMs = 2000;

    static DBConnector* getInstance();
    static void deleteInstance();

    ~DBConnector();

    /** The open connection for the path, or null when it cannot be opened or is not a
        database. Only absolute paths are opened. */
    sqlite3* add_connection (const std::string& path);

    /** Closes every cached connection and empties the cache. */
    void close_all();

    /** The database of the main product folder: ~/Korvanthell/.misc/korvanthell.sqlite. */
    static juce::String getMainDBPath();

    /** The logged-in user's database: the user folder's ".misc/korvanthell.sqlite"; the main
        product folder's while the link has named no user folder (never a path relative to
        the host's working folder). */
    static juce::String getUserDBPath();

private:
    DBConnector() = default;

    std::mutex cacheLock;
    std::map<std::string, sqlite3*> connections;

    static DBConnector* instance;
    static std::mutex instanceLock;
};
