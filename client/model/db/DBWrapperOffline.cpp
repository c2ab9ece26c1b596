// The statements of the items that so far exist only on this computer (MEDIA_OFFLINE), the
// tags bound to them (MEDIATAGS_OFFLINE), and the recorded places on disk of files that the
// user added to a server folder from elsewhere (MEDIALOCALPATH).

#include "client/model/db/DBWrapper.h"

#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

#include <sqlite3.h>

#include <algorithm>

namespace
{
    juce::var cell (const DBWrapper::Row& row, const char* column)
    {
        const auto found = row.find (column);
        return found != row.end() ? found->second : juce::var();
    }
}

int DBWrapper::addOfflineFile (KVMediaLibFile* item, KVMediaLibFile* parent)
{
    if (item == nullptr || parent == nullptr)
        return 0;

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    sqlite3_stmt* statement = nullptr;
    if (connection == nullptr
        || sqlite3_prepare_v2 (connection, "INSERT OR REPLACE INTO MEDIA_OFFLINE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11);",
                               -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        return 0;
    }

    // ?1 (id) and ?7 (plugin_name) stay NULL: SQLite gives the row the next row id.
    bind (statement, 2, item->GetItemAsFile (false).getFullPathName());
    bind (statement, 3, item->getName (false));
    bind (statement, 4, item->getType());
    bind (statement, 5, item->getOwnerID());
    bind (statement, 6, (int) item->getRating());
    bind (statement, 8, item->isFaved() ? 1 : 0);
    bind (statement, 9, item->getTempo());
    bind (statement, 10, parent->getOfflineID());
    bind (statement, 11, parent->isOffline() ? 1 : 0);

    // Other wrappers share the connection: the row id is read while no other statement can
    // run on it, so it is this insert's own.
    sqlite3_mutex* connectionMutex = sqlite3_db_mutex (connection);
    sqlite3_mutex_enter (connectionMutex);

    const bool inserted = sqlite3_step (statement) == SQLITE_DONE;
    const auto id = inserted ? (int) sqlite3_last_insert_rowid (connection) : 0;

    sqlite3_mutex_leave (connectionMutex);

    sqlite3_clear_bindings (statement);
    sqlite3_finalize (statement);

    // A failed insert wrote nothing: 0 tells the caller so, instead of an earlier row's id.
    return id;
}

void DBWrapper::moveOfflineFile (KVMediaLibFile* item, KVMediaLibFile* newParent)
{
    if (item != nullptr && newParent != nullptr)
        run ("UPDATE MEDIA_OFFLINE SET parentId=?1,localParent=?2 WHERE id = ?3;",
             { newParent->getOfflineID(), newParent->isOffline() ? 1 : 0, item->getOfflineID() });
}

void DBWrapper::favOfflineFile (KVMediaLibFile* item, bool faved)
{
    if (item != nullptr)
        run ("UPDATE MEDIA_OFFLINE SET faved=?1 WHERE id = ?2;", { faved ? 1 : 0, item->getOfflineID() });
}

void DBWrapper::deleteOfflineFile (KVMediaLibFile* item)
{
    if (item != nullptr)
        run ("DELETE FROM MEDIA_OFFLINE WHERE path = ?1;", { item->getPath() });
}

juce::var DBWrapper::getMediaLibOfflineTree()
{
    std::vector<int> expanding;
    return offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE localParent =?1;", { 0 }), true, expanding);
}

juce::var DBWrapper::getSubTree (int localID)
{
    std::vector<int> expanding { localID };
    return offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE parentId = ?1 AND localParent = ?2;", { localID, 1 }),
                           false, expanding);
}

