/*
 * Keeps a tree of folders and sounds in SQL tables and answers requests on it with JSON. The
 * constructor creates the tables, builds lambdas that turn items into JSON, and registers the
 * handlers with the store. The handlers that read media load a fresh Tree and walk it from parent
 * to child; those that change one item look it up by id first and then update its rows. Rows hold
 * the metadata, while the bytes lie in StoredFiles under "media/" plus the hash, so that name is
 * the link between the two. An item id of 0 means "no item".
 */
#include "StoredLibrary.h"

#include "DemoJson.h"
#include "platform/KVUtf8.h"

#include <functional>
#include <map>

namespace
{
    using Item = StoredLibrary::Item;


    FakeReply success()  { return FakeReply::json (R"({"success": true, "error": ""})"); }
    FakeReply missing()  { return FakeReply::json (R"({"success": false, "error": "No such item"})", 404); }

    // juce::Time counts milliseconds, hence the factor: a stored 60 becomes 60000, one minute
    // after the epoch. Passing true keeps the dividers in the ISO text.
    std::string timeText (juce::int64 seconds)
    {
        return juce::Time (seconds * 1000).toISO8601 (true).toStdString();
    }

    // Decides which items get a "content" list in their JSON. "Kick.SOUND" counts, as the
    // comparison ignores case; a sound named "Kick.wav" does not, even if other rows name it as
    // their parent.
    bool hasContent (const Item& item)
    {
        return item.isFolder() || item.name.endsWithIgnoreCase (".sound");
    }

    // Reads the columns by name, so the query behind the row has to select all of them. The tags
    // need a second query, which means that loading a Tree costs one query for the media and one
    // more per item.
    Item itemOf (LocalStore& store, const LocalStore::Row& row)
    {
        Item item;
        item.id = LocalStore::number (row, "id");
        item.parent = LocalStore::number (row, "parent");
        item.owner = LocalStore::number (row, "owner");
        item.name = LocalStore::text (row, "name");
        item.type = LocalStore::text (row, "type");
        item.hash = LocalStore::text (row, "hash");
        item.size = LocalStore::number (row, "size");
        item.created = LocalStore::number (row, "created");
        item.modified = LocalStore::number (row, "modified");
        item.favourite = LocalStore::number (row, "favourite") != 0;
        item.shared = LocalStore::number (row, "shared") != 0;
        item.factory = LocalStore::number (row, "factory") != 0;
        // The rating column is TEXT: addItem and the rate handler write the number as a string,
        // and it is turned back into a double here.
        item.rating = LocalStore::real (row, "rating");
        item.tempo = (int) LocalStore::number (row, "tempo");
        for (const auto& tag : store.rows ("SELECT tag FROM media_tags WHERE item = ?1 ORDER BY position", { item.id }))
            item.tags.push_back (LocalStore::number (tag, "tag"));
        return item;
    }

    /** Every item of the library, and the children of each, in the order they came. */
    struct Tree
    {
        std::map<juce::int64, Item> items;
        // Maps a parent id to the ids of its children; key 0 holds the roots. An item without
        // children has no key here, so readers use find and treat a miss as an empty list.
        std::map<juce::int64, std::vector<juce::int64>> children;

        explicit Tree (LocalStore& store)
        {
            // Children end up in this order too, because they are appended as the rows arrive; the
            // id settles equal positions.
            for (const auto& row : store.rows ("SELECT * FROM media ORDER BY position, id"))
            {
                auto item = itemOf (store, row);
                // Both maps are filled from the same row, which is why the handlers can call
                // items.at on a child id without checking it. The order of the rows does not
                // matter for linking: a child may come before its parent.
                children[item.parent].push_back (item.id);
                items[item.id] = std::move (item);
            }
        }
    };
}

