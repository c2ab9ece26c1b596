/*
 * Covers the project service itself: its list of projects, its running tasks, its local folders
 * and its hashing. A refresh asks the server, builds a new list and broadcasts
 * ProjectUpdateFinished; lookups then answer from that list, and a reply that is no array changes
 * nothing. Several tests refresh on one thread while another reads, so lookups must hand out
 * records that stay valid when the list is replaced. The later tests use real folders under the
 * session's home and the session's database.
 */
#include "ProjectSession.h"

#include <memory>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectManagerCoreTestFile
{

namespace
{
    struct Core : public ::testing::Test
    {
        // Fetches the service anew on each call, so the fixture holds no reference that
        // deleteInstance() could leave dangling.
        ProjectManager& service() { return *kvtest::ProjectSession::service(); }

        ProjectPushPullTask* pull (const juce::String& folderName, bool stems = false) { return s.pull (folderName, stems); }

        kvtest::ProjectSession s;
    };

    // Built so that lookups can go wrong: branch 7 is in both projects, the highest revision 12
    // stands between 10 and 11, revision 11 belongs to another software, and branch 8 has no
    // revisions. Project 4 has no room id.
    const char* const twoProjects = R"([
        {"id": 3, "title": "Band", "room_id": 91, "branches": [
            {"id": 7, "project_id": 3, "version_name": "master", "revisions": [
                {"id": 10, "software_id": 2, "version_id": 7, "title": "first"},
                {"id": 12, "software_id": 2, "version_id": 7, "title": "second"},
                {"id": 11, "software_id": 5, "version_id": 7}]},
            {"id": 8, "project_id": 3, "version_name": "demo"}]},
        {"id": 4, "title": "Solo", "branches": [
            {"id": 7, "project_id": 4, "version_name": "other seven"}]}
    ])";
}

// A failed lookup gives null where a pointer is returned and otherwise a record with id 0, so
// callers test the id. The names differ: a branch missing by id is called "Not exists", one
// missing by name has an empty name.
TEST_F (Core, EmptyListLookupsGiveTheirDefaults)
{
    EXPECT_EQ (service().getProjectByID (3), nullptr);
    EXPECT_EQ (service().getProjectByRoomId (91), nullptr);
    EXPECT_EQ (service().getNameOfProjectByID (3), "");
    EXPECT_EQ (service().getBranchById (7, 0).getID(), 0);
    EXPECT_EQ (service().getBranchById (7, 0).getName(), "Not exists");
    EXPECT_EQ (service().getBranchByName ("master", 3).getID(), 0);
    EXPECT_EQ (service().getBranchByName ("master", 3).getName(), "");
    EXPECT_EQ (service().getProjectByName ("Band").getUuid(), 0);
    EXPECT_EQ (service().getProjectByName ("Band").getName(), "");
    EXPECT_EQ (service().getRevisionByIdAndBranchID (10, 7, 3).getID(), 0);
    EXPECT_EQ (service().getNewestRevIDForSoftware (3, 7, 2), 0);
}

TEST_F (Core, FullListBuildsProjectsBranchesAndRevisionsAndAnswersLookups)
{
    s.projects.setProjectList (twoProjects);
    service().updateProjectsInfo();
    EXPECT_TRUE (s.waitFor ("ProjectUpdateFinished"));

    const auto list = service().accessProjectList();
    ASSERT_EQ (list.size(), 2u);
    ASSERT_EQ (list[0].getBranches().size(), 2u);
    EXPECT_EQ (list[0].getBranches()[0].getRevisions().size(), 3);
    // The revisions in the reply carry no project id, so this 3 was passed down from the project
    // that holds them.
    EXPECT_EQ (list[0].getBranches()[0].getRevisions()[0].getProjectID(), 3);

    EXPECT_EQ (service().getNameOfProjectByID (4), "Solo");
    EXPECT_EQ (service().getProjectByRoomId (91)->getUuid(), 3);
    EXPECT_EQ (service().getProjectByName ("Solo").getUuid(), 4);

    // Branch 7 exists in both projects: without a project the first one answers.
    EXPECT_EQ (service().getBranchById (7, 0).getName(), "master");
    EXPECT_EQ (service().getBranchById (7, 4).getName(), "other seven");
    EXPECT_EQ (service().getBranchByName ("demo", 3).getID(), 8);
    EXPECT_EQ (service().getBranchByName ("demo", 4).getID(), 0);
    EXPECT_EQ (service().getRevisionByIdAndBranchID (12, 7, 3).getName(), "second");
    EXPECT_EQ (service().getRevisionByIdAndBranchID (12, 7, 4).getID(), 0);
    // Software 2 has revisions 10 and 12 on this branch, so the highest, 12, wins though it is not
    // the last listed. Branch 8 has none, which gives 0.
    EXPECT_EQ (service().getNewestRevIDForSoftware (3, 7, 2), 12);
    EXPECT_EQ (service().getNewestRevIDForSoftware (3, 8, 2), 0);
}

