#include "ProjectSession.h"

#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "support/client/FakeMembers.h"

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectInvitationsTestFile
{

namespace
{
    struct Invitations : public ::testing::Test
    {
        static ProjectManager* service() { return kvtest::ProjectSession::service(); }

        static std::vector<int> ids()
        {
            std::vector<int> found;
            for (const auto& invite : service()->accessInvites())
                found.push_back (invite->GetID());
            return found;
        }

        static IProjectManager::InvitePtr invite (int id)
        {
            for (const auto& i : service()->accessInvites())
                if (i->GetID() == id)
                    return i;
            return nullptr;
        }

        int heard (const juce::String& message) const
        {
            int n = 0;
            for (const auto& m : s.broadcasts.heard)
                n += m == message ? 1 : 0;
            return n;
        }

        /** A user record as the contact picker hands it over. */
        KVUser* user (long long id)
        {
            const auto json = FakeUsers::userJson (id, "user" + std::to_string (id));
            people.push_back (std::make_unique<KVUser> (juce::JSON::parse (juce::String (json))));
            return people.back().get();
        }

        std::vector<std::unique_ptr<KVUser>> people;

        kvtest::ProjectSession s;
        FakeMembers members { s.client.service };
    };
}

TEST_F (Invitations, RefreshFollowsTheServerAndSkipsAnUnchangedReply)
{
    members.addInvitation (11, 3, 2, 1);
    members.addInvitation (12, 3, 2, 1);
    members.addInvitation (13, 4, 1, 5);
    members.addInvitation (14, 4, 1, 6);

    EXPECT_TRUE (service()->getInvites());
    EXPECT_EQ (ids(), (std::vector<int> { 11, 12, 13, 14 }));
    EXPECT_FALSE (invite (11)->GetIsSent());
    EXPECT_TRUE (invite (13)->GetIsSent());
    EXPECT_EQ (invite (13)->GetProjectID(), 4);

    // The same reply again changes nothing.
    EXPECT_FALSE (service()->getInvites());
    EXPECT_EQ (ids(), (std::vector<int> { 11, 12, 13, 14 }));

    // Two adjacent ones go in one refresh and a new one comes; a record a view holds stays
    // valid after it left the list.
    const auto held = invite (12);
    members.removeInvitation (12);
    members.removeInvitation (13);
    members.addInvitation (15, 5, 2, 1, "Second song");
    EXPECT_TRUE (service()->getInvites());
    EXPECT_EQ (ids(), (std::vector<int> { 11, 14, 15 }));
    EXPECT_EQ (invite (15)->message, "Second song");
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->GetID(), 12);

    // An empty list is a list: every invitation went.
    members.removeInvitation (11);
    members.removeInvitation (14);
    members.removeInvitation (15);
    EXPECT_TRUE (service()->getInvites());
    EXPECT_TRUE (ids().empty());
}

TEST_F (Invitations, AReplyThatIsNoListKeepsTheKnownInvitations)
{
    members.addInvitation (11, 3, 2, 1);
    members.addInvitation (12, 3, 2, 1);
    ASSERT_TRUE (service()->getInvites());

    for (const char* reply : { R"({"error": "Service busy"})", "null", "<html>maintenance</html>", R"("[]")" })
    {
        members.setInvitationsReply (reply);
        EXPECT_FALSE (service()->getInvites()) << reply;
        EXPECT_EQ (ids(), (std::vector<int> { 11, 12 })) << reply;
    }

    members.setInvitationsReply ({});
    s.client.service.on ("GET", "/api/invitations", FakeReply::json (R"({"error": "down"})", 503));
    EXPECT_FALSE (service()->getInvites());
    EXPECT_EQ (ids(), (std::vector<int> { 11, 12 }));
}

TEST_F (Invitations, SendingPostsOneEscapedFormAndListsTheNewInvitationsOnce)
{
    KorvanthellProject project (31, "Night Drive");
    project.setThumbnailURL ("https://pictures.example/night-drive.png");
    const std::vector<KVUser*> users { user (5), user (9), user (12) };

    const juce::String message (juce::CharPointer_UTF8 ("Hi & welcome=yes, Zo\xc3\xab"));
    const auto before = juce::Time::getCurrentTime();
    const auto sent = service()->inviteUserToProject (users, project, message, "editor&admin=1");
    ASSERT_TRUE (sent.has_value());
    ASSERT_EQ (sent->size(), 3u);

    const auto posts = s.client.service.requestsTo ("POST", "/api/projects/31/invitations");
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].body, "message=Hi%20%26%20welcome%3Dyes%2C%20Zo%C3%AB&applicants[0]=5&applicants[1]=9"
                              "&applicants[2]=12&type=editor%26admin%3D1");
    EXPECT_FALSE (posts[0].header ("Authorization").empty());

    // The role is one value: "&admin=1" added no field of its own.
    const auto form = members.sentForms().at (0);
    EXPECT_EQ (form.count ("admin"), 0u);
    EXPECT_EQ (form.find ("type")->second, "editor&admin=1");
    EXPECT_EQ (form.find ("message")->second, "Hi & welcome=yes, Zo\xc3\xab");

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& invite = (*sent)[i];
        EXPECT_TRUE (invite.GetIsSent());
        EXPECT_EQ (invite.GetRecepientID(), (int) users[i]->GetId());
        EXPECT_EQ (invite.GetProjectID(), 31);
        EXPECT_EQ (invite.GetSenderID(), 1);
        EXPECT_EQ (invite.message, message);
        // Shown as sent now, with the project's picture, until the service's list comes.
        EXPECT_GE (invite.date.toMilliseconds(), before.toMilliseconds() - 1000);
        EXPECT_EQ (invite.picture.getThumbnailURL(), project.getThumbnailURL());
    }

    // In the list before the next refresh, and not again after it.
    EXPECT_EQ (ids(), (std::vector<int> { 900, 901, 902 }));
    members.addInvitation (900, 31, 1, 5);
    members.addInvitation (901, 31, 1, 9);
    members.addInvitation (902, 31, 1, 12);
    EXPECT_FALSE (service()->getInvites());
    EXPECT_EQ (ids(), (std::vector<int> { 900, 901, 902 }));
}

