/*
 * Turns the calls of the offline catalogue into SQL on a connection it borrows and does not close.
 * Each method passes its text and values to DBStatement::run and reduces the outcome to objects,
 * rows or a success flag. The two list queries ask for one row more than their bound and leave the
 * cutting to firstRows. A tag binding touches two tables, one statement after the other.
 */
#include "plugin/presets/db/DBWrapper.h"

#include "plugin/presets/PresetFile.h"

#include "common/db/StoredLibraryLimits.h"

std::vector<KVMediaLibTag> DBWrapper::getTagsFromDB()
{
    std::vector<KVMediaLibTag> tags;
    const auto rows = StoredLibraryLimits::firstRows (DBStatement::run (db, "SELECT id, value, type, userID FROM TAGS ORDER BY id LIMIT ?1",
                                                                        { StoredLibraryLimits::maxTags + 1 }).rows,
                                                      StoredLibraryLimits::maxTags, "tags");
    for (const auto& row : rows)
        tags.emplace_back (DBStatement::integerOf (row, "id"), DBStatement::textOf (row, "type"),
                           DBStatement::textOf (row, "value"), DBStatement::integerOf (row, "userID"));
    return tags;
}

// The left join keeps items without tags, and the grouping folds the one row per tag back into one
// per item: an item bound to tags 3 and 7 comes out once, with both ids in "tags". A null rating
// fails the comparison, so such an item is left out even at a minimum of 0.
std::vector<DBWrapper::Row> DBWrapper::getPresetsFromDB (int minRating)
{
    // By name, then id: past the bound the same rows are read each time.
    return StoredLibraryLimits::firstRows (
        DBStatement::run (db, "SELECT id, name, path, rating, plugin_name, faved, ownerID, GROUP_CONCAT(mTags.TagId) as tags "
                              "FROM MEDIA as M LEFT JOIN MEDIATAGS as mTags ON M.id = mTags.itemId "
                              "WHERE id > 0 AND rating >= ?1 GROUP BY M.id ORDER BY name, M.id LIMIT ?2;",
                          { minRating, StoredLibraryLimits::maxItems + 1 }).rows,
        StoredLibraryLimits::maxItems, "presets");
}

bool DBWrapper::addPresetOffline (const PresetFile& record)
{
    // Binding null leaves the numbering to SQLite; the invalid id itself would be stored as a real
    // one.
    const DBStatement::Value id = record.isValidID() ? DBStatement::Value (record.getID()) : DBStatement::Value (nullptr);

    return DBStatement::run (db, "INSERT OR REPLACE INTO MEDIA_OFFLINE (id, path, name, type, ownerID, rating, plugin_name, faved, tempo, parentId, localParent) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, -1, 1);",
                             { id, record.GetItemAsFile (false).getFullPathName(), record.getName (false), record.getType(),
                               record.getOwnerID(), (int) record.getRating(), record.getPluginsAsStr(),
                               record.isFaved() ? 1 : 0, record.getTempo() }).ok();
}

bool DBWrapper::bindTagOffline (const KVMediaLibFile& file, const KVMediaLibTag& tag, bool bind)
{
    const auto path = file.GetItemAsFile (false).getFullPathName();

    // The && runs the MEDIATAGS statement only after the offline one has succeeded. Offline rows
    // are found by tag and path, library rows by tag and item id.
    if (bind)
        return DBStatement::run (db, "INSERT OR REPLACE INTO MEDIATAGS_OFFLINE (tagID, path, itemID, local) VALUES (?1, ?2, ?3, 1);",
                                 { tag.getIdent(), path, file.getID() }).ok()
            && DBStatement::run (db, "INSERT OR REPLACE INTO MEDIATAGS (tagID, itemID) VALUES (?1, ?2);",
                                 { tag.getIdent(), file.getID() }).ok();

    // A delete that matches no row is no error in SQLite, so removing an absent binding also
    // succeeds.
    return DBStatement::run (db, "DELETE FROM MEDIATAGS_OFFLINE WHERE tagID = ?1 AND path = ?2;", { tag.getIdent(), path }).ok()
        && DBStatement::run (db, "DELETE FROM MEDIATAGS WHERE tagID = ?1 AND itemID = ?2;", { tag.getIdent(), file.getID() }).ok();
}

bool DBWrapper::setAutoLogin (bool on)
{
    // There is no WHERE, so every row of SETTINGS is set; an empty table stays empty.
    return DBStatement::run (db, "UPDATE SETTINGS SET autoLogin = ?1;", { on ? 1 : 0 }).ok();
}

bool DBWrapper::isAutoLoginEnabled()
{
    const auto outcome = DBStatement::run (db, "SELECT autoLogin FROM SETTINGS", {});
    return outcome.ok() && ! outcome.rows.empty() && DBStatement::integerOf (outcome.rows.front(), "autoLogin") != 0;
}
