/*
 * Keeps a table of programs in the local store and answers GET and POST on /api/software from it.
 * The constructor creates the table before it registers the two handlers, which read and write
 * rows through the shared store. Icons are stored as storage names, and the file storage turns
 * them into addresses when the list is read.
 */
#include "StoredSoftware.h"

#include "DemoJson.h"
#include "platform/KVUtf8.h"

void StoredSoftware::createTables (LocalStore& store)
{
    // Running this again on a store that already has the table leaves its rows alone.
    store.run ("CREATE TABLE IF NOT EXISTS software (id INTEGER PRIMARY KEY, name TEXT, icon TEXT, project_patterns TEXT,"
               " ignored_patterns TEXT)");
}

void StoredSoftware::add (LocalStore& store, juce::int64 id, const juce::String& name, const std::string& icon,
                          const juce::String& projectPatterns, const juce::String& ignoredPatterns)
{
    // An id of 0 or less is bound as NULL, so the INTEGER PRIMARY KEY column picks the id itself.
    store.run ("INSERT INTO software (id, name, icon, project_patterns, ignored_patterns) VALUES (?1, ?2, ?3, ?4, ?5)",
               { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), name, juce::String (icon), projectPatterns, ignoredPatterns });
}

StoredSoftware::StoredSoftware (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    createTables (store);

    // Both handlers capture this, so the object must outlive their use by the service.
    store.serve (service, "GET", "/api/software", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        for (const auto& s : store.rows ("SELECT * FROM software ORDER BY id"))
        {
            const auto icon = LocalStore::text (s, "icon");
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (s, "id")) }, { "name", LocalStore::text (s, "name") },
                                      { "url", icon.isEmpty() ? juce::String() : juce::String (files.address (icon.toStdString())) },
                                      { "project_patterns", LocalStore::text (s, "project_patterns") },
                                      { "ignored_patterns", LocalStore::text (s, "ignored_patterns") } }));
        }
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", "/api/software", [this] (const FakeRequest& request)
    {
        const auto field = [&request] (const char* key) { return KVUtf8::text (request.formValue (key)); };
        if (field ("name").trim().isEmpty())
            return FakeReply::json (R"({"success": false, "error": "A program needs a name"})");

        // The icon is an upload the service handed out, or none.
        auto icon = field ("icon");
        // An icon outside uploads/ or absent from the storage is dropped, and the program is still
        // saved without one.
        if (! icon.startsWith ("uploads/") || ! files.has (icon.toStdString()))
            icon.clear();
        const auto id = store.run ("INSERT INTO software (name, icon, project_patterns, ignored_patterns) VALUES (?1, ?2, ?3, ?4)",
                                   { field ("name").trim(), icon, field ("project_patterns"), field ("ignored_patterns") });
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    });
}
