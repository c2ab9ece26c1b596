// The statements of the media-library mirror (MEDIA), the tag list (TAGS) and the bindings
// of tags to library items (MEDIATAGS).

#include "client/model/db/DBWrapper.h"

#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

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

    DBStatement::Repeated insert (connection, "INSERT OR IGNORE INTO TAGS VALUES (?1, ?2, ?3, ?4);");

    if (insert.isReady())
        for (auto* tag : tags)
            if (tag != nullptr)
                insert.run ({ tag->getIdent(), tag->getValue(), tag->getType(), tag->getUserID() });

    return insert.finish();
}

void DBWrapper::syncTags() const
{
    const juce::Array<KVMediaLibTag*> tags (IMediaLibManager::GetManager()->accessTags());

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Without a transaction of its own the table is left as it was.
    if (! run ("BEGIN TRANSACTION", {}))
        return;

    run ("DELETE FROM TAGS;", {});
    addTagsToMediaLib (tags);
    run ("COMMIT TRANSACTION", {});
}

int DBWrapper::addMediaLibFilesToDB (juce::Array<KVMediaLibFile*> const& items) const
{
    std::lock_guard<std::recursive_mutex> guard (statementLock);

    DBStatement::Repeated media (connection, "INSERT OR IGNORE INTO MEDIA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);");
    DBStatement::Repeated links (connection, "INSERT OR IGNORE INTO MEDIATAGS VALUES (?1, ?2);");

    if (media.isReady() && links.isReady())
    {
        for (auto* item : items)
        {
            if (item == nullptr)
                continue;

            media.run ({ item->getID(), item->GetItemAsFile (false).getFullPathName(), item->getName (false),
                         item->getType(), item->getOwnerID(), (int) item->getRating(), item->getPluginData(),
                         item->isFaved() ? 1 : 0, item->getTempo() });

            for (auto* tag : item->getTags())
                if (tag != nullptr)
                    links.run ({ tag->getIdent(), item->getID() });
        }
    }

    media.finish();
    return links.finish();
}

void DBWrapper::syncLib()
{
    // Every node, the items that exist only here and the unregistered ones included; taken
    // before the connection's lock, which is never held while waiting for the library's.
    const auto items = IMediaLibManager::GetManager()->getMediaLib (false, true);

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    if (! run ("BEGIN TRANSACTION", {}))
        return;

    run ("DELETE FROM MEDIA;", {});
    run ("DELETE FROM MEDIATAGS;", {});
    addMediaLibFilesToDB (items);

    run ("COMMIT TRANSACTION", {});
}