// IF NOT EXISTS leaves present tables and their rows alone, so a repeated call changes nothing. On
// a new store this has to run before addItem or addTag.
void StoredLibrary::createTables (LocalStore& store)
{
    store.run ("CREATE TABLE IF NOT EXISTS media (id INTEGER PRIMARY KEY, parent INTEGER, position INTEGER, owner INTEGER, name TEXT,"
               " type TEXT, hash TEXT, size INTEGER, created INTEGER, modified INTEGER, favourite INTEGER, shared INTEGER,"
               " factory INTEGER, rating TEXT, tempo INTEGER)");
    store.run ("CREATE TABLE IF NOT EXISTS tags (id INTEGER PRIMARY KEY, type TEXT, value TEXT, user INTEGER)");
    // The key on item and tag allows a tag once per item. addItem leans on it to skip duplicates,
    // and the tag handler has to delete a pair before it inserts it again.
    store.run ("CREATE TABLE IF NOT EXISTS media_tags (item INTEGER, tag INTEGER, position INTEGER, PRIMARY KEY (item, tag))");
}

// Stores the bytes before the row, so a row written with bytes never points at a name not yet put.
// Without bytes just the metadata is written, as registerItem does. The parent is taken as given;
// checking it is up to the caller.
juce::int64 StoredLibrary::addItem (LocalStore& store, StoredFiles& files, Item item, const std::string& bytes)
{
    if (! bytes.empty())
        files.put ("media/" + item.hash.toStdString(), bytes);

    // A positive id is kept, while 0 is bound as NULL, which makes SQLite pick the next id for the
    // INTEGER PRIMARY KEY. The position is one past the highest in the whole table, not per
    // folder: after 1, 2 and 5 comes 6, and an empty table starts at 1. New items therefore sort
    // after their siblings.
    const auto id = store.run ("INSERT INTO media (id, parent, position, owner, name, type, hash, size, created, modified, favourite,"
                               " shared, factory, rating, tempo)"
                               " VALUES (?1, ?2, (SELECT COALESCE (MAX (position), 0) + 1 FROM media), ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                               { item.id > 0 ? LocalStore::Value (item.id) : LocalStore::Value (nullptr), item.parent, item.owner,
                                 item.name, item.type, item.hash, item.size, item.created, item.modified, item.favourite ? 1 : 0,
                                 item.shared ? 1 : 0, item.factory ? 1 : 0, juce::String (item.rating), item.tempo });
    int position = 0;
    // A repeated tag is ignored but still uses up a number: tags 7, 7, 9 are stored as 7 at 0 and
    // 9 at 2. The gap does no harm, since positions are just sorted by.
    for (auto tag : item.tags)
        store.run ("INSERT OR IGNORE INTO media_tags (item, tag, position) VALUES (?1, ?2, ?3)", { id, tag, position++ });
    return id;
}

// As in addItem, an id of 0 or less lets the database choose one, while a positive id must not be
// taken yet, or the insert breaks the primary key.
void StoredLibrary::addTag (LocalStore& store, juce::int64 id, const juce::String& type, const juce::String& value, juce::int64 user)
{
    store.run ("INSERT INTO tags (id, type, value, user) VALUES (?1, ?2, ?3, ?4)",
               { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), type, value, user });
}

// Callers test the id of the result: a default Item has id 0, so a miss needs no separate flag.
StoredLibrary::Item StoredLibrary::item (LocalStore& store, juce::int64 id)
{
    const auto found = store.rows ("SELECT * FROM media WHERE id = ?1", { id });
    return found.empty() ? Item() : itemOf (store, found.front());
}

// Adds one described item under an existing parent and returns its new id, or 0 when it is
// refused. A description without a parent reads as parent 0, for which no item is found, so new
// roots cannot be made this way.
juce::int64 StoredLibrary::registerItem (const juce::var& description)
{
    auto parent = (juce::int64) description.getProperty ("parent", 0);
    // The value -10 sends the lookup to "sound_parent" instead; with {"parent": -10,
    // "sound_parent": 42} the item goes under 42.
    if (parent == -10)
        parent = (juce::int64) description.getProperty ("sound_parent", 0);
    const auto above = item (store, parent);
    if (above.id == 0)
        return 0;

    Item added;
    added.parent = parent;
    added.owner = LocalStore::personId;
    added.name = description.getProperty ("name", "").toString();
    // Whatever is not exactly "folder" is stored as "sound", including the default "file", so
    // isFolder has just two cases to tell apart.
    added.type = description.getProperty ("type", "file").toString() == "folder" ? "folder" : "sound";
    added.hash = description.getProperty ("hash", "").toString();
    added.size = (juce::int64) description.getProperty ("size", 0);
    // Both marks are copied from the parent at this moment. Sharing the parent later does not
    // reach the item, because the share handler updates a single row.
    added.factory = above.factory;
    added.shared = above.shared;
    added.created = added.modified = LocalStore::now();
    if (added.name.isEmpty() || added.name.containsChar ('/'))
        return 0;
    return addItem (store, files, added);
}

