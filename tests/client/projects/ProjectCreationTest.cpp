/*
 * Drives the creation of a cloud project from a local folder, from the task's start to its closing
 * message. The task asks whether the server knows the folder's content, posts the creation form,
 * asks for the first branch until it shows, and then pushes the folder as the initial commit. The
 * tests compare the exact form, the posted revision and the tracking row, and then take the exits:
 * known content, no branch, and a refusal. Each task reports by a broadcast holding its number, so
 * a test must start the task through the fixture before it waits.
 */
#include "ProjectSession.h"

#include "client/projects/RevisionFileList.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectCreationTestFile
{

namespace
{
    struct Creation : public ::testing::Test
    {
        // Starts the task by constructing it and keeps its number for uploadedAndRegistered(). The
        // returned pointer is used only for its address text, since the task may end while the
        // test pumps.
        ProjectPushPullTask* create (const KorvanthellProject& project, const juce::String& message = {},
                                     const juce::String& preview = {})
        {
            KVSoftware none;
            auto* task = new ProjectPushPullTask (project, message, preview, song.getFullPathName(), none, false);
            number = (int) task->getTaskNumber();
            return task;
        }

        // The id 0 marks a project the server has yet to number; the fake one gives it 300. The
        // ampersand in the title tests the form's escaping, and the key is left unset, which the
        // form sends as E-sharp.
        static KorvanthellProject band()
        {
            KorvanthellProject project (0, "My & Song");
            project.type = 2;
            project.softwareId = 5;
            project.tempo = 120;
            project.active = 1;
            project.terms = true;
            project.styleIds = { 4, 9 };
            return project;
        }

        // Built from the latest number, so after a second create() it no longer matches the first
        // task.
        juce::String uploadedAndRegistered() const { return "Uploaded and registered " + juce::String (number); }

        // One file gives the folder content to hash and to push.
        void SetUp() override
        {
            s.write (song.getChildFile ("a.wav"), "a");
        }

        kvtest::ProjectSession s;
        juce::File song = s.folder ("Song");
        int number = -1;
    };
}

TEST_F (Creation, FormThenFirstBranchAwaitedThenInitialCommit)
{
    // Two asks find no branch and the third finds it, which makes the three requests counted
    // below.
    s.projects.setFirstBranchAfter (2);
    create (band());
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    EXPECT_EQ (s.projects.creationForms(),
               std::vector<std::string> { "type=2&title_job=My%20%26%20Song&software=5&tempo=120&key=E-sharp&active=1&open_sounds=0"
                                          "&commercial=0&terms=1&shared=0&styles[]=4&styles[]=9&budget[high]=0&budget[low]=0" });

    // Asked three times: the branch showed on the third.
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/300/branches").size(), 3u);

    const auto posts = s.projects.posts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].projectId, 300);
    EXPECT_EQ (posts[0].branchId, 500);
    EXPECT_EQ (posts[0].description["title"].toString(), "Initial commit");
    EXPECT_EQ (posts[0].description["comment"].toString(), "First revision in project");
    EXPECT_EQ (posts[0].description["software_id"].toString(), "5");

    const auto project = kvtest::ProjectSession::service()->getProjectByID (300);
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->getBranches().size(), 1u);
    // Branch 500 and revision 1000 come from the fake server, software 5 from the project: the
    // push has recorded the folder as tracked.
    EXPECT_EQ (s.rows ("SELECT branch_id, software_id, revision_id FROM TRACKEDBRANCHES"),
               (std::vector<std::vector<std::string>> { { "500", "5", "1000" } }));
}

// Description, talents, invited users and the message are missing from the form in the test above
// and appear here once set. The budgets differ: both are sent even at 0, as budget[low]=0 shows.
TEST_F (Creation, OptionalPartsAppearOnlyWithTheirValues)
{
    auto project = band();
    project.description = "A description";
    project.talentIds = { 11 };
    project.invitedUserIds = { 21, 22 };
    project.budgetHigh = 500;
    create (project, "Join us & play");
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    EXPECT_EQ (s.projects.creationForms(),
               std::vector<std::string> { "type=2&title_job=My%20%26%20Song&text_job=A%20description&software=5&tempo=120"
                                          "&key=E-sharp&active=1&open_sounds=0&commercial=0&terms=1&shared=0"
                                          "&talent[][talent_id]=11&styles[]=4&styles[]=9&invited_users[]=21&invited_users[]=22"
                                          "&invite_message=Join%20us%20%26%20play&budget[high]=500&budget[low]=0" });
}

