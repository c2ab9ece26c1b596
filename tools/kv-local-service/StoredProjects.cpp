/*
 * Keeps projects in the store and answers the requests that list, show, create, delete and rate
 * them. A row goes out through projectJson, which turns storage names into addresses and, when
 * asked, takes the branches from StoredRevisions. Creating runs through addProject, then the first
 * branch, then the invitations, since the later steps need the new project's id. Deleting also
 * reaches into the tables of revisions, branches, invitations and branch access, so those must
 * exist before such a request arrives. The handlers hold this, so the object must outlive the
 * service's use of them.
 */
#include "StoredProjects.h"

#include "DemoJson.h"
#include "StoredMembers.h"
#include "StoredRevisions.h"
#include "platform/KVUtf8.h"

namespace
{
    using Row = LocalStore::Row;
}

void StoredProjects::createTables (LocalStore& store)
{
    // IF NOT EXISTS leaves a table that is already there as it is, so a column added here does not
    // reach a store that was set up before.
    store.run ("CREATE TABLE IF NOT EXISTS projects (id INTEGER PRIMARY KEY, owner INTEGER, software INTEGER, title TEXT,"
               " description TEXT, key TEXT, tempo INTEGER, open_sounds INTEGER, public INTEGER, created INTEGER,"
               " changed INTEGER, rating INTEGER, thumbnail TEXT, mixdown TEXT, mixdown_name TEXT, room INTEGER)");
    store.run ("CREATE TABLE IF NOT EXISTS members (project INTEGER, user INTEGER, role TEXT, position INTEGER,"
               " PRIMARY KEY (project, user))");
}

juce::int64 StoredProjects::addProject (LocalStore& store, const NewProject& p, juce::int64 created, juce::int64 changed)
{
    // An id above 0 is kept; any other becomes NULL, for which SQLite picks the value of an
    // INTEGER PRIMARY KEY itself. So 77 stays 77, while the default 0 gives a fresh id, which run
    // returns for the members row below.
    const auto id = store.run ("INSERT INTO projects (id, owner, software, title, description, key, tempo, open_sounds, public,"
                               " created, changed, rating, thumbnail, mixdown, mixdown_name, room)"
                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
                               { p.id > 0 ? LocalStore::Value (p.id) : LocalStore::Value (nullptr), p.owner, p.software,
                                 p.title, p.description, p.key, p.tempo, p.openSounds ? 1 : 0, p.isPublic ? 1 : 0, created,
                                 changed, p.rating, juce::String (p.thumbnail), juce::String (p.mixdown),
                                 juce::String (p.mixdownName), p.roomId });
    store.run ("INSERT OR REPLACE INTO members (project, user, role, position) VALUES (?1, ?2, 'master', 0)", { id, p.owner });
    return id;
}

juce::var StoredProjects::projectJson (const Row& project, bool withBranches)
{
    const auto id = LocalStore::number (project, "id");
    // The table holds storage names, and the address is formed only for the reply. An empty name
    // gives an empty string, not an address built from nothing.
    const auto thumbnail = LocalStore::text (project, "thumbnail");
    const auto mixdown = LocalStore::text (project, "mixdown");
    auto json = demo::object ({ { "id", demo::number (id) }, { "title", LocalStore::text (project, "title") },
                                { "user_id", demo::number (LocalStore::number (project, "owner")) },
                                { "software", demo::number (LocalStore::number (project, "software")) },
                                { "description", LocalStore::text (project, "description") }, { "key", LocalStore::text (project, "key") },
                                { "tempo", (int) LocalStore::number (project, "tempo") }, { "active", 1 }, { "type", 2 }, { "closed", 0 },
                                { "opensounds", (int) LocalStore::number (project, "open_sounds") },
                                { "rate", (int) LocalStore::number (project, "rating") },
                                { "date_created", demo::number (LocalStore::number (project, "created")) },
                                { "date_mod", demo::number (LocalStore::number (project, "changed")) },
                                { "thumbnail", thumbnail.isEmpty() ? juce::String() : juce::String (files.address (thumbnail.toStdString())) },
                                { "mixdown", demo::object ({ { "url", mixdown.isEmpty() ? juce::String() : juce::String (files.address (mixdown.toStdString())) },
                                                             { "name", LocalStore::text (project, "mixdown_name") } }) } });
    // Room 0 means no room, and the property is then left out rather than sent as 0.
    if (const auto room = LocalStore::number (project, "room"); room != 0)
        json.getDynamicObject()->setProperty ("room_id", demo::number (room));

    if (withBranches)
    {
        json.getDynamicObject()->setProperty ("branches", StoredRevisions::branchesJson (store, files, id));
    }
    return json;
}

