/*
 * Hands out one SQLite connection per path and keeps it for later callers. A request goes from the
 * cache to opening, probing and schema preparation, and a new connection enters the cache only
 * once the probe has not rejected the file. Two locks divide the work: instanceLock guards the
 * singleton pointer, cacheLock the map. Callers only borrow what they get: close_all() closes the
 * connections, so a pointer obtained earlier must not be used after it or after deleteInstance().
 */
#include "plugin/presets/db/DBConnector.h"

#include "client/model/db/DBSchema.h"
#include "plugin/host/PluginsManager.h"

#include <sqlite3.h>

DBConnector* DBConnector::instance = nullptr;
std::mutex DBConnector::instanceLock;

DBConnector* DBConnector::getInstance()
{
    std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == nullptr)
        instance = new DBConnector();
    return instance;
}

void DBConnector::deleteInstance()
{
    std::lock_guard<std::mutex> guard (instanceLock);
    delete instance;
    instance = nullptr;
}

DBConnector::~DBConnector()
{
    close_all();
}

void DBConnector::close_all()
{
    std::lock_guard<std::mutex> guard (cacheLock);
    for (auto& entry : connections)
        sqlite3_close_v2 (entry.second);
    connections.clear();
}

sqlite3* DBConnector::add_connection (const std::string& path)
{
    const auto text = juce::String::fromUTF8 (path.c_str());
    if (! juce::File::isAbsolutePath (text))
        return nullptr;

    // Held from the lookup to the insertion, so two threads asking for the same new path cannot
    // both open it.
    std::lock_guard<std::mutex> guard (cacheLock);

    if (const auto cached = connections.find (path); cached != connections.end())
        return cached->second;

    juce::File (text).getParentDirectory().createDirectory();

    sqlite3* connection = nullptr;
    if (sqlite3_open_v2 (path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    sqlite3_busy_timeout (connection, busyTimeoutMs);

    // A file that is not a database is left as it is, and nothing is written into it.
    const int probe = sqlite3_exec (connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // SQLite reads the file lazily, so opening succeeds on any readable file and the probe is the
    // first real read. Other errors, such as a lock held too long, do not reject the file.
    if (probe == SQLITE_NOTADB || probe == SQLITE_CORRUPT)
    {
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    connections[path] = connection;
    DBSchema::prepare (connection);
    return connection;
}

juce::String DBConnector::getMainDBPath()
{
    return PluginsManager::getMiscFolder().getChildFile ("korvanthell.sqlite").getFullPathName();
}

juce::String DBConnector::getUserDBPath()
{
    const auto* manager = PluginsManager::getInstanceWithoutCreating();
    const auto folder = manager != nullptr ? manager->getUserFolder() : juce::String();

    if (! juce::File::isAbsolutePath (folder))
        return getMainDBPath();

    return juce::File (folder).getChildFile (".misc").getChildFile ("korvanthell.sqlite").getFullPathName();
}
