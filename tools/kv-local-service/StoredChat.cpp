/*
 * Answers the chat paths by turning rows of four tables into JSON. The static add functions write
 * rows both for the handlers and for callers that fill the store with fixed ids, while the private
 * functions build the replies: a room takes in its participants and messages, and a message takes
 * in its attachments. Each handler runs through LocalStore::serve(), so its statements share one
 * lock and one transaction. An upload takes three steps in order: POST /api/files reserves a row
 * and a name, the bytes go to that address in StoredFiles, and PUT /api/files marks the row ready.
 */
#include "StoredChat.h"

#include "DemoJson.h"
#include "platform/KVUtf8.h"

#include <limits>

namespace
{
    juce::String form (const FakeRequest& request, const std::string& key)
    {
        return KVUtf8::text (request.formValue (key));
    }
}

void StoredChat::createTables (LocalStore& store)
{
    // An INTEGER PRIMARY KEY is SQLite's row id, so inserting a null id makes SQLite choose one,
    // and run() hands it back.
    store.run ("CREATE TABLE IF NOT EXISTS rooms (id INTEGER PRIMARY KEY, title TEXT, type TEXT, project INTEGER)");
    // The pair as primary key is what lets INSERT OR IGNORE skip a user who already takes part.
    store.run ("CREATE TABLE IF NOT EXISTS participants (room INTEGER, user INTEGER, PRIMARY KEY (room, user))");
    // The attachments column holds upload ids as comma separated text, which attachmentsOf()
    // resolves when a message is read.
    store.run ("CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, room INTEGER, user INTEGER, text TEXT,"
               " attachments TEXT, time INTEGER)");
    store.run ("CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY, file_name TEXT, nice_name TEXT, mime_type TEXT,"
               " uploader INTEGER, time INTEGER, ready INTEGER)");
}

juce::int64 StoredChat::addRoom (LocalStore& store, juce::int64 id, const juce::String& title, const juce::String& type,
                          const std::vector<juce::int64>& users, juce::int64 project)
{
    // An id of 0 or less lets SQLite pick one; a positive id already in use makes run() throw. The
    // result is kept before the participants are added, because those inserts have row ids of
    // their own.
    const auto room = store.run ("INSERT INTO rooms (id, title, type, project) VALUES (?1, ?2, ?3, ?4)",
                                 { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), title, type, project });
    for (auto user : users)
        store.run ("INSERT OR IGNORE INTO participants (room, user) VALUES (?1, ?2)", { room, user });
    return room;
}

juce::int64 StoredChat::addMessage (LocalStore& store, juce::int64 room, juce::int64 user, const juce::String& text,
                                    juce::int64 time, const juce::String& attachments)
{
    // A room's messages keep their order in time, so "after the last one I have" misses none.
    const auto last = store.rows ("SELECT MAX (time) AS last FROM messages WHERE room = ?1", { room });
    const auto latest = last.empty() ? 0 : LocalStore::number (last.front(), "last");
    // Moves the time forward when it does not lie after the room's newest message. If the newest
    // is at 500, a message given 500 or 480 is stored at 501, and one given 510 keeps 510.
    return store.run ("INSERT INTO messages (room, user, text, attachments, time) VALUES (?1, ?2, ?3, ?4, ?5)",
                      { room, user, text, attachments, juce::jmax (time, latest + 1) });
}

juce::int64 StoredChat::addUpload (LocalStore& store, juce::int64 id, const juce::String& fileName, const juce::String& niceName,
                                   const juce::String& mimeType, juce::int64 uploader, juce::int64 time)
{
    // Stored as ready at once, without the confirming step of PUT /api/files. Only the row is
    // written here; the bytes have to be put into StoredFiles under "uploads/<id>" separately.
    return store.run ("INSERT INTO uploads (id, file_name, nice_name, mime_type, uploader, time, ready) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
                      { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), fileName, niceName, mimeType, uploader, time });
}

