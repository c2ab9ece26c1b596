/*
 * Checks the dialog that shows who may do what in a project or a branch, and the popup that
 * changes one person's right. The test prepares the fake service's answers, opens a dialog on a
 * copy of project 7 or its branch 70, and waits until the dialog has applied a reload before
 * reading its rows. A choice in the popup goes to the service and leads to another reload, so the
 * waits count reloads from the dialog's creation.
 */
#include "ProjectViewsFixture.h"

#include "client/model/records/KVUser.h"
#include "client/ui/projects/tree/KVProjectManagementComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RightsDialogTestFile
{

namespace
{
    struct RightsDialog : public kvtest::ProjectViews
    {
        void SetUp() override
        {
            // A fatal failure inside loadProjects only leaves that function; the wrapper also ends
            // SetUp, and the test body is then skipped.
            ASSERT_NO_FATAL_FAILURE (loadProjects());
        }

        KorvanthellProject project (int id)
        {
            // Returns a copy, and the dialogs get its address, so the tests keep it in a local
            // declared before the dialog. The id must be one from the loaded list.
            return *ProjectManager::getInstance()->getProjectByID (id);
        }

        KVBranch branch (int id, int projectId)
        {
            return ProjectManager::getInstance()->getBranchById (id, projectId);
        }

        static juce::StringArray rights (const KVProjectManagementComponent& dialog)
        {
            juce::StringArray texts;
            // One "user id=right" text per row, in the order shown, so a comparison checks order
            // and rights together.
            for (const auto& row : dialog.getRows())
                texts.add (juce::String (row.user->GetId()) + "=" + row.right);
            return texts;
        }

        static ::testing::AssertionResult reloaded (const KVProjectManagementComponent& dialog, int times = 1)
        {
            // The count is a running total and not reset by a wait: the first load is 1, the
            // reload after one change is 2, and so on. Waiting for 1 again would succeed at once
            // on old rows.
            if (kvtest::pumpUntil ([&] { return dialog.getUpdatesApplied() >= times; }, 10000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "no reload";
        }

        void contributors (const std::string& json)
        {
            s.projects.setContributors (7, json);
        }
    };

    // The roles come in mixed case on purpose, and user 1 is the owner, who gets no row.
    const std::string team = R"([{"id": 1, "type": "master"}, {"id": 5, "type": "editor"},
                                 {"id": 6, "type": "viewer"}, {"id": 7, "type": "Collaborator"}])";
}

TEST_F (RightsDialog, AProjectWithTheOwnerAloneHasNothingToShow)
{
    contributors (R"([{"id": 1, "type": "Master"}])");
    auto p = project (7);
    KVProjectManagementComponent dialog (&p, nullptr);
    EXPECT_EQ (dialog.getTitle(), "Manage rights");
    ASSERT_TRUE (reloaded (dialog));

    // The owner is left out of the rows, so a list holding only the owner shows the label for an
    // empty list.
    EXPECT_TRUE (dialog.getRows().empty());
    EXPECT_TRUE (dialog.isEmptyLabelShown());
    EXPECT_EQ (dialog.getBounds().getWidth(), 280);
    EXPECT_EQ (dialog.getHeight(), 68);
}

TEST_F (RightsDialog, ProjectRolesAreShownAndAChoiceReloadsEveryOpenDialog)
{
    contributors (team);
    auto p = project (7);
    KVProjectManagementComponent dialog (&p, nullptr), other (&p, nullptr);
    ASSERT_TRUE (reloaded (dialog));
    ASSERT_TRUE (reloaded (other));

    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=Editor", "6=Viewer", "7=Collaborator" }));
    EXPECT_FALSE (dialog.isEmptyLabelShown());
    EXPECT_EQ (dialog.getWidth(), 280);
    EXPECT_EQ (dialog.getHeight(), 134);
    EXPECT_EQ (dialog.getChoices(), (juce::StringArray { "Editor", "Collaborator", "Viewer" }));

    // The tick follows the role whatever its case; choosing it again starts nothing.
    KVProjectManagementPopupListBox sameChoice (dialog, 2);
    // Row 2 is user 7, a Collaborator, which is entry 1 of the choices.
    EXPECT_EQ (sameChoice.getCurrentChoice(), 1);
    sameChoice.choose (1);
    EXPECT_EQ (rights (dialog)[2], "7=Collaborator");

    KVProjectManagementPopupListBox popup (dialog, 0);
    EXPECT_EQ (popup.getCurrentChoice(), 0);
    EXPECT_EQ (popup.getWidth(), 120);
    EXPECT_EQ (popup.getHeight(), 99);

    // Set before the choice, so that the reloads it triggers already read user 5 as a viewer.
    contributors (R"([{"id": 1, "type": "master"}, {"id": 5, "type": "viewer"},
                      {"id": 6, "type": "viewer"}, {"id": 7, "type": "collaborator"}])");
    popup.choose (2);
    // Between the choice and the reload no right is known, so each row shows a question mark, not
    // only the changed one.
    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=?", "6=?", "7=?" }));

    // Both dialogs reload from the server after the change.
    ASSERT_TRUE (reloaded (dialog, 2));
    ASSERT_TRUE (reloaded (other, 2));
    // Asks the fake service what it stored, which shows the choice was sent and not merely
    // displayed.
    EXPECT_EQ (members.roleOf (7, 5), "viewer");
    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=Viewer", "6=Viewer", "7=Collaborator" }));
    EXPECT_EQ (rights (other), rights (dialog));

    dialog.setVisible (true);
    EXPECT_TRUE (kvtest::writeScreenshot (dialog, "RightsDialog").existsAsFile());
}

