#include "ProjectSession.h"

#include "client/net/DownloadThread.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/PullPlan.h"
#include "client/projects/PullStaging.h"
#include "client/projects/RevisionFileList.h"
#include "support/client/StalledRequests.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectPullTestFile
{

namespace
{
    std::string sha (const std::string& text)
    {
        return juce::SHA256 (text.data(), text.size()).toHexString().toStdString();
    }

    /** A revision of project 3, branch 7, id 10 on the fake service, its files in the storage
        under their content hashes. */
    struct Pull : public ::testing::Test
    {
        Pull()
        {
            auto counters = c;
            auto* service = &s.client.service;
            s.client.service.on ("GET", R"(/storage/pull/(\w+))", [counters, service] (const FakeRequest& request)
            {
                const auto name = request.pathMatches.at (0);
                std::unique_lock<std::mutex> guard (counters->lock);
                counters->fetched.push_back (name);
                counters->most = std::max (counters->most, ++counters->running);
                counters->changed.notify_all();
                counters->changed.wait (guard, [&] { return ! counters->holding; });
                --counters->running;

                const auto fault = counters->faults.find (name);
                if (fault != counters->faults.end())
                    return fault->second;
                return FakeReply::text (service->stored ("pull/" + name), 200, "application/octet-stream");
            });
        }

        // A download still held when a test ends goes on, and the test's service can stop.
        ~Pull() override { letDownloadsGo(); }

        /** The revision's list: path and content of each file. */
        void serve (const std::vector<std::pair<std::string, std::string>>& files, bool stems = false)
        {
            juce::Array<juce::var> list;
            for (const auto& [path, content] : files)
            {
                s.client.service.putStored ("pull/" + sha (content), content);

                auto* entry = new juce::DynamicObject();
                entry->setProperty ("path", juce::String (path));
                entry->setProperty ("url", juce::String (s.client.service.storageUrl ("pull/" + sha (content))));
                entry->setProperty ("size", juce::String ((int) content.size()));   // text, as the server may send it
                entry->setProperty ("hash", juce::String (sha (content)));
                list.add (juce::var (entry));
            }

            auto* revision = new juce::DynamicObject();
            revision->setProperty ("id", 10);
            revision->setProperty ("version_id", 7);
            revision->setProperty ("software_id", 0);
            revision->setProperty ("title", "pulled");
            revision->setProperty ("hash", hashOfFiles (files));
            revision->setProperty ("files", list);

            auto* reply = new juce::DynamicObject();
            reply->setProperty ("success", true);
            reply->setProperty ("revision", juce::var (revision));
            serveReply (juce::JSON::toString (juce::var (reply)).toStdString(), stems);
        }

        void serveReply (const std::string& body, bool stems = false)
        {
            const auto path = R"(/api/projects/3/branches/7/10)";
            s.client.service.on ("GET", path, [body, stems] (const FakeRequest& request)
            {
                return (request.queryValue ("stems") == "1") == stems ? FakeReply::json (body) : FakeReply::withStatus (404);
            });
        }

        /** The revision hash a folder holding exactly these files has (paths no folder can
            hold are left out). */
        juce::String hashOfFiles (const std::vector<std::pair<std::string, std::string>>& files)
        {
            const auto model = s.folder ("model-" + juce::String (++models));
            for (const auto& [path, content] : files)
                if (const auto place = PullPlan::destinationOf (model, juce::String (path)); place != juce::File())
                    s.write (place, juce::String (content));
            const auto hash = RevisionFileList::revisionHash (RevisionFileList::ofFolder (model, model, {}).files);
            model.deleteRecursively();
            return hash;
        }

        void fail (const std::string& content, FakeReply reply)
        {
            std::lock_guard<std::mutex> guard (c->lock);
            c->faults.emplace (sha (content), std::move (reply));
        }

        ProjectPushPullTask* pull (const juce::File& folder, bool intoExistingCopy = false, bool stems = false)
        {
            GenericProject revision (folder, 3, 10, 0, 7, "h");
            auto* task = new ProjectPushPullTask (revision, folder.getFullPathName(), intoExistingCopy, stems, nullptr, -1);
            number = (int) task->getTaskNumber();
            return task;
        }

        /** A tracked copy of the branch ("Copy", revision 9) that holds an unpushed change of
            a.wav; the revision pulled holds a.wav as "a". */
        juce::File trackedCopyWithAChange()
        {
            const auto copy = s.folder ("Copy");
            s.write (copy.getChildFile ("a.wav"), "my unpushed a");
            GenericProject tracked (copy, 3, 9, 0, 7, "old");
            s.service()->getDatabase()->trackRev (tracked, "{}", false);
            serve ({ { "a.wav", "a" } });
            return copy;
        }

        juce::String taskFinished() const { return "TaskFinished" + juce::String (number); }

        ::testing::AssertionResult statusBecomes (const juce::String& status)
        {
            if (kvtest::pumpUntil ([status] { return kvtest::ProjectSession::firstStatus() == status; }, 10000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "status: " << kvtest::ProjectSession::firstStatus();
        }

        std::vector<std::string> fetched()
        {
            std::lock_guard<std::mutex> guard (c->lock);
            return c->fetched;
        }

        /** From now on the service keeps every download that reaches it until letDownloadsGo. */
        void holdDownloads()
        {
            std::lock_guard<std::mutex> guard (c->lock);
            c->holding = true;
        }

        void letDownloadsGo()
        {
            std::lock_guard<std::mutex> guard (c->lock);
            c->holding = false;
            c->changed.notify_all();
        }

        /** The downloads the service is answering now. */
        int running() const
        {
            std::lock_guard<std::mutex> guard (c->lock);
            return c->running;
        }

        int mostAtOnce() const
        {
            std::lock_guard<std::mutex> guard (c->lock);
            return c->most;
        }

        juce::StringArray tree (const juce::File& folder) const
        {
            juce::StringArray found;
            for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                found.add (e.getFile().getRelativePathFrom (folder) + "=" + e.getFile().loadFileAsString());
            found.sort (false);
            return found;
        }

        juce::File backups() const
        {
            return juce::File (UserInfoManager::getInstance()->GetMiscDirectory()).getChildFile ("Pull backups");
        }

        kvtest::RawDb::Rows tracked() const { return s.rows ("SELECT path, revision_id FROM TRACKEDBRANCHES"); }

        /** What pulls left beside the folder: their staging folders (".<name>.pulling-..."). */
        juce::StringArray stagingLeftovers (const juce::File& folder) const
        {
            juce::StringArray found;
            for (const auto& e : juce::RangedDirectoryIterator (folder.getParentDirectory(), false, "*",
                                                                juce::File::findFilesAndDirectories))
                if (e.getFile().getFileName().startsWith ("." + folder.getFileName() + ".pulling-"))
                    found.add (e.getFile().getFileName());
            return found;
        }

        /** Every file below the folder with the SHA-256 of its bytes. */
        static std::map<juce::String, juce::String> contentHashes (const juce::File& folder)
        {
            std::map<juce::String, juce::String> found;
            for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                found[e.getFile().getRelativePathFrom (folder)] = juce::SHA256 (e.getFile()).toHexString();
            return found;
        }

        kvtest::ProjectSession s;
        /** Shared with the service's handler, which may still be returning a reply when the
            test has ended. */
        struct Counters
        {
            // Taken once more before they go: the fake service's threads wrote them under this
            // lock, and their replies reached the test through sockets, which order nothing
            // for the thread checker.
            ~Counters() { std::lock_guard<std::mutex> guard (lock); }

            mutable std::mutex lock;
            std::condition_variable changed;
            bool holding = false;
            int running = 0, most = 0;
            std::vector<std::string> fetched;
            std::map<std::string, FakeReply> faults;
        };
        std::shared_ptr<Counters> c = std::make_shared<Counters>();
        int number = -1, models = 0;
    };
}

TEST_F (Pull, OnlyMissingContentIsDownloadedExtrasAreSetAsideAndTheRevisionIsRecorded)
{
    const auto song = s.folder ("Song");
    s.write (song.getChildFile ("keep.wav"), "kept");
    s.write (song.getChildFile ("Audio/mine.wav"), "my take");
    serve ({ { "keep.wav", "kept" }, { "Audio/new.wav", "new take" }, { "copy/kept.wav", "kept" } });

    pull (song);
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    EXPECT_EQ (fetched(), std::vector<std::string> { sha ("new take") });
    EXPECT_EQ (tree (song), juce::StringArray ({ "Audio/new.wav=new take", "copy/kept.wav=kept", "keep.wav=kept" }));

    const auto aside = backups().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (aside[0].getFileName().startsWith ("Song 20"));
    EXPECT_EQ (tree (aside[0]), juce::StringArray ("Audio/mine.wav=my take"));

    EXPECT_EQ (tracked(), (kvtest::RawDb::Rows { { song.getFullPathName().toStdString(), "10" } }));
    EXPECT_TRUE (s.folder ("stems").isDirectory());
    EXPECT_EQ (s.notices.get(), juce::StringArray ("Success! / Revision pulled"));
    EXPECT_TRUE (stagingLeftovers (song).isEmpty()) << stagingLeftovers (song).joinIntoString (", ");
}

TEST_F (Pull, AFolderThatHoldsTheRevisionDownloadsAndMovesNothing)
{
    const auto song = s.folder ("Song");
    s.write (song.getChildFile ("a.wav"), "a");
    s.write (song.getChildFile ("b/b.wav"), "b");
    serve ({ { "a.wav", "a" }, { "b/b.wav", "b" } });

    pull (song);
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    EXPECT_TRUE (fetched().empty());
    EXPECT_FALSE (backups().exists());
    EXPECT_EQ (tracked(), (kvtest::RawDb::Rows { { song.getFullPathName().toStdString(), "10" } }));
}

TEST_F (Pull, TenDownloadsRunSevenAtMostAndAllArrive)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 10; ++i)
        files.emplace_back ("f" + std::to_string (i), "content " + std::to_string (i));
    serve (files);
    holdDownloads();

    auto* task = pull (s.folder ("Many"));

    // No held download can end, so no further one starts: once every download the pull has
    // started is at the service, that is all that will come while they are held.
    ASSERT_TRUE (kvtest::pumpUntil ([this, task]
    {
        const int atService = running();
        return atService > 0 && atService == task->getNumActiveTransfers();
    }, 30000)) << "at the service: " << running() << ", started: " << task->getNumActiveTransfers();

    EXPECT_EQ (running(), 7);
    EXPECT_EQ (task->getNumPendingTransfers(), 3);

    letDownloadsGo();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    EXPECT_EQ (fetched().size(), 10u);
    EXPECT_EQ (mostAtOnce(), 7);
    EXPECT_EQ (tree (s.folder ("Many")).size(), 10);
}

TEST_F (Pull, AFailedCutOrWrongDownloadFailsThePullAndRecordsNothing)
{
    // A service that goes away in the middle of the transfer is told as one that cannot be
    // reached; what the service answered keeps its own text.
    const juce::String notDownloaded ("Failed: \"new.wav\" could not be downloaded");
    const juce::String unreachable ("Failed: the service cannot be reached");

    struct Case { const char* name; FakeReply reply; juce::String status; };
    const Case cases[] = {
        { "status 500", FakeReply::withStatus (500), notDownloaded },
        { "status 404", FakeReply::withStatus (404), notDownloaded },
        { "cut short", FakeReply::text ("new tak", 200, "application/octet-stream"), notDownloaded },
        { "cut connection", FakeReply::text ("new take", 200, "application/octet-stream").cutAfter (3), unreachable },
        { "other content", FakeReply::text ("evil tak", 200, "application/octet-stream"), notDownloaded },
        // Far past its size and still coming: only the transfer's own stop ends it before the
        // stall time, which is far beyond the wait for the status.
        { "a body far past its size", FakeReply::text ("new take", 200, "application/octet-stream").floodTo (8 << 20).stallFor (60000),
          notDownloaded },
    };

    for (const auto& fault : cases)
    {
        SCOPED_TRACE (fault.name);
        {
            std::lock_guard<std::mutex> guard (c->lock);
            c->faults.clear();
        }
        fail ("new take", fault.reply);

        const auto song = s.folder (juce::String ("Song ") + fault.name);
        s.write (song.getChildFile ("new.wav"), "old take");
        serve ({ { "new.wav", "new take" }, { "other.wav", "other" } });

        s.notices.notices.clear();
        pull (song);
        ASSERT_TRUE (statusBecomes (fault.status));
        kvtest::pumpFor (50);

        EXPECT_FALSE (s.broadcasts.contains ("RevisionJustPulled"));
        EXPECT_TRUE (tracked().empty());
        EXPECT_EQ (tree (song), juce::StringArray ("new.wav=old take"));   // neither set aside nor half written
        EXPECT_FALSE (backups().exists());
        EXPECT_TRUE (stagingLeftovers (song).isEmpty()) << stagingLeftovers (song).joinIntoString (", ");
        const auto noConnection = [this]
        {
            return s.notices.get().contains ("No connection! / The Korvanthell service cannot be reached. "
                                             "Check the connection and try again.");
        };
        if (fault.status == unreachable)
            EXPECT_TRUE (kvtest::pumpUntil (noConnection)) << s.notices.get().joinIntoString (" | ");
        else
            EXPECT_FALSE (noConnection()) << s.notices.get().joinIntoString (" | ");

        TaskPanel::getInstance()->getRow (0)->getTask()->abort();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    }
}


namespace
{
    /** A folder of the pulls' leftovers and of things that only look like them. */
    struct Leftovers
    {
        explicit Leftovers (const juce::File& folder) : song (folder) {}

        juce::File beside (const juce::String& suffix) const
        {
            return song.getParentDirectory().getChildFile ("." + song.getFileName() + ".pulling-" + suffix);
        }

        juce::File inside (const juce::String& suffix) const { return song.getChildFile (".korvanthell-pulling-" + suffix); }

        /** What a killed pull leaves: partial downloads beside the folder and, where a pull
            staged inside it, a staged file there. */
        void leave()
        {
            kvtest::ProjectSession::write (beside ("0123456789ab").getChildFile ("000001.part"), "half a take");
            kvtest::ProjectSession::write (beside ("0123456789ab").getChildFile ("000002.part"), "");
            kvtest::ProjectSession::write (inside ("abcdef012345").getChildFile ("000001.part"), "half a take");
        }

        /** Names that are not a pull's staging of this folder, and a link that has the name
            of one: all of them stay, and nothing the link points to is touched. The one
            inside the folder is the person's like any other file there. */
        void lookAlikes()
        {
            kvtest::ProjectSession::write (beside ("notastaging!").getChildFile ("mine.txt"), "mine");
            kvtest::ProjectSession::write (beside ("0123456789AB").getChildFile ("mine.txt"), "mine");
            kvtest::ProjectSession::write (song.getParentDirectory().getChildFile (".Other.pulling-0123456789ab/keep.txt"), "other's");
            kvtest::ProjectSession::write (song.getChildFile (".korvanthell-pulling-/mine.txt"), "mine");
            kvtest::ProjectSession::write (linked.getChildFile ("precious.wav"), "precious");
            ASSERT_EQ (::symlink (linked.getFullPathName().toRawUTF8(), beside ("aaaaaaaaaaaa").getFullPathName().toRawUTF8()), 0);
        }

        bool leftGone() const
        {
            return ! beside ("0123456789ab").exists() && ! inside ("abcdef012345").exists();
        }

        bool lookAlikesStay() const
        {
            return beside ("notastaging!").getChildFile ("mine.txt").existsAsFile()
                && beside ("0123456789AB").getChildFile ("mine.txt").existsAsFile()
                && song.getParentDirectory().getChildFile (".Other.pulling-0123456789ab/keep.txt").existsAsFile()
                && beside ("aaaaaaaaaaaa").isSymbolicLink()
                && linked.getChildFile ("precious.wav").loadFileAsString() == "precious";
        }

        juce::File song;
        juce::File linked = song.getParentDirectory().getChildFile ("Outside/Linked");
    };
}

TEST_F (Pull, WhatAKilledPullLeftGoesAtTheNextPullOfTheFolderAndNothingElseDoes)
{
    const auto song = s.folder ("Song");
    s.write (song.getChildFile ("keep.wav"), "kept");
    Leftovers left (song);
    left.leave();
    left.lookAlikes();
    serve ({ { "keep.wav", "kept" }, { "new.wav", "new take" } });

    pull (song);
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    EXPECT_TRUE (left.leftGone());
    EXPECT_TRUE (left.lookAlikesStay());
    EXPECT_EQ (tree (song), juce::StringArray ({ "keep.wav=kept", "new.wav=new take" }));

    // The staged file left inside was never the person's, the look-alike inside is: only that
    // one was set aside, as the revision does not hold it.
    const auto aside = backups().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (tree (aside[0]), juce::StringArray (".korvanthell-pulling-/mine.txt=mine"));
}

TEST_F (Pull, AtTheStartWhatKilledPullsLeftAtTrackedFoldersGoesButARunningPullKeepsItsOwn)
{
    const auto song = s.folder ("Song");
    const auto other = s.folder ("Other Song");
    const auto pulled = s.folder ("Pulled Now");
    s.write (song.getChildFile ("a.wav"), "a");
    s.write (other.getChildFile ("b.wav"), "b");
    s.write (pulled.getChildFile ("c.wav"), "c");

    // Three tracked folders, each of a branch of its own.
    auto* database = s.service()->getDatabase();
    database->trackRev (GenericProject (song, 3, 20, 0, 8, "h"), "{}", false);
    database->trackRev (GenericProject (other, 3, 21, 0, 9, "h"), "{}", false);
    database->trackRev (GenericProject (pulled, 3, 22, 0, 11, "h"), "{}", false);

    Leftovers leftAtSong (song), leftAtOther (other);
    leftAtSong.leave();
    leftAtSong.lookAlikes();
    leftAtOther.leave();

    // A pull into the third folder is on its way: its files wait in its staging folder.
    serve ({ { "c.wav", "c" }, { "new.wav", "new take" } });
    holdDownloads();
    pull (pulled);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return running() == 1; }, 10000));
    ASSERT_EQ (stagingLeftovers (pulled).size(), 1);

    ProjectManager::removeLeftPullStaging();

    EXPECT_TRUE (leftAtSong.leftGone());
    EXPECT_TRUE (leftAtOther.leftGone());
    EXPECT_TRUE (leftAtSong.lookAlikesStay());
    EXPECT_EQ (stagingLeftovers (pulled).size(), 1) << "the running pull's own staging stays";
    EXPECT_EQ (tree (song), juce::StringArray ({ ".korvanthell-pulling-/mine.txt=mine", "a.wav=a" }));

    // The running pull ends as it would have.
    letDownloadsGo();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
    EXPECT_EQ (tree (pulled), juce::StringArray ({ "c.wav=c", "new.wav=new take" }));
    EXPECT_TRUE (stagingLeftovers (pulled).isEmpty());
}