juce::var StoredChat::attachmentsOf (const juce::String& ids)
{
    // The result follows the order of the ids in the text, not that of the table. An id that is
    // unknown or not yet ready is left out silently, and an empty text gives an empty list.
    juce::Array<juce::var> list;
    for (const auto& id : juce::StringArray::fromTokens (ids, ",", {}))
        for (const auto& upload : store.rows ("SELECT * FROM uploads WHERE id = ?1 AND ready = 1", { id.trim().getLargeIntValue() }))
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (upload, "id")) },
                                      { "file_name", LocalStore::text (upload, "file_name") },
                                      { "nice_name", LocalStore::text (upload, "nice_name") },
                                      { "mime_type", LocalStore::text (upload, "mime_type") },
                                      { "url", juce::String (files.address ("uploads/" + LocalStore::text (upload, "id").toStdString())) },
                                      { "uploader_id", demo::number (LocalStore::number (upload, "uploader")) },
                                      { "date", LocalStore::text (upload, "time") }, { "type_source", "chat" } }));
    return list;
}

juce::var StoredChat::messageJson (const LocalStore::Row& m)
{
    // The participant id must use the same offset as participantsOf(), or a client could not match
    // a message to its sender: user 1 is participant 101 in both.
    return demo::object ({ { "id", demo::number (LocalStore::number (m, "id")) },
                           { "participant_id", demo::number (100 + LocalStore::number (m, "user")) },
                           { "message", LocalStore::text (m, "text") }, { "time", LocalStore::text (m, "time") },
                           { "attachments", attachmentsOf (LocalStore::text (m, "attachments")) } });
}

juce::Array<juce::var> StoredChat::participantsOf (juce::int64 room)
{
    juce::Array<juce::var> list;
    // The table has no id column of its own, so its hidden row id supplies the order in which
    // users were added.
    for (const auto& p : store.rows ("SELECT user FROM participants WHERE room = ?1 ORDER BY rowid", { room }))
    {
        const auto user = LocalStore::number (p, "user");
        list.add (demo::object ({ { "id", demo::number (100 + user) }, { "user_id", demo::number (user) }, { "role", 1 }, { "active", 1 } }));
    }
    return list;
}

juce::var StoredChat::roomJson (const LocalStore::Row& room, bool allMessages)
{
    const auto id = LocalStore::number (room, "id");
    auto json = demo::object ({ { "id", demo::number (id) }, { "title", LocalStore::text (room, "title") }, { "status", 1 },
                                { "type", LocalStore::text (room, "type") }, { "participants", participantsOf (id) } });
    // This pointer is borrowed from json, which keeps the object alive; properties set through it
    // appear in the returned value.
    auto* object = json.getDynamicObject();
    if (const auto project = LocalStore::number (room, "project"); project != 0)
        object->setProperty ("project_id", demo::number (project));

    // Ordered oldest first for the full list, which also makes back() the newest message for the
    // short form.
    const auto messages = store.rows ("SELECT * FROM messages WHERE room = ?1 ORDER BY time, id", { id });
    if (allMessages)
    {
        juce::Array<juce::var> list;
        for (const auto& m : messages)
            list.add (messageJson (m));
        // The full form carries an empty last_message beside the list. In the short form, a room
        // without messages has no last_message property at all.
        object->setProperty ("last_message", demo::object ({ { "message", "" } }));
        object->setProperty ("messages", list);
    }
    else if (! messages.empty())
        object->setProperty ("last_message", messageJson (messages.back()));
    return json;
}

