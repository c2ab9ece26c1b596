/*
 * Each test here writes a small song folder, starts a push task on it and pumps messages until the
 * service broadcasts how the push ended. The checks then compare what the fake service recorded
 * (posts, uploads, registrations) with what the client kept: the tracking tables, the notices and
 * alerts, and the task's row. A push that goes through, or finds its revision on the server, is
 * recognised by "Uploaded and registered" and the task number, a failed one by "Failed to push
 * revision", and one ended for lack of space by "CancelledPush" and the task's address. Server
 * errors, delays and stored content have to be set before the push starts, because the task runs
 * while the test waits.
 */
#include "ProjectSession.h"

#include "client/net/KVFileUploader.h"
#include "client/projects/RevisionFileList.h"
#include "support/RawNames.h"

#include <juce_cryptography/juce_cryptography.h>

#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectPushTestFile
{

namespace
{
    // The key under which the fake service knows a file's content. It covers the UTF-8 bytes
    // without the closing zero, so it matches a file only if the test wrote exactly this text.
    std::string sha (const juce::String& text)
    {
        return juce::SHA256 (text.toRawUTF8(), std::strlen (text.toRawUTF8())).toHexString().toStdString();
    }

    // Holds the session and the number of the task started last. Expected contents are hashed with
    // sha(), the whole folder with hashOf().
    struct Push : public ::testing::Test
    {
        /** A project folder: five tracks, a mix-down at the top, the files the skip list drops. */
        juce::File makeSong (const juce::String& name = "Song")
        {
            const auto song = s.folder (name);
            // Every track gets a different text and so a different hash, which lets a test mark a
            // single one as stored or as failing.
            for (int i = 0; i < 5; ++i)
                s.write (song.getChildFile ("Audio/track" + juce::String (i) + ".wav"), "track " + juce::String (i));
            s.write (song.getChildFile ("Final Mixdown.wav"), "the mix");
            s.write (song.getChildFile (".DS_Store"), "x");
            return song;
        }

        /** The revision hash the folder has now (software 0: only the fixed skip names). */
        static juce::String hashOf (const juce::File& folder)
        {
            // Reads the folder as it is at the time of the call. Where a mix-down is moved by the
            // push, the hash must be taken after the push to match the posted one.
            return RevisionFileList::revisionHash (
                RevisionFileList::ofFolder (folder, folder, RevisionFileList::parsePatterns (";.DS_Store;prjmetadata.txt")).files);
        }

        // Starts the task and remembers its number for uploadedAndRegistered(). The returned task
        // can be gone once its end has been broadcast, so take what you need from it before
        // waiting, unless the push is expected to fail and keep its row.
        ProjectPushPullTask* push (const juce::File& folder, int project = 3, int branch = 7, bool autoPush = true,
                                   KVSoftware software = {})
        {
            GenericProject revision (folder, project, 0, 0, branch, {});
            auto* task = ProjectPushPullTask::RunProjectPushPullTask (revision, autoPush, software);
            number = (int) task->getTaskNumber();
            return task;
        }

        // Valid only after a push has set the number. The message carries the number, so the end
        // of another task is not taken for this one's.
        juce::String uploadedAndRegistered() const { return "Uploaded and registered " + juce::String (number); }

        kvtest::ProjectSession s;
        // Stays -1 until push(), or a test that starts its task by hand, sets it.
        int number = -1;
    };
}

TEST_F (Push, UploadsOnlyWhatTheServerLacksMixdownFirstAtMostThreeAtOnceThenRegisters)
{
    const auto song = makeSong();
    // One of the six listed contents is on the server already, so the push has five files to send
    // besides the separate mix-down upload.
    s.projects.addStoredContent (sha ("track 0"));
    // The delay makes uploads overlap. Without it one could end before the next began, and the
    // count of simultaneous uploads below would prove nothing.
    s.projects.setUploadDelayMs (150);

    push (song);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    // The mix-down moved into "stems" before the post, and the list names it there.
    EXPECT_FALSE (song.getChildFile ("Final Mixdown.wav").exists());
    EXPECT_TRUE (song.getChildFile ("stems/Final Mixdown.wav").existsAsFile());

    const auto posts = s.projects.posts();
    ASSERT_EQ (posts.size(), 1u);
    const auto& posted = posts[0].description;
    EXPECT_EQ (posts[0].projectId, 3);
    EXPECT_EQ (posts[0].branchId, 7);
    juce::StringArray listed;
    for (const auto& entry : *posted["files"].getArray())
        listed.add (entry["relative_path"].toString());
    // The comparison includes the order, so the list has to come sorted by path as well as
    // complete; .DS_Store must not appear in it.
    EXPECT_EQ (listed, juce::StringArray ({ "Audio/track0.wav", "Audio/track1.wav", "Audio/track2.wav", "Audio/track3.wav",
                                            "Audio/track4.wav", "stems/Final Mixdown.wav" }));
    // Computed now, with the mix-down already in "stems", which is the state the posted list
    // describes.
    EXPECT_EQ (posted["hash"].toString(), hashOf (song));
    EXPECT_EQ (posted["file_name"].toString(), "Song");
    EXPECT_TRUE (posted["title"].toString().startsWith ("Tracked at "));
    EXPECT_EQ (posted["comment"].toString(), "Song");   // a folder's revision is commented with its name
    EXPECT_EQ (posted["mixdown"]["file_name"].toString(), "Final Mixdown.wav");
    EXPECT_EQ (posted["mixdown"]["mime_type"].toString(), juce::String (KVFileUploader::get_mime_type ("wav")));
    // "the mix" is seven bytes long.
    EXPECT_EQ ((int) posted["mixdown"]["size"], 7);

    // The mix-down alone first, then the five files the server lacked, three at a time.
    const auto uploads = s.projects.uploadsStarted();
    // Six listed files less the stored track 0 leave five. The mix-down's own upload makes six, so
    // its content goes up twice: once as the mix-down and once as a listed file.
    ASSERT_EQ (uploads.size(), 6u);
    EXPECT_EQ (uploads[0], "mixdown/Final Mixdown.wav");
    // The order of starts alone would not show this: the files must wait until the mix-down has
    // ended, not merely begin after it.
    EXPECT_TRUE (s.projects.mixdownEndedBeforeFiles());
    // An exact value, so it fails both when the limit is exceeded and when uploads run one after
    // another.
    EXPECT_EQ (s.projects.maxUploadsAtOnce(), 3);
    EXPECT_EQ (std::count (uploads.begin(), uploads.end(), "files/" + sha ("track 0")), 0);

    const auto registrations = s.projects.registrations();
    ASSERT_EQ (registrations.size(), 1u);
    EXPECT_TRUE (registrations[0].allFilesStored);
    // The post described the mix-down as an object with name, type and size; the registration
    // carries the stored name instead, which exists only once the upload is done.
    EXPECT_EQ (registrations[0].description["mixdown"].toString(), "stored-Final Mixdown.wav");

    // Tracked with automatic push as asked, and in the history.
    EXPECT_EQ (s.rows ("SELECT branch_id, software_id, path, revision_id, autopush FROM TRACKEDBRANCHES"),
               (std::vector<std::vector<std::string>> { { "7", "0", song.getFullPathName().toStdString(), "1000", "1" } }));
    EXPECT_EQ (s.rows ("SELECT project_id, revision_id, hash FROM HISTORYTRACKED"),
               (std::vector<std::vector<std::string>> { { "3", "1000", hashOf (song).toStdString() } }));
    EXPECT_TRUE (s.notices.get().contains ("Success! / New revision is registered"));
    // The row goes away some time after the broadcast, so its removal is waited for.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
}

TEST_F (Push, RevisionTheServerHasEndsWithoutPostAndIsTrackedLocally)
{
    const auto song = s.folder ("Known");
    s.write (song.getChildFile ("a.wav"), "a");
    // The arguments after the hash are project 3, revision 55 and branch 9. The hash can be taken
    // before the push because this folder has no mix-down to be moved.
    s.projects.addRevision (hashOf (song).toStdString(), 3, 55, 9);

    push (song, 3, 9, false);
    // The message is the same as after a real upload, so the checks that follow are what tell the
    // two cases apart.
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    EXPECT_TRUE (s.projects.posts().empty());
    EXPECT_TRUE (s.projects.uploadsStarted().empty());
    EXPECT_TRUE (s.notices.get().contains ("Revision Exists! / Such revision exists on server, please, make some changes and try again."));
    EXPECT_EQ (s.rows ("SELECT branch_id, revision_id, autopush FROM TRACKEDBRANCHES"),
               (std::vector<std::vector<std::string>> { { "9", "55", "0" } }));
}

TEST_F (Push, NothingToUploadRegistersAtOnceAndUntitledRevisionsAreDescribedAsTracked)
{
    const auto song = s.folder ("Plain");
    s.write (song.getChildFile ("a.wav"), "a");
    // The only file is stored already. The task must go on to register by itself, as no upload
    // will end and trigger it.
    s.projects.addStoredContent (sha ("a"));

    // Built by hand instead of through push(): here the comment falls back to "Tracked at ...",
    // where a revision made from a folder takes the folder's name. The number must then be set
    // here too, or uploadedAndRegistered() would name no task.
    GenericProject untitled;
    untitled.setDirectory (song);
    untitled.setKVProjectID (3);
    untitled.setBranchID (7);
    KVSoftware none;
    number = (int) ProjectPushPullTask::RunProjectPushPullTask (untitled, false, none)->getTaskNumber();

    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));
    EXPECT_TRUE (s.projects.uploadsStarted().empty());
    const auto registrations = s.projects.registrations();
    ASSERT_EQ (registrations.size(), 1u);

    const auto described = registrations[0].description;
    EXPECT_TRUE (described["title"].toString().startsWith ("Tracked at "));
    EXPECT_TRUE (described["comment"].toString().startsWith ("Tracked at "));
    // Without a mix-down the property is left out, not sent empty.
    EXPECT_FALSE (described.hasProperty ("mixdown"));
}

