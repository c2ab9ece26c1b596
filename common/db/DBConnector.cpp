#include "common/db/DBConnector.h"

#include "platform/KVUtf8.h"


#include <memory>

#include <sqlite3.h>

#include <utility>

DBConnector* DBConnector::instance = nullptr;
std::mutex DBConnector::instanceLock;

std::recursive_mutex& DBConnector::lockOf (sqlite3* connection)
{
    // Kept for the process's life: a wrapper may outlive the cache that handed out its
    // connection, and a closed connection's address may come back for another.
    static auto* locks = new std::map<sqlite3*, std::unique_ptr<std::recursive_mutex>>();
    static std::mutex mapLock;

    std::lock_guard<std::mutex> guard (mapLock);
    auto& lock = (*locks)[connection];
    if (lock == nullptr)
        lock = std::make_unique<std::recursive_mutex>();
    return *lock;
}

DBConnector* DBConnector::getInstance()
{
    std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == nullptr)
        instance = new DBConnector();
    return instance;
}

void DBConnector::deleteInstance()
{
    DBConnector* old = nullptr;
    {
        std::lock_guard<std::mutex> guard (instanceLock);
        std::swap (old, instance);
    }

    delete old;
}

DBConnector::~DBConnector()
{
    {
        std::lock_guard<std::mutex> guard (instanceLock);
        if (instance == this)
            instance = nullptr;
    }

    close_all();
}

void DBConnector::close_all()
{
    std::lock_guard<std::mutex> guard (cacheLock);
    for (auto& entry : connections)
        sqlite3_close_v2 (entry.second);
    connections.clear();
}

const std::vector<DBConnector::TableDefinition>& DBConnector::tables()
{
    return DBSchema::tables();
}

sqlite3* DBConnector::add_connection (const std::string& path)
{
    // The path must name the very file: one that is not UTF-8 would name another.
    const auto readable = KVUtf8::strict (path);
    const auto text = readable.value_or (KVUtf8::text (path));

    std::lock_guard<std::mutex> guard (cacheLock);

    if (! readable.has_value())
    {
        lastErrorText = "Cannot open the database \"" + text + "\": the path is not UTF-8";
        return nullptr;
    }

    if (! juce::File::isAbsolutePath (text))
    {
        lastErrorText = "Cannot open the database \"" + text + "\": the path is not absolute";
        return nullptr;
    }

    if (const auto cached = connections.find (path); cached != connections.end())
        return cached->second;

    juce::File (text).getParentDirectory().createDirectory();

    sqlite3* connection = nullptr;
    if (sqlite3_open_v2 (path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        lastErrorText = "Cannot open the database \"" + text + "\": "
                        + (connection != nullptr ? KVUtf8::text (sqlite3_errmsg (connection)) : juce::String ("out of memory"));
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    sqlite3_busy_timeout (connection, busyTimeoutMs);

    // Opening is lazy: a file that is not a database (or is damaged) only shows it on the first
    // read. Such a file is left exactly as it is and no connection is handed out, so the
    // callers fall back to their defaults instead of writing into it.
    const int probe = sqlite3_exec (connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (probe == SQLITE_NOTADB || probe == SQLITE_CORRUPT)
    {
        lastErrorText = "The database \"" + text + "\" cannot be used: "
                        + KVUtf8::text (sqlite3_errmsg (connection));
        juce::Logger::writeToLog (lastErrorText);
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    lastErrorText.clear();
    connections[path] = connection;
    DBSchema::prepare (connection);
    return connection;
}

juce::String DBConnector::lastError() const
{
    std::lock_guard<std::mutex> guard (cacheLock);
    return lastErrorText;
}

void DBConnector::checkVersion (sqlite3* connection)
{
    DBSchema::checkVersion (connection);
}

void DBConnector::createTableIfNotExist (sqlite3* connection, const std::string& creation,
                                         const std::string& table, int keyColumnCount)
{
    DBSchema::createTableIfNotExist (connection, creation, table, keyColumnCount);
}
