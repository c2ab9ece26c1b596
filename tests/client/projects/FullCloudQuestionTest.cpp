// The full-cloud question, wherever the server refuses for want of space: the revision post,
// the registration and the creation of a project ask the same question, and each acts on the
// answer in its own way.

#include "ProjectSession.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FullCloudQuestionTestFile
{

namespace
{
    const char* const fullCloudQuestion = "No more available storage space: Your cloud is full, in order to upload new "
                                          "files you will need to upgrade or delete some datas.";

    enum class Refused { post, registration, creation };
    enum Answer { upgrade = 0, cancel = 1 };

    struct Case
    {
        Refused where;
        Answer answer;
        bool taskEnds;              // "CancelledPush <address>" and the row goes; else it stays, "Failed"
        bool pushFailedBroadcast;   // "Failed to push revision" with the "Oops!" notice
    };

    ProjectPushPullTask* startRefused (kvtest::ProjectSession& s, Refused where, const juce::File& song)
    {
        KVSoftware none;

        if (where == Refused::creation)
        {
            s.projects.setCreationReply (R"({"success": false, "error": "You have no enough space"})");
            KorvanthellProject project (0, "Big");
            project.softwareId = 5;
            return new ProjectPushPullTask (project, {}, {}, song.getFullPathName(), none, false);
        }

        if (where == Refused::post)
            s.projects.setPostError (7, "You have no enough space");
        else
            s.projects.setRegistrationReply (R"({"success": false, "errorDescription": "You have no enough space"})");

        GenericProject revision (song, 3, 0, 0, 7, {});
        return ProjectPushPullTask::RunProjectPushPullTask (revision, false, none);
    }
}

TEST (FullCloud, EveryRefusalAsksTheSameQuestionAndActsOnTheAnswerItsOwnWay)
{
    const Case cases[] = {
        { Refused::post,         upgrade, true,  false },
        { Refused::post,         cancel,  true,  false },
        { Refused::registration, upgrade, false, false },
        { Refused::registration, cancel,  false, true },
        { Refused::creation,     upgrade, true,  false },
        { Refused::creation,     cancel,  false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("place " + std::to_string ((int) c.where) + ", answer " + std::to_string ((int) c.answer));

        kvtest::ProjectSession s;
        const auto song = s.folder ("Big");
        s.write (song.getChildFile ("a.wav"), "a");
        s.alerts.answer (c.answer);

        auto* task = startRefused (s, c.where, song);
        const auto address = task->getAddressText();

        ASSERT_TRUE (kvtest::pumpUntil ([&s] { return s.alerts.getAsked().size() == 1; }));

        if (c.taskEnds)
        {
            ASSERT_TRUE (s.waitFor ("CancelledPush " + address));
            EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
        }
        else
        {
            EXPECT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::firstStatus() == "Failed"; }));
            kvtest::pumpFor (100);
            EXPECT_EQ (kvtest::ProjectSession::numRows(), 1);
            EXPECT_FALSE (s.broadcasts.contains ("CancelledPush " + address));
        }

        EXPECT_EQ (s.alerts.getAsked(), juce::StringArray (fullCloudQuestion));
        EXPECT_EQ (s.opened, c.answer == upgrade ? juce::StringArray (juce::String (s.client.service.site()) + "/pricing/")
                                                 : juce::StringArray());
        EXPECT_EQ (s.broadcasts.contains ("Failed to push revision"), c.pushFailedBroadcast);
        EXPECT_EQ (s.notices.get().contains ("Oops! / Something went wrong creating your revision, please try again, it'll work for sure :)"),
                   c.pushFailedBroadcast);
    }
}

} // namespace FullCloudQuestionTestFile