TEST_F (Push, FailedUploadIsNotRegisteredAndTheRowStaysFailed)
{
    const auto song = makeSong();
    // The failure is tied to the content's hash, so the mix-down and the other tracks still go up
    // and exactly one file is counted in the status.
    s.projects.failUploadsOf (sha ("track 3"));

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    // Leaves time for a wrong late registration to arrive before the checks that nothing happened.
    kvtest::pumpFor (100);

    EXPECT_TRUE (s.projects.registrations().empty());
    EXPECT_FALSE (s.broadcasts.contains (uploadedAndRegistered()));
    EXPECT_FALSE (s.notices.get().contains ("Success! / New revision is registered"));
    EXPECT_TRUE (s.rows ("SELECT * FROM TRACKEDBRANCHES").empty());
    ASSERT_EQ (kvtest::ProjectSession::numRows(), 1);
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: 1 file could not be uploaded");

    // The user closes the row.
    TaskPanel::getInstance()->endFirstOne();
    // Checked without pumping: closing a failed row removes it at once.
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 0);
}

TEST_F (Push, FailedMixdownUploadFailsThePushBeforeAnyFile)
{
    const auto song = makeSong();
    s.projects.failMixdownUpload();

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    // No "files/" entry may follow, since the files are started only after the mix-down has
    // succeeded.
    EXPECT_EQ (s.projects.uploadsStarted(), std::vector<std::string> { "mixdown/Final Mixdown.wav" });
    EXPECT_TRUE (s.projects.registrations().empty());
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: the mix-down could not be uploaded");
}

