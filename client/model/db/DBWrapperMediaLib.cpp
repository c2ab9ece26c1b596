// The statements of the media-library mirror (MEDIA), the tag list (TAGS) and the bindings
// of tags to library items (MEDIATAGS).

#include "client/model/db/DBWrapper.h"

#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

#include <sqlite3.h>

void DBWrapper::setRatingToItem (KVMediaLibFile* item, int rating)
{
    if (item != nullptr)
        run ("UPDATE MEDIA SET rating=?1 WHERE id =?2;", { rating, item->getID() });
}

void DBWrapper::setItemFaved (int id, bool faved)
{
    run ("UPDATE MEDIA SET faved=?1 WHERE id =?2;", { faved ? 1 : 0, id });
}

void DBWrapper::setTempoForItem (KVMediaLibFile* item)
{
    if (item != nullptr)
        run ("UPDATE MEDIA SET tempo=?1 WHERE id=?2;", { item->getTempo(), item->getID() });
}

void DBWrapper::addTagToMediaLib (KVMediaLibTag* tag)
{
    if (tag != nullptr)
        run ("INSERT INTO TAGS VALUES(?1,?2,?3,?4);",
             { tag->getIdent(), tag->getValue(), tag->getType(), tag->getUserID() });
}

void DBWrapper::removeTagFromMediaLib (int tagID)
{
    run ("DELETE FROM TAGS WHERE id=?1;", { tagID });
}

void DBWrapper::bindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item)
{
    if (tag != nullptr && item != nullptr)
        run ("INSERT INTO MEDIATAGS VALUES(?1,?2);", { tag->getIdent(), item->getID() });
}

void DBWrapper::unBindTagToItem (KVMediaLibTag* tag, KVMediaLibFile* item)
{
    if (tag != nullptr && item != nullptr)
        run ("DELETE FROM MEDIATAGS WHERE tagID=?1 AND itemID=?2;", { tag->getIdent(), item->getID() });
}

int DBWrapper::addTagsToMediaLib (juce::Array<KVMediaLibTag*> const& tags) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    sqlite3_stmt* statement = nullptr;
    if (connection != nullptr)
        sqlite3_prepare_v2 (connection, "INSERT OR IGNORE INTO TAGS VALUES (?1, ?2, ?3, ?4);", -1, &statement, nullptr);

    if (statement != nullptr)
    {
        for (auto* tag : tags)
        {
            if (tag == nullptr)
                continue;

            bind (statement, 1, tag->getIdent());
            bind (statement, 2, tag->getValue());
            bind (statement, 3, tag->getType());
            bind (statement, 4, tag->getUserID());
            sqlite3_step (statement);
            sqlite3_clear_bindings (statement);
            sqlite3_reset (statement);
        }
    }

    return sqlite3_finalize (statement);
}

void DBWrapper::syncTags() const
{
    const juce::Array<KVMediaLibTag*> tags (IMediaLibManager::GetManager()->accessTags());

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Without a transaction of its own the table is left as it was.
    if (! exec ("BEGIN TRANSACTION"))
        return;

    exec ("DELETE FROM TAGS;");
    addTagsToMediaLib (tags);
    exec ("COMMIT TRANSACTION");
}

int DBWrapper::addMediaLibFilesToDB (juce::Array<KVMediaLibFile*> const& items) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    sqlite3_stmt* media = nullptr;
    sqlite3_stmt* links = nullptr;

    if (connection != nullptr)
    {
        sqlite3_prepare_v2 (connection, "INSERT OR IGNORE INTO MEDIA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);", -1, &media, nullptr);
        sqlite3_prepare_v2 (connection, "INSERT OR IGNORE INTO MEDIATAGS VALUES (?1, ?2);", -1, &links, nullptr);
    }

    if (media != nullptr && links != nullptr)
    {
        for (auto* item : items)
        {
            if (item == nullptr)
                continue;

            bind (media, 1, item->getID());
            bind (media, 2, item->GetItemAsFile (false).getFullPathName());
            bind (media, 3, item->getName (false));
            bind (media, 4, item->getType());
            bind (media, 5, item->getOwnerID());
            bind (media, 6, (int) item->getRating());
            bind (media, 7, item->getPluginData());
            bind (media, 8, item->isFaved() ? 1 : 0);
            bind (media, 9, item->getTempo());
            sqlite3_step (media);
            sqlite3_clear_bindings (media);
            sqlite3_reset (media);

            for (auto* tag : item->getTags())
            {
                if (tag == nullptr)
                    continue;

                bind (links, 1, tag->getIdent());
                bind (links, 2, item->getID());
                sqlite3_step (links);
                sqlite3_clear_bindings (links);
                sqlite3_reset (links);
            }
        }
    }

    sqlite3_finalize (media);
    return sqlite3_finalize (links);
}

void DBWrapper::syncLib()
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    if (! exec ("BEGIN TRANSACTION"))
        return;

    // Every node, the items that exist only here and the unregistered ones included.
    const auto items = IMediaLibManager::GetManager()->getMediaLib (false, true);

    exec ("DELETE FROM MEDIA;");
    exec ("DELETE FROM MEDIATAGS;");
    addMediaLibFilesToDB (items);

    exec ("COMMIT TRANSACTION");
}