TEST_F (Core, ReplyOfTheWrongShapeOrAFailedRequestLeavesTheListAsItWas)
{
    s.projects.setProjectList (twoProjects);
    service().updateProjectsInfo();
    ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));

    // An object instead of an array, a text that is no JSON, and a valid empty list with status
    // 500. The last shows that the status counts as well: the same body with 200 empties the list
    // below.
    for (const auto& reply : { FakeReply::json (R"({"projects": []})"), FakeReply::text ("<html>", 200),
                               FakeReply::json ("[]", 500) })
    {
        s.client.service.on ("GET", "/api/projects/", reply);
        // Forgets the broadcast of the earlier refresh, or the check for silence would find that
        // one.
        s.broadcasts.heard.clear();
        service().updateProjectsInfo();
        // Broadcasts arrive through the message loop, so a wrong one needs this time to be heard.
        kvtest::pumpFor (30);
        EXPECT_EQ (service().accessProjectList().size(), 2u) << reply.body;
        EXPECT_FALSE (s.broadcasts.contains ("ProjectUpdateFinished")) << reply.body;
    }

    // An empty array is a list: the user has no projects any more.
    s.client.service.on ("GET", "/api/projects/", FakeReply::json ("[]"));
    service().updateProjectsInfo();
    EXPECT_TRUE (s.waitFor ("ProjectUpdateFinished"));
    EXPECT_TRUE (service().accessProjectList().empty());
}

