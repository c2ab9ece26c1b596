/*
 * Answers requests about who belongs to a project, who is invited to it and who may use its
 * branches, with each change written straight to SQL tables. The constructor creates three of the
 * tables and registers the handlers; the members, projects and branches tables are used but not
 * created here, so they must exist before a request needs them. An invitation ties the parts
 * together: it is stored with a role, and accepting it passes that role to addMember and deletes
 * the invitation. Handlers check the project, branch or invitation named in the path before they
 * write.
 */
#include "StoredMembers.h"

#include "DemoJson.h"
#include "platform/KVUtf8.h"

namespace
{
    // The comparison is exact, so callers lower the case first: "Editor" passes as "editor".
    bool isRole (const juce::String& role)
    {
        return role == "master" || role == "editor" || role == "collaborator" || role == "viewer";
    }

    // The "error" property appears only when there is a text for it, so a success reply holds
    // "status" alone.
    FakeReply roleReply (const char* status, const juce::String& error = {})
    {
        auto reply = demo::object ({ { "status", status } });
        if (error.isNotEmpty())
            reply.getDynamicObject()->setProperty ("error", error);
        return FakeReply::json (demo::text (reply));
    }
}

void StoredMembers::createTables (LocalStore& store)
{
    store.run ("CREATE TABLE IF NOT EXISTS invitations (id INTEGER PRIMARY KEY, project INTEGER, from_user INTEGER, to_user INTEGER,"
               " message TEXT, role TEXT, sent INTEGER)");
    // No key covers branch and user together, so the table itself would accept two entries for one
    // user. The access handler keeps them single by looking for an entry before it adds one.
    store.run ("CREATE TABLE IF NOT EXISTS branch_access (id INTEGER PRIMARY KEY, project INTEGER, branch INTEGER, user INTEGER,"
               " level TEXT)");
    store.run ("CREATE TABLE IF NOT EXISTS pull_requests (id INTEGER PRIMARY KEY, project INTEGER, branch INTEGER, user INTEGER,"
               " sent INTEGER)");
}

// The position is counted within the project: the first member gets 1, and after 1 and 2 comes 3.
// The contributors list sorts by it, so members appear in the order they were added.
void StoredMembers::addMember (LocalStore& store, juce::int64 project, juce::int64 user, const juce::String& role)
{
    store.run ("INSERT OR REPLACE INTO members (project, user, role, position)"
               " VALUES (?1, ?2, ?3, (SELECT COALESCE (MAX (position), 0) + 1 FROM members WHERE project = ?1))",
               { project, user, role });
}

