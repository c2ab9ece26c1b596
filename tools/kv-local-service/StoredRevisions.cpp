/*
 * Keeps branches, their revisions and the file list of each revision, and answers the requests on
 * them. A revision arrives in two steps: a POST describes it and gets back the addresses for what
 * the storage still lacks, then, after the uploads, a PUT with its hash registers it. Between the
 * two only the file name of the mix-down is remembered, as a setting. The tables hold hashes and
 * storage names, while the bytes lie in StoredFiles. addRevision does the work in one call, with
 * the content in hand, and computes the hash itself.
 */
#include "StoredRevisions.h"

#include "DemoJson.h"
#include "platform/KVUtf8.h"

#include "client/projects/RevisionFileList.h"

#include <algorithm>

namespace
{
    using Row = LocalStore::Row;


    // The hash goes into the JSON unescaped, so it must hold no quote or backslash. The PUT
    // handler calls this only after StoredFiles::isHash has accepted the hash.
    std::string duplicateReply (const juce::String& hash)
    {
        return "{\"success\": false, \"errorDescription\": \"SQLSTATE[23000]: Integrity constraint violation: 1062 Duplicate entry '"
               + hash.toStdString() + "' for key 'hash_UNIQUE'\"}";
    }
}

void StoredRevisions::createTables (LocalStore& store)
{
    store.run ("CREATE TABLE IF NOT EXISTS branches (id INTEGER PRIMARY KEY, project INTEGER, owner INTEGER, name TEXT)");
    // UNIQUE on the hash spans all projects and branches, so one hash can be registered once in
    // the whole store. checkrevision relies on this when it answers with a single revision.
    store.run ("CREATE TABLE IF NOT EXISTS revisions (id INTEGER PRIMARY KEY, project INTEGER, branch INTEGER, software INTEGER,"
               " user INTEGER, title TEXT, comment TEXT, hash TEXT UNIQUE, committed INTEGER, mixdown TEXT, mixdown_name TEXT)");
    store.run ("CREATE TABLE IF NOT EXISTS revision_files (revision INTEGER, position INTEGER, path TEXT, hash TEXT, size INTEGER,"
               " PRIMARY KEY (revision, position))");
}

juce::int64 StoredRevisions::addBranch (LocalStore& store, juce::int64 id, juce::int64 project, juce::int64 owner, const juce::String& name)
{
    // Id 0 becomes NULL, and SQLite then assigns one; the POST handler uses this for new branches.
    return store.run ("INSERT INTO branches (id, project, owner, name) VALUES (?1, ?2, ?3, ?4)",
                      { id > 0 ? LocalStore::Value (id) : LocalStore::Value (nullptr), project, owner, name });
}

std::string StoredRevisions::revisionHash (const std::vector<File>& files)
{
    // The copy is sorted so that the hash does not depend on the order of the argument: b.wav,
    // a.wav gives the same as a.wav, b.wav. The caller's vector keeps its order, which addRevision
    // uses for the positions.
    auto sorted = files;
    std::sort (sorted.begin(), sorted.end(), [] (const File& a, const File& b) { return a.path < b.path; });

    juce::Array<juce::var> entries;
    // makeEntry takes a juce::File, which needs an absolute path, so the relative path gets a
    // leading slash there. The plain path is passed beside it.
    for (const auto& file : sorted)
        entries.add (RevisionFileList::makeEntry (juce::String (StoredFiles::sha256 (file.bytes)),
                                                  juce::File ("/" + KVUtf8::text (file.path)),
                                                  KVUtf8::text (file.path), (juce::int64) file.bytes.size()));
    return RevisionFileList::revisionHash (juce::var (entries)).toStdString();
}

juce::int64 StoredRevisions::addRevision (LocalStore& store, StoredFiles& files, juce::int64 id, juce::int64 project, juce::int64 branch,
                                         juce::int64 software, juce::int64 user, const juce::String& title, const juce::String& comment,
                                         juce::int64 committed, const std::vector<File>& content)
{
    // The id is bound as given; unlike in addBranch, 0 is not turned into an automatic one. The
    // mix-down columns stay NULL.
    const auto revision = store.run ("INSERT INTO revisions (id, project, branch, software, user, title, comment, hash, committed)"
                                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                                     { id, project, branch, software, user, title, comment,
                                       juce::String (revisionHash (content)), committed });
    int position = 0;
    for (const auto& file : content)
    {
        const auto hash = StoredFiles::sha256 (file.bytes);
        // The storage name comes from the bytes, so two files with equal content share one stored
        // file but keep a row each, with their own path and position.
        files.put ("files/" + hash, file.bytes);
        store.run ("INSERT INTO revision_files (revision, position, path, hash, size) VALUES (?1, ?2, ?3, ?4, ?5)",
                   { revision, position++, KVUtf8::text (file.path), juce::String (hash),
                     (juce::int64) file.bytes.size() });
    }
    return revision;
}