TEST_F (Core, TheAnswerOfAnOlderRefreshNeverReplacesANewerList)
{
    // The first refresh's answer ("no projects") is held back until a second refresh has
    // published the full list; when it arrives late it must not empty the list again.
    // Shared with the handler, which the service may still call after this test's body.
    struct Held { std::atomic<int> calls { 0 }; std::atomic<bool> release { false }; };
    // The handler captures the shared pointer by value, which keeps both flags alive for as long
    // as the handler exists.
    const auto held = std::make_shared<Held>();
    auto& calls = held->calls;
    auto& release = held->release;
    s.client.service.on ("GET", "/api/projects/", [held] (const FakeRequest&)
    {
        // The atomic count tells the two refreshes apart even if their requests overlap: the first
        // gets the late empty list, the second the full one.
        if (++held->calls == 1)
        {
            // Waits at most 1000 times 10 ms, about ten seconds, so a test that fails before the
            // release does not block the server for good.
            for (int i = 0; i < 1000 && ! held->release.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            return FakeReply::json ("[]");
        }
        return FakeReply::json (twoProjects);
    });

    // The refresh blocks until its reply comes, so the held one needs a thread of its own.
    std::thread older ([this] { service().updateProjectsInfo(); });
    // Makes sure that the older refresh has taken the first call; otherwise the one below could be
    // held back in its place.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return calls.load() == 1; }));

    service().updateProjectsInfo();
    ASSERT_EQ (service().accessProjectList().size(), 2u);

    release = true;
    // After the join the late answer has been handled in full, so the size below shows whether it
    // was dropped.
    older.join();
    kvtest::pumpFor (30);
    EXPECT_EQ (service().accessProjectList().size(), 2u);
    EXPECT_EQ (calls.load(), 2);
}

TEST_F (Core, RecordFromALookupOutlivesARefreshUnchanged)
{
    s.projects.setProjectList (twoProjects);
    service().updateProjectsInfo();
    // The lookup gives a record that its holder shares. The refresh must put a new record into the
    // list and not write into this one, or a view would see its data change while reading.
    const auto held = service().getProjectByID (3);
    ASSERT_NE (held, nullptr);

    s.projects.setProjectList (R"([{"id": 3, "title": "Renamed", "branches": []}])");
    service().updateProjectsInfo();

    EXPECT_EQ (held->getTitle(), "Band");
    EXPECT_EQ (held->getBranches().size(), 2u);
    EXPECT_EQ (service().getProjectByID (3)->getTitle(), "Renamed");
}

// Looks for races more than for values: the writer replaces the list and adds branches 100 to 129
// while this thread reads through three kinds of lookup. The final sum only proves that the reader
// met a filled list.
TEST_F (Core, ListReadWhileAnotherThreadRefreshesAndAdds)
{
    s.projects.setProjectList (twoProjects);
    std::atomic<bool> done { false };

    std::thread writer ([this, &done]
    {
        for (int i = 0; i < 30; ++i)
        {
            service().updateProjectsInfo();
            // Added right after a refresh, so a reader may see the list with or without the extra
            // branch. The next refresh drops it again, as the server does not know it.
            KVBranch branch (100 + i, "b" + juce::String (i));
            branch.setProjectID (3);
            service().addNewBranchToList (branch);
        }
        done = true;
    });

    int reads = 0;
    // Runs until the writer is done and not for a fixed number of rounds, so that reads and writes
    // overlap throughout.
    while (! done)
    {
        // The loop walks the list this call returned, which has to stay whole even if a refresh
        // publishes another one meanwhile.
        for (const auto& project : service().accessProjectList())
            reads += (int) project.getBranches().size();
        if (auto p = service().getProjectByID (3))
            reads += (int) p->getBranches().size();
        reads += (int) service().getBranchById (7, 0).getRevisions().size();
    }

    writer.join();
    EXPECT_GT (reads, 0);
}

TEST_F (Core, AdditionsGoToTheirProjectAndBranch)
{
    s.projects.setProjectList (twoProjects);
    service().updateProjectsInfo();

    // Id and project decide where a branch goes: project 3 already has a branch 8, so the new
    // record takes its place and the count stays at 2.
    KVBranch renamed (8, "renamed demo");
    renamed.setProjectID (3);
    service().addNewBranchToList (renamed);
    EXPECT_EQ (service().getProjectByID (3)->getBranches().size(), 2u);   // replaced, not added
    EXPECT_EQ (service().getBranchById (8, 3).getName(), "renamed demo");

    // The numbers are project 4, revision 99, software 2 and branch 7. Project 3 has a branch 7
    // too, and the lookup there must not find the revision.
    GenericProject revision (s.folder ("x"), 4, 99, 2, 7, "h");
    service().addRevisionToList (revision);
    EXPECT_EQ (service().getRevisionByIdAndBranchID (99, 7, 4).getID(), 99);
    EXPECT_EQ (service().getRevisionByIdAndBranchID (99, 7, 3).getID(), 0);

    // Project 4 has no branch 70. The revision is dropped and no branch is made up for it.
    GenericProject nowhere (s.folder ("y"), 4, 98, 2, 70, "h");
    service().addRevisionToList (nowhere);
    EXPECT_EQ (service().getRevisionByIdAndBranchID (98, 70, 4).getID(), 0);

    KorvanthellProject added (9, "Added");
    service().addNewProjectToList (added);
    EXPECT_EQ (service().getNameOfProjectByID (9), "Added");
}

TEST_F (Core, EndingAPushTellsThePullThatWaitsForItAndRemovesEveryListing)
{
    auto* waiting = pull ("Pulled");
    auto* backup = pull ("Backup");
    // The end of the task must take out both entries; if one stayed, the list would keep pointing
    // to a finished task.
    service().addTask (backup);   // listed twice

    waiting->waitForPush (backup);
    // Marks the push as having reached the server. Its end passes this on to the waiting pull as
    // waitedPushRegistered.
    backup->registered = true;

    // True for as long as the task is listed, so the same question after the abort shows whether
    // both entries went.
    EXPECT_TRUE (service().doesTaskNeedAbortion (backup));
    backup->abort();

    // The waiting pull must let go of the pointer as the push ends, because the push task does not
    // live on for it.
    EXPECT_EQ (waiting->pushToWaitFor.load(), nullptr);
    EXPECT_TRUE (waiting->waitedPushRegistered.load());
    EXPECT_FALSE (service().doesTaskNeedAbortion (backup));
    EXPECT_TRUE (service().doesTaskNeedAbortion (waiting));

    // The ended task's row goes once no thread of the task runs any more.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 1; }))
        << kvtest::ProjectSession::numRows() << " rows";
}

TEST_F (Core, ShutdownEndsEveryRunningTask)
{
    pull ("One");
    pull ("Two");
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 2);

    // Deleting the service has to end both tasks before it returns: the rows are counted at once,
    // with no message loop in between.
    ProjectManager::deleteInstance();
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 0);
}

