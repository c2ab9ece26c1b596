/*
 * Keeps notifications in one table and answers two requests on it: a list of the unread ones, and
 * a mark that one has been read. Rows enter through add, which needs only the store and no object
 * of the class. Reading a notification does not delete its row; it turns read from 0 to 1, and the
 * list selects by that flag.
 */
#include "StoredNotifications.h"

#include "DemoJson.h"

void StoredNotifications::createTables (LocalStore& store)
{
    store.run ("CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY, type TEXT, content TEXT, sender INTEGER, sent INTEGER,"
               " picture TEXT, read INTEGER)");
}

void StoredNotifications::add (LocalStore& store, juce::int64 id, const juce::String& type, const juce::var& content, juce::int64 sender,
                               juce::int64 sent, const std::string& picture)
{
    // The content goes in as JSON text and the GET handler parses it back, so the reply nests it
    // as a value and not as a quoted string. The id is the primary key and a plain INSERT does not
    // replace, so it must be new.
    store.run ("INSERT INTO notifications (id, type, content, sender, sent, picture, read) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)",
               { id, type, juce::String (demo::text (content)), sender, sent, juce::String (picture) });
}

StoredNotifications::StoredNotifications (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    createTables (store);

    store.serve (service, "GET", "/api/notifications", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        for (const auto& n : store.rows ("SELECT * FROM notifications WHERE read = 0 ORDER BY id"))
        {
            const auto picture = LocalStore::text (n, "picture");
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (n, "id")) }, { "type", LocalStore::text (n, "type") },
                                      { "content", demo::parse (LocalStore::text (n, "content").toStdString()) },
                                      { "sender_user_id", demo::number (LocalStore::number (n, "sender")) },
                                      { "recipient_user_id", demo::number (LocalStore::personId) }, { "status", "new" },
                                      { "date_sent", LocalStore::text (n, "sent") },
                                      { "thumbnail", picture.isEmpty() ? juce::String() : juce::String (files.address (picture.toStdString())) } }));
        }
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "PUT", R"(/api/notifications/(-?\d+))", [this] (const FakeRequest& request)
    {
        // An id without a row changes nothing and still gets the success reply.
        store.run ("UPDATE notifications SET read = 1 WHERE id = ?1", { LocalStore::idIn (request) });
        return FakeReply::json (R"({"success":true})");
    });
}
