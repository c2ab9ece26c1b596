/*
 * Checks how the pull and push dialog picks a folder, asks its questions and starts a transfer,
 * without touching a disk or a server. A fake set of services is installed in the dialog class
 * before each test and removed after it, and it writes down what it was called with. The tests
 * click the Next button by calling the dialog's handler directly, then compare the recorded
 * folders, pulls, pushes and questions. Project 7 is the one project the fake can find, so a
 * revision of project 8 takes the path for an unknown project.
 */
#include "client/model/records/KVBranch.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/ui/projects/PullDialog.h"
#include "platform/KVPathNames.h"
#include "support/KVTestUtils.h"
#include "support/client/RecordedAlerts.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PullDialogTestFile
{

namespace
{
    /** The project service, database and folder chooser as the test sets them up. */
    struct FakeServices : public PullDialog::Services
    {
        juce::File defaultPullFolder() override { return root; }
        std::optional<KorvanthellProject> findProject (int id) override
        {
            // Needs both a project set by the test and id 7; otherwise the dialog must name the
            // folder from the revision's comment.
            if (! project.has_value() || id != 7)
                return std::nullopt;
            return project;
        }
        juce::String softwareName (int) override                  { return software; }
        // Compares path text exactly, so a test that marks a folder as occupied has to add the
        // same full path name the dialog will ask about.
        bool isFreePath (const juce::String& folder) override      { checked.add (folder); return ! occupied.contains (folder); }
        // An empty file stands for a chooser closed without a choice; the count shows that it was
        // opened.
        juce::File chooseFolder (const juce::File&) override       { ++choosers; return {}; }
        ProjectPushPullTask* startPull (GenericProject&, const juce::String& folder, PullDialog::Attachment*) override
        {
            pulls.add (folder);
            return reinterpret_cast<ProjectPushPullTask*> (&pulls);   // a token: never used as a task
        }
        void startPush (GenericProject& revision) override          { pushes.add (revision.getComment() + "|" + revision.getTitle()); }

        juce::File root { "/home/mia/Korvanthell/Projects" };
        std::optional<KorvanthellProject> project;
        juce::String software { "Ableton Live" };
        juce::StringArray occupied, checked, pulls, pushes;
        int choosers = 0;
    };

    /** Answers the dialog's questions with the button given. */
    struct AnsweringAlerts : public kvtest::RecordedAlerts
    {
        // Returns the index of the button in the list given: 0 for the first, 1 for the second.
        // The whole question is kept as "title|text|buttons" so one comparison covers its wording
        // too.
        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String& text, const juce::StringArray& buttons) override
        {
            asked.add (title + "|" + text + "|" + buttons.joinIntoString ("/"));
            return answer;
        }
        int answer = -1;
        juce::StringArray asked;
    };

    struct PullDialogTest : public ::testing::Test
    {
        // The services are held by the class, not by one dialog, so they are set before a dialog
        // exists and taken back in TearDown, while the fake is still alive.
        void SetUp() override    { PullDialog::useServices (&fake); }
        void TearDown() override { PullDialog::useServices (nullptr); }

        GenericProject revision (int projectId, int branchId, const juce::String& comment)
        {
            GenericProject r (juce::File(), projectId, 11, 3, branchId, "hash");
            r.setComment (comment);
            return r;
        }

        KorvanthellProject projectWithBranch (const juce::String& name, const juce::String& branch)
        {
            // The project has id 7 and a single branch with id 5, so revision (7, 5, ...) finds
            // its branch and revision (7, 6, ...) does not.
            KorvanthellProject p (7, name);
            p.getBranches().push_back (KVBranch (5, branch));
            return p;
        }

        FakeServices fake;
        AnsweringAlerts alerts;
    };
}

TEST_F (PullDialogTest, ProposedFolderIsMadeOfTheProjectBranchAndProgram)
{
    fake.project = projectWithBranch ("Night Drive", "mix");
    // Project, branch and program each give one level. Branch 6 is unknown, so its level drops
    // out; project 8 is unknown, so the comment "rough cut" takes the project's place and there is
    // no branch level.
    EXPECT_EQ (PullDialog::proposedFolder (revision (7, 5, "first"), fake), fake.root.getChildFile ("Night Drive/mix/Ableton Live"));
    EXPECT_EQ (PullDialog::proposedFolder (revision (7, 6, "first"), fake), fake.root.getChildFile ("Night Drive/Ableton Live"));
    EXPECT_EQ (PullDialog::proposedFolder (revision (8, 5, "rough cut"), fake), fake.root.getChildFile ("rough cut/Ableton Live"));

    // Without a program name the last level drops out as well.
    fake.software = {};
    EXPECT_EQ (PullDialog::proposedFolder (revision (8, 5, "rough cut"), fake), fake.root.getChildFile ("rough cut"));
}