TEST_F (Core, DefaultAndLocalFolders)
{
    const juce::File user (UserInfoManager::getInstance()->GetUserDirrectory());
    EXPECT_EQ (service().getDefaultPullDirectory(), user.getChildFile ("Projects"));
    EXPECT_EQ (service().getDefaultPushDirectory(), user.getChildFile ("default_push"));

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Stops the test before it creates anything if the documents folder is not inside the
    // session's home, so that no folder of a real user is touched.
    ASSERT_TRUE (documents.isAChildOf (s.client.home()));
    documents.getChildFile ("Song A").createDirectory();
    documents.getChildFile ("notes.txt").create();

    const auto made = service().CreateNewLocalProject();
    EXPECT_TRUE (documents.getChildFile ("NewProject").isDirectory());
    EXPECT_EQ (made->getDirectory(), documents.getChildFile ("NewProject").getFullPathName());

    // Song A and the NewProject made above are the two; notes.txt is a file and does not count as
    // a project.
    EXPECT_EQ (service().GetLocalProjectList().size(), 2);
    const auto found = service().GetProjectByLocalPath (documents.getChildFile ("Song A").getFullPathName().toStdString());
    ASSERT_NE (found, nullptr);
    // A local project has no title from the server, so its folder's name is kept in the comment.
    EXPECT_EQ (found->getComment(), "Song A");
    EXPECT_EQ (service().GetProjectByLocalPath ("/nowhere"), nullptr);
}

TEST_F (Core, LastUsedListsRoundTripInTheMiscFolderOnly)
{
    // The second path has a space and quotes, so the round trip also tests the escaping. The file
    // is compared to the byte, with CRLF line ends and two spaces of indent.
    juce::StringArray paths ({ "/a/b", "/c d/\"e\"" });
    service().serializeStringArray (paths, "lastPulled.json");

    const auto file = juce::File (UserInfoManager::getInstance()->GetMiscDirectory()).getChildFile ("lastPulled.json");
    EXPECT_EQ (file.loadFileAsString(), "[\r\n  \"/a/b\",\r\n  \"/c d/\\\"e\\\"\"\r\n]");
    EXPECT_EQ (service().getLastUsedPaths ("lastPulled.json"), paths);

    // A shorter list over a longer one shows that the file is replaced: leftover text or merged
    // paths would make the result differ.
    juce::StringArray shorter ("/z");
    service().serializeStringArray (shorter, "lastPulled.json");
    EXPECT_EQ (service().getLastUsedPaths ("lastPulled.json"), shorter);

    // The name points one level above the misc folder, and no such file may appear in the user
    // directory.
    service().serializeStringArray (paths, "../escaped.json");
    EXPECT_FALSE (juce::File (UserInfoManager::getInstance()->GetUserDirrectory()).getChildFile ("escaped.json").exists());
    EXPECT_TRUE (service().getLastUsedPaths ("missing.json").isEmpty());
}