// A link where the revision has a file is the person's like any file there: it is set aside as
// the link itself, whether it leads anywhere or not, and what it leads to is not touched.
TEST_F (Pull, ALinkWhereTheRevisionHasAFileIsSetAsideAsTheLinkItself)
{
    const auto outside = s.folder ("Outside/take.wav");
    s.write (outside, "outside take");

    struct Case { const char* name; juce::String linkText; };
    const Case cases[] = {
        { "dangling", "../Gone/take.wav" },
        { "live", outside.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto song = s.folder (juce::String ("Song ") + c.name);
        s.write (song.getChildFile ("keep.wav"), "kept");
        ASSERT_TRUE (song.getChildFile ("Audio").createDirectory());
        ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), song.getChildFile ("Audio/take.wav").getFullPathName().toRawUTF8()), 0);
        serve ({ { "keep.wav", "kept" }, { "Audio/take.wav", "their take" } });

        s.broadcasts.heard.clear();
        pull (song);
        ASSERT_TRUE (s.waitFor ("RevisionJustPulled")) << kvtest::ProjectSession::firstStatus();

        EXPECT_FALSE (song.getChildFile ("Audio/take.wav").isSymbolicLink());
        EXPECT_EQ (song.getChildFile ("Audio/take.wav").loadFileAsString(), "their take");
        EXPECT_EQ (outside.loadFileAsString(), "outside take");

        juce::File aside;
        for (const auto& folder : backups().findChildFiles (juce::File::findDirectories, false))
            if (folder.getFileName().startsWith (song.getFileName() + " 20"))
                aside = folder.getChildFile ("Audio/take.wav");
        ASSERT_TRUE (aside.isSymbolicLink()) << aside.getFullPathName();
        EXPECT_EQ (aside.getNativeLinkedTarget(), c.linkText);

        // The next case pulls the same revision afresh.
        s.service()->getDatabase()->untrackPath (song.getFullPathName());
        s.service()->getDatabase()->deleteHistory (song.getFullPathName());
    }
}