TEST_F (Push, FileThatCannotBeReadFailsThePushWithItsName)
{
    const auto song = s.folder ("Broken");
    s.write (song.getChildFile ("a.wav"), "a");
    // A dangling link shows up in the folder's listing but cannot be opened. Unlike a file without
    // read permission, it fails for root as well.
    ASSERT_EQ (symlink ("/nonexistent/take.wav", song.getChildFile ("gone.wav").getFullPathName().toRawUTF8()), 0);

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    EXPECT_TRUE (s.projects.posts().empty());
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: cannot read gone.wav");
}

// A song folder holding a take whose name is not UTF-8 (a Latin-1 disk): a revision without it
// would describe a folder that is not whole, so the push fails with the sentence that names
// it, nothing is posted, and the take stays as it is.
TEST_F (Push, AFileWhoseNameIsNotUtf8FailsThePushWithTheReason)
{
    const auto song = s.folder ("Summer");
    s.write (song.getChildFile ("Audio/a.wav"), "a");
    // Some file systems refuse such names; the test stops here then, as the rest would check
    // nothing.
    ASSERT_TRUE (kvtest::writeRawNamed (song.getChildFile ("Audio"), kvtest::latin1TakeName()));

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    EXPECT_TRUE (s.projects.posts().empty());
    // Bytes that are not valid UTF-8 are shown as U+FFFD in the message, three of them in this
    // name.
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(),
               "Failed: " + song.getFullPathName() + "/Audio/" + replacement + "lbum de l'" + replacement + "t" + replacement
                   + " - take one.wav has a name this program cannot read");
    // Looked up by its raw bytes, so a take that had been renamed to a readable name would fail
    // here.
    EXPECT_TRUE (kvtest::rawNamedExists (song.getChildFile ("Audio"), kvtest::latin1TakeName()));
}

