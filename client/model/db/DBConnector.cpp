/*
 * Opens database files on request and keeps one connection per path text until the connector is
 * deleted. A request goes from userConnection(), which works out the path, to add_connection(),
 * which returns the cached connection or opens, probes, caches and prepares a new one. The schema
 * work itself is passed on to DBSchema.
 */
#include "client/model/db/DBConnector.h"

#include "client/model/db/DBSchema.h"
#include "client/model/IUserDataManager.h"
#include "client/model/MissingFolders.h"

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
    std::lock_guard<std::mutex> guard (cacheLock);
    // Closes the connections handed out earlier, so their borrowers must have finished with them
    // before deleteInstance().
    for (auto& entry : connections)
        sqlite3_close_v2 (entry.second);
    connections.clear();
}

const std::vector<DBConnector::TableDefinition>& DBConnector::tables()
{
    return DBSchema::tables();
}

sqlite3* DBConnector::userConnection()
{
    auto* users = IUserDataManager::getManager();

    if (users->GetUserDirrectory().isEmpty())
        return nullptr;

    const auto file = juce::File (users->GetMiscDirectory()).getChildFile ("korvanthell.sqlite");
    return add_connection (file.getFullPathName().toStdString());
}

sqlite3* DBConnector::add_connection (const std::string& path)
{
    juce::File file (juce::String::fromUTF8 (path.c_str()));
    // SQLite creates a missing file but not its parent folders, so these must exist before the
    // open.
    if (juce::File::isAbsolutePath (file.getFullPathName()))
        WEB::createMissingFolders (file);

    // Held through the open and the schema preparation: a second thread asking for the same path
    // waits and then gets the prepared connection instead of opening another.
    std::lock_guard<std::mutex> guard (cacheLock);

    const auto cached = connections.find (path);
    if (cached != connections.end())
        return cached->second;

    sqlite3* connection = nullptr;
    if (sqlite3_open_v2 (path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // The message is read before the close because it belongs to the handle. SQLite usually
        // supplies a handle even when opening fails, and that handle must still be closed.
        lastErrorText = "Cannot open the database \"" + juce::String::fromUTF8 (path.c_str()) + "\": "
                        + (connection != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (connection)) : juce::String ("out of memory"));
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    // Opening is lazy: a file that is not a database (or is damaged) only shows it on the first
    // read. Such a file is left exactly as it is and no connection is handed out, so the
    // callers fall back to their defaults instead of writing into it.
    const int probe = sqlite3_exec (connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Other probe results, such as a file locked by another process, do not reject the connection.
    if (probe == SQLITE_NOTADB || probe == SQLITE_CORRUPT)
    {
        lastErrorText = "The database \"" + juce::String::fromUTF8 (path.c_str()) + "\" cannot be used: "
                        + juce::String::fromUTF8 (sqlite3_errmsg (connection));
        juce::Logger::writeToLog (lastErrorText);
        sqlite3_close_v2 (connection);
        return nullptr;
    }

    lastErrorText.clear();
    connections[path] = connection;

    // Reached just once per cached path, since later requests return at the lookup above.
    DBSchema::prepare (connection);

    return connection;
}

juce::String DBConnector::lastError() const
{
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