TEST_F (Core, ExistenceQuestionReadsAnArrayLikeItsObject)
{
    auto hash = juce::String ("abc");
    const auto folder = s.folder ("Song").getFullPathName();

    // The reply names only project 3, revision 10 and branch 7. Folder, software and hash in the
    // result come from the question itself.
    s.client.service.on ("GET", "/api/projects/checkrevision", FakeReply::json (R"([{"pr_id": 3, "rev_id": 10, "ver_id": 7}])"));
    auto found = service().checkPathForBeingRevision (folder, 2, hash);
    EXPECT_EQ (found.getID(), 10);
    EXPECT_EQ (found.getProjectID(), 3);
    EXPECT_EQ (found.getBranchID(), 7);
    EXPECT_EQ (found.getSoftwareID(), 2);
    EXPECT_EQ (found.getHash(), "abc");
    EXPECT_EQ (found.getDirectory(), folder);

    // The first reply has a revision id but project 0, which counts as not found. The others lack
    // the ids, are no JSON, or failed; each gives a record with id 0.
    for (const auto& reply : { FakeReply::json (R"({"pr_id": 0, "rev_id": 10})"), FakeReply::json ("{}"),
                               FakeReply::text ("oops"), FakeReply::json ("{}", 500) })
    {
        s.client.service.on ("GET", "/api/projects/checkrevision", reply);
        EXPECT_EQ (service().checkPathForBeingRevision (folder, 2, hash).getID(), 0) << reply.body;
    }

    const auto asked = s.client.service.requestsTo ("GET", "/api/projects/checkrevision");
    ASSERT_FALSE (asked.empty());
    EXPECT_EQ (asked[0].queryValue ("hash"), "abc");
}

TEST_F (Core, HashingThroughTheServiceFollowsTheProgramsIgnorePatterns)
{
    // The fourth value holds the ignore patterns. They match without regard to case, so *.tmp also
    // skips undo.TMP, and Cache* skips Cache.dat.
    global_softwares.set (2, KVSoftware (2, "DAW", "*.prj", "*.tmp;Cache*", juce::File(), {}));

    const auto folder = s.folder ("Song");
    s.write (folder.getChildFile ("song.prj"), "p");
    s.write (folder.getChildFile ("undo.TMP"), "x");
    s.write (folder.getChildFile ("Cache.dat"), "x");
    s.write (folder.getChildFile ("prjmetadata.txt"), "x");

    // Four files lie in the folder: two fall to the software's patterns and prjmetadata.txt to the
    // fixed names, which leaves song.prj. With software 0 only prjmetadata.txt is skipped, hence
    // the 3 at the end.
    const auto list = service().hashDirectoryVar (folder.getFullPathName(), 2, nullptr);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0]["relative_path"].toString(), "song.prj");
    // Both ways must agree, since the hash is what the server is asked for: the hash of the folder
    // is the hash of this very list.
    EXPECT_EQ (service().hashDirectory (folder.getFullPathName(), 2, nullptr), RevisionFileList::revisionHash (list));

    // Without a program only the fixed names are skipped.
    EXPECT_EQ (service().hashDirectoryVar (folder.getFullPathName(), 0, nullptr).size(), 3);
}

TEST_F (Core, HistoryOfAFolderComesFromTheDatabase)
{
    // The folder is unknown at first and gives id 0. After one history row, without any tracking
    // row, the same path gives revision 10.
    auto path = s.folder ("Song").getFullPathName();
    EXPECT_EQ (service().checkPathInDB (path).getID(), 0);

    service().getDatabase()->addHistoryTrack (GenericProject (juce::File (path), 3, 10, 2, 7, "h"));
    EXPECT_EQ (service().checkPathInDB (path).getID(), 10);
}

} // namespace ProjectManagerCoreTestFile