TEST_F (Push, ForbiddenBranchRetriesOnceOnTheUsersOwnBranch)
{
    const auto song = s.folder ("Shared");
    s.write (song.getChildFile ("a.wav"), "a");
    // Only branch 7 refuses, so the second post, to the user's own branch, goes through.
    s.projects.setPostError (7, "Forbidden");

    push (song, 3, 7);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    // master_anna did not exist: it was made (branch 500) and the revision went there.
    const auto made = s.client.service.requestsTo ("POST", "/api/projects/3/branches");
    ASSERT_EQ (made.size(), 1u);
    EXPECT_EQ (made[0].body, "name=master_anna");

    const auto posts = s.projects.posts();
    // The refused post is recorded too, hence two.
    ASSERT_EQ (posts.size(), 2u);
    EXPECT_EQ (posts[1].branchId, 500);
    ASSERT_EQ (s.projects.registrations().size(), 1u);
    EXPECT_EQ (s.projects.registrations()[0].branchId, 500);
    // The tracked row names the branch that took the revision, not the one asked for, and keeps
    // the automatic push setting of the original request.
    EXPECT_EQ (s.rows ("SELECT branch_id, autopush FROM TRACKEDBRANCHES"), (std::vector<std::vector<std::string>> { { "500", "1" } }));
}

TEST_F (Push, RetryOnTheOwnBranchSendsTheListReadAfterTheMixdownMoved)
{
    // The mix-down matters here: the first attempt moves it into "stems", so a list read before
    // that would name a file that is no longer there when the retry is sent.
    const auto song = makeSong ("Shared");
    s.projects.setPostError (7, "Forbidden");

    push (song, 3, 7);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    const auto posts = s.projects.posts();
    ASSERT_EQ (posts.size(), 2u);

    juce::StringArray retried;
    // If "files" is missing or not an array, the list stays empty and the next check fails instead
    // of the test crashing.
    if (auto* files = posts[1].description["files"].getArray())
        for (const auto& file : *files)
            retried.add (file["relative_path"].toString());

    EXPECT_TRUE (retried.contains ("stems/Final Mixdown.wav")) << retried.joinIntoString (", ");
    EXPECT_FALSE (retried.contains ("Final Mixdown.wav"));
    // Compared as text because juce::var compares objects by identity, and the two posts were
    // parsed separately.
    EXPECT_EQ (juce::JSON::toString (posts[1].description["files"]), juce::JSON::toString (posts[0].description["files"]));
    EXPECT_EQ (posts[1].description["hash"].toString(), hashOf (song));
}

TEST_F (Push, ForbiddenAgainOnTheOwnBranchFails)
{
    const auto song = s.folder ("Shared");
    s.write (song.getChildFile ("a.wav"), "a");
    s.projects.setPostError (7, "Forbidden");
    // 500 is the id the fake service gives the newly made branch, so the retry is refused as well.
    // Two posts and no third show that it is not repeated.
    s.projects.setPostError (500, "Forbidden");

    push (song, 3, 7);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    EXPECT_EQ (s.projects.posts().size(), 2u);
    EXPECT_TRUE (s.projects.registrations().empty());
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: Forbidden");
}

TEST_F (Push, ForbiddenUsesAnOwnBranchTheProjectHasAlready)
{
    s.projects.setProjectList (R"([{"id": 3, "title": "Band", "branches": [{"id": 7, "project_id": 3, "version_name": "master"},
                                                                            {"id": 42, "project_id": 3, "version_name": "master_anna"}]}])");
    // Loads the list into the service before the push, so branch 42 is known when the refusal
    // comes and no branch has to be made.
    kvtest::ProjectSession::service()->updateProjectsInfo();

    const auto song = s.folder ("Shared");
    s.write (song.getChildFile ("a.wav"), "a");
    s.projects.setPostError (7, "Forbidden");

    push (song, 3, 7);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/projects/3/branches").empty());
    EXPECT_EQ (s.projects.posts().back().branchId, 42);

    // The registered revision joined its branch in the service's list.
    EXPECT_EQ (kvtest::ProjectSession::service()->getRevisionByIdAndBranchID (1000, 42, 3).getID(), 1000);
}

