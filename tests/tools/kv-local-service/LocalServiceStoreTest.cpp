// The local service keeps what a person makes: the program started on a database file in a
// temporary folder, driven over HTTP with the client's own REST calls (a project created, a
// revision pushed into its first branch, a second branch with a revision of its own, an
// invitation accepted, a member's rights changed, a chat message sent); every GET returns
// each, and again after the program was killed and started on the same file. A picture the
// client's own uploader sends goes with the chat message it is attached to.

#include "support/KVTestUtils.h"
#include "support/client/LocalServiceProgram.h"

#include "client/net/KVFileUploader.h"
#include "client/net/Web.h"
#include "client/projects/RevisionFileList.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>
#include <httplib.h>

namespace LocalServiceStoreTestFile
{

namespace
{
    std::string sha256 (const std::string& bytes)
    {
        return juce::SHA256 (bytes.data(), bytes.size()).toHexString().toStdString();
    }

    struct Service
    {
        /** On a database file, or in memory. */
        explicit Service (const juce::File& database)
            : program (database == juce::File() ? juce::StringArray { "--memory" } : juce::StringArray { "--data", database.getFullPathName() }) {}

        std::string api (const std::string& path) const { return program.site.toStdString() + "/api" + path; }
        juce::var get (const std::string& path) const
        {
            return juce::JSON::parse (WEB::GET (api (path), user(), password(), 30));
        }
        juce::var post (const std::string& path, const std::string& body) const
        {
            return juce::JSON::parse (WEB::POST (api (path), body, user(), password(), 30));
        }
        juce::var put (const std::string& path, const std::string& body) const
        {
            return juce::JSON::parse (WEB::PUT (api (path), body, user(), password(), 30));
        }
        /** The HTTP status of a request that fails, 0 when it does not. */
        int64_t failure (const std::function<void()>& request) const
        {
            try { request(); }
            catch (const WEB::Exception& e) { return e.code; }
            return 0;
        }

        std::string user() const     { return program.user.toStdString(); }
        std::string password() const { return program.password.toStdString(); }

        kvtest::LocalServiceProgram program;
    };

    /** A revision pushed as the client pushes one: described, its missing files put where the
        answer says, registered. Returns the registration's reply. */
    juce::var push (const Service& service, juce::int64 project, juce::int64 branch, const juce::String& title,
                    const std::map<std::string, std::string>& content)
    {
        juce::Array<juce::var> files;
        for (const auto& [path, bytes] : content)
            files.add (RevisionFileList::makeEntry (juce::String (sha256 (bytes)), juce::File ("/" + path), juce::String (path),
                                                    (juce::int64) bytes.size()));
        auto* description = new juce::DynamicObject();
        const juce::var text (description);
        description->setProperty ("title", title);
        description->setProperty ("comment", "by hand");
        description->setProperty ("software_id", 2);
        description->setProperty ("files", files);
        description->setProperty ("hash", RevisionFileList::revisionHash (juce::var (files)));
        const auto body = juce::JSON::toString (text, true).toStdString();

        const auto path = "/projects/" + std::to_string (project) + "/branches/" + std::to_string (branch);
        const auto answer = service.post (path, body);
        if (auto* wanted = answer.getProperty ("files_for_upload", {}).getArray())
            for (const auto& file : *wanted)
                for (const auto& [name, bytes] : content)
                    if (sha256 (bytes) == file.getProperty ("hash", "").toString().toStdString())
                        WEB::PUT (file.getProperty ("url", "").toString().toStdString(), bytes, {}, {}, 30);
        return service.put (path, body);
    }

    const juce::var* find (const juce::var& list, const char* key, const juce::var& value)
    {
        if (auto* elements = list.getArray())
            for (auto& element : *elements)
                if (element.getProperty (key, {}) == value)
                    return &element;
        return nullptr;
    }

    /** What the session made, as the service tells it. */
    struct Made
    {
        juce::int64 project = 0, firstBranch = 0, secondBranch = 0, firstRevision = 0, secondRevision = 0, message = 0;
    };

    const std::string firstBytes = "<Session name=\"Kept\"/>\n", secondBytes = "a take on the side";