TEST_F (PullDialogTest, ServerNamesNeverLeadOutOfThePullFolder)
{
    struct Case { const char* project; const char* branch; const char* software; };
    const Case cases[] = {
        { "../../etc", "..", "a/b" },
        { "..", ".", "/" },
        { "~root", "x\\y", "\x01" },
        { "/etc/passwd", "", "../.." },
    };

    for (const auto& c : cases)
    {
        fake.project = projectWithBranch (c.project, c.branch);
        fake.software = c.software;
        const auto folder = PullDialog::proposedFolder (revision (7, 5, "x"), fake);
        // The root itself is allowed, because names that leave nothing usable may add no level at
        // all.
        EXPECT_TRUE (folder == fake.root || folder.isAChildOf (fake.root)) << folder.getFullPathName();
        if (folder != fake.root)
            for (const auto& part : juce::StringArray::fromTokens (folder.getRelativePathFrom (fake.root), "/", {}))
                EXPECT_TRUE (isSinglePathComponent (part)) << folder.getFullPathName();
    }

    fake.project.reset();
    fake.software = "Live";
    // The slashes of a comment become underscores, so "../../../tmp" stays one folder name,
    // ".._.._.._tmp", below the root.
    EXPECT_EQ (PullDialog::proposedFolder (revision (8, 5, "../../../tmp"), fake), fake.root.getChildFile (".._.._.._tmp/Live"));
}

TEST_F (PullDialogTest, NextWithAFreeFolderStartsExactlyOnePull)
{
    fake.project = projectWithBranch ("Night Drive", "mix");
    auto rev = revision (7, 5, "x");
    PullDialog::Attachment attachment;
    PullDialog dialog (rev, false, &attachment);
    dialog.setSize (600, 140);

    // At 600 by 140 the chooser keeps 20 pixels on both sides (600 - 40 = 560), and the button
    // ends 10 pixels from the right and bottom edges.
    EXPECT_EQ (dialog.getFolderChooser()->getBounds(), juce::Rectangle<int> (20, 20, 560, 30));
    EXPECT_EQ (dialog.getNextButton().getBounds(), juce::Rectangle<int> (540, 100, 50, 30));

    dialog.buttonClicked (&dialog.getNextButton());
    ASSERT_EQ (fake.pulls.size(), 1);
    EXPECT_EQ (fake.pulls[0], fake.root.getChildFile ("Night Drive/mix/Ableton Live").getFullPathName());
    // The fake ignores the attachment it is given, so the task can only be there because the
    // dialog stored what startPull returned.
    EXPECT_NE (attachment.pullTask, nullptr);
    EXPECT_TRUE (alerts.asked.isEmpty());
}

TEST_F (PullDialogTest, AnOccupiedFolderAsksBeforeItIsOverwritten)
{
    fake.project.reset();
    auto rev = revision (8, 5, "take");
    // Computed by the same function the dialog uses, so the path marked as occupied matches the
    // one it proposes.
    fake.occupied.add (PullDialog::proposedFolder (rev, fake).getFullPathName());

    {
        alerts.answer = 1;   // "Choose another folder"
        PullDialog dialog (rev, false, nullptr);
        dialog.buttonClicked (&dialog.getNextButton());
        // The chooser came back empty, so no folder has been agreed on and nothing may be
        // overwritten.
        EXPECT_EQ (fake.pulls.size(), 0);
        EXPECT_EQ (fake.choosers, 1);
        EXPECT_FALSE (dialog.isPathAccepted());
        ASSERT_EQ (alerts.asked.size(), 1);
        EXPECT_EQ (alerts.asked[0], "Warning|This folder contains files from other revision, if you user this directory for pull "
                                    "this will delete current files. You can choose an option to select another directory|"
                                    "Override existing revision/Choose another folder");
    }

    alerts.answer = 0;   // "Override existing revision"
    PullDialog dialog (rev, false, nullptr);
    dialog.buttonClicked (&dialog.getNextButton());
    // The first dialog started no pull, so this single entry belongs to the second one.
    EXPECT_EQ (fake.pulls.size(), 1);
}

TEST_F (PullDialogTest, PushNeedsAComment)
{
    auto rev = revision (7, 5, {});
    PullDialog dialog (rev, true, nullptr);
    dialog.setSize (600, 200);
    EXPECT_EQ (dialog.getCommentEditor()->getY(), 45);
    EXPECT_EQ (dialog.getTitleEditor()->getY(), 97);
    EXPECT_EQ (dialog.getNextButton().getPosition(), juce::Point<int> (540, 160));

    dialog.buttonClicked (&dialog.getNextButton());
    EXPECT_TRUE (fake.pushes.isEmpty());
    EXPECT_EQ (alerts.all().joinIntoString (";"), "Error|You cannot push a revision without a comment");

    // The refused push leaves the dialog usable: the same one accepts the click once a comment is
    // typed. The part after the bar is the title, still empty.
    dialog.getCommentEditor()->setText ("new drums");
    dialog.buttonClicked (&dialog.getNextButton());
    EXPECT_EQ (fake.pushes.joinIntoString (";"), "new drums|");
}

} // namespace PullDialogTestFile