TEST_F (Pull, TheRowNamesTheFileBeingDownloadedByItsPathInTheProject)
{
    serve ({ { "Audio/take 1.wav", "take" } });
    holdDownloads();

    pull (s.folder ("Song"));
    EXPECT_TRUE (statusBecomes ("Downloading Audio/take 1.wav"));

    letDownloadsGo();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
}

// Files the service no longer has: the row names the first of them in the revision's order and
// tells how many more there are.
TEST_F (Pull, FilesMissingOnTheServiceAreNamed)
{
    struct Case { std::vector<std::string> missing; juce::String status; };
    const Case cases[] = {
        { { "b" }, "Failed: \"Audio/b.wav\" could not be downloaded" },
        { { "d", "b" }, "Failed: \"Audio/b.wav\" and 1 more file could not be downloaded" },
        { { "d", "c", "b" }, "Failed: \"Audio/b.wav\" and 2 more files could not be downloaded" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.status);
        {
            std::lock_guard<std::mutex> guard (c->lock);
            c->faults.clear();
        }
        for (const auto& content : k.missing)
            fail (content, FakeReply::withStatus (404));

        const auto song = s.folder ("Song");
        s.write (song.getChildFile ("a.wav"), "a");
        serve ({ { "a.wav", "a" }, { "Audio/b.wav", "b" }, { "c.wav", "c" }, { "d.wav", "d" } });

        pull (song);
        ASSERT_TRUE (statusBecomes (k.status));
        EXPECT_EQ (tree (song), juce::StringArray ("a.wav=a"));

        TaskPanel::getInstance()->getRow (0)->getTask()->abort();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    }
}