    void expectEverythingMade (const Service& service, const Made& made)
    {
        const auto projects = service.get ("/projects/?full_info=1");
        const auto* project = find (projects, "id", made.project);
        ASSERT_NE (project, nullptr) << "the new project is not listed";
        EXPECT_EQ (project->getProperty ("title", "").toString(), "Kept Song");
        const auto branches = project->getProperty ("branches", {});
        ASSERT_EQ (branches.size(), 2);
        EXPECT_EQ (branches[0].getProperty ("version_name", "").toString(), "master");
        EXPECT_EQ (branches[1].getProperty ("version_name", "").toString(), "side");
        EXPECT_EQ (branches[0]["revisions"][0].getProperty ("id", 0), juce::var (made.firstRevision));
        EXPECT_EQ (branches[1]["revisions"][0].getProperty ("id", 0), juce::var (made.secondRevision));

        // The revision with its file, whose bytes the storage serves.
        const auto revision = service.get ("/projects/" + std::to_string (made.project) + "/branches/"
                                           + std::to_string (made.firstBranch) + "/" + std::to_string (made.firstRevision));
        EXPECT_TRUE ((bool) revision.getProperty ("success", false));
        const auto file = revision["revision"]["files"][0];
        EXPECT_EQ (file.getProperty ("path", "").toString(), "Kept Song.ardour");
        EXPECT_EQ (WEB::GET (file.getProperty ("url", "").toString().toStdString(), {}, {}, 30).toStdString(), firstBytes);

        // The accepted invitation's project is the person's, and the invitation is gone.
        EXPECT_NE (find (projects, "id", 40), nullptr) << "the project of the accepted invitation is not listed";
        const auto invitations = service.get ("/invitations");
        EXPECT_EQ (find (invitations, "id", 61), nullptr);
        // The invitation sent with the new project.
        const auto* sent = find (invitations, "job_id", made.project);
        ASSERT_NE (sent, nullptr);
        EXPECT_EQ (sent->getProperty ("to_user", 0), juce::var (3));
        EXPECT_EQ (sent->getProperty ("message", "").toString(), "Mix it");

        const auto contributors = service.get ("/projects/3/contributors");
        const auto* mira = find (contributors, "id", 2);
        ASSERT_NE (mira, nullptr);
        EXPECT_EQ (mira->getProperty ("type", "").toString(), "viewer");

        const auto messages = service.get ("/rooms/71/messages?date=3000-00-00%2000:00:00&limit=20");
        const auto* message = find (messages, "id", made.message);
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->getProperty ("message", "").toString(), "Kept across restarts");
        // Sent now, not on a day of the demo's.
        EXPECT_NEAR ((double) message->getProperty ("time", "").toString().getLargeIntValue(),
                     (double) juce::Time::currentTimeMillis() / 1000.0, 600.0);
    }
}