StoredChat::StoredChat (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    // Comes first because the handlers below query these tables. They capture this object, so it
    // must outlive the service's use of them.
    createTables (store);

    store.serve (service, "GET", "/api/rooms", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        // The subquery keeps the result at one row per room, limited to rooms the local person
        // takes part in.
        for (const auto& room : store.rows ("SELECT * FROM rooms WHERE id IN (SELECT room FROM participants WHERE user = ?1) ORDER BY id",
                                            { LocalStore::personId }))
            list.add (roomJson (room, false));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", "/api/rooms", [this] (const FakeRequest& request)
    {
        const auto title = form (request, "title");
        // A title of spaces alone is refused too, but an accepted title is stored untrimmed.
        if (title.trim().isEmpty())
            return LocalStore::badRequest ("A room needs a title");
        auto type = form (request, "type");
        if (type.isEmpty())
            type = "private";
        const auto id = addRoom (store, 0, title, type, { LocalStore::personId });
        return FakeReply::json ("{\"room_id\":" + std::to_string (id) + "}");
    });

    store.serve (service, "GET", R"(/api/rooms/(\d+))", [this] (const FakeRequest& request)
    {
        // The pattern admits only digits, yet a number too large for 64 bits still makes idIn()
        // throw, which serve() answers with 400.
        const auto room = store.rows ("SELECT * FROM rooms WHERE id = ?1", { LocalStore::idIn (request) });
        return room.empty() ? FakeReply::json (R"({"error":"not found"})", 404) : FakeReply::json (demo::text (roomJson (room.front(), true)));
    });

    store.serve (service, "GET", R"(/api/rooms/(\d+)/participants)", [this] (const FakeRequest& request)
    {
        // The room itself is not looked up, so an unknown id gives an empty list rather than a
        // 404.
        return FakeReply::json (demo::text (participantsOf (LocalStore::idIn (request))));
    });

    store.serve (service, "POST", R"(/api/rooms/(\d+)/participants)", [this] (const FakeRequest& request)
    {
        const auto user = form (request, "user").getLargeIntValue();
        // A missing or non-numeric user reads as 0 and is refused here with the unknown rooms.
        // Adding someone who already takes part succeeds without a second row.
        if (! store.any ("SELECT 1 FROM rooms WHERE id = ?1", { LocalStore::idIn (request) }) || user <= 0)
            return FakeReply::json (R"({"success":false})");
        store.run ("INSERT OR IGNORE INTO participants (room, user) VALUES (?1, ?2)", { LocalStore::idIn (request), user });
        return FakeReply::json (R"({"success":true})");
    });

    store.serve (service, "GET", R"(/api/rooms/(\d+)/messages)", [this] (const FakeRequest& request)
    {
        const auto room = LocalStore::idIn (request);
        const auto date = request.queryValue ("date");
        std::vector<LocalStore::Row> chosen;

        // The comparison is strict, and addMessage() gives each message in a room a later time
        // than the one before, so a client can pass the time of its last message without getting
        // it again. Without a date, the whole room is returned.
        if (request.queryValue ("after") == "yes")
            chosen = store.rows ("SELECT * FROM messages WHERE room = ?1 AND time > ?2 ORDER BY time, id",
                                 { room, date.empty() ? (juce::int64) 0 : juce::String (date).getLargeIntValue() });
        else
        {
            // A date starting with "3000-" has to be caught before parsing: "3000-01-01" would
            // read as the number 3000 and match only messages from the first 3000 seconds of 1970.
            const auto before = (date.empty() || date.rfind ("3000-", 0) == 0) ? std::numeric_limits<juce::int64>::max()
                                                                               : juce::String (date).getLargeIntValue();
            const auto limitText = request.queryValue ("limit");
            // Negative limits are raised to 0 because SQLite treats a negative LIMIT as no limit
            // at all.
            const juce::int64 limit = limitText.empty() ? 1000000 : juce::jmax ((juce::int64) 0, juce::String (limitText).getLargeIntValue());
            // The inner query takes the newest messages and the outer one turns them back to
            // oldest first. With times 10, 20, 30 and 40, a date of 40 and a limit of 2, the inner
            // query yields 30, 20 and the reply holds 20, 30.
            chosen = store.rows ("SELECT * FROM (SELECT * FROM messages WHERE room = ?1 AND time < ?2 ORDER BY time DESC, id DESC LIMIT ?3)"
                                 " ORDER BY time, id", { room, before, limit });
        }

        juce::Array<juce::var> list;
        for (const auto& m : chosen)
            list.add (messageJson (m));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", R"(/api/rooms/(\d+)/messages)", [this] (const FakeRequest& request)
    {
        const auto room = LocalStore::idIn (request);
        if (! store.any ("SELECT 1 FROM rooms WHERE id = ?1", { room }))
            return FakeReply::json (R"({"error":"no such room"})", 404);

        // Only uploads that are ready travel with a message.
        juce::StringArray attached;
        // Each id is rewritten as a plain number, so " 7" is stored as "7". Ids that fail the
        // check are dropped, and the message is still stored.
        for (const auto& id : juce::StringArray::fromTokens (form (request, "attachments"), ",", {}))
            if (store.any ("SELECT 1 FROM uploads WHERE id = ?1 AND ready = 1", { id.trim().getLargeIntValue() }))
                attached.add (juce::String (id.trim().getLargeIntValue()));

        const auto id = addMessage (store, room, LocalStore::personId, form (request, "message"), LocalStore::now(), attached.joinIntoString (","));
        // Read back rather than built from the form, because addMessage() may have moved the time
        // forward. The row is sure to be there, since it was inserted under the same lock.
        return FakeReply::json (demo::text (messageJson (store.rows ("SELECT * FROM messages WHERE id = ?1", { id }).front())));
    });

    store.serve (service, "GET", R"(/api/rooms/(\d+)/attachments)", [this] (const FakeRequest& request)
    {
        juce::Array<juce::var> list;
        for (const auto& m : store.rows ("SELECT attachments FROM messages WHERE room = ?1 ORDER BY time, id", { LocalStore::idIn (request) }))
            if (auto* some = attachmentsOf (LocalStore::text (m, "attachments")).getArray())
                list.addArray (*some);
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "GET", "/api/messages/unread", [this] (const FakeRequest&)
    {
        // The count is a stored setting, not a tally of messages; while it is unset, the empty
        // text reads as 0.
        return FakeReply::json ("{\"count\":" + std::to_string (store.setting ("unread").getIntValue()) + "}");
    });

    store.serve (service, "PUT", "/api/messages/markread", [this] (const FakeRequest&)
    {
        store.setSetting ("unread", "0");
        return FakeReply::json (R"({"success":true})");
    });

    // The place an upload's bytes go; the upload counts once it is confirmed.
    store.serve (service, "POST", "/api/files", [this] (const FakeRequest& request)
    {
        const auto name = form (request, "file_name");
        if (name.trim().isEmpty())
            return FakeReply::json (R"({"errorDescription": "The file has no name"})");
        auto nice = form (request, "file_nice_name");
        // The row is inserted first because its id names the place for the bytes. It starts with
        // ready at 0, which keeps it out of messages until PUT /api/files confirms it.
        const auto id = store.run ("INSERT INTO uploads (file_name, nice_name, mime_type, uploader, time, ready) VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                                   { name, nice.isEmpty() ? name : nice, form (request, "content_type"), LocalStore::personId, LocalStore::now() });
        const auto src = "uploads/" + std::to_string (id);
        // The client sends the bytes to url and later returns src to confirm them.
        return FakeReply::json (demo::text (demo::object ({ { "url", juce::String (files.address (src)) }, { "src", juce::String (src) } })));
    });

    store.serve (service, "PUT", "/api/files", [this] (const FakeRequest& request)
    {
        const auto src = form (request, "src");
        // The number is taken after the first "uploads/" wherever that occurs, so "x/uploads/12"
        // also gives 12; the startsWith() test below turns such a text away.
        const auto id = src.fromFirstOccurrenceOf ("uploads/", false, false).getLargeIntValue();
        // Both the row and the bytes must exist. The storage name is rebuilt from the parsed
        // number, so the file checked is the one that belongs to the row. StoredFiles takes its
        // own lock here while the store's is held, so its code must not wait for the store in
        // turn.
        if (! src.startsWith ("uploads/") || ! store.any ("SELECT 1 FROM uploads WHERE id = ?1", { id })
            || ! files.has ("uploads/" + std::to_string (id)))
            return FakeReply::json (R"({"success": false, "error": "Nothing was uploaded there"})");
        // Confirming the same upload again changes nothing and returns the same id.
        store.run ("UPDATE uploads SET ready = 1 WHERE id = ?1", { id });
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    });
}