juce::var DBWrapper::offlineItemsOf (std::vector<Row> found, bool roots, std::vector<int>& expanding)
{
    juce::var items;

    for (const auto& row : found)
    {
        const int id = cell (row, "id").toString().getIntValue();
        auto* object = new juce::DynamicObject();
        const juce::var item (object);

        object->setProperty ("id", cell (row, "id"));
        if (roots)
            object->setProperty ("parentId", cell (row, "parentId"));
        object->setProperty ("hash", juce::var());
        object->setProperty ("favourite", cell (row, "faved"));
        object->setProperty ("type", cell (row, "type"));
        object->setProperty ("name", cell (row, "name"));
        object->setProperty ("owner", cell (row, "ownerID"));
        object->setProperty ("size", juce::var());
        object->setProperty ("local", true);
        object->setProperty ("tags", getOfflineTagsForItem (id, true));

        if (cell (row, "type").toString() == "folder")
        {
            // A damaged file whose folders hold each other would never end: a folder that is
            // already being listed further up is shown without content.
            juce::var content;
            if (std::find (expanding.begin(), expanding.end(), id) == expanding.end())
            {
                expanding.push_back (id);
                content = offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE parentId = ?1 AND localParent = ?2;", { id, 1 }),
                                          false, expanding);
                expanding.pop_back();
            }
            object->setProperty ("content", content);
        }
        else
        {
            object->setProperty ("content", juce::String());
        }

        items.append (item);
    }

    return items;
}

void DBWrapper::bindTagOffline (KVMediaLibFile* item, KVMediaLibTag* tag)
{
    if (item != nullptr && tag != nullptr)
        run ("INSERT OR REPLACE INTO MEDIATAGS_OFFLINE VALUES (?1, ?2, ?3, ?4);",
             { tag->getIdent(), item->GetItemAsFile (false).getFullPathName(), item->getOfflineID(), item->isOffline() ? 1 : 0 });
}

void DBWrapper::unbindTagOffline (KVMediaLibFile* item, KVMediaLibTag* tag)
{
    if (item != nullptr && tag != nullptr)
        run ("DELETE FROM MEDIATAGS_OFFLINE WHERE itemID = ?1 AND tagID = ?2;", { item->getOfflineID(), tag->getIdent() });
}

std::vector<DBWrapper::Row> DBWrapper::getOfflineTags()
{
    return select ("SELECT * FROM MEDIATAGS_OFFLINE;", {});
}

juce::var DBWrapper::getOfflineTagsForItem (int itemID, bool local)
{
    juce::var tags;

    for (const auto& row : select ("SELECT * FROM MEDIATAGS_OFFLINE WHERE itemID = ?1 AND local = ?2;", { itemID, local ? 1 : 0 }))
        tags.append (cell (row, "tagID"));

    return tags;
}

void DBWrapper::insertLocalPath (int parentID, juce::String name, juce::String path)
{
    run ("INSERT OR REPLACE INTO MEDIALOCALPATH values (?1, ?2, ?3);", { parentID, name, path });
}

void DBWrapper::getMediaLocalPath (LocalPathMap& paths)
{
    for (const auto& row : select ("SELECT * FROM MEDIALOCALPATH;", {}))
        paths[cell (row, "parentId").toString().getIntValue()][cell (row, "name").toString().toStdString()]
            = cell (row, "path").toString();
}

void DBWrapper::deleteLocalPath (juce::File const& file)
{
    run ("DELETE FROM MEDIALOCALPATH WHERE path = ?1;", { file.getFullPathName() });
}

bool DBWrapper::isFileExist (juce::File const& file)
{
    const auto path = file.getFullPathName();

    return ! select ("SELECT * FROM MEDIALOCALPATH WHERE path =?1;", { path }).empty()
        || ! select ("SELECT * FROM MEDIA_OFFLINE WHERE path =?1;", { path }).empty()
        || ! select ("SELECT * FROM MEDIA WHERE path =?1;", { path }).empty();
}

KVMediaLibFile* DBWrapper::fileAtLocalPath (juce::String const& path, bool takeFirstRow)
{
    const auto found = select ("SELECT id FROM MEDIA WHERE path=?1;", { path });
    if (found.empty())
        return nullptr;

    int id = 0;

    if (takeFirstRow)
    {
        id = cell (found.front(), "id").toString().getIntValue();
    }
    else
    {
        // Rows with ids of 0 or below mirror items that exist only here.
        const auto registered = std::find_if (found.begin(), found.end(), [] (const Row& row)
                                              { return cell (row, "id").toString().getIntValue() > 0; });
        if (registered == found.end())
            return nullptr;

        id = cell (*registered, "id").toString().getIntValue();
    }

    auto* service = IMediaLibManager::GetManager();
    return service != nullptr ? service->getFileByID (id, -223, {}) : nullptr;
}