TEST_F (Pull, ServerPathsOutsideTheFolderFailThePullBeforeAnythingChanges)
{
    for (const std::string path : { "../escape.txt", "/tmp/abs.txt", "a/../../up.txt", "ok/./dot.txt" })
    {
        SCOPED_TRACE (path);
        const auto song = s.folder ("Confined");
        s.write (song.getChildFile ("mine.txt"), "mine");
        serve ({ { "a.txt", "a" }, { path, "evil" } });

        pull (song);
        ASSERT_TRUE (statusBecomes ("Failed: refused server path \"" + juce::String (path) + "\""));

        EXPECT_TRUE (fetched().empty());
        EXPECT_EQ (tree (song), juce::StringArray ("mine.txt=mine"));
        EXPECT_FALSE (s.client.home().getChildFile ("escape.txt").exists());
        EXPECT_FALSE (backups().exists());

        TaskPanel::getInstance()->getRow (0)->getTask()->abort();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    }
}

TEST_F (Pull, AnEmptyMalformedOrFailedServerListChangesNothing)
{
    struct Case { std::string reply; const char* status; };
    const Case cases[] = {
        { R"({"success": true, "revision": {"hash": "x", "files": []}})", "Nothing to download" },
        { R"({"success": true, "revision": {"hash": "x", "files": "all"}})", "Failed: the server sent no file list" },
        { R"({"success": true, "revision": {"hash": "x", "files": [{"path": "a.txt"}]}})", "Failed: no content hash for \"a.txt\"" },
        { R"({"success": false, "error": "No access"})", "Failed: No access" },
        { R"(<html>oops</html>)", "Failed: Server returned an error" },
    };

    const auto song = s.folder ("Mine");
    s.write (song.getChildFile ("work.wav"), "work");

    for (const auto& fault : cases)
    {
        SCOPED_TRACE (fault.reply);
        serveReply (fault.reply);

        pull (song);
        ASSERT_TRUE (statusBecomes (fault.status));
        EXPECT_EQ (tree (song), juce::StringArray ("work.wav=work"));
        EXPECT_FALSE (backups().exists());

        TaskPanel::getInstance()->getRow (0)->getTask()->abort();
        ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    }
}