TEST_F (Push, DuplicateRegistrationRecordsTheExistingRevision)
{
    const auto song = s.folder ("Twice");
    s.write (song.getChildFile ("a.wav"), "a");
    // With the content stored there is nothing to upload, and the push goes straight to the
    // registration answered below.
    s.projects.addStoredContent (sha ("a"));

    // Somebody registered the same content between the question and the registration.
    auto& projects = s.projects;
    // The revision is added while the registration is being answered. Added earlier, it would be
    // found by its hash at the start and the push would end without reaching this request.
    s.client.service.on ("PUT", R"(/api/projects/(\d+)/branches/(\d+))", [&projects] (const FakeRequest& request)
    {
        const auto hash = juce::JSON::parse (juce::String (request.body))["hash"].toString().toStdString();
        projects.addRevision (hash, 3, 77, 7);
        return FakeReply::json (FakeProjects::duplicateReply (hash));
    });

    push (song);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));
    EXPECT_TRUE (s.notices.get().contains ("Info! / This revision is tracked, no need to push!"));
    // 77 is the id of the revision already there; the client must record that one for this folder,
    // in the history as well.
    EXPECT_EQ (s.rows ("SELECT branch_id, revision_id FROM TRACKEDBRANCHES"), (std::vector<std::vector<std::string>> { { "7", "77" } }));
    EXPECT_EQ (s.rows ("SELECT revision_id FROM HISTORYTRACKED"), (std::vector<std::vector<std::string>> { { "77" } }));
}

TEST_F (Push, FullCloudAsksAndEndsTheTaskWhicheverTheAnswer)
{
    const auto song = s.folder ("Big");
    s.write (song.getChildFile ("a.wav"), "a");
    s.projects.setPostError (7, "You have no enough space");

    // Set before the push, because the question comes up while the test is waiting for the end.
    s.alerts.answer (0);   // "Upgrade"
    auto* task = push (song);
    // Taken before the wait, since the task is deleted once it is cancelled.
    const auto address = task->getAddressText();
    ASSERT_TRUE (s.waitFor ("CancelledPush " + address));
    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_EQ (s.alerts.getAsked(), juce::StringArray ("No more available storage space: Your cloud is full, in order to upload new "
                                                       "files you will need to upgrade or delete some datas."));
    EXPECT_EQ (s.opened, juce::StringArray (juce::String (s.client.service.site()) + "/pricing/"));
    EXPECT_TRUE (s.projects.registrations().empty());
}

TEST_F (Push, OtherRefusalIsShownAndFails)
{
    const auto song = s.folder ("Odd");
    s.write (song.getChildFile ("a.wav"), "a");
    s.projects.setPostError (7, "Branch is locked");

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    // An error text without special handling is shown to the user as it came, while the row says
    // just "Failed". The alert can come after the broadcast, so it is waited for.
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return s.alerts.getShown().contains ("Error: Branch is locked"); }));
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed");
}

TEST_F (Push, ABranchTheServiceDoesNotHaveIsToldAndRegistersNothing)
{
    const auto song = s.folder ("Gone");
    s.write (song.getChildFile ("a.wav"), "a");
    // Replaces the answer to posting a revision. The 404 is told apart from other refusals, which
    // would show the service's own words.
    s.client.service.on ("POST", R"(/api/projects/(\d+)/branches/(\d+))", FakeReply::json (R"({"success": false, "error": "Not found"})", 404));

    push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return s.alerts.getShown().size() == 1; }));
    // An index out of range gives an empty string in juce::StringArray, so a missing alert fails
    // this check without a crash.
    EXPECT_TRUE (s.alerts.getShown()[0].startsWith ("Project not found: The service does not have the project or branch of this folder"))
        << s.alerts.getShown().joinIntoString (" / ");
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: the service does not have this project");
    EXPECT_TRUE (s.projects.registrations().empty());
}