// A positive id is kept as given; 0 or less is bound as NULL so that the database picks one. The
// id used is returned, which the invitation handler sends back to the caller.
juce::int64 StoredMembers::addInvitation (LocalStore& store, juce::int64 id, juce::int64 project, juce::int64 from, juce::int64 to,
                                          const juce::String& message, const juce::String& role, juce::int64 sent)
{
    return store.run ("INSERT INTO invitations (id, project, from_user, to_user, message, role, sent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                      { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), project, from, to, message, role, sent });
}

// Inserts without looking for an entry the user already has, so the caller has to check that
// first. The level is stored as given.
void StoredMembers::addAccess (LocalStore& store, juce::int64 project, juce::int64 branch, juce::int64 user, const juce::String& level)
{
    store.run ("INSERT INTO branch_access (project, branch, user, level) VALUES (?1, ?2, ?3, ?4)", { project, branch, user, level });
}

StoredMembers::StoredMembers (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    createTables (store);

    // Handlers capture this by copy, since it is a local of the constructor and they run later.
    const auto hasProject = [this] (juce::int64 project) { return store.any ("SELECT 1 FROM projects WHERE id = ?1", { project }); };

    store.serve (service, "GET", R"(/api/projects/(\d+)/contributors)", [this, hasProject] (const FakeRequest& request)
    {
        if (! hasProject (LocalStore::idIn (request)))
            return LocalStore::notFound();
        juce::Array<juce::var> list;
        for (const auto& member : store.rows ("SELECT user, role FROM members WHERE project = ?1 ORDER BY position, user", { LocalStore::idIn (request) }))
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (member, "user")) }, { "type", LocalStore::text (member, "role") } }));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "PUT", R"(/api/projects/(\d+)/members/(\d+)/type)", [this, hasProject] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request), user = LocalStore::idIn (request, 1);
        if (! hasProject (project))
            return LocalStore::notFound();
        // A body without "type" gives an empty role, which isRole refuses, so the stored role is
        // not overwritten by a blank.
        const auto role = demo::parse (request.body).getProperty ("type", "").toString().toLowerCase();
        if (! isRole (role))
            return roleReply ("error", "Unknown role: " + role);
        // An UPDATE that matches no row is not an error in SQL. Without this check a user outside
        // the project would get "success" with nothing changed.
        if (! store.any ("SELECT 1 FROM members WHERE project = ?1 AND user = ?2", { project, user }))
            return roleReply ("error", "The user is not a member of the project");
        store.run ("UPDATE members SET role = ?3 WHERE project = ?1 AND user = ?2", { project, user, role });
        return roleReply ("success");
    });

    store.serve (service, "GET", "/api/invitations", [this] (const FakeRequest&)
    {
        juce::Array<juce::var> list;
        // Finds invitations in both directions, sent by the person or to them. The join drops
        // those whose project no longer exists, and it takes just two columns from projects, so
        // "id" still means the invitation.
        for (const auto& i : store.rows ("SELECT invitations.*, projects.title, projects.thumbnail FROM invitations"
                                         " JOIN projects ON projects.id = invitations.project"
                                         " WHERE to_user = ?1 OR from_user = ?1 ORDER BY invitations.id", { LocalStore::personId }))
        {
            // A project without a thumbnail answers an empty string; asking for the address of an
            // empty name would give a link to no picture.
            const auto thumbnail = LocalStore::text (i, "thumbnail");
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (i, "id")) },
                                      { "from_user", demo::number (LocalStore::number (i, "from_user")) },
                                      { "to_user", demo::number (LocalStore::number (i, "to_user")) },
                                      { "job_id", demo::number (LocalStore::number (i, "project")) }, { "status", 0 },
                                      { "message", LocalStore::text (i, "message") }, { "name", LocalStore::text (i, "title") },
                                      { "date", demo::number (LocalStore::number (i, "sent")) },
                                      { "thumbnail", thumbnail.isEmpty() ? juce::String() : juce::String (files.address (thumbnail.toStdString())) } }));
        }
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", R"(/api/projects/(\d+)/invitations)", [this, hasProject] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request);
        if (! hasProject (project))
            return LocalStore::notFound();

        // An unknown role, or "master", falls back to "collaborator" instead of failing, so nobody
        // can be invited as master. "Viewer" is lowered to "viewer" and kept.
        auto role = KVUtf8::text (request.formValue ("type")).toLowerCase();
        if (! isRole (role) || role == "master")
            role = "collaborator";
        const auto message = KVUtf8::text (request.formValue ("message"));

        juce::Array<juce::var> sent;
        // Reads applicants[0], applicants[1] and so on up to the first empty field. A gap ends the
        // list: with 0 and 2 filled, just the first is invited. With none at all the reply is an
        // empty list.
        for (int index = 0; ; ++index)
        {
            const auto field = request.formValue ("applicants[" + std::to_string (index) + "]");
            if (field.empty())
                break;
            // Text that does not start with a number reads as 0, so the next check refuses it
            // along with zero and negative ids.
            const auto user = juce::String (field).getLargeIntValue();
            if (user <= 0)
                return FakeReply::json (R"({"errorDescription": "An invited user is not known"})");
            const auto id = addInvitation (store, 0, project, LocalStore::personId, user, message, role, LocalStore::now());
            sent.add (demo::object ({ { "id", demo::number (id) }, { "user_id", demo::number (user) } }));
        }
        return FakeReply::json (demo::text (sent));
    });

    // Accepting makes the person a member with the role the invitation offered; both answers
    // end the invitation.
    const auto answer = [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request), id = LocalStore::idIn (request, 1);
        // The invitation has to match its id, the project in the path and the person as receiver.
        // One that the person sent to somebody else is therefore not found here and cannot be
        // ended this way.
        const auto found = store.rows ("SELECT role FROM invitations WHERE id = ?1 AND project = ?2 AND to_user = ?3",
                                       { id, project, LocalStore::personId });
        if (found.empty())
            return FakeReply::json (R"({"success": false, "error": "No such invitation"})", 404);

        // The role comes from the stored invitation, not from the request, so the person cannot
        // choose another one while accepting. The member is added before the invitation is
        // deleted, so a failure between the two would still leave the invitation.
        if (request.method == "POST")
            addMember (store, project, LocalStore::personId, LocalStore::text (found.front(), "role"));
        store.run ("DELETE FROM invitations WHERE id = ?1", { id });
        return FakeReply::json (R"({"success": true})");
    };
    store.serve (service, "POST", R"(/api/projects/(\d+)/invitations/(\d+))", answer);
    store.serve (service, "DELETE", R"(/api/projects/(\d+)/invitations/(\d+))", answer);

    store.serve (service, "POST", R"(/api/projects/(\d+)/branches/(\d+)/pull-request)", [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request), branch = LocalStore::idIn (request, 1);
        // The branch must belong to the project in the path; an existing branch under another
        // project's number gets the not-found reply.
        if (! store.any ("SELECT 1 FROM branches WHERE id = ?1 AND project = ?2", { branch, project }))
            return LocalStore::notFound();
        store.run ("INSERT INTO pull_requests (project, branch, user, sent) VALUES (?1, ?2, ?3, ?4)",
                   { project, branch, juce::String (request.formValue ("user_id")).getLargeIntValue(), LocalStore::now() });
        return FakeReply::json (R"({"success": true})");
    });

    // One handler takes every method on this path. GET lists the entries; the others work on the
    // entry of the user named in the body.
    store.serve (service, "*", R"(/api/projects/(\d+)/branches/(\d+)/access)", [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request), branch = LocalStore::idIn (request, 1);
        if (! store.any ("SELECT 1 FROM branches WHERE id = ?1 AND project = ?2", { branch, project }))
            return LocalStore::notFound();

        if (request.method == "GET")
        {
            juce::Array<juce::var> list;
            for (const auto& e : store.rows ("SELECT * FROM branch_access WHERE branch = ?1 ORDER BY id", { branch }))
                list.add (demo::object ({ { "id", juce::String (LocalStore::number (e, "id")) },
                                          { "id_user", demo::number (LocalStore::number (e, "user")) },
                                          { "access", LocalStore::text (e, "level") } }));
            return FakeReply::json (demo::text (list));
        }

        const auto body = demo::parse (request.body);
        const auto user = (juce::int64) body.getProperty ("user_id", 0);
        // Whether the user already has an entry decides which methods apply: PUT needs none, while
        // POST and DELETE need one. Other pairings, such as a second PUT for the same user, end in
        // "No such entry".
        const bool held = store.any ("SELECT 1 FROM branch_access WHERE branch = ?1 AND user = ?2", { branch, user });
        if (user <= 0)
            return FakeReply::json (R"({"success": false, "error": "No user given"})");

        if (request.method == "PUT" && ! held)
        {
            const auto level = body.getProperty ("access", "").toString();
            // PUT takes the level as a digit: "2" is kept, and anything else, a missing value
            // included, becomes "1". As toString is used, the number 2 and the text "2" work
            // alike.
            addAccess (store, project, branch, user, level == "2" ? "2" : "1");
        }
        else if (request.method == "POST" && held)
        {
            const auto letter = body.getProperty ("access", "").toString();
            // POST takes letters instead and maps them to the stored levels: "w" becomes "2", "r"
            // becomes "1", and any other value becomes "n". The row remains with "n", so a later
            // PUT is still refused until DELETE removes it.
            store.run ("UPDATE branch_access SET level = ?3 WHERE branch = ?1 AND user = ?2",
                       { branch, user, juce::String (letter == "w" ? "2" : letter == "r" ? "1" : "n") });
        }
        else if (request.method == "DELETE" && held)
            store.run ("DELETE FROM branch_access WHERE branch = ?1 AND user = ?2", { branch, user });
        else
            return FakeReply::json (R"({"success": false, "error": "No such entry"})");

        return FakeReply::json (R"({"success": true})");
    });
}