TEST_F (Pull, AnAlreadyTrackedRevisionIsNotPulledAgain)
{
    const auto song = s.folder ("Song");
    GenericProject tracked (song, 3, 10, 0, 7, "h");
    s.service()->getDatabase()->trackRev (tracked, "{}", false);
    serve ({ { "a.wav", "a" } });

    pull (s.folder ("Elsewhere"));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_TRUE (s.notices.get().contains ("Revision exists / This revision already exists locally"));
    EXPECT_TRUE (fetched().empty());
}

TEST_F (Pull, ALocalCopyOfTheBranchAsksFirst)
{
    const auto copy = trackedCopyWithAChange();

    // "Cancel": nothing happens.
    s.alerts.answer (2);
    pull (s.folder ("Target"));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_EQ (s.alerts.getAsked(),
               juce::StringArray ("Warning !: Be careful, if you continue and pull this revision, your latest local changes might get lost!"));
    EXPECT_TRUE (fetched().empty());
    EXPECT_FALSE (s.folder ("Target").exists());

    // "Continue anyway" into the existing copy: the copy gets the revision, the change is kept.
    s.alerts.answer (0);
    pull (s.folder ("Target"), true);
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    EXPECT_EQ (tree (copy), juce::StringArray ("a.wav=a"));
    const auto aside = backups().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (aside[0].getFileName().startsWith ("Copy 20"));
    EXPECT_EQ (tree (aside[0]), juce::StringArray ("a.wav=my unpushed a"));
    EXPECT_EQ (s.rows ("SELECT revision_id FROM TRACKEDBRANCHES WHERE path='" + copy.getFullPathName().toStdString() + "'"),
               (kvtest::RawDb::Rows { { "10" } }));
}

TEST_F (Pull, PushingTheLocalChangesFirstStartsTheirPushAndThePullWaitsForItUntilCancelled)
{
    const auto copy = trackedCopyWithAChange();
    kvtest::StalledRequests stalled (s.client.service, { { "GET", "/api/projects/checkrevision" } });

    // "Push local changes": the backup's push starts as a row of its own, the pull waits for it.
    s.alerts.answer (1);
    auto* pulling = pull (s.folder ("Target"), true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return stalled.haveArrived(); }, 10000));
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        return kvtest::ProjectSession::numRows() == 2
            && pulling->getStatusText() == "Waiting for push of existing revision";
    }, 10000)) << pulling->getStatusText();

    auto* panel = TaskPanel::getInstance();
    auto* backup = panel->getRow (1)->getTask();
    ASSERT_NE (backup, pulling);
    EXPECT_TRUE (panel->isRunning (backup));

    // The pull's "Cancel" ends the pull; the backup's push goes on until it is cancelled too.
    pulling->getRow()->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 1; }));
    EXPECT_EQ (panel->getRow (0)->getTask(), backup);

    backup->abort();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    stalled.release();
    kvtest::pumpFor (100);

    EXPECT_TRUE (fetched().empty());
    EXPECT_EQ (tree (copy), juce::StringArray ("a.wav=my unpushed a"));
}

TEST_F (Pull, StemsComeWithoutComparingOrRecording)
{
    const auto stems = s.folder ("Stems");
    serve ({ { "drums.wav", "drums" }, { "bass.wav", "bass" } }, true);

    auto* task = pull (stems, false, true);
    ASSERT_TRUE (kvtest::pumpUntil ([this, task] { return ! s.service()->doesTaskNeedAbortion (task) && kvtest::ProjectSession::numRows() == 0; }));

    EXPECT_EQ (tree (stems), juce::StringArray ({ "bass.wav=bass", "drums.wav=drums" }));
    EXPECT_TRUE (tracked().empty());

    // A revision without stems: "Cancelled!" / "Nothing to download", and the task ends.
    serveReply (R"({"success": true, "revision": {"files": []}})", true);
    pull (s.folder ("NoStems"), false, true);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_TRUE (s.notices.get().contains ("Cancelled! / Nothing to download"));
}