StoredLibrary::StoredLibrary (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    // The handlers registered below query these tables, so they have to exist before the first
    // request.
    createTables (store);

    // An item as the "/media" list gives it (with its tree), and as "/media/{id}" does (with
    // the address of its bytes); folders and ".sound" items hold their content either way.
    const auto listedFields = [] (const Item& item)
    {
        juce::Array<juce::var> tagIds;
        for (auto tag : item.tags)
            tagIds.add (demo::number (tag));
        return demo::object ({ { "id", demo::number (item.id) }, { "name", item.name }, { "type", item.type },
                               { "hash", item.hash }, { "size", demo::number (item.size) }, { "owner", demo::number (item.owner) },
                               { "favourite", item.favourite }, { "shared", item.shared }, { "factory_lib", item.factory },
                               { "rating", item.rating }, { "tempo", item.tempo }, { "tags", tagIds },
                               { "created", juce::String (timeText (item.created)) },
                               { "modified", juce::String (timeText (item.modified)) } });
    };
    // The address is given only for a sound with a hash, since the hash is part of the storage
    // name. A sound registered without one comes back without "url".
    const auto singleFields = [this] (const Item& item)
    {
        auto made = demo::object ({ { "id", demo::number (item.id) }, { "name", item.name },
                                    { "size", demo::number (item.size) }, { "hash", item.hash } });
        if (! item.isFolder() && item.hash.isNotEmpty())
            made.getDynamicObject()->setProperty ("url", juce::String (files.address ("media/" + item.hash.toStdString())));
        return made;
    };
    using Fields = std::function<juce::var (const Item&)>;
    // Builds the JSON of an item and, through recursion, of what lies below it. The same field
    // function serves each level, so children in a "/media/{id}" reply carry their own "url" as
    // well.
    const auto withContent = [] (const Tree& tree, const Item& root, const Fields& fields)
    {
        // A std::function is needed because the lambda calls itself by name. It captures by
        // reference, which holds as long as it is not kept beyond this call.
        std::function<juce::var (const Item&)> json = [&] (const Item& item)
        {
            auto made = fields (item);
            if (hasContent (item))
            {
                // The list is set even when it is empty, so a folder without children answers
                // "content": [] rather than leaving the property out.
                juce::Array<juce::var> content;
                if (const auto kids = tree.children.find (item.id); kids != tree.children.end())
                    for (auto child : kids->second)
                        content.add (json (tree.items.at (child)));
                made.getDynamicObject()->setProperty ("content", content);
            }
            return made;
        };
        return json (root);
    };
    // The lambdas are captured by copy here and in the handlers, because requests arrive after the
    // constructor's locals are gone.
    const auto listed = [withContent, listedFields] (const Tree& tree, const Item& item) { return withContent (tree, item, listedFields); };
    const auto single = [withContent, singleFields] (const Tree& tree, const Item& item) { return withContent (tree, item, singleFields); };

    store.serve (service, "GET", "/api/media", [this, listed] (const FakeRequest&)
    {
        const Tree tree (store);
        juce::Array<juce::var> roots;
        // Roots are the items with parent 0. An empty library has no such key and answers an empty
        // list.
        if (const auto top = tree.children.find (0); top != tree.children.end())
            for (auto id : top->second)
                roots.add (listed (tree, tree.items.at (id)));
        return FakeReply::json (demo::text (roots));
    });

    store.serve (service, "GET", R"(/api/media/(\d+))", [this, single] (const FakeRequest& request)
    {
        const Tree tree (store);
        const auto found = tree.items.find (LocalStore::idIn (request));
        return found != tree.items.end() ? FakeReply::json (demo::text (single (tree, found->second))) : missing();
    });

    // Upload descriptions: the bytes go to the storage under their hash, unless they are there.
    store.serve (service, "POST", "/api/media/", [this] (const FakeRequest& request)
    {
        const auto described = demo::parse (request.body);
        // Answers one description and writes nothing. A hash that isHash refuses gives an error
        // object in its place, so the other entries of a list still get their answers.
        const auto answer = [this] (const juce::var& item)
        {
            const auto hash = item.getProperty ("hash", "").toString();
            if (! StoredFiles::isHash (hash))
                return demo::object ({ { "error", true }, { "errorDescription", "The item has no hash" } });
            const auto name = "media/" + hash.toStdString();
            return demo::object ({ { "exists", files.has (name) }, { "url", juce::String (files.address (name)) },
                                   { "error", false }, { "errorDescription", "" } });
        };

        // The reply mirrors the request: a list gets a list in the same order, a single object
        // gets a single object.
        if (auto* list = described.getArray())
        {
            juce::Array<juce::var> answers;
            for (const auto& item : *list)
                answers.add (answer (item));
            return FakeReply::json (demo::text (answers));
        }
        return FakeReply::json (demo::text (answer (described)));
    });

    // The shape of the body picks the work: a list registers new items, a single object edits an
    // existing one by its "id". A refused entry leaves an error at its own place in the list, and
    // the rest are still registered.
    const auto registration = [this] (const FakeRequest& request)
    {
        const auto described = demo::parse (request.body);
        if (auto* list = described.getArray())
        {
            juce::Array<juce::var> answers;
            for (const auto& item : *list)
            {
                const auto id = registerItem (item);
                answers.add (id > 0 ? demo::object ({ { "id", demo::number (id) } })
                                    : demo::object ({ { "error", true }, { "errorDescription", "The folder is unknown" } }));
            }
            return FakeReply::json (demo::text (answers));
        }

        // An edit of an item the library holds: its new hash, size, tempo or name.
        const auto id = (juce::int64) described.getProperty ("id", 0);
        // Starting from the stored item lets absent properties keep their values: {"id": 12,
        // "tempo": 90} changes the tempo and the modified time and writes the other columns back
        // as they were.
        auto edited = item (store, id);
        if (edited.id == 0)
            return FakeReply::json (R"({"error": true, "errorDescription": "No such item"})");
        if (described.hasProperty ("hash"))
            edited.hash = described.getProperty ("hash", "").toString();
        if (described.hasProperty ("size"))
            edited.size = (juce::int64) described.getProperty ("size", 0);
        if (described.hasProperty ("tempo"))
            edited.tempo = (int) described.getProperty ("tempo", 0);
        // A name with a slash is skipped without an error, while the other properties of the same
        // edit still apply.
        if (described.hasProperty ("name") && ! described.getProperty ("name", "").toString().containsChar ('/'))
            edited.name = described.getProperty ("name", "").toString();
        store.run ("UPDATE media SET hash = ?2, size = ?3, tempo = ?4, name = ?5, modified = ?6 WHERE id = ?1",
                   { id, edited.hash, edited.size, edited.tempo, edited.name, LocalStore::now() });
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    };
    store.serve (service, "PUT", "/api/media/", registration);
    store.serve (service, "PUT", "/api/media/tempo/1/", registration);

    store.serve (service, "DELETE", R"(/api/media/(\d+))", [this] (const FakeRequest& request)
    {
        const auto id = LocalStore::idIn (request);
        if (item (store, id).id == 0)
            return missing();
        // Removes the children before the item itself, down to any depth. The tag rows must go
        // too: SQLite may give a freed id to a new item, which would then inherit the old tags.
        // The stored bytes stay, as another item may have the same hash.
        std::function<void (juce::int64)> remove = [&] (juce::int64 gone)
        {
            for (const auto& child : store.rows ("SELECT id FROM media WHERE parent = ?1", { gone }))
                remove (LocalStore::number (child, "id"));
            store.run ("DELETE FROM media_tags WHERE item = ?1", { gone });
            store.run ("DELETE FROM media WHERE id = ?1", { gone });
        };
        remove (id);
        return success();
    });

    // Marks of one item: POST sets one and DELETE clears it; a rating takes its number.
    const auto mark = [this] (const char* sql)
    {
        return [this, sql] (const FakeRequest& request)
        {
            const auto id = LocalStore::idIn (request);
            if (item (store, id).id == 0)
                return missing();
            store.run (sql, { id, request.method == "POST" ? 1 : 0 });
            return success();
        };
    };
    const auto favourite = mark ("UPDATE media SET favourite = ?2 WHERE id = ?1");
    const auto share = mark ("UPDATE media SET shared = ?2 WHERE id = ?1");
    store.serve (service, "POST", R"(/api/media/favourites/(\d+))", favourite);
    store.serve (service, "DELETE", R"(/api/media/favourites/(\d+))", favourite);
    store.serve (service, "POST", R"(/api/media/(\d+)/share/(all|\d+))", share);
    store.serve (service, "DELETE", R"(/api/media/(\d+)/share/(all|\d+))", share);
    store.serve (service, "PUT", R"(/api/media/(\d+)/rate/([0-9.]+))", [this] (const FakeRequest& request)
    {
        const auto id = LocalStore::idIn (request);
        if (item (store, id).id == 0)
            return missing();
        // The number is the second group of the path, index 1. It is held within 0 to 5, so "7.5"
        // is stored as 5 and "3.5" stays as it is.
        const auto rating = juce::jlimit (0.0, 5.0, juce::String (LocalStore::pieceIn (request, 1)).getDoubleValue());
        store.run ("UPDATE media SET rating = ?2 WHERE id = ?1", { id, juce::String (rating) });
        return success();
    });

    // This path does not collide with "/api/media/{id}", whose pattern takes digits alone.
    store.serve (service, "GET", "/api/media/tags", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        for (const auto& tag : store.rows ("SELECT * FROM tags ORDER BY id"))
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (tag, "id")) }, { "type", LocalStore::text (tag, "type") },
                                      { "value", LocalStore::text (tag, "value") }, { "user_id", demo::number (LocalStore::number (tag, "user")) } }));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", "/api/media/tags/new", [this] (const FakeRequest& request)
    {
        // Trimming comes before the check, so a value of blanks is refused like an empty one.
        const auto value = KVUtf8::text (request.formValue ("value")).trim();
        if (value.isEmpty())
            return LocalStore::badRequest ("A tag needs a value");
        const auto id = store.run ("INSERT INTO tags (type, value, user) VALUES (?1, ?2, ?3)",
                                   { KVUtf8::text (request.formValue ("type")), value, LocalStore::personId });
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    });

    store.serve (service, "DELETE", R"(/api/media/tags/(\d+))", [this] (const FakeRequest& request)
    {
        // The bindings go along with the tag; otherwise items would keep listing its id, and a
        // later tag given the same id would show up on them.
        store.run ("DELETE FROM media_tags WHERE tag = ?1", { LocalStore::idIn (request) });
        store.run ("DELETE FROM tags WHERE id = ?1", { LocalStore::idIn (request) });
        return success();
    });

    // Both the item and the tag must exist, or the reply is the 404 one. The pair is deleted first
    // for either method: that is the whole work of DELETE, and for POST it keeps a repeated
    // request from breaking the primary key.
    const auto bind = [this] (const FakeRequest& request)
    {
        const auto id = LocalStore::idIn (request), tag = LocalStore::idIn (request, 1);
        if (item (store, id).id == 0 || ! store.any ("SELECT 1 FROM tags WHERE id = ?1", { tag }))
            return missing();
        store.run ("DELETE FROM media_tags WHERE item = ?1 AND tag = ?2", { id, tag });
        if (request.method == "POST")
            store.run ("INSERT INTO media_tags (item, tag, position) VALUES (?1, ?2, (SELECT COUNT (*) FROM media_tags WHERE item = ?1))",
                       { id, tag });
        return success();
    };
    store.serve (service, "POST", R"(/api/media/(\d+)/tag/(\d+))", bind);
    store.serve (service, "DELETE", R"(/api/media/(\d+)/tag/(\d+))", bind);
}