StoredProjects::StoredProjects (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    createTables (store);

    store.serve (service, "GET", "/api/projects/", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        // The owner is in members too, through addProject, so both conditions can hold for an own
        // project. As one WHERE on projects, the query still gives each row once.
        for (const auto& project : store.rows ("SELECT * FROM projects WHERE owner = ?1 OR id IN (SELECT project FROM members WHERE user = ?1)"
                                               " ORDER BY id", { LocalStore::personId }))
            list.add (projectJson (project, true));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "GET", R"(/api/projects/(\d+))", [this] (const FakeRequest& request)
    {
        const auto found = store.rows ("SELECT * FROM projects WHERE id = ?1", { LocalStore::idIn (request) });
        return found.empty() ? LocalStore::notFound() : FakeReply::json (demo::text (projectJson (found.front(), true)));
    });

    store.serve (service, "DELETE", R"(/api/projects/(\d+))", [this] (const FakeRequest& request)
    {
        const auto id = LocalStore::idIn (request);
        // Two checks keep two answers apart: an unknown id gets the not-found reply, a project of
        // another owner a refusal with its reason.
        if (! store.any ("SELECT 1 FROM projects WHERE id = ?1", { id }))
            return LocalStore::notFound();
        if (! store.any ("SELECT 1 FROM projects WHERE id = ?1 AND owner = ?2", { id, LocalStore::personId }))
            return FakeReply::json (R"({"success": false, "error": "Only the project's owner can delete it"})");

        // The file rows carry only a revision id, so they must go while the revisions that tie
        // them to the project are still there. In the opposite order the subquery would find none
        // and the rows would stay.
        store.run ("DELETE FROM revision_files WHERE revision IN (SELECT id FROM revisions WHERE project = ?1)", { id });
        for (const char* sql : { "DELETE FROM revisions WHERE project = ?1", "DELETE FROM branches WHERE project = ?1",
                                 "DELETE FROM members WHERE project = ?1", "DELETE FROM invitations WHERE project = ?1",
                                 "DELETE FROM branch_access WHERE project = ?1", "DELETE FROM projects WHERE id = ?1" })
            store.run (sql, { id });
        return FakeReply::json (R"({"success": true})");
    });

    store.serve (service, "POST", "/api/projects", [this] (const FakeRequest& request)
    {
        NewProject project;
        project.owner = LocalStore::personId;
        project.title = KVUtf8::text (request.formValue ("title_job")).trim();
        project.description = KVUtf8::text (request.formValue ("text_job"));
        project.key = KVUtf8::text (request.formValue ("key"));
        project.software = juce::String (request.formValue ("software")).getLargeIntValue();
        project.tempo = juce::String (request.formValue ("tempo")).getIntValue();
        project.openSounds = request.formValue ("open_sounds") == "1";
        // Checked after the trim and before the first write, so a title of blanks leaves nothing
        // in the store.
        if (project.title.isEmpty())
            return FakeReply::json (R"({"success": false, "errorDescription": "The project needs a title"})");

        const auto now = LocalStore::now();
        const auto id = addProject (store, project, now, now);
        StoredRevisions::addBranch (store, 0, id, LocalStore::personId, "master");

        // Those invited with the project get its invitation, as collaborators.
        const auto message = KVUtf8::text (request.formValue ("invite_message"));
        // The field can occur once for each user, so the body is split by hand. Names are compared
        // after unescaping: invited_users%5B%5D=12 counts as invited_users[] and invites user 12.
        // A value that is no number reads as 0 and is passed over.
        for (const auto& field : juce::StringArray::fromTokens (KVUtf8::text (request.body), "&", {}))
            if (juce::URL::removeEscapeChars (field.upToFirstOccurrenceOf ("=", false, false)) == "invited_users[]")
                if (const auto user = field.fromFirstOccurrenceOf ("=", false, false).getLargeIntValue(); user > 0)
                    StoredMembers::addInvitation (store, 0, id, LocalStore::personId, user, message, "collaborator", now);
        return FakeReply::json ("{\"success\": true, \"id\": " + std::to_string (id) + "}");
    });

    const auto publicList = [this] (const FakeRequest& request)
    {
        const auto type = request.queryValue ("type");
        juce::Array<juce::var> all;
        // No type lets every public project through, os keeps the open sounds, and another type
        // keeps the rest. For a project with open_sounds 1, type=os compares true with true and
        // keeps it; type=x compares false with true and drops it.
        for (const auto& project : store.rows ("SELECT * FROM projects WHERE public = 1 ORDER BY id"))
            if (type.empty() || (type == "os") == (LocalStore::number (project, "open_sounds") == 1))
                all.add (projectJson (project, false));
        return all;
    };

    store.serve (service, "GET", "/api/projects/os", [publicList] (const FakeRequest& request)
    {
        juce::Array<juce::var> openSounds;
        // publicList filters by open sounds only when a type is given, so they are picked here
        // again, by the property projectJson wrote.
        for (const auto& project : publicList (request))
            if ((int) project.getProperty ("opensounds", 0) == 1)
                openSounds.add (project);
        return FakeReply::json (demo::text (openSounds));
    });

    // Without a query the list itself; with one, a page of it.
    store.serve (service, "GET", "/api/new-projects", [publicList] (const FakeRequest& request)
    {
        const auto all = publicList (request);
        if (request.query.empty())
            return FakeReply::json (demo::text (all));

        const auto offset = juce::jmax (0, juce::String (request.queryValue ("offset")).getIntValue());
        const auto askedLimit = juce::String (request.queryValue ("limit")).getIntValue();
        // A missing, zero or negative limit means the whole list, and a negative offset starts at
        // 0. Of 5 projects, offset=3 and limit=10 give the last two, with limit 10, all 5 and
        // count 2 in the reply.
        const auto limit = askedLimit > 0 ? askedLimit : all.size();
        juce::Array<juce::var> page;
        for (int i = offset; i < all.size() && page.size() < limit; ++i)
            page.add (all[i]);
        return FakeReply::json (demo::text (demo::object ({ { "projects", page }, { "limit", limit }, { "offset", offset },
                                                            { "all", all.size() }, { "count", page.size() } })));
    });

    store.serve (service, "PUT", R"(/api/projects/(\d+)/rate)", [this] (const FakeRequest& request)
    {
        const auto id = LocalStore::idIn (request);
        if (! store.any ("SELECT 1 FROM projects WHERE id = ?1", { id }))
            return LocalStore::notFound();
        // Taken through text, so the number 4 and the string "4" both read as 4. A body without a
        // rate gives an empty text, which reads as 0 and fails the range check.
        const auto rate = demo::parse (request.body).getProperty ("rate", "").toString().getIntValue();
        if (rate < 1 || rate > 5)
            return FakeReply::json (R"({"success": false, "error": "A rating is 1 to 5"})");
        // A project holds one rating, and the new one replaces it.
        store.run ("UPDATE projects SET rating = ?2 WHERE id = ?1", { id, rate });
        return FakeReply::json (R"({"success": true, "error": ""})");
    });
}