TEST_F (Pull, RevisionFilesAreThePathsInTheServersOrderAndItsSoftware)
{
    serve ({ { "b/two.wav", "two" }, { "a.txt", "one" } });
    auto* service = ProjectManager::getInstance();

    juce::int64 software = 42;
    EXPECT_EQ (service->getRevisionFiles (3, 7, 10, software), (juce::StringArray { "b/two.wav", "a.txt" }));
    EXPECT_EQ (software, 0);

    // A reply without success lists nothing and keeps the id.
    serveReply (R"({"success": false, "error": "no"})");
    software = 42;
    EXPECT_TRUE (service->getRevisionFiles (3, 7, 10, software).isEmpty());
    EXPECT_EQ (software, 42);

    // A failed request reaches the caller.
    s.client.service.on ("GET", R"(/api/projects/3/branches/7/10)", FakeReply::withStatus (500));
    EXPECT_THROW (service->getRevisionFiles (3, 7, 10, software), WEB::Exception);
}

namespace
{
    enum class Fault { missingFile, serviceGoesAway, placeTaken, cancel };

    struct FaultCase
    {
        const char* name;
        Fault fault;

        friend void PrintTo (const FaultCase& c, std::ostream* out) { *out << c.name; }
    };

    /** A take long enough that a connection cut in its middle ends well inside the reply. */
    std::string longTake()
    {
        std::string take;
        for (int i = 0; take.size() < 600000; ++i)
            take += "sample " + std::to_string (i) + "\n";
        return take;
    }

    /** The person's folder "Song", set to "Back up" at revision 9 of the branch and watched:
        it holds a take that revision 10, the one pulled into it, lacks. */
    struct BackedUpFolder : public Pull
    {
        void prepareFolder (bool placeTaken)
        {
            FileSystemWatcher::setQuietPeriodMs (300);

            s.projects.setProjectList (R"([{"id": 3, "title": "Band", "branches": [
                {"id": 7, "project_id": 3, "version_name": "master", "revisions": [
                    {"id": 9, "software_id": 0, "version_id": 7, "title": "newer"},
                    {"id": 10, "software_id": 0, "version_id": 7, "title": "older"}]}]}])");
            s.service()->updateProjectsInfo();
            ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));

            s.write (song.getChildFile ("a take.wav"), "the take revision 10 lacks");
            s.write (song.getChildFile ("common.txt"), "shared");
            s.write (song.getChildFile ("Audio/mine.wav"), "mine");

            // A folder stands where the revision has a file: that file cannot be written.
            if (placeTaken)
                s.write (song.getChildFile ("later.wav/notes.txt"), "notes");

            GenericProject tracked (song, 3, 9, 0, 7, "h");
            s.service()->getDatabase()->trackRev (tracked, "{}", true);
            watcher().setProjectsWatching (true);
            ASSERT_EQ (watcher().getTrackedPaths(), juce::StringArray (song.getFullPathName()));

            serve ({ { "common.txt", "shared" }, { "old.wav", "old take" }, { "Audio/long.wav", take },
                     { "later.wav", "later" } });
        }

        ~BackedUpFolder() override
        {
            letDownloadsGo();
            FileSystemWatcher::setQuietPeriodMs (4000);
            KVBackUpPaths::deleteInstance();
        }

        /** Pulls revision 10 into the existing copy, "Continue anyway". */
        ProjectPushPullTask* pullIntoSong()
        {
            s.alerts.answer (0);
            return pull (s.folder ("Elsewhere"), true);
        }

        static FileSystemWatcher& watcher() { return *FileSystemWatcher::getInstance(); }

        juce::File song = s.folder ("Song");
        const std::string take = longTake();
    };

    struct FailedPull : public BackedUpFolder,
                        public ::testing::WithParamInterface<FaultCase>
    {
    };

    const FaultCase faultCases[] = {
        { "AFileMissingOnTheService", Fault::missingFile },
        { "TheServiceGoesAwayMidTransfer", Fault::serviceGoesAway },
        { "AFileThatCannotBeWritten", Fault::placeTaken },
        { "ThePersonCancels", Fault::cancel },
    };
}

TEST_P (FailedPull, LeavesTheFolderAndItsRecordAsTheyWereAndTheNextBackupHoldsEveryFile)
{
    const auto fault = GetParam().fault;
    prepareFolder (fault == Fault::placeTaken);
    if (HasFatalFailure())
        return;

    const auto before = contentHashes (song);
    const auto record = s.rows ("SELECT * FROM TRACKEDBRANCHES");
    ASSERT_EQ (record.size(), 1u);

    if (fault == Fault::missingFile)
        fail ("old take", FakeReply::withStatus (404));
    if (fault == Fault::serviceGoesAway)
        fail (take, FakeReply::text (take, 200, "application/octet-stream").cutAfter ((long) take.size() / 2));
    if (fault == Fault::cancel)
        holdDownloads();

    auto* task = pullIntoSong();

    switch (fault)
    {
        case Fault::missingFile:
            ASSERT_TRUE (statusBecomes ("Failed: \"old.wav\" could not be downloaded"));
            break;

        case Fault::serviceGoesAway:
            ASSERT_TRUE (statusBecomes ("Failed: the service cannot be reached"));
            EXPECT_TRUE (kvtest::pumpUntil ([this] { return s.notices.get().contains (
                "No connection! / The Korvanthell service cannot be reached. Check the connection and try again."); }))
                << s.notices.get().joinIntoString (" | ");
            break;

        case Fault::placeTaken:
            ASSERT_TRUE (statusBecomes ("Failed: cannot write \"later.wav\""));
            break;

        case Fault::cancel:
            // Every download of the pull is at the service, half way, when the person cancels.
            ASSERT_TRUE (kvtest::pumpUntil ([this, task] { return running() == 3 && task->getNumActiveTransfers() == 3; }, 10000))
                << "at the service: " << running();
            task->getRow()->getCancelButton().triggerClick();
            ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
            letDownloadsGo();
            break;
    }

    // Byte for byte as before, the record unchanged, nothing left of the pull anywhere.
    EXPECT_EQ (contentHashes (song), before);
    EXPECT_EQ (s.rows ("SELECT * FROM TRACKEDBRANCHES"), record);
    EXPECT_FALSE (s.broadcasts.contains ("RevisionJustPulled"));
    EXPECT_TRUE (stagingLeftovers (song).isEmpty()) << stagingLeftovers (song).joinIntoString (", ");
    EXPECT_TRUE (tree (backups()).isEmpty()) << tree (backups()).joinIntoString (", ");

    // Watched again as soon as the pull ended, although a failed row still stands.
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return watcher().getTrackedPaths().contains (song.getFullPathName()); }));
    EXPECT_FALSE (s.service()->isBeingPulledToDir (song.getFullPathName()));
    EXPECT_EQ (kvtest::ProjectSession::numRows(), fault == Fault::cancel ? 0 : 1);

    // The person records a take: the usual backup pushes the folder, every file of it.
    s.write (song.getChildFile ("new take.wav"), "recorded after the pull");
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! s.projects.registrations().empty(); }, 20000))
        << "status: " << kvtest::ProjectSession::firstStatus();

    const auto registered = s.projects.registrations().front();
    juce::StringArray pushed, expected;
    if (auto* files = registered.description.getProperty ("files", {}).getArray())
        for (const auto& file : *files)
            pushed.add (file.getProperty ("relative_path", {}).toString());
    for (const auto& [path, hash] : before)
        expected.add (path);
    expected.add ("new take.wav");
    pushed.sort (false);
    expected.sort (false);

    EXPECT_EQ (pushed, expected);
    EXPECT_TRUE (registered.description.getProperty ("title", {}).toString().startsWith ("Backup "));
    EXPECT_TRUE (registered.allFilesStored);
}