bool StoredRevisions::hasBranch (LocalStore& store, juce::int64 project, juce::int64 branch)
{
    // Both ids must fit. If branch 5 belongs to project 2, a request for branch 5 of project 3
    // finds nothing. A handler that has passed this check can then query the revisions by the
    // branch alone.
    return store.any ("SELECT 1 FROM branches WHERE id = ?1 AND project = ?2", { branch, project });
}

juce::var StoredRevisions::revisionJson (LocalStore& store, StoredFiles& files, const Row& revision, bool withFiles)
{
    const auto id = LocalStore::number (revision, "id");
    auto json = demo::object ({ { "id", demo::number (id) }, { "version_id", demo::number (LocalStore::number (revision, "branch")) },
                                { "project_id", demo::number (LocalStore::number (revision, "project")) },
                                { "software_id", demo::number (LocalStore::number (revision, "software")) },
                                { "user_id", demo::number (LocalStore::number (revision, "user")) },
                                { "title", LocalStore::text (revision, "title") }, { "comment", LocalStore::text (revision, "comment") },
                                { "commit_date", demo::number (LocalStore::number (revision, "committed")) },
                                { "hash", LocalStore::text (revision, "hash") } });

    // The property is there only when the revision has a mix-down, so a reader must expect it to
    // be absent.
    const auto mixdown = LocalStore::text (revision, "mixdown");
    if (mixdown.isNotEmpty())
        json.getDynamicObject()->setProperty ("mixdown", demo::object ({ { "link", juce::String (files.address (mixdown.toStdString())) },
                                                                         { "file_name", LocalStore::text (revision, "mixdown_name") } }));

    // Lists of revisions go out without files. The stems filter reads this property, so its
    // handler must ask for it with true.
    if (withFiles)
    {
        juce::Array<juce::var> list;
        for (const auto& file : store.rows ("SELECT path, hash, size FROM revision_files WHERE revision = ?1 ORDER BY position", { id }))
        {
            const auto hash = LocalStore::text (file, "hash");
            list.add (demo::object ({ { "path", LocalStore::text (file, "path") },
                                      { "url", juce::String (files.address ("files/" + hash.toStdString())) },
                                      { "size", demo::number (LocalStore::number (file, "size")) }, { "hash", hash } }));
        }
        json.getDynamicObject()->setProperty ("files", list);
    }
    return json;
}

juce::Array<juce::var> StoredRevisions::branchesJson (LocalStore& store, StoredFiles& files, juce::int64 project)
{
    juce::Array<juce::var> branches;
    for (const auto& branch : store.rows ("SELECT * FROM branches WHERE project = ?1 ORDER BY id", { project }))
    {
        const auto branchId = LocalStore::number (branch, "id");
        juce::Array<juce::var> revisions;
        // The branch id is a primary key across all projects, so it is enough to find the
        // revisions. One such query runs for each branch.
        for (const auto& revision : store.rows ("SELECT * FROM revisions WHERE branch = ?1 ORDER BY id", { branchId }))
            revisions.add (revisionJson (store, files, revision, false));
        branches.add (demo::object ({ { "id", demo::number (branchId) }, { "project_id", demo::number (project) },
                                      { "version_name", LocalStore::text (branch, "name") },
                                      { "user_id", demo::number (LocalStore::number (branch, "owner")) },
                                      { "revisions", revisions } }));
    }
    return branches;
}

