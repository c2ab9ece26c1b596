// The local service's storage over real HTTP: the program started on a database in a temporary
// folder, with HOME in that folder too, asked for names that would reach files outside its
// storage folder (the home folder through "~", other users' homes, absolute paths, ".." in every
// spelling, encoded slashes and backslashes, zero bytes, empty parts, links inside the storage
// that point out of it). Each is refused with 400, GET returns none of the files planted outside
// and PUT changes nothing outside; the names the service hands out still store and return their
// bytes.

#include "support/KVTestUtils.h"
#include "support/client/LocalServiceProgram.h"

#include <httplib.h>
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <map>

namespace LocalServiceStorageNamesTestFile
{

namespace
{
    const std::string homeSecret = "the home folder's secret", outsideBytes = "a file beside the storage";

    std::string sha256 (const std::string& bytes)
    {
        return juce::SHA256 (bytes.data(), bytes.size()).toHexString().toStdString();
    }

    struct Reply
    {
        int status = 0;
        std::string body;
    };

    /** One request with the path sent exactly as given (no encoding, no dot segments removed). */
    Reply send (const juce::String& site, const std::string& method, const std::string& path, const std::string& body = {})
    {
        httplib::Client client (site.toStdString());
        client.set_url_encode (false);
        client.set_keep_alive (false);
        client.set_connection_timeout (10);
        client.set_read_timeout (30);
        const auto result = method == "GET" ? client.Get (path.c_str()) : client.Put (path.c_str(), body, "application/octet-stream");
        return result ? Reply { result->status, result->body } : Reply {};
    }

    /** The path and bytes of every file below root, but for the skipped folder and the
        database's own files. */
    std::map<std::string, std::string> filesBelow (const juce::File& root, const juce::File& skipped)
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            if (file == skipped || file.isAChildOf (skipped) || file.getFileName().startsWith ("local-service.sqlite"))
                continue;
            found[file.getFullPathName().toStdString()] = file.isDirectory() ? std::string ("<folder>") : file.loadFileAsString().toStdString();
        }
        return found;
    }

    /** A place relative to the service's working folder, spelt without the framework's "~". */
    juce::File besideTheProgram (const juce::String& name)
    {
        return juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + name);
    }

    struct Case
    {
        std::string name;   // as it follows "/storage/" on the request line
        bool put = true;    // false where a wrong answer could write into a real home folder
    };

    std::vector<Case> refusedNames (const juce::File& folder, const juce::String& userName)
    {
        const auto outside = folder.getChildFile ("outside.txt").getFullPathName().toStdString();
        return {
            // The home folder and other users' homes.
            { "~" }, { "~/" }, { "~/secret.txt" }, { "~/written-here" }, { "%7E/secret.txt" }, { "%7e/written-here" },
            { "~%2Fsecret.txt" }, { "~root/.profile", false }, { "~root", false }, { "~" + userName.toStdString() + "/secret.txt", false },
            { "~nosuchuser-kvtest/x" }, { "~nosuchuser-kvtest" }, { "files/~" }, { "demo/~/x" },
            // Absolute paths.
            { "/" + outside }, { "%2F" + outside.substr (1) }, { "%2f" + outside.substr (1) }, { "/etc/passwd", false },
            { "files/" + outside }, { "demo/" + outside },
            // ".." and "." in every spelling.
            { ".." }, { "../outside.txt" }, { "../../outside.txt" }, { "%2e%2e/outside.txt" }, { "%2E%2E/../outside.txt" },
            { ".%2E/outside.txt" }, { "%2e./outside.txt" }, { "..%2Foutside.txt" }, { "..%2foutside.txt" },
            { "files/../../outside.txt" }, { "files/%2e%2e/%2e%2e/outside.txt" }, { "files%2F..%2F..%2Foutside.txt" },
            { "demo/../../outside.txt" }, { "demo/pictures/../../../outside.txt" }, { "demo/..%2F..%2F..%2Foutside.txt" },
            { "%252e%252e/%252e%252e/outside.txt" }, { "." }, { "./files/x" }, { "files/." }, { "demo/.hidden" }, { "demo/x.." },
            { "uploads/1/../../../outside.txt" }, { "mixdowns/..." },
            // Backslashes.
            { "..\\outside.txt" }, { "..%5C..%5Coutside.txt" }, { "..%5coutside.txt" }, { "files\\..\\..\\outside.txt" }, { "demo/a%5Cb" },
            // Zero bytes and other control characters.
            { "%00" }, { "files/%00" }, { "uploads/1%00" }, { "demo/x%00.png" }, { "~%00/secret.txt" }, { "demo/x%0A" }, { "demo/%0D" },
            // Empty parts.
            { "" }, { "/" }, { "files/" }, { "files//x" }, { "/files/x" }, { "uploads//1" }, { "demo//x" }, { "demo/pictures/" },
            { "uploads/1/" },
            // Names the service never hands out.
            { "secret.txt" }, { "other/x" }, { "files/not-a-hash" }, { "files/" + sha256 ("x") + "/x" }, { "uploads/-1" },
            { "uploads/1/2" }, { "mixdowns/" }, { "demo/a/b/c" }, { "demo/caf%C3%A9" },
        };
    }
}