TEST (LocalServiceStore, WhatASessionMakesEveryGetReturnsAlsoAfterARestart)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";

    kvtest::TempFolder folder;
    const auto database = folder / "local-service.sqlite";
    Made made;
    juce::String demoProjectsBefore;
    {
        Service service (database);
        ASSERT_TRUE (service.program.site.startsWith ("http://127.0.0.1:")) << "the local service did not start";
        demoProjectsBefore = juce::JSON::toString (service.get ("/new-projects")).replace (service.program.site, "SITE");

        made.project = (juce::int64) service.post ("/projects", "type=2&title_job=Kept%20Song&text_job=Made%20here&software=2&tempo=90"
                                                               "&invited_users[]=3&invite_message=Mix%20it")
                                         .getProperty ("id", 0);
        ASSERT_GT (made.project, 0);
        made.firstBranch = (juce::int64) service.get ("/projects/" + std::to_string (made.project) + "/branches")[0].getProperty ("id", 0);
        ASSERT_GT (made.firstBranch, 0);

        const auto first = push (service, made.project, made.firstBranch, "first", { { "Kept Song.ardour", firstBytes } });
        ASSERT_TRUE ((bool) first.getProperty ("success", false)) << juce::JSON::toString (first);
        made.firstRevision = (juce::int64) first.getProperty ("id", 0);
        // The same content again is the duplicate the client knows.
        EXPECT_TRUE (juce::JSON::toString (push (service, made.project, made.firstBranch, "again", { { "Kept Song.ardour", firstBytes } }))
                         .contains ("hash_UNIQUE"));

        made.secondBranch = (juce::int64) service.post ("/projects/" + std::to_string (made.project) + "/branches", "name=side")
                                              .getProperty ("branch_id", 0);
        ASSERT_GT (made.secondBranch, 0);
        made.secondRevision = (juce::int64) push (service, made.project, made.secondBranch, "side take",
                                                  { { "Kept Song.ardour", firstBytes }, { "take.wav", secondBytes } }).getProperty ("id", 0);
        ASSERT_GT (made.secondRevision, 0);

        EXPECT_TRUE ((bool) service.post ("/projects/40/invitations/61", {}).getProperty ("success", false));
        EXPECT_EQ (service.put ("/projects/3/members/2/type", R"({"type" : "viewer"})").getProperty ("status", "").toString(), "success");
        made.message = (juce::int64) service.post ("/rooms/71/messages", "message=Kept%20across%20restarts&attachments=").getProperty ("id", 0);
        ASSERT_GT (made.message, 0);

        SCOPED_TRACE ("before the restart");
        expectEverythingMade (service, made);
    }

    Service again (database);
    ASSERT_TRUE (again.program.site.startsWith ("http://127.0.0.1:")) << "the local service did not start again";
    SCOPED_TRACE ("after the restart");
    expectEverythingMade (again, made);
    // The demo content was written once, not again on the second start.
    EXPECT_EQ (juce::JSON::toString (again.get ("/new-projects")).replace (again.program.site, "SITE"), demoProjectsBefore);
    // The stored files lie beside the database.
    EXPECT_TRUE (database.getSiblingFile ("local-service-files").getChildFile ("files").getChildFile (sha256 (firstBytes)).existsAsFile());
}

TEST (LocalServiceStore, AChatAttachmentTheClientUploadsTravelsWithItsMessage)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";

    kvtest::TempFolder folder;
    Service service (folder / "local-service.sqlite");
    ASSERT_TRUE (service.program.site.startsWith ("http://127.0.0.1:")) << "the local service did not start";
    const kvtest::ScopedEnv site { "KORVANTHELL_SITE", service.program.site.toRawUTF8() };
    // The client's REST calls sign in as the demo person, and no longer once the test ends.
    struct SignedIn
    {
        SignedIn (const std::string& user, const std::string& password) { Api::set_username (user); Api::set_password (password); }
        ~SignedIn() { Api::set_username (""); Api::set_password (""); }
    } signedIn (service.user(), service.password());

    // A good one-pixel PNG, as the attach button picks one.
    static const char png[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xfc\xcf\xc0\x50\x0f\x00\x04\x85\x01\x80\x84\xa9\x8c\x21\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    const auto bytes = std::string (png, sizeof (png) - 1);
    const auto file = folder / "picture.png";
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    // What the attachment's upload task and the send worker do with it.
    KVFileUploader uploader (nullptr);
    EXPECT_TRUE (uploader.upload_file (file.getFullPathName().toStdString(), {}));
    const auto id = uploader.commit (nullptr);
    EXPECT_GT (id, 0);

    const auto sent = service.post ("/rooms/71/messages", "message=&attachments=" + std::to_string (id));
    ASSERT_EQ (sent["attachments"].size(), 1) << juce::JSON::toString (sent);
    const auto attachment = sent["attachments"][0];
    EXPECT_EQ (attachment.getProperty ("file_name", "").toString(), "picture.png");
    EXPECT_EQ (attachment.getProperty ("mime_type", "").toString(), "image/png");
    EXPECT_TRUE (attachment.getProperty ("url", "").toString().endsWith ("/storage/uploads/" + juce::String (id)));
    juce::MemoryBlock stored;
    folder.get().getChildFile ("local-service-files/uploads/" + juce::String (id)).loadFileAsData (stored);
    EXPECT_EQ (std::string ((const char*) stored.getData(), stored.getSize()), bytes);

    // The chat's polling finds it with its attachment too.
    const auto polledMessages = service.get ("/rooms/71/messages?after=yes");
    const auto* polled = find (polledMessages, "id", sent.getProperty ("id", 0));
    ASSERT_NE (polled, nullptr);
    EXPECT_EQ (polled->getProperty ("attachments", {}).size(), 1);
}

