// The statements of the media-library mirror (MEDIA) with the place of each item in the tree
// (MEDIATREE), the tag list (TAGS) and the bindings of tags to library items (MEDIATAGS).

#include "client/model/db/DBWrapper.h"

#include "client/library/IMediaLibManager.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "common/db/StoredLibraryLimits.h"

#include <functional>
#include <map>
#include <set>

namespace
{
    /** Where a server item sits: the id of its parent (0 for a root); -1 for an item that is no
        server item or whose parent is none, which the stored tree cannot place. Read under the
        library lock, before any statement runs. */
    std::vector<int> parentIdsOf (juce::Array<KVMediaLibFile*> const& items)
    {
        // Each slot starts at -1, and the loop only overwrites those it can place, so a null
        // entry, an id of 0 or below and an unplaceable parent all keep -1. The result runs
        // parallel to items: slot i belongs to item i.
        std::vector<int> parents ((size_t) items.size(), -1);
        const juce::ScopedLock guard (MediaLibManager::getLibraryLock());

        for (int i = 0; i < items.size(); ++i)
        {
            auto* item = items.getUnchecked (i);
            if (item == nullptr || item->getID() <= 0)
                continue;

            // A parent with an id of 0 or below is left at -1 on purpose: storing its id could
            // yield 0, which would turn a nested item into a root when the tree is read back.
            auto* parent = item->getParent();
            if (parent == nullptr)
                parents[(size_t) i] = 0;
            else if (parent->getID() > 0)
                parents[(size_t) i] = parent->getID();
        }

        return parents;
    }
}

// Changes the mirrored row only; the item object itself is not touched here.
void DBWrapper::setRatingToItem (KVMediaLibFile* item, int rating)
{
    if (item != nullptr)
        run ("UPDATE MEDIA SET rating=?1 WHERE id =?2;", { rating, item->getID() });
}

void DBWrapper::setItemFaved (int id, bool faved)
{
    run ("UPDATE MEDIA SET faved=?1 WHERE id =?2;", { faved ? 1 : 0, id });
}

// The tempo is read from the item, so it has to be set there before this call, unlike the rating,
// which is passed in.
void DBWrapper::setTempoForItem (KVMediaLibFile* item)
{
    if (item != nullptr)
        run ("UPDATE MEDIA SET tempo=?1 WHERE id=?2;", { item->getTempo(), item->getID() });
}

// A plain INSERT: a row that breaks a key of the table is refused, whereas addTagsToMediaLib skips
// such a row and goes on.
void DBWrapper::addTagToMediaLib (KVMediaLibTag* tag)
{
    if (tag != nullptr)
        run ("INSERT INTO TAGS VALUES(?1,?2,?3,?4);",
             { tag->getIdent(), tag->getValue(), tag->getType(), tag->getUserID() });
}

// Works on TAGS alone; the rows of MEDIATAGS that name this tag are not part of the statement.
void DBWrapper::removeTagFromMediaLib (int tagID)
{
    run ("DELETE FROM TAGS WHERE id=?1;", { tagID });
}

// The values go in by position: tag id first, item id second, as in addMediaLibFilesToDB.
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

// Callable alone or from within syncTags: the mutex is recursive, so the thread that already holds
// it passes. It opens no transaction, which is left to the caller.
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
    // A local array of the pointers, not of the tags themselves, gathered before the connection is
    // locked.
    const juce::Array<KVMediaLibTag*> tags (IMediaLibManager::GetManager()->accessTags());

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Without a transaction of its own the table is left as it was.
    if (! run ("BEGIN TRANSACTION", {}))
        return;

    // Emptying and refilling share one transaction, so another connection sees the old list or the
    // new one, never the gap between. A tag that is no longer in memory disappears from the table
    // this way.
    run ("DELETE FROM TAGS;", {});
    addTagsToMediaLib (tags);
    run ("COMMIT TRANSACTION", {});
}

