#include "ProjectSession.h"

#include "support/client/StalledRequests.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectCancelTestFile
{

// A push or a project creation cancelled by the row's "Cancel" while the server holds one of
// its requests: the cancel does not wait for the server, the task leaves the list and the
// panel, and nothing of the task reaches the server or the folder afterwards.

namespace
{
    struct Step
    {
        const char* name;
        bool create;          // a project creation, else a push of a known project
        const char* method;
        const char* path;     // a pattern over the whole path
    };

    void PrintTo (const Step& step, std::ostream* out) { *out << step.name; }

    const Step steps[] = {
        { "CreateAsksWhetherTheServerHasTheRevision", true,  "GET",  "/api/projects/checkrevision" },
        { "CreateMakesTheProject",                    true,  "POST", "/api/projects" },
        { "CreateAwaitsTheFirstBranch",               true,  "GET",  R"(/api/projects/\d+/branches)" },
        { "CreatePostsTheFirstRevision",              true,  "POST", R"(/api/projects/\d+/branches/\d+)" },
        { "CreateUploadsTheMixdown",                  true,  "PUT",  R"(/storage/mixdown/.+)" },
        { "PushAsksWhetherTheServerHasTheRevision",   false, "GET",  "/api/projects/checkrevision" },
        { "PushPostsTheRevision",                     false, "POST", R"(/api/projects/\d+/branches/\d+)" },
        { "PushUploadsTheMixdown",                    false, "PUT",  R"(/storage/mixdown/.+)" },
        { "PushUploadsAFile",                         false, "PUT",  R"(/storage/files/.+)" },
        { "PushRegistersTheRevision",                 false, "PUT",  R"(/api/projects/\d+/branches/\d+)" },
    };

    struct CancelledTask : public ::testing::TestWithParam<Step>
    {
        CancelledTask()
        {
            s.write (song.getChildFile ("Audio/track.wav"), "a track");
            s.write (song.getChildFile ("Final Mixdown.wav"), "the mix");
            s.projects.setFirstBranchAfter (2);
        }

        void start (const Step& step)
        {
            KVSoftware none;
            if (step.create)
            {
                KorvanthellProject project (0, "Song");
                project.softwareId = 0;
                new ProjectPushPullTask (project, {}, {}, song.getFullPathName(), none, false);
            }
            else
            {
                GenericProject revision (song, 3, 0, 0, 7, {});
                ProjectPushPullTask::RunProjectPushPullTask (revision, false, none);
            }
        }

        kvtest::ProjectSession s;
        juce::File song = s.folder ("Song");
    };
}

TEST_P (CancelledTask, EndsAtOnceAndNothingOfItReachesTheServerOrTheFolderAfterwards)
{
    const auto step = GetParam();
    kvtest::StalledRequests stalled (s.client.service, step.method, step.path);

    start (step);
    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }))
        << "the task never reached the step; status: " << kvtest::ProjectSession::firstStatus();
    ASSERT_EQ (kvtest::ProjectSession::numRows(), 1);

    // The revision's two files go up side by side: the other upload, started with the held one
    // before the cancel, may reach the server a moment later and belongs before the cancel.
    if (std::string (step.name) == "PushUploadsAFile")
        ASSERT_TRUE (kvtest::pumpUntil ([this]
        {
            int uploads = 0;
            for (const auto& request : s.client.service.requests())
                uploads += request.method == "PUT" && request.path.rfind ("/storage/files/", 0) == 0 ? 1 : 0;
            return uploads >= 2;
        }));

    const auto sentBeforeTheCancel = s.client.service.requests().size();
    const bool mixdownMovedBefore = ! song.getChildFile ("Final Mixdown.wav").existsAsFile();

    // The user's "Cancel": the window goes on while the server still holds the request.
    TaskPanel::getInstance()->getRow (0)->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_FALSE (stalled.areReleased()) << "the cancel waited for the server";
    EXPECT_FALSE (kvtest::ProjectSession::service()->isBeingPulledToDir (song.getFullPathName()));

    // The server answers after all: the cancelled work goes no further.
    stalled.release();
    kvtest::pumpFor (700);

    const auto requests = s.client.service.requests();
    std::string after;
    for (auto i = sentBeforeTheCancel; i < requests.size(); ++i)
        after += requests[i].method + " " + requests[i].path + "; ";
    EXPECT_EQ (after, "");

    if (std::string (step.name) != "PushRegistersTheRevision")
        EXPECT_TRUE (s.projects.registrations().empty());
    EXPECT_TRUE (s.rows ("SELECT revision_id FROM TRACKEDBRANCHES").empty());
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 0);
    EXPECT_FALSE (kvtest::ProjectSession::service()->isBeingPulledToDir (song.getFullPathName()));

    // The mix-down moves into "stems" only on the way to the post; a cancel before it leaves
    // the folder as it was.
    if (! mixdownMovedBefore)
        EXPECT_TRUE (song.getChildFile ("Final Mixdown.wav").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (EachNetworkStep, CancelledTask, ::testing::ValuesIn (steps),
                          [] (const ::testing::TestParamInfo<Step>& info) { return std::string (info.param.name); });

} // namespace ProjectCancelTestFile