TEST_F (Push, AServiceThatRefusesConnectionsIsToldAsUnreachable)
{
    const auto song = s.folder ("Offline");
    s.write (song.getChildFile ("a.wav"), "a");
    // Stopped only after the session is set up, so the push itself is the first thing to meet the
    // refused connection.
    s.client.service.stop();

    auto* task = push (song);
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));
    // The task may still be used here because a failed one stays until its row is closed. Both its
    // own state and the row's display are waited for.
    EXPECT_TRUE (kvtest::pumpUntil ([task] { return task->isFailed() && task->getRow()->isShownAsFailed(); }));
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: the service cannot be reached");
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return s.notices.get().contains (
        "No connection! / The Korvanthell service cannot be reached. Check the connection and try again."); }))
        << s.notices.get().joinIntoString (" | ");
    // A lost connection is told by a notice; an alert on top would tell it twice.
    EXPECT_TRUE (s.alerts.getShown().isEmpty()) << s.alerts.getShown().joinIntoString (" / ");
}

TEST_F (Push, CancelWhileUploadingEndsTheTaskWithoutRegistering)
{
    const auto song = makeSong();
    // Long enough for the cancel to arrive while uploads are still running.
    s.projects.setUploadDelayMs (400);

    push (song);
    // The mix-down goes first and alone, so a second start means it has ended and the files are
    // under way.
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.projects.uploadsStarted().size() >= 2; }));

    // Despite its name, this is true for a folder being pushed as well.
    EXPECT_TRUE (kvtest::ProjectSession::service()->isBeingPulledToDir (song.getFullPathName()));
    TaskPanel::getInstance()->endFirstOne();
    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_FALSE (kvtest::ProjectSession::service()->isBeingPulledToDir (song.getFullPathName()));

    // Longer than the 400 ms upload delay, so uploads running at the cancel have ended by now and
    // a registration they wrongly caused would be seen.
    kvtest::pumpFor (600);
    EXPECT_TRUE (s.projects.registrations().empty());
}

TEST_F (Push, NewMusicProgramIsRegisteredFirstWithItsIcon)
{
    const auto song = s.folder ("New DAW song");
    s.write (song.getChildFile ("a.nds"), "a");
    const auto icon = s.folder ("icon.png");
    s.write (icon, "png bytes");

    // Id 0 marks a program the service does not know yet; the push has to register it before it
    // can post the revision.
    KVSoftware program (0, "Nice DAW", "*.nds", "*.tmp", juce::File(), {});
    program.setIconFile (icon.getFullPathName());
    push (song, 3, 7, false, program);
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    const auto registered = s.client.service.requestsTo ("POST", "/api/software");
    ASSERT_EQ (registered.size(), 1u);
    // Values are percent-encoded, the space as %20 and the asterisk as %2A. The icon is given by
    // the name the service returned for its upload, so the upload must come first.
    EXPECT_EQ (registered[0].body, "name=Nice%20DAW&project_patterns=%2A.nds&ignored_patterns=%2A.tmp&icon=icon-icon.png");
    EXPECT_EQ (s.client.service.stored ("icons/icon.png"), "png bytes");
    // The id from the registration replaces the 0 the program started with.
    EXPECT_EQ (s.projects.posts().at (0).description["software_id"].toString(), "70");
    EXPECT_EQ (KVSoftware::getSoftwareById (70).GetName(), "Nice DAW");
}

TEST_F (Push, IconRefusedForSpaceEndsTheTaskBeforeTheProgramIsRegistered)
{
    // The icon's upload is the first request for a new program, so refusing it must stop the
    // program's registration and the post alike.
    s.client.service.on ("POST", "/api/files", FakeReply::json (R"({"errorDescription": "You have not enough space for this"})"));
    const auto song = s.folder ("New DAW song");
    s.write (song.getChildFile ("a.nds"), "a");
    const auto icon = s.folder ("icon.png");
    s.write (icon, "png");

    KVSoftware program (0, "Nice DAW", "*.nds", "", juce::File(), {});
    program.setIconFile (icon.getFullPathName());
    auto* task = push (song, 3, 7, false, program);
    // The address is read before the wait begins, while the task still exists.
    ASSERT_TRUE (s.waitFor ("CancelledPush " + task->getAddressText()));

    EXPECT_TRUE (s.alerts.getAsked()[0].startsWith ("Can't create soft: You have not enough space"));
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/software").empty());
    EXPECT_TRUE (s.projects.posts().empty());
}

} // namespace ProjectPushTestFile