// Writes up to three kinds of row for an item: its data in MEDIA, its place in MEDIATREE and one
// MEDIATAGS row per tag. syncLib calls it after emptying these tables; without that, the OR IGNORE
// statements keep a conflicting old row instead of updating it.
int DBWrapper::addMediaLibFilesToDB (juce::Array<KVMediaLibFile*> const& items) const
{
    const auto parents = parentIdsOf (items);

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    DBStatement::Repeated media (connection, "INSERT OR IGNORE INTO MEDIA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);");
    DBStatement::Repeated links (connection, "INSERT OR IGNORE INTO MEDIATAGS VALUES (?1, ?2);");
    DBStatement::Repeated places (connection, "INSERT OR REPLACE INTO MEDIATREE VALUES (?1, ?2, ?3, ?4, ?5, ?6);");

    if (media.isReady() && links.isReady() && places.isReady())
    {
        for (int i = 0; i < items.size(); ++i)
        {
            auto* item = items.getUnchecked (i);
            if (item == nullptr)
                continue;

            // The same id, name and path must go into MEDIA and MEDIATREE, because
            // getStoredMediaLib joins the two on all three. If one side were written differently,
            // the item would drop out of the stored tree.
            const auto path = item->GetItemAsFile (false).getFullPathName();
            media.run ({ item->getID(), path, item->getName (false),
                         item->getType(), item->getOwnerID(), (int) item->getRating(), item->getPluginData(),
                         item->isFaved() ? 1 : 0, item->getTempo() });

            // The test lets 0 through for roots and stops -1. Item 12 in folder 5 gets parentId 5
            // and folder 5 at the top gets 0, while an item without a server id gets its MEDIA row
            // but no place.
            if (const int parent = parents[(size_t) i]; parent >= 0)
                places.run ({ item->getID(), item->getName (false), path, parent, item->isFactory() ? 1 : 0, item->isShared() ? 1 : 0 });

            for (auto* tag : item->getTags())
                if (tag != nullptr)
                    links.run ({ tag->getIdent(), item->getID() });
        }
    }

    // All three are finished even if one was not ready and nothing ran. The caller gets the result
    // for the tag bindings, not for the items.
    media.finish();
    places.finish();
    return links.finish();
}

void DBWrapper::syncLib()
{
    // Every node, the items that exist only here and the unregistered ones included; taken
    // before the connection's lock, which is never held while waiting for the library's.
    const auto items = IMediaLibManager::GetManager()->getMediaLib (false, true);

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // SQLite refuses a BEGIN inside an open transaction; the mirror then stays as it was.
    if (! run ("BEGIN TRANSACTION", {}))
        return;

    run ("DELETE FROM MEDIA;", {});
    run ("DELETE FROM MEDIATAGS;", {});
    run ("DELETE FROM MEDIATREE;", {});
    // The items are written in list order, and the row ids this gives are what getStoredMediaLib
    // later sorts siblings by.
    addMediaLibFilesToDB (items);

    run ("COMMIT TRANSACTION", {});
}

// One row more than the bound is requested so that an overfull table can be told from one that is
// exactly full: with a bound of 100, a 101st row shows that there are more.
std::vector<DBWrapper::Row> DBWrapper::getStoredTags() const
{
    using namespace StoredLibraryLimits;
    return firstRows (select ("SELECT id, value, type, userID FROM TAGS ORDER BY id LIMIT ?1;", { maxTags + 1 }), maxTags, "tags");
}