INSTANTIATE_TEST_SUITE_P (EachFault, FailedPull, ::testing::ValuesIn (faultCases),
                          [] (const ::testing::TestParamInfo<FaultCase>& info) { return std::string (info.param.name); });

namespace
{
    /** The relative paths a revision description lists. */
    juce::StringArray listedPaths (const juce::var& description)
    {
        juce::StringArray paths;
        if (auto* files = description.getProperty ("files", {}).getArray())
            for (const auto& file : *files)
                paths.add (file.getProperty ("relative_path", {}).toString());
        return paths;
    }

    /** The watch of the tracked folders, a change waiting a minute for its folder to be quiet. */
    struct WatchedFolders
    {
        WatchedFolders()
        {
            FileSystemWatcher::setQuietPeriodMs (60000);
            FileSystemWatcher::getInstance()->setProjectsWatching (true);
        }

        ~WatchedFolders() { FileSystemWatcher::setQuietPeriodMs (4000); }

        static juce::StringArray pending() { return FileSystemWatcher::getInstance()->getPendingPushes(); }
    };

    std::string quoted (const std::string& text)
    {
        return "'" + juce::String (text).replace ("'", "''").toStdString() + "'";
    }

    void recordStaging (const juce::File& staging, const juce::File& target)
    {
        kvtest::RawDb (kvtest::ClientSession::userDatabase())
            .exec ("INSERT INTO PULLSTAGING VALUES(" + quoted (staging.getFullPathName().toStdString()) + ", "
                   + quoted (target.getFullPathName().toStdString()) + ")");
    }
}

// A person backs up a folder of projects and a project inside it. A pull into the project
// gathers its files beside it, inside the outer folder: they are no change of that folder, and
// its backup meanwhile holds its own files and the project's, none of the pull's.
TEST_F (Pull, APullIntoAProjectInsideABackedUpFolderIsNoChangeOfThatFolder)
{
    s.projects.setProjectList (R"([{"id": 3, "title": "Band", "branches": [
        {"id": 5, "project_id": 3, "version_name": "all", "revisions": [
            {"id": 44, "software_id": 0, "version_id": 5, "title": "all"}]}]}])");
    s.service()->updateProjectsInfo();
    ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));

    const auto projects = s.folder ("Projects");
    const auto song = projects.getChildFile ("Song");
    const auto other = s.folder ("Other");
    s.write (projects.getChildFile ("notes.txt"), "notes");
    s.write (song.getChildFile ("keep.wav"), "kept");
    s.write (other.getChildFile ("o.wav"), "o");

    // The folder the pull makes for stems beside the song is there already: this test is about
    // the pull's own files.
    ASSERT_TRUE (projects.getChildFile ("stems").createDirectory());

    auto* database = s.service()->getDatabase();
    database->trackRev (GenericProject (projects, 3, 44, 0, 5, "h"), "{}", true);
    database->trackRev (GenericProject (song, 3, 45, 0, 6, "h"), "{}", true);
    database->trackRev (GenericProject (other, 3, 46, 0, 9, "h"), "{}", true);
    WatchedFolders watch;
    ASSERT_EQ (FileSystemWatcher::getInstance()->getTrackedPaths().size(), 3);

    // The pull copies into its staging folder what the song holds under another path, and
    // waits for its one download.
    serve ({ { "keep.wav", "kept" }, { "copy/kept.wav", "kept" }, { "new.wav", "new take" } });
    holdDownloads();
    pull (song);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return running() == 1; }, 10000));
    const auto staged = stagingLeftovers (song);
    ASSERT_EQ (staged.size(), 1);
    ASSERT_FALSE (tree (projects.getChildFile (staged[0])).isEmpty());

    // A change of another folder comes after all the watch saw before it.
    s.write (other.getChildFile ("o2.wav"), "o2");
    ASSERT_TRUE (kvtest::pumpUntil ([&other] { return WatchedFolders::pending().contains (other.getFullPathName()); }, 10000));
    EXPECT_EQ (WatchedFolders::pending(), juce::StringArray (other.getFullPathName()))
        << WatchedFolders::pending().joinIntoString (", ");

    s.service()->autoPushRevisionAtPath (projects.getFullPathName());
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! s.projects.posts().empty(); }, 10000));
    EXPECT_EQ (listedPaths (s.projects.posts().front().description), juce::StringArray ({ "Song/keep.wav", "notes.txt" }));

    letDownloadsGo();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
    EXPECT_EQ (tree (song), juce::StringArray ({ "copy/kept.wav=kept", "keep.wav=kept", "new.wav=new take" }));
    EXPECT_TRUE (stagingLeftovers (song).isEmpty());
}

