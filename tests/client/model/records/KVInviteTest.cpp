/*
 * Checks the invitation record in its three ways of being filled: from an element of the
 * invitation list, by an update in place, and from the server's reply to an invitation just sent,
 * together with the project and the message text. Whether an invitation counts as sent depends on
 * its sender being the logged-in user, so the fixture logs in as user 42 before any record is
 * built.
 */
#include "client/model/records/KVInvite.h"
#include "client/model/records/KorvanthellProject.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVInviteTestFile
{

namespace
{
    // Invitations of the logged-in user, whose id is 42.
    struct Invitations : public ::testing::Test
    {
        // A failed login is fatal here, and googletest then skips the test's body instead of
        // comparing ids against no user.
        void SetUp() override { ASSERT_TRUE (session.logIn ("jdoe", 42)); }

        static juce::var parse (const char* json) { return juce::JSON::parse (juce::String::fromUTF8 (json)); }

        kvtest::ClientSession session;
    };
}

// The project's id is read from "job_id" and the recipient's from "to_user".
TEST_F (Invitations, ElementsOfTheInvitationList)
{
    struct Case
    {
        const char* name;
        const char* json;
        int id, sender, recipient, project, status;
        bool sent;
        const char* message;
        const char* projectName;
        juce::int64 dateMillis;
        const char* thumbnail;
    };

    // Dates are whole seconds and become milliseconds: 1450000000 gives 1450000000000. A missing
    // text key reads as one blank and null as an empty text. With no sender the id is 0, which is
    // not 42, so the invitation counts as received.
    const Case cases[] = {
        { "sent by the current user",
          R"({"id":7,"from_user":42,"to_user":9,"job_id":300,"status":1,"message":"Join us","name":"Night Drive",
              "date":1450000000,"thumbnail":"http://pics/nd.png"})",
          7, 42, 9, 300, 1, true, "Join us", "Night Drive", 1450000000000LL, "http://pics/nd.png" },
        { "received, numbers as texts",
          R"({"id":"8","from_user":"9","to_user":"42","job_id":"301","status":"2","date":"1450000001"})",
          8, 9, 42, 301, 2, false, " ", " ", 1450000001000LL, " " },
        { "no keys at all",
          R"({})", 0, 0, 0, 0, 0, false, " ", " ", 0, " " },
        { "nulls read as empty and 0",
          R"({"id":null,"message":null,"name":null,"thumbnail":null,"from_user":null})", 0, 0, 0, 0, 0, false, "", "", 0, "" },
        { "a project id under another name is not the project's",
          R"({"id":3,"project_id":55})", 3, 0, 0, 0, 0, false, " ", " ", 0, " " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto object = parse (c.json);
        const KVInvite invite (object);

        EXPECT_EQ (invite.GetID(), c.id);
        EXPECT_EQ (invite.GetSenderID(), c.sender);
        EXPECT_EQ (invite.GetRecepientID(), c.recipient);
        EXPECT_EQ (invite.GetProjectID(), c.project);
        EXPECT_EQ (invite.GetStatus(), c.status);
        // Both spellings of the getter exist and have to agree.
        EXPECT_EQ (invite.GetIsSent(), c.sent);
        EXPECT_EQ (invite.getIsSent(), c.sent);
        EXPECT_EQ (invite.message, juce::String (c.message));
        EXPECT_EQ (invite.getName(), juce::String (c.projectName));
        EXPECT_EQ (invite.date.toMilliseconds(), c.dateMillis);
        EXPECT_EQ (invite.picture.getThumbnailURL(), juce::String (c.thumbnail));
    }
}

// An update replaces the record rather than merging into it: keys absent from the second object
// fall back to their defaults, so the old message and picture go. The sent flag is worked out
// again too, and turns false as the sender changes from 42 to 5.
TEST_F (Invitations, UpdatingOverwritesEveryField)
{
    auto first = parse (R"({"id":7,"from_user":42,"status":1,"message":"Join us","thumbnail":"http://pics/a.png"})");
    KVInvite invite (first);
    ASSERT_TRUE (invite.GetIsSent());

    auto second = parse (R"({"id":7,"from_user":5,"status":2})");
    invite.updateInfos (second);

    EXPECT_EQ (invite.GetSenderID(), 5);
    EXPECT_FALSE (invite.GetIsSent());
    EXPECT_EQ (invite.GetStatus(), 2);
    EXPECT_EQ (invite.message, " ");
    EXPECT_EQ (invite.picture.getThumbnailURL(), " ");
}

// The reply names the recipient in "user_id", unlike the list. The 77 under "to_user" is there to
// show that this key is not read here.
TEST_F (Invitations, AnInvitationJustSentTakesTheRestFromTheProject)
{
    KorvanthellProject project (300, "Night Drive");
    project.setThumbnailURL ("https://pictures.example/300.png");
    juce::String text ("Come and play bass");
    auto reply = parse (R"({"id":15,"user_id":9,"to_user":77})");

    // Taken before the record is built, so that its date can be held between two readings of the
    // clock.
    const auto before = juce::Time::getCurrentTime().toMilliseconds();
    const KVInvite invite (reply, project, text);

    EXPECT_EQ (invite.GetID(), 15);
    EXPECT_EQ (invite.GetRecepientID(), 9);
    // The reply has no sender; the logged-in user's id fills in, which also makes the invitation a
    // sent one.
    EXPECT_EQ (invite.GetSenderID(), 42);
    EXPECT_EQ (invite.GetProjectID(), 300);
    EXPECT_EQ (invite.getName(), "Night Drive");
    EXPECT_EQ (invite.message, "Come and play bass");
    EXPECT_EQ (invite.GetStatus(), 0);
    EXPECT_TRUE (invite.GetIsSent());
    // Sent now (not on 1 January 1970), in the project's picture.
    EXPECT_GE (invite.date.toMilliseconds(), before);
    EXPECT_LE (invite.date.toMilliseconds(), juce::Time::getCurrentTime().toMilliseconds());
    EXPECT_EQ (invite.picture.getThumbnailURL(), "https://pictures.example/300.png");

    // A reply without ids still gives a record, with both ids 0.
    auto bare = parse ("{}");
    const KVInvite withoutIds (bare, project, text);
    EXPECT_EQ (withoutIds.GetID(), 0);
    EXPECT_EQ (withoutIds.GetRecepientID(), 0);
}

} // namespace KVInviteTestFile
