// The statements of the items that so far exist only on this computer (MEDIA_OFFLINE), the
// tags bound to them (MEDIATAGS_OFFLINE), and the recorded places on disk of files that the
// user added to a server folder from elsewhere (MEDIALOCALPATH).

#include "client/model/db/DBWrapper.h"

#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

#include <algorithm>

using DBStatement::cell;
using DBStatement::integerOf;
using DBStatement::textOf;

// Returns the id of the new row and does not set it on the item. The caller has to pass it on,
// since moving and marking as favourite find the row through getOfflineID().
int DBWrapper::addOfflineFile (KVMediaLibFile* item, KVMediaLibFile* parent)
{
    if (item == nullptr || parent == nullptr)
        return 0;

    // ?1 (id) and ?7 (plugin_name) stay NULL: SQLite gives the row the next row id.
    const auto outcome = statement ("INSERT OR REPLACE INTO MEDIA_OFFLINE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11);",
                                    { nullptr, item->GetItemAsFile (false).getFullPathName(), item->getName (false),
                                      item->getType(), item->getOwnerID(), (int) item->getRating(), nullptr,
                                      item->isFaved() ? 1 : 0, item->getTempo(), parent->getOfflineID(),
                                      parent->isOffline() ? 1 : 0 });

    // A failed insert wrote nothing: 0 tells the caller so, instead of an earlier row's id.
    return outcome.ok() ? (int) outcome.insertedRowId : 0;
}

// Both columns must change together: localParent says whether parentId names a row of this table.
// An item moved from offline folder 4 into a folder that is not offline goes from localParent 1 to
// 0 and thereby becomes a root of getMediaLibOfflineTree.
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

// Matches by path rather than by row id, so getPath() has to give the same text that
// addOfflineFile stored. Items inside a folder have rows of their own, which this statement leaves
// alone.
void DBWrapper::deleteOfflineFile (KVMediaLibFile* item)
{
    if (item != nullptr)
        run ("DELETE FROM MEDIA_OFFLINE WHERE path = ?1;", { item->getPath() });
}

// The roots are the items whose parent is not itself an offline item. They keep their parentId in
// the result, since no enclosing object shows where they belong.
juce::var DBWrapper::getMediaLibOfflineTree()
{
    std::vector<int> expanding;
    return offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE localParent =?1;", { 0 }), true, expanding);
}

juce::var DBWrapper::getSubTree (int localID)
{
    // Starts with the requested folder, so that it is not expanded again if it turns up somewhere
    // beneath itself.
    std::vector<int> expanding { localID };
    return offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE parentId = ?1 AND localParent = ?2;", { localID, 1 }),
                           false, expanding);
}

// Turns rows into objects and queries the content of each folder by calling itself. Without rows
// the result is a void var, not an empty array, because only the first append makes it an array;
// an empty folder's content is therefore void as well.
juce::var DBWrapper::offlineItemsOf (std::vector<Row> found, bool roots, std::vector<int>& expanding)
{
    juce::var items;

    for (const auto& row : found)
    {
        const int id = integerOf (row, "id");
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
        // Asks for bindings marked local, as item ids alone do not tell an offline item from
        // another one with the same number.
        object->setProperty ("tags", getOfflineTagsForItem (id, true));

        if (textOf (row, "type") == "folder")
        {
            // A damaged file whose folders hold each other would never end: a folder that is
            // already being listed further up is shown without content.
            juce::var content;
            // The list holds the path from the start down to here, not every folder seen. If 3
            // holds 4 and 4 holds 3, getSubTree (3) lists 4 with {3, 4} on the path, then shows
            // the inner 3 without content.
            if (std::find (expanding.begin(), expanding.end(), id) == expanding.end())
            {
                expanding.push_back (id);
                content = offlineItemsOf (select ("SELECT * FROM MEDIA_OFFLINE WHERE parentId = ?1 AND localParent = ?2;", { id, 1 }),
                                          false, expanding);
                // Must pair with the push above: a leftover id would make the folder look like its
                // own ancestor in a sibling branch and hide its content there.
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

// The last value records whether the id belongs to an offline item; getOfflineTagsForItem filters
// by it.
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

// Gives a void var, not an empty array, for an item without tags.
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

// Adds to the caller's map without clearing it. A row for parent 12 and name "kick.wav" lands in
// paths[12]["kick.wav"], replacing a path already there.
void DBWrapper::getMediaLocalPath (LocalPathMap& paths)
{
    for (const auto& row : select ("SELECT * FROM MEDIALOCALPATH;", {}))
        paths[integerOf (row, "parentId")][textOf (row, "name").toStdString()]
            = textOf (row, "path");
}

void DBWrapper::deleteLocalPath (juce::File const& file)
{
    run ("DELETE FROM MEDIALOCALPATH WHERE path = ?1;", { file.getFullPathName() });
}

// Asks the database only, never the disk: true means that one of the three tables records this
// exact path. The later queries run only if the earlier ones find nothing.
bool DBWrapper::isFileExist (juce::File const& file)
{
    const auto path = file.getFullPathName();

    return ! select ("SELECT * FROM MEDIALOCALPATH WHERE path =?1;", { path }).empty()
        || ! select ("SELECT * FROM MEDIA_OFFLINE WHERE path =?1;", { path }).empty()
        || ! select ("SELECT * FROM MEDIA WHERE path =?1;", { path }).empty();
}

// Several rows can share a path. With ids 0 and 12 in that order, takeFirstRow looks up 0, while
// the other mode skips to 12 and gives null if no id is above 0.
KVMediaLibFile* DBWrapper::fileAtLocalPath (juce::String const& path, bool takeFirstRow)
{
    const auto found = select ("SELECT id FROM MEDIA WHERE path=?1;", { path });
    if (found.empty())
        return nullptr;

    int id = 0;

    if (takeFirstRow)
    {
        id = integerOf (found.front(), "id");
    }
    else
    {
        // Rows with ids of 0 or below mirror items that exist only here.
        const auto registered = std::find_if (found.begin(), found.end(), [] (const Row& row)
                                              { return integerOf (row, "id") > 0; });
        if (registered == found.end())
            return nullptr;

        id = integerOf (*registered, "id");
    }

    auto* service = IMediaLibManager::GetManager();
    // The row supplies only the id; the object comes from the library in memory, so a path known
    // to the database can still give null when there is no manager.
    return service != nullptr ? service->getFileByID (id, -223, {}) : nullptr;
}