// A first pull into a new folder: nothing tracks the folder until the pull succeeds, so the
// pull records where it gathers its files, and drops the record when it ends. A run killed
// during such a pull leaves the folder and its record: the next start removes that folder, and
// nothing that a record names elsewhere.
TEST_F (Pull, AtTheStartWhatAKilledFirstPullLeftGoesAndNothingElseARecordNames)
{
    const auto song = s.folder ("New Song");
    serve ({ { "a.wav", "a" } });
    holdDownloads();
    auto* task = pull (song);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return running() == 1; }, 10000));

    ASSERT_EQ (stagingLeftovers (song).size(), 1);
    const auto staging = song.getSiblingFile (stagingLeftovers (song)[0]);
    const auto records = s.rows ("SELECT path, target FROM PULLSTAGING");
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (juce::File (records[0][0]).getFileName(), staging.getFileName());
    EXPECT_EQ (juce::File (records[0][1]).getFileName(), song.getFileName());

    // The person cancels: the folder and its record go.
    task->getRow()->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    letDownloadsGo();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return running() == 0; }));
    EXPECT_FALSE (staging.exists());
    EXPECT_TRUE (s.rows ("SELECT * FROM PULLSTAGING").empty());

    // What a run killed before that moment leaves: the folder with a partial download, and
    // the record.
    s.write (staging.getChildFile ("000001.part"), "half a take");
    kvtest::RawDb (kvtest::ClientSession::userDatabase())
        .exec ("INSERT INTO PULLSTAGING VALUES(" + quoted (records[0][0]) + ", " + quoted (records[0][1]) + ")");

    // Records that name something of the person's: the pulled folder itself, the staging
    // name of another folder, a staging name reached through a link to another place, and a
    // link with a staging name.
    const auto outside = s.folder ("Outside");
    s.write (song.getChildFile ("mine.wav"), "mine");
    s.write (s.folder (".Other.pulling-0123456789ab/keep.txt"), "other's");
    s.write (outside.getChildFile (".New Song.pulling-0123456789ab/precious.wav"), "precious");
    const auto link = s.folder ("Link");
    const auto linkNamedLikeStaging = s.folder (".New Song.pulling-aaaaaaaaaaaa");
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), linkNamedLikeStaging.getFullPathName().toRawUTF8()), 0);
    recordStaging (song, song.getParentDirectory());
    recordStaging (s.folder (".Other.pulling-0123456789ab"), song);
    recordStaging (link.getChildFile (".New Song.pulling-0123456789ab"), link.getChildFile ("New Song"));
    recordStaging (linkNamedLikeStaging, song);

    // A pull that runs at the start keeps its own.
    const auto pulledNow = s.folder ("Pulled Now");
    holdDownloads();
    pull (pulledNow);
    ASSERT_TRUE (kvtest::pumpUntil ([this, &pulledNow] { return stagingLeftovers (pulledNow).size() == 1 && running() == 1; }, 10000));

    ProjectManager::removeLeftPullStaging();

    EXPECT_FALSE (staging.exists());
    EXPECT_EQ (tree (song), juce::StringArray ("mine.wav=mine"));
    EXPECT_EQ (s.folder (".Other.pulling-0123456789ab/keep.txt").loadFileAsString(), "other's");
    EXPECT_EQ (outside.getChildFile (".New Song.pulling-0123456789ab/precious.wav").loadFileAsString(), "precious");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (linkNamedLikeStaging.isSymbolicLink());
    EXPECT_EQ (stagingLeftovers (pulledNow).size(), 1) << "the running pull's own staging stays";
    const auto left = s.rows ("SELECT path FROM PULLSTAGING");
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (juce::File (left[0][0]).getFileName(), stagingLeftovers (pulledNow)[0]);

    // The running pull ends as it would have, and its record goes.
    letDownloadsGo();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));
    EXPECT_EQ (tree (pulledNow), juce::StringArray ("a.wav=a"));
    EXPECT_TRUE (stagingLeftovers (pulledNow).isEmpty());
    EXPECT_TRUE (s.rows ("SELECT * FROM PULLSTAGING").empty());
}

TEST_F (BackedUpFolder, ASuccessfulPullSetsAsideWhatTheRevisionLacksAndPlacesItsFiles)
{
    prepareFolder (false);
    if (HasFatalFailure())
        return;

    pullIntoSong();
    ASSERT_TRUE (s.waitFor ("RevisionJustPulled"));

    juce::StringArray pulled ({ "common.txt=shared", "later.wav=later", "old.wav=old take" });
    pulled.insert (0, "Audio/long.wav=" + juce::String (take));
    EXPECT_EQ (tree (song), pulled);

    const auto aside = backups().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (aside[0].getFileName().startsWith ("Song 20"));
    EXPECT_EQ (tree (aside[0]), juce::StringArray ({ "Audio/mine.wav=mine", "a take.wav=the take revision 10 lacks" }));

    EXPECT_EQ (tracked(), (kvtest::RawDb::Rows { { song.getFullPathName().toStdString(), "10" } }));
    EXPECT_TRUE (stagingLeftovers (song).isEmpty()) << stagingLeftovers (song).joinIntoString (", ");
    EXPECT_FALSE (s.service()->isBeingPulledToDir (song.getFullPathName()));
}

} // namespace ProjectPullTestFile