TEST_F (Invitations, ARefusalShowsTheServersReasonAndAFailedRequestGivesNone)
{
    KorvanthellProject project (31, "Night Drive");

    members.setInviteError ("Your plan allows no more collaborators");
    EXPECT_FALSE (service()->inviteUserToProject ({ user (5) }, project, "hi", "viewer").has_value());
    EXPECT_EQ (s.alerts.getShown(), juce::StringArray ("Can't invite users: Your plan allows no more collaborators"));
    EXPECT_TRUE (ids().empty());

    s.client.service.on ("POST", R"(/api/projects/(\d+)/invitations)", FakeReply::withStatus (500));
    const auto none = service()->inviteUserToProject ({ user (5) }, project, "hi", "viewer");
    ASSERT_TRUE (none.has_value());
    EXPECT_TRUE (none->empty());
    EXPECT_EQ (s.alerts.getShown().size(), 1);
    EXPECT_TRUE (ids().empty());
}

TEST_F (Invitations, AcceptingAndDecliningAnswerTheServerAndLeaveTheList)
{
    members.addInvitation (21, 3, 2, 1);
    members.addInvitation (22, 4, 2, 1);
    members.addInvitation (23, 4, 2, 1);
    ASSERT_TRUE (service()->getInvites());

    const auto accepted = invite (21);
    service()->acceptInvite (accepted);
    EXPECT_EQ (s.client.service.requestsTo ("POST", "/api/projects/3/invitations/21").size(), 1u);
    EXPECT_EQ (ids(), (std::vector<int> { 22, 23 }));
    EXPECT_EQ (accepted->GetID(), 21);
    EXPECT_TRUE (s.waitFor ("AcceptInvite"));
    EXPECT_EQ (heard ("INVITES_UPDATE_VIEW"), 1);

    service()->rejectInvite (invite (22));
    EXPECT_EQ (s.client.service.requestsTo ("DELETE", "/api/projects/4/invitations/22").size(), 1u);
    EXPECT_EQ (ids(), (std::vector<int> { 23 }));
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return heard ("INVITES_UPDATE_VIEW") == 2; }));
    EXPECT_EQ (members.invitationIds(), (std::vector<long long> { 23 }));

    // Nothing to answer, or the server unreachable: nothing changes and nothing is told.
    service()->acceptInvite (nullptr);
    service()->rejectInvite (nullptr);
    s.client.service.on ("*", R"(/api/projects/(\d+)/invitations/(\d+))", FakeReply::withStatus (502));
    service()->acceptInvite (invite (23));
    service()->rejectInvite (invite (23));
    kvtest::pumpFor (50);
    EXPECT_EQ (ids(), (std::vector<int> { 23 }));
    EXPECT_EQ (heard ("INVITES_UPDATE_VIEW"), 2);
    EXPECT_EQ (heard ("AcceptInvite"), 1);

    // Removing takes the record out here only; its holder keeps it.
    const auto removed = invite (23);
    service()->removeInvite (removed);
    EXPECT_TRUE (ids().empty());
    EXPECT_EQ (removed->GetID(), 23);
}

TEST_F (Invitations, ARefreshThreadAndTheViewsShareTheListSafely)
{
    for (int id = 1; id <= 20; ++id)
        members.addInvitation (id, 3, 2, 1);

    std::thread refresher ([&]
    {
        // The server's list changes between refreshes, as invitations come and go.
        for (int round = 0; round < 40; ++round)
        {
            if (round % 2 == 0)
                members.removeInvitation (round / 2 + 1);
            else
                members.addInvitation (100 + round, 3, 2, 1);
            service()->getInvites();
        }
    });

    // The views read the records meanwhile, as the invitations tab does.
    for (int i = 0; i < 400; ++i)
        for (const auto& invite : service()->accessInvites())
            EXPECT_GT (invite->GetID(), 0);

    refresher.join();

    // After the last refresh the list is the server's.
    service()->getInvites();
    std::vector<int> expected;
    for (const auto id : members.invitationIds())
        expected.push_back ((int) id);
    EXPECT_EQ (ids(), expected);
}

} // namespace ProjectInvitationsTestFile