TEST (LocalServiceStorageNames, NamesThatCouldLeaveTheStorageAreRefusedAndTouchNothingOutsideIt)
{
    if (! kvtest::LocalServiceProgram::isBuilt())
        GTEST_SKIP() << "the local service program is not built";

    kvtest::TempFolder temporary;
    const auto folder = temporary.get();
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (home.getChildFile ("secret.txt").replaceWithText (homeSecret));
    const auto data = folder.getChildFile ("data");
    const auto database = data.getChildFile ("local-service.sqlite");
    const auto storage = data.getChildFile ("local-service-files");
    ASSERT_TRUE (data.createDirectory());
    ASSERT_TRUE (data.getChildFile ("outside.txt").replaceWithText (outsideBytes));
    ASSERT_TRUE (folder.getChildFile ("outside.txt").replaceWithText (outsideBytes));
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("taken").replaceWithText (outsideBytes));

    // A wrong answer to "~" reaches this folder, not the real home.
    const kvtest::ScopedEnv privateHome { "HOME", home.getFullPathName().toRawUTF8() };
    kvtest::LocalServiceProgram onDisk ({ "--data", database.getFullPathName() });
    kvtest::LocalServiceProgram inMemory;
    ASSERT_TRUE (onDisk.site.startsWith ("http://127.0.0.1:")) << "the local service did not start";
    ASSERT_TRUE (inMemory.site.startsWith ("http://127.0.0.1:")) << "the local service did not start in memory";
    ASSERT_TRUE (storage.isDirectory()) << "the demo content was not stored";

    // Links inside the storage that lead out of it: a folder of a kind, and a stored file.
    ASSERT_TRUE (elsewhere.createSymbolicLink (storage.getChildFile ("mixdowns"), true));
    ASSERT_TRUE (folder.getChildFile ("outside.txt").createSymbolicLink (storage.getChildFile ("uploads").getChildFile ("77"), true));

    const auto expectRefused = [] (const juce::String& site, const Case& c)
    {
        SCOPED_TRACE (site + "/storage/" + c.name);
        const auto got = send (site, "GET", "/storage/" + c.name);
        EXPECT_EQ (got.status, 400) << got.body;
        EXPECT_EQ (got.body.find (homeSecret), std::string::npos);
        EXPECT_EQ (got.body.find (outsideBytes), std::string::npos);
        if (c.put)
            EXPECT_EQ (send (site, "PUT", "/storage/" + c.name, "written by the test").status, 400);
    };

    const auto before = filesBelow (folder, storage);
    for (const auto& c : refusedNames (folder, juce::SystemStats::getLogonName()))
    {
        expectRefused (onDisk.site, c);
        expectRefused (inMemory.site, c);
    }

    // A folder of the storage that is a link out of it is neither read nor written through.
    expectRefused (onDisk.site, { "mixdowns/taken" });
    expectRefused (onDisk.site, { "mixdowns/new" });

    // A stored file that is a link out of the storage is never read through; a PUT of its name
    // replaces the link inside the storage, not the file it pointed to.
    const auto linked = send (onDisk.site, "GET", "/storage/uploads/77");
    EXPECT_NE (linked.status, 200);
    EXPECT_EQ (linked.body.find (outsideBytes), std::string::npos);
    EXPECT_EQ (send (onDisk.site, "PUT", "/storage/uploads/77", "written by the test").status, 200);

    EXPECT_EQ (filesBelow (folder, storage), before) << "a file outside the storage was written";
    // A "~name" of no user is a place relative to the program's working folder.
    for (const auto* name : { "~nosuchuser-kvtest", "~nosuchuser-kvtest.part" })
    {
        EXPECT_FALSE (besideTheProgram (name).exists()) << name;
        besideTheProgram (name).deleteRecursively();
    }

    // The service goes on answering, and the names it hands out store and return their bytes.
    ASSERT_TRUE (storage.getChildFile ("mixdowns").deleteFile());
    const std::vector<std::pair<std::string, std::string>> stored = {
        { "files/" + sha256 ("a revision's file"), "a revision's file" },
        { "media/" + sha256 ("a library sound"), "a library sound" },
        { "uploads/424242", "a chat attachment" },
        { "mixdowns/" + juce::Uuid().toString().toStdString(), "a mix-down" },
    };
    for (const auto& [name, bytes] : stored)
    {
        SCOPED_TRACE (name);
        for (const auto* site : { &onDisk.site, &inMemory.site })
        {
            EXPECT_EQ (send (*site, "PUT", "/storage/" + name, bytes).status, 200);
            const auto got = send (*site, "GET", "/storage/" + name);
            EXPECT_EQ (got.status, 200);
            EXPECT_EQ (got.body, bytes);
        }
        EXPECT_EQ (juce::File (storage.getFullPathName() + "/" + name).loadFileAsString().toStdString(), bytes);
    }
    EXPECT_EQ (send (onDisk.site, "GET", "/storage/uploads/77").body, "written by the test");
    EXPECT_EQ (folder.getChildFile ("outside.txt").loadFileAsString().toStdString(), outsideBytes);

    // Content named by a hash is that content; the demo's pictures are served.
    EXPECT_EQ (send (onDisk.site, "PUT", "/storage/files/" + sha256 ("other"), "bytes").status, 400);
    const auto avatar = send (onDisk.site, "GET", "/storage/demo/pictures/avatar-demo.png");
    EXPECT_EQ (avatar.status, 200);
    EXPECT_EQ (avatar.body.substr (0, 4), "\x89PNG");
}

} // namespace LocalServiceStorageNamesTestFile
