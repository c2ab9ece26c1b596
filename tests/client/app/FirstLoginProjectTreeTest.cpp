// The project tree of Load project on a first login, against the local service program that
// ./run.sh starts, with a fresh HOME that holds no project of any music program: the person
// lets the client look for projects (it finds none), opens Load project, a project and its
// branch, and sees the branch's revisions; after pulling one, the rebuilt tree still shows them.
// All of it with clicks through the launch window's peer.

#include "ProjectTreeSession.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FirstLoginProjectTreeTestFile
{

namespace
{
    struct FirstLoginProjectTree : public kvtest::ProjectTreeSession
    {
        FirstLoginProjectTree() : ProjectTreeSession ("FirstLoginProjectTree") {}
    };
}

TEST_F (FirstLoginProjectTree, BranchesShowTheirRevisionsWhenNoProjectOfTheirProgramIsOnThisComputer)
{
    logInAndPoint();
    ASSERT_NE (pointer, nullptr);
    ASSERT_TRUE (letTheScanRun());
    ASSERT_NE (openLoadProject(), nullptr);

    // One case per branch with revisions of the demo account's projects: each shows its newest
    // revision, whichever program made it, with no menu.
    struct Case { const char* project; const char* branch; const char* newest; };
    for (const auto& c : { Case { "Night Drive", "master", "vocals in" }, Case { "Night Drive", "strings", "string parts" },
                           Case { "Harbour Lights", "master", "arrangement" } })
    {
        SCOPED_TRACE (juce::String (c.project) + " / " + c.branch);
        ASSERT_TRUE (openBranch (c.project, c.branch));
        EXPECT_EQ (namesUnder ({ c.project, c.branch }).joinIntoString (", "), juce::String (c.newest));
    }
    kvtest::pumpFor (400);
    screenshot ("LoadProject");

    // Every incarnation and back: the branches show what they showed before.
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Show all incarnations"));
    EXPECT_EQ (namesUnder ({ "Night Drive" }).joinIntoString (", "), "master, strings");
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Hide unused incarnations"));
    EXPECT_EQ (namesUnder ({ "Night Drive" }).joinIntoString (", "), "master, strings");
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString (" / ");
}

TEST_F (FirstLoginProjectTree, ABranchStillShowsItsRevisionsOnceOneOfThemIsPulled)
{
    logInAndPoint();
    ASSERT_NE (pointer, nullptr);
    ASSERT_NE (openLoadProject(), nullptr);

    // The person asks the project's menu (a right click on its row) for every incarnation,
    // opens the branch and presses the newest revision's "Pull".
    ASSERT_TRUE (showAllIncarnationsUntil ("Night Drive", "master", "first mix"));
    ASSERT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    const auto* treeBeforePull = list->getTreeView().getRootItem();

    auto* revision = shownRow ({ "Night Drive", "master", "vocals in" });
    ASSERT_NE (revision, nullptr);
    ASSERT_TRUE (clickOn (buttonIn (*revision, "Pull")));
    const auto session = home.get().getChildFile ("Korvanthell/Projects/Night Drive/master/Ardour/Night Drive.ardour");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return session.existsAsFile(); }, 30000)) << failedTasks.seen.joinIntoString (" / ");

    // The pull's end builds the tree anew from the service's list: the pulled revision has its
    // local copy now, the older one is still to pull, and no placeholder.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        auto* tasks = TaskPanel::getInstanceWithoutCreating();
        return list->getTreeView().getRootItem() != treeBeforePull && ! list->isUpdating()
            && (tasks == nullptr || tasks->getNumRows() == 0);
    }, 30000));
    kvtest::pumpFor (300);
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    auto* pulled = shownRow ({ "Night Drive", "master", "vocals in" });
    ASSERT_NE (pulled, nullptr);
    EXPECT_NE (buttonIn (*pulled, "Push"), nullptr);
    screenshot ("AfterPull");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString (" / ");
}

} // namespace FirstLoginProjectTreeTestFile