TEST (LocalServiceStore, RequestsForWhatItDoesNotHaveOrCannotReadGetClearReplies)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";

    Service service (juce::File {});
    kvtest::TempFolder folder;
    Service onDisk (folder / "local-service.sqlite");
    ASSERT_TRUE (service.program.site.startsWith ("http://127.0.0.1:"));
    ASSERT_TRUE (onDisk.program.site.startsWith ("http://127.0.0.1:"));

    struct Case { const char* method; std::string path, body; int64_t status; };
    const std::vector<Case> cases = {
        { "GET", "/projects/999", {}, 404 },
        { "GET", "/projects/999/branches", {}, 404 },
        { "GET", "/projects/3/branches/999", {}, 404 },
        { "GET", "/projects/3/branches/7/999", {}, 404 },
        { "GET", "/projects/3/branches/8/21", {}, 404 },            // a revision of another branch
        { "POST", "/projects/999/branches/7", "{}", 404 },
        { "PUT", "/projects/3/branches/999", "{}", 404 },
        { "POST", "/projects/999/branches", "name=x", 404 },
        { "GET", "/projects/999/contributors", {}, 404 },
        { "PUT", "/projects/3/branches/7", "not json", 400 },
        { "POST", "/projects/3/branches/7", "[1, 2", 400 },
        { "GET", "/projects/99999999999999999999999", {}, 400 },    // a number out of range
        { "GET", "/no/such/path", {}, 404 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.method) + " " + c.path);
        const auto url = service.api (c.path);
        EXPECT_EQ (service.failure ([&]
        {
            if (std::string (c.method) == "GET")      WEB::GET (url, service.user(), service.password(), 30);
            else if (std::string (c.method) == "PUT") WEB::PUT (url, c.body, service.user(), service.password(), 30);
            else                                      WEB::POST (url, c.body, service.user(), service.password(), 30);
        }), c.status);
    }

    // JSON nested deeper than any request needs is refused before the reader recurses. The
    // client's forms are held to a few kilobytes; a body that says it is JSON is not.
    {
        const auto site = service.program.site.toStdString();
        httplib::Client other (site);
        other.set_basic_auth (service.user(), service.password());
        const std::string deep = std::string (100000, '[') + std::string (100000, ']');
        // A revision's description is refused; an upload description read as nothing is
        // answered as an item without a hash.
        for (const auto& [path, status] : { std::pair { "/api/projects/3/branches/7", 400 }, std::pair { "/api/media/", 200 } })
        {
            SCOPED_TRACE (path);
            const auto reply = other.Post (path, deep, "application/json");
            ASSERT_TRUE (reply);
            EXPECT_EQ (reply->status, status);
        }
    }

    // Storage names stay inside the storage folder; content named by a hash is that content.
    const auto storage = onDisk.program.site.toStdString() + "/storage/";
    for (const auto* name : { "files/%2e%2e/%2e%2e/escaped", "..%2Fescaped", "uploads//x" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (onDisk.failure ([&] { WEB::PUT (storage + name, "bytes", {}, {}, 30); }), 400);
    }
    EXPECT_EQ (onDisk.failure ([&] { WEB::PUT (storage + "files/" + sha256 ("other"), "bytes", {}, {}, 30); }), 400);
    EXPECT_FALSE (folder.get().getChildFile ("escaped").exists());
    EXPECT_FALSE (folder.get().getParentDirectory().getChildFile ("escaped").exists());

    // The service goes on answering.
    EXPECT_TRUE (service.get ("/projects/?full_info=1").isArray());
    const auto log = service.program.stop();
    EXPECT_TRUE (log.contains ("kv-local-service: no answer for GET /api/no/such/path")) << log;
}

} // namespace LocalServiceStoreTestFile
