/*
 * Tests a row showing a project invitation, received or sent, against a fake service. The fixture
 * registers list hooks that log the id of each invitation a row takes out of its list or puts
 * back. Tests first have the project service fetch invitations, then look one up by id, hand it to
 * a row and click the row's buttons by name. What the hooks logged is then compared with what the
 * service still holds.
 */
#include "ProjectViewsFixture.h"

#include "client/model/records/KVInvite.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InvitationRowTestFile
{

namespace
{
    struct InvitationRow : public kvtest::ProjectViews
    {
        InvitationRow()
        {
            // The hooks are set on the class, not on one row, so they must be in place before a
            // button is clicked. Both capture this fixture.
            KVSentReceivedRowComponent::setListHooks (
                [this] (juce::ListBox& box, const IProjectManager::InvitePtr& invite)
                {
                    EXPECT_EQ (&box, &list);
                    removed.add (juce::String (invite->GetID()));
                },
                [this] (juce::ListBox& box, const IProjectManager::InvitePtr& invite)
                {
                    EXPECT_EQ (&box, &list);
                    restored.add (juce::String (invite->GetID()));
                });
        }

        ~InvitationRow() override
        {
            // Cleared because the hooks hold a pointer to this fixture, which a later call would
            // find destroyed.
            KVSentReceivedRowComponent::setListHooks (nullptr, nullptr);
        }

        // Finds only what the service has already fetched, so getInvites() must run first; an
        // unknown id gives null.
        IProjectManager::InvitePtr invite (int id)
        {
            for (const auto& candidate : kvtest::ProjectSession::service()->accessInvites())
                if (candidate->GetID() == id)
                    return candidate;
            return nullptr;
        }

        juce::Button* button (KVSentReceivedRowComponent& row, const juce::String& name)
        {
            for (auto* b : row.getButtonsGroup().getButtons())
                if (b->getName() == name)
                    return b;
            return nullptr;
        }

        juce::ListBox list;
        juce::StringArray removed, restored;
    };
}

TEST_F (InvitationRow, AcceptAndDeclineAnswerOnAJoinedWorkerAndRestoreTheRowOnFailure)
{
    members.addInvitation (21, 7, 5, 1);
    members.addInvitation (22, 7, 5, 1);
    ASSERT_TRUE (kvtest::ProjectSession::service()->getInvites());

    KVSentReceivedRowComponent row (&list, KVSentReceivedRowComponent::Horizontal, true);
    row.setSize (500, 64);
    row.addButton ("receivedAcceptImageButton", 20, 20, juce::Image (juce::Image::ARGB, 20, 20, true));
    row.addButton ("receivedDeclineImageButton", 20, 20, juce::Image (juce::Image::ARGB, 20, 20, true));
    row.addButton ("receivedHideImageButton", 20, 20, juce::Image (juce::Image::ARGB, 20, 20, true));
    row.setInvite (invite (21));

    EXPECT_EQ (row.getTitleText(), "Song  ");
    EXPECT_EQ (row.getPartyCaption(), "By:");
    EXPECT_FALSE (row.getStatusIcon().isValid());

    // Accepted: out of the list at once, and out of the server's list once it answered.
    button (row, "receivedAcceptImageButton")->triggerClick();
    // triggerClick() only posts the click, so messages must be pumped before the hook can run.
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return removed.size() == 1; }));
    // The row leaves the list before the server answers, so the server's list is read only after
    // this wait.
    EXPECT_TRUE (s.waitFor ("AcceptInvite"));
    EXPECT_EQ (members.invitationIds(), (std::vector<long long> { 22 }));
    EXPECT_TRUE (restored.isEmpty());

    // The server does not take the answer: the row comes back.
    s.client.service.on ("DELETE", R"(/api/projects/(\d+)/invitations/(\d+))", FakeReply::json (R"({"success": false})"));
    row.setInvite (invite (22));
    button (row, "receivedDeclineImageButton")->triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return restored.size() == 1; }, 10000));
    // Invitation 22 is in both logs: it was removed on the click, then restored when the answer
    // was refused.
    EXPECT_EQ (removed, (juce::StringArray { "21", "22" }));
    EXPECT_EQ (restored, (juce::StringArray { "22" }));
    EXPECT_NE (invite (22), nullptr);

    // Hide does nothing.
    button (row, "receivedHideImageButton")->triggerClick();
    // With no event to wait for, this gives the posted click time to run; the count then stays at
    // the two earlier removals.
    kvtest::pumpFor (50);
    EXPECT_EQ (removed.size(), 2);
}

TEST_F (InvitationRow, ASentInvitationShowsItsStatus)
{
    s.client.service.on ("GET", "/api/invitations", FakeReply::json (
        R"([{"id": "31", "job_id": 7, "from_user": 1, "to_user": 5, "status": 1, "message": "m", "name": "Night Drive"}])"));
    ASSERT_TRUE (kvtest::ProjectSession::service()->getInvites());

    // No list box is passed and no button is clicked, so the hooks, which expect the fixture's
    // list, stay out of this test.
    KVSentReceivedRowComponent row (nullptr, KVSentReceivedRowComponent::Horizontal, false);
    row.setSize (500, 64);
    row.setInvite (invite (31));
    EXPECT_EQ (row.getPartyCaption(), "Sent to:");
    EXPECT_TRUE (row.getStatusIcon().isValid());
    EXPECT_EQ (row.getTitleLabel().getX(), 20);   // no project picture
}

} // namespace InvitationRowTestFile