StoredRevisions::StoredRevisions (FakeService& service, LocalStore& localStore, StoredFiles& storedFiles)
    : store (localStore), files (storedFiles)
{
    // The handlers below also read and update the projects table, which is not created here, so it
    // must exist before a request arrives.
    createTables (store);

    store.serve (service, "GET", "/api/projects/checkrevision", [this] (const FakeRequest& request)
    {
        const auto found = store.rows ("SELECT id, project, branch FROM revisions WHERE hash = ?1",
                                       { juce::String (request.queryValue ("hash")) });
        // The two answers differ in shape: a hit is an array with one object, a miss a bare object
        // with pr_id 0.
        if (found.empty())
            return FakeReply::json (R"({"pr_id": 0})");
        return FakeReply::json ("[{\"pr_id\": " + std::to_string (LocalStore::number (found.front(), "project"))
                                + ", \"rev_id\": " + std::to_string (LocalStore::number (found.front(), "id"))
                                + ", \"ver_id\": " + std::to_string (LocalStore::number (found.front(), "branch")) + "}]");
    });

    store.serve (service, "GET", R"(/api/projects/(\d+)/branches)", [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request);
        // Asked first so that an unknown project gets the not-found reply, while a known one
        // without branches gets an empty list.
        if (! store.any ("SELECT 1 FROM projects WHERE id = ?1", { project }))
            return LocalStore::notFound();
        juce::Array<juce::var> list;
        for (const auto& branch : store.rows ("SELECT * FROM branches WHERE project = ?1 ORDER BY id", { project }))
            list.add (demo::object ({ { "id", demo::number (LocalStore::number (branch, "id")) }, { "project_id", demo::number (project) },
                                      { "version_name", LocalStore::text (branch, "name") },
                                      { "user_id", demo::number (LocalStore::number (branch, "owner")) } }));
        return FakeReply::json (demo::text (list));
    });

    store.serve (service, "POST", R"(/api/projects/(\d+)/branches)", [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request);
        if (! store.any ("SELECT 1 FROM projects WHERE id = ?1", { project }))
            return LocalStore::notFound();
        const auto name = KVUtf8::text (request.formValue ("name")).trim();
        if (name.isEmpty())
            return LocalStore::badRequest ("A branch needs a name");
        const auto id = addBranch (store, 0, project, LocalStore::personId, name);
        return FakeReply::json ("{\"branch_id\": " + std::to_string (id) + "}");
    });

    store.serve (service, "GET", R"(/api/projects/(\d+)/branches/(\d+))", [this] (const FakeRequest& request)
    {
        if (! hasBranch (store, LocalStore::idIn (request), LocalStore::idIn (request, 1)))
            return LocalStore::notFound();
        juce::Array<juce::var> list;
        for (const auto& revision : store.rows ("SELECT * FROM revisions WHERE branch = ?1 ORDER BY id", { LocalStore::idIn (request, 1) }))
            list.add (revisionJson (store, files, revision, false));
        return FakeReply::json (demo::text (list));
    });

    // A description: the storage address of the mix-down and of every file the storage lacks.
    store.serve (service, "POST", R"(/api/projects/(\d+)/branches/(\d+))", [this] (const FakeRequest& request)
    {
        if (! hasBranch (store, LocalStore::idIn (request), LocalStore::idIn (request, 1)))
            return LocalStore::notFound();

        const auto description = demo::parse (request.body);
        if (! description.isObject())
            return LocalStore::badRequest ("The revision description is no JSON object");

        auto* reply = new juce::DynamicObject();
        // The var holds a reference to the new object and releases it at the end, so reply stays
        // usable as long as answer lives.
        const juce::var answer (reply);
        reply->setProperty ("errorDescription", "");

        if (description.getProperty ("mixdown", {}).isObject())
        {
            // A mix-down is not named by its content as the files are: each description gives it a
            // new random name, so it does not land on the place of an earlier one.
            const auto name = "mixdowns/" + juce::Uuid().toString().toStdString();
            // The PUT names only the place, so the file name waits here under a key made from that
            // place, and the registration reads it back. Both must build the key alike.
            store.setSetting ("mixdown name " + juce::String (name), description["mixdown"].getProperty ("file_name", "").toString());
            reply->setProperty ("mixdown", demo::object ({ { "src", juce::String (name) }, { "url", juce::String (files.address (name)) } }));
        }

        juce::Array<juce::var> wanted;
        juce::StringArray asked;
        if (auto* list = description.getProperty ("files", {}).getArray())
            for (const auto& file : *list)
            {
                const auto hash = file.getProperty ("hash", "").toString();
                // Left out are entries without a proper hash, files the storage already has, and
                // hashes already asked for. With hashes A, A and B, and B in the storage, the
                // reply asks for A once.
                if (! StoredFiles::isHash (hash) || files.has ("files/" + hash.toStdString()) || asked.contains (hash))
                    continue;
                asked.add (hash);
                wanted.add (demo::object ({ { "url", juce::String (files.address ("files/" + hash.toStdString())) }, { "hash", hash } }));
            }
        // Set even when empty: an empty array says that no file has to be uploaded.
        reply->setProperty ("files_for_upload", wanted);
        return FakeReply::json (demo::text (answer));
    });

    // The registration: the revision joins its branch with the files the description lists.
    store.serve (service, "PUT", R"(/api/projects/(\d+)/branches/(\d+))", [this] (const FakeRequest& request)
    {
        const auto project = LocalStore::idIn (request), branch = LocalStore::idIn (request, 1);
        if (! hasBranch (store, project, branch))
            return LocalStore::notFound();

        const auto description = demo::parse (request.body);
        const auto hash = description.getProperty ("hash", "").toString();
        if (! StoredFiles::isHash (hash))
            return LocalStore::badRequest ("The revision has no hash");
        // Asked before the insert, because the UNIQUE column would refuse a second row with this
        // hash and the client is to get the duplicate reply instead.
        if (store.any ("SELECT 1 FROM revisions WHERE hash = ?1", { hash }))
            return FakeReply::json (duplicateReply (hash));

        // The mix-down is named by the place the description's answer gave it.
        auto mixdown = description.getProperty ("mixdown", "").toString();
        // The mix-down must be in the storage by now. If it is not, or its name lies outside
        // mixdowns/, the revision is registered without one rather than refused.
        if (! mixdown.startsWith ("mixdowns/") || ! files.has (mixdown.toStdString()))
            mixdown.clear();

        // No id is given, so SQLite assigns it, and the file rows below take it from the result of
        // run.
        const auto id = store.run ("INSERT INTO revisions (project, branch, software, user, title, comment, hash, committed, mixdown, mixdown_name)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                                   { project, branch, (juce::int64) description.getProperty ("software_id", 0), LocalStore::personId,
                                     description.getProperty ("title", "").toString(), description.getProperty ("comment", "").toString(),
                                     hash, LocalStore::now(), mixdown,
                                     mixdown.isEmpty() ? juce::String() : store.setting ("mixdown name " + mixdown) });
        int position = 0;
        if (auto* list = description.getProperty ("files", {}).getArray())
            for (const auto& file : *list)
                store.run ("INSERT INTO revision_files (revision, position, path, hash, size) VALUES (?1, ?2, ?3, ?4, ?5)",
                           { id, position++, file.getProperty ("relative_path", "").toString(), file.getProperty ("hash", "").toString(),
                             (juce::int64) file.getProperty ("size", 0) });

        // This time goes out as date_mod in the project's JSON. addRevision, by contrast, leaves
        // it alone.
        store.run ("UPDATE projects SET changed = ?2 WHERE id = ?1", { project, LocalStore::now() });
        return FakeReply::json ("{\"success\": true, \"id\": " + std::to_string (id) + "}");
    });

    store.serve (service, "GET", R"(/api/projects/(\d+)/branches/(\d+)/(\d+))", [this] (const FakeRequest& request)
    {
        // The groups of the pattern count from 0: project, branch, revision. All three must fit
        // the same row.
        const auto found = store.rows ("SELECT * FROM revisions WHERE id = ?1 AND branch = ?2 AND project = ?3",
                                       { LocalStore::idIn (request, 2), LocalStore::idIn (request, 1), LocalStore::idIn (request) });
        if (found.empty())
            return LocalStore::notFound();

        auto json = revisionJson (store, files, found.front(), true);
        if (request.queryValue ("stems") == "1")
        {
            // Stems: the sounds of the revision.
            juce::Array<juce::var> stems;
            // Compared without regard to case: Kick.WAV is kept, notes.txt is not. The loop runs
            // over the array that json holds, so the property may be replaced only after it; doing
            // so inside would free the array being read.
            for (const auto& file : *json.getProperty ("files", {}).getArray())
                if (file.getProperty ("path", "").toString().endsWithIgnoreCase (".wav"))
                    stems.add (file);
            json.getDynamicObject()->setProperty ("files", stems);
        }
        return FakeReply::json (demo::text (demo::object ({ { "success", true }, { "revision", json } })));
    });

    store.serve (service, "POST", R"(/api/projects/branches/revisions/(\d+)/viewer)", [this] (const FakeRequest& request)
    {
        // Only tells whether the revision exists; nothing is recorded.
        return store.any ("SELECT 1 FROM revisions WHERE id = ?1", { LocalStore::idIn (request) }) ? FakeReply::json ("{}") : LocalStore::notFound();
    });
}