TEST_F (Creation, PreviewBecomesTheMixdownOfTheFirstRevisionAndStaysWhereItWas)
{
    // The preview lies outside the song folder, so the task has to copy it into stems and leave
    // the source alone.
    const auto preview = s.folder ("Bounces/final mixdown.wav");
    s.write (preview, "mix");

    create (band(), {}, preview.getFullPathName());
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));

    EXPECT_TRUE (preview.existsAsFile());
    EXPECT_EQ (song.getChildFile ("stems/final mixdown.wav").loadFileAsString(), "mix");
    // The mixdown is the first upload to start, ahead of the folder's own files.
    EXPECT_EQ (s.projects.uploadsStarted().front(), "mixdown/final mixdown.wav");
}

TEST_F (Creation, FolderTheServerHasAlreadyMakesNoProject)
{
    // The hash must equal the one the task computes, so it uses the same ignore patterns as a task
    // without software. With any other list the server would not know the folder and a project
    // would be created.
    const auto hash = RevisionFileList::revisionHash (
        RevisionFileList::ofFolder (song, song, RevisionFileList::parsePatterns (";.DS_Store;prjmetadata.txt")).files);
    s.projects.addRevision (hash.toStdString(), 3, 55, 9);

    create (band());
    // The task closes with the same message as a real push, though it created nothing. The row
    // takes branch 9 and revision 55 from the server's known revision.
    ASSERT_TRUE (s.waitFor (uploadedAndRegistered()));
    EXPECT_TRUE (s.projects.creationForms().empty());
    EXPECT_TRUE (s.notices.get().contains ("Revision Exists! / Such revision exists on server, please, make some changes and try again."));
    EXPECT_EQ (s.rows ("SELECT branch_id, revision_id, revision_meta, autopush FROM TRACKEDBRANCHES"),
               (std::vector<std::vector<std::string>> { { "9", "55", "", "0" } }));
}

TEST_F (Creation, ProjectWithoutABranchAfterTheLastTryFails)
{
    // With -1 the branch never shows, so the task gives up after its fifth ask and posts no
    // revision.
    s.projects.setFirstBranchAfter (-1);
    create (band());
    ASSERT_TRUE (s.waitFor ("Failed to push revision"));

    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/300/branches").size(), 5u);
    EXPECT_TRUE (s.projects.posts().empty());
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed: the new project has no branch yet");
    // The project itself was made on the server before the wait failed, so it stays in the list.
    EXPECT_NE (kvtest::ProjectSession::service()->getProjectByID (300), nullptr);
}

TEST_F (Creation, RefusalEndsTheTaskUnlessTheUserCancelsTheStorageQuestion)
{
    s.projects.setCreationReply (R"({"success": false, "errorDescription": "Title taken"})");
    auto* task = create (band());
    // A plain refusal cancels the push and removes the row without a question. Waiting for the
    // empty list also keeps this task out of the row count further down.
    ASSERT_TRUE (s.waitFor ("CancelledPush " + task->getAddressText()));
    EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_TRUE (s.alerts.getAsked().isEmpty());

    // This error text leads to the question about storage. After the user's cancel the row stays
    // and reads Failed, and no page is opened.
    s.projects.setCreationReply (R"({"success": false, "error": "You have no enough space"})");
    create (band());
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.alerts.getAsked().size() == 1; }));
    // Gives a late removal of the row or a late page time to happen before the checks that neither
    // did.
    kvtest::pumpFor (100);
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 1);
    EXPECT_EQ (kvtest::ProjectSession::firstStatus(), "Failed");
    EXPECT_TRUE (s.opened.isEmpty());
}

} // namespace ProjectCreationTestFile