TEST_F (RightsDialog, BranchAccessIsAddedChangedAndDeleted)
{
    contributors (team);
    members.addAccess (7, 70, 700, 5, "2");
    // The value "0" is one the dialog has no word for, while "2" reads as Write and "1" as Read.
    // User 6 gets no entry and so reads None.
    members.addAccess (7, 70, 701, 7, "0");
    auto b = branch (70, 7);
    KVProjectManagementComponent dialog (nullptr, &b);
    EXPECT_EQ (dialog.getTitle(), "master");
    EXPECT_EQ (dialog.getChoices(), (juce::StringArray { "Write", "Read", "None" }));
    ASSERT_TRUE (reloaded (dialog));

    // The branch's creator (user 1) is left out; an access the server does not know reads
    // "unknown".
    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=Write", "6=None", "7=unknown" }));

    // Choices count from 0: Write, Read, None. User 6 had no access entry, so this one goes out as
    // a PUT.
    KVProjectManagementPopupListBox (dialog, 1).choose (1);   // Read for user 6: a new access
    ASSERT_TRUE (reloaded (dialog, 2));
    EXPECT_EQ (members.accessOf (7, 70, 6), "1");
    EXPECT_EQ (s.client.service.requestsTo ("PUT", "/api/projects/7/branches/70/access").size(), 1u);

    // User 5 already has an entry, so the same choice is sent as a POST.
    KVProjectManagementPopupListBox (dialog, 0).choose (1);   // Read for user 5: a change
    ASSERT_TRUE (reloaded (dialog, 3));
    EXPECT_EQ (members.accessOf (7, 70, 5), "1");
    EXPECT_EQ (s.client.service.requestsTo ("POST", "/api/projects/7/branches/70/access").size(), 1u);

    // None is not stored as a value: the entry is removed, and the service then has an empty
    // access for user 5.
    KVProjectManagementPopupListBox (dialog, 0).choose (2);   // None: deleted
    ASSERT_TRUE (reloaded (dialog, 4));
    EXPECT_EQ (members.accessOf (7, 70, 5), "");
    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=None", "6=Read", "7=unknown" }));
}

TEST_F (RightsDialog, AFailedAccessListShowsNone)
{
    contributors (team);
    members.addAccess (7, 70, 700, 5, "2");
    // User 5 does have access in the fake, but the list request now fails, so the stored value
    // must not show up. The failed load still counts as an applied update.
    s.client.service.on ("GET", R"(/api/projects/(\d+)/branches/(\d+)/access)", FakeReply::withStatus (500));
    auto b = branch (70, 7);
    KVProjectManagementComponent dialog (nullptr, &b);
    ASSERT_TRUE (reloaded (dialog));
    EXPECT_EQ (rights (dialog), (juce::StringArray { "5=None", "6=None", "7=None" }));
}

TEST_F (RightsDialog, ADialogClosedWhileItsWorkerRunsIsLeftAlone)
{
    contributors (team);
    // The slow answer keeps the worker busy past the end of the block below, where the dialog is
    // destroyed.
    s.client.service.on ("GET", R"(/api/projects/(\d+)/contributors)", FakeReply::json (team).after (200));
    auto p = project (7);
    {
        KVProjectManagementComponent dialog (&p, nullptr);
    }
    // The worker ends, finds no dialog and hands nothing over.
    EXPECT_TRUE (s.client.service.waitForRequests (3, 5000));
    // Pumps longer than the reply's delay, so a late message to the destroyed dialog would arrive
    // within this test.
    kvtest::pumpFor (400);
}

} // namespace RightsDialogTestFile