// Reads the rows flat, groups them by parent, then nests them from the roots down. A row whose
// parent is not among those read is never reached and so is left out.
juce::var DBWrapper::getStoredMediaLib() const
{
    using namespace StoredLibraryLimits;

    // Children keep the order in which they were written, which is the tree's; past the bound
    // the first rows in that order are read.
    const auto rows = firstRows (select ("SELECT T.parentId AS parentId, T.factory AS factory, T.shared AS shared, M.id AS id, M.name AS name, "
                                         "M.type AS type, M.ownerID AS ownerID, M.rating AS rating, M.plugin_name AS plugin_name, "
                                         "M.faved AS faved, M.tempo AS tempo "
                                         "FROM MEDIATREE AS T JOIN MEDIA AS M ON M.id = T.id AND M.name = T.name AND M.path = T.path "
                                         "WHERE T.id > 0 GROUP BY T.rowid ORDER BY T.rowid LIMIT ?1;", { maxItems + 1 }),
                                 maxItems, "items");

    std::map<int, juce::Array<juce::var>> tagsOf;
    for (const auto& row : firstRows (select ("SELECT tagID, itemID FROM MEDIATAGS ORDER BY rowid LIMIT ?1;", { maxTagBindings + 1 }),
                                      maxTagBindings, "tag bindings"))
        tagsOf[DBStatement::integerOf (row, "itemID")].add (DBStatement::integerOf (row, "tagID"));

    // Holds positions in rows, not copies. Rows (id 5, parent 0), (id 12, parent 5) and (id 7,
    // parent 5) give 0 -> {0} and 5 -> {1, 2}, hence root 5 with content 12, 7.
    std::map<int, std::vector<size_t>> childrenOf;
    for (size_t i = 0; i < rows.size(); ++i)
        childrenOf[DBStatement::integerOf (rows[i], "parentId")].push_back (i);

    // Each item's content is listed once: a damaged file whose items hold each other ends.
    std::set<int> listed;

    // A std::function because the lambda calls itself by name; a plain auto lambda could not.
    std::function<juce::var (size_t, int)> objectOf = [&] (size_t index, int depth)
    {
        const auto& row = rows[index];
        const int id = DBStatement::integerOf (row, "id");

        auto* object = new juce::DynamicObject();
        // The var takes a counted reference at once, so the object has an owner while its
        // properties are filled in.
        const juce::var item (object);
        object->setProperty ("id", id);
        object->setProperty ("type", DBStatement::textOf (row, "type"));
        object->setProperty ("name", DBStatement::textOf (row, "name"));
        object->setProperty ("owner", DBStatement::integerOf (row, "ownerID"));
        object->setProperty ("rating", DBStatement::integerOf (row, "rating"));
        object->setProperty ("favourite", DBStatement::integerOf (row, "faved") != 0);
        object->setProperty ("tempo", DBStatement::integerOf (row, "tempo"));
        object->setProperty ("factory_lib", DBStatement::integerOf (row, "factory") != 0);
        object->setProperty ("shared", DBStatement::integerOf (row, "shared") != 0);
        object->setProperty ("plugins", KVJson::parse (DBStatement::textOf (row, "plugin_name")));
        // For an item without bindings, operator[] creates an empty array, so this property is an
        // array in either case.
        object->setProperty ("tags", tagsOf[id]);

        juce::Array<juce::var> content;
        // The insert comes last so that an id is marked only when its content is really listed; a
        // folder cut off by depth can still be expanded elsewhere. Roots have depth 1: with a
        // maxDepth of 3, levels 1 and 2 are expanded and level 3 appears with empty content.
        if (const auto children = childrenOf.find (id); children != childrenOf.end() && depth < maxDepth && listed.insert (id).second)
            for (const auto child : children->second)
                content.add (objectOf (child, depth + 1));
        object->setProperty ("content", content);

        return item;
    };

    // Each root is matched by name with the roots shown, one by one.
    juce::Array<juce::var> roots;
    if (const auto top = childrenOf.find (0); top != childrenOf.end())
    {
        for (const auto index : top->second)
        {
            // Tested before adding, so the message appears only if a further root exists, not when
            // the count is exactly maxRoots.
            if (roots.size() == maxRoots)
            {
                juce::Logger::writeToLog ("The stored library holds more than " + juce::String (maxRoots)
                                          + " top folders; only the first are read.");
                break;
            }

            roots.add (objectOf (index, 1));
        }
    }

    return roots;
}
