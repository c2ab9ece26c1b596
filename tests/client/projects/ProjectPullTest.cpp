#include "ProjectSession.h"

#include "client/net/DownloadThread.h"
#include "client/net/Web.h"
#include "client/projects/PullPlan.h"
#include "client/projects/RevisionFileList.h"
#include "support/client/StalledRequests.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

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
    struct Case { const char* name; FakeReply reply; };
    const Case cases[] = {
        { "status 500", FakeReply::withStatus (500) },
        { "status 404", FakeReply::withStatus (404) },
        { "cut short", FakeReply::text ("new tak", 200, "application/octet-stream") },
        { "cut connection", FakeReply::text ("new take", 200, "application/octet-stream").cutAfter (3) },
        { "other content", FakeReply::text ("evil tak", 200, "application/octet-stream") },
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

        pull (song);
        ASSERT_TRUE (statusBecomes ("Failed: 1 file could not be downloaded"));
        kvtest::pumpFor (50);

        EXPECT_FALSE (s.broadcasts.contains ("RevisionJustPulled"));
        EXPECT_TRUE (tracked().empty());
        EXPECT_FALSE (song.getChildFile ("new.wav").exists());   // set aside, not half written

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

} // namespace ProjectPullTestFile
