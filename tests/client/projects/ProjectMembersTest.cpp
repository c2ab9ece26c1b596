/*
 * Checks the project manager's calls for member roles, branch access, pull requests and project
 * deletion: what they send to the server and what the caller gets back. The fixture holds a
 * session with a fake service that records requests, and a fake of the members' state built on
 * that same service. A test makes a call, then looks at the recorded requests, the state the fake
 * now holds, the text printed or the broadcasts heard. Replies set on the fakes stay in force for
 * later calls, so the order of steps within a test matters.
 */
#include "ProjectSession.h"

#include "client/model/IUserDataManager.h"
#include "client/net/Web.h"
#include "support/client/FakeMembers.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectMembersTestFile
{

namespace
{
    struct Members : public ::testing::Test
    {
        static ProjectManager* service() { return kvtest::ProjectSession::service(); }

        // Returned by value, so a list taken before further calls does not grow with them.
        std::vector<FakeRequest> requests (const std::string& method, const std::string& path) const
        {
            return s.client.service.requestsTo (method, path);
        }

        // manageRightsOnBranch takes a branch object where the add and delete calls take plain
        // ids. The constructor gets no project id, so it is set separately; the request path needs
        // both, as in /api/projects/3/branches/5/access.
        static KVBranch branch (int projectId, int branchId)
        {
            KVBranch b (branchId, "main");
            b.setProjectID (projectId);
            return b;
        }

        // Must stay declared before members, which is built from this session's service: fields
        // are initialised in the order of declaration and destroyed in reverse.
        kvtest::ProjectSession s;
        FakeMembers members { s.client.service };
    };

    /** What a call printed on the standard output. */
    template <typename Call>
    std::string printedBy (Call&& call)
    {
        ::testing::internal::CaptureStdout();
        // Must return normally and must not use printedBy itself: a throw would leave the capture
        // open, and googletest aborts when a second capture of the output starts.
        call();
        return ::testing::internal::GetCapturedStdout();
    }
}

TEST_F (Members, OnlyTheThreeRolesAreSentLowerCased)
{
    // A null in sent marks a role that must be refused without a request. The one with quotes
    // would, if pasted into the body as it is, close the string early and add an "admin" key; "
    // editor" shows that blanks are not trimmed.
    const struct { const char* role; const char* sent; } cases[] = {
        { "Viewer", "viewer" },
        { "EDITOR", "editor" },
        { "collaborator", "collaborator" },
        { "owner", nullptr },
        { "", nullptr },
        { "viewer\", \"admin\": \"1", nullptr },
        { " editor", nullptr },
    };

    for (const auto& c : cases)
    {
        // Without this the requests of earlier cases would still be counted: a later accepted role
        // could find more than one, and a refused role would not find the record empty.
        s.client.service.clearRequests();
        const bool done = service()->manageRightsOnProject (42, 3, c.role);
        const auto sent = requests ("PUT", "/api/projects/3/members/42/type");

        if (c.sent == nullptr)
        {
            EXPECT_FALSE (done) << c.role;
            // Looks at all recorded requests, not just the PUT, so a refused role may not cause
            // traffic to another path either.
            EXPECT_TRUE (s.client.service.requests().empty()) << c.role;
            // The checks below append c.sent to a std::string, which is undefined for a null
            // pointer.
            continue;
        }

        EXPECT_TRUE (done) << c.role;
        ASSERT_EQ (sent.size(), 1u) << c.role;
        EXPECT_EQ (sent[0].body, std::string ("{\"type\" : \"") + c.sent + "\" }");
        // The fake takes the project first and the user second, the reverse of
        // manageRightsOnProject (42, 3, ...).
        EXPECT_EQ (members.roleOf (3, 42), c.sent);
    }
}

TEST_F (Members, ARoleErrorIsPrintedAndOnlySuccessCounts)
{
    members.setRoleReply ("fail", "x");
    // Starts as the opposite of the expected result, so the false checked below must come from the
    // call. The later steps work alike, each expecting the reverse of what the step before left.
    bool done = true;
    EXPECT_EQ (printedBy ([&] { done = service()->manageRightsOnProject (42, 3, "editor"); }),
               " ProjectManager::manageRightsOnProject returned error : x.\n");
    EXPECT_FALSE (done);

    members.setRoleReply ("success", "");
    EXPECT_EQ (printedBy ([&] { done = service()->manageRightsOnProject (42, 3, "editor"); }), "");
    EXPECT_TRUE (done);

    // Refused by the transport: false, and nothing printed.
    s.client.service.on ("PUT", R"(/api/projects/(\d+)/members/(\d+)/type)", FakeReply::withStatus (500));
    EXPECT_EQ (printedBy ([&] { done = service()->manageRightsOnProject (42, 3, "editor"); }), "");
    EXPECT_FALSE (done);
}

TEST_F (Members, BranchAccessRequestsAreExactAndNoAccessIsNeverSentAsRead)
{
    // Adding: write as 2, read as 1; no access (or any other level) is refused unsent.
    EXPECT_TRUE (service()->addRightsOnBranch (3, 5, 42, IProjectManager::writeAccess));
    EXPECT_TRUE (service()->addRightsOnBranch (3, 5, 43, IProjectManager::readAccess));
    EXPECT_FALSE (service()->addRightsOnBranch (3, 5, 44, IProjectManager::noAccess));
    EXPECT_FALSE (service()->addRightsOnBranch (3, 5, 44, (IProjectManager::AccessRights) 7));

    const auto added = requests ("PUT", "/api/projects/3/branches/5/access");
    // Four calls but two requests: the refused ones for user 44 would have gone to this same path.
    ASSERT_EQ (added.size(), 2u);
    EXPECT_EQ (added[0].body, R"({"user_id": 42, "access": 2 })");
    EXPECT_EQ (added[1].body, R"({"user_id": 43, "access": 1 })");
    EXPECT_EQ (members.accessOf (3, 5, 44), "");

    // Changing: a letter, n for no access.
    service()->manageRightsOnBranch (42, branch (3, 5), IProjectManager::readAccess);
    // The request carries the letter "r", yet the fake then holds "1", the level that adding read
    // access sends; "w" likewise becomes "2", while "n" is held as it is.
    EXPECT_EQ (members.accessOf (3, 5, 42), "1");
    service()->manageRightsOnBranch (43, branch (3, 5), IProjectManager::writeAccess);
    EXPECT_EQ (members.accessOf (3, 5, 43), "2");
    service()->manageRightsOnBranch (43, branch (3, 5), IProjectManager::noAccess);
    EXPECT_EQ (members.accessOf (3, 5, 43), "n");

    // Adding, changing and removing share one path, so the method alone tells them apart.
    const auto changed = requests ("POST", "/api/projects/3/branches/5/access");
    ASSERT_EQ (changed.size(), 3u);
    EXPECT_EQ (changed[0].body, R"({"user_id": 42, "access": "r" })");
    EXPECT_EQ (changed[1].body, R"({"user_id": 43, "access": "w" })");
    EXPECT_EQ (changed[2].body, R"({"user_id": 43, "access": "n" })");

    // Removing.
    EXPECT_TRUE (service()->deleteRightsOnBranch (3, 5, 42));
    const auto removed = requests ("DELETE", "/api/projects/3/branches/5/access");
    ASSERT_EQ (removed.size(), 1u);
    EXPECT_EQ (removed[0].body, R"({"user_id": 42})");
    // Empty text means the user has no entry at all, unlike "n", which is an entry without access.
    EXPECT_EQ (members.accessOf (3, 5, 42), "");
}

TEST_F (Members, TheAccessListMapsLevelsAndLeavesFailuresToTheCaller)
{
    // The arguments are project, branch, id of the entry, user and level.
    members.addAccess (3, 5, 71, 42, "2");
    members.addAccess (3, 5, 72, 43, "1");
    members.addAccess (3, 5, 73, 44, "0");
    members.addAccess (3, 5, 74, 45, "w");

    const auto rights = service()->getUsersRightsOfBranch (3, 5);
    ASSERT_EQ (rights.size(), 4u);
    // Levels other than "2" and "1" become empty text, even the letter "w" that a change request
    // uses; their entries stay in the list.
    const char* expected[] = { "write", "read", "", "" };
    for (size_t i = 0; i < rights.size(); ++i)
    {
        EXPECT_EQ (rights[i].id, 71 + (int) i);
        EXPECT_EQ (rights[i].user, IUserDataManager::getManager()->AccessUserById (42 + (int) i));
        EXPECT_EQ (rights[i].access, expected[i]);
    }

    // A reply that is no list is a failure of the call, as a refused status is.
    s.client.service.on ("GET", R"(/api/projects/3/branches/5/access)", FakeReply::json (R"({"error": "busy"})"));
    EXPECT_THROW (service()->getUsersRightsOfBranch (3, 5), WEB::Exception);

    s.client.service.on ("GET", R"(/api/projects/3/branches/5/access)", FakeReply::withStatus (403));
    EXPECT_THROW (service()->getUsersRightsOfBranch (3, 5), WEB::Exception);

    // The whole text has to match: " 2" is not read as 2.
    for (const auto& [level, text] : { std::pair<const char*, const char*> { "2", "write" }, { "1", "read" },
                                       { "0", "" }, { "3", "" }, { "", "" }, { " 2", "" } })
        EXPECT_EQ (getAccess (level), text) << level;
}

TEST_F (Members, APullRequestNamesTheContributorAndPrintsAnError)
{
    EXPECT_TRUE (service()->sendPullRequest (3, 5, 42));
    const auto sent = requests ("POST", "/api/projects/3/branches/5/pull-request");
    ASSERT_EQ (sent.size(), 1u);
    // Form text, not JSON as in the role and access requests.
    EXPECT_EQ (sent[0].body, "user_id=42");

    members.failWith ("Not a contributor");
    bool done = true;
    EXPECT_EQ (printedBy ([&] { done = service()->sendPullRequest (3, 5, 43); }),
               " ProjectManager::sendPullRequest returned error : Not a contributor.\n");
    EXPECT_FALSE (done);
}

TEST_F (Members, DeletingAProjectTakesItOutOfTheListAndTellsTheViews)
{
    KorvanthellProject first (3, "Night Drive"), second (4, "Morning");
    service()->addNewProjectToList (first);
    service()->addNewProjectToList (second);
    // Taken before the deletion, to check further down that a project a caller still holds can be
    // read after the list has dropped it.
    const auto held = service()->getProjectByID (3);

    EXPECT_TRUE (service()->deleteProject (3, true));
    EXPECT_EQ (requests ("DELETE", "/api/projects/3").size(), 1u);
    EXPECT_EQ (service()->getProjectByID (3), nullptr);
    ASSERT_EQ (service()->accessProjectList().size(), 1u);
    EXPECT_EQ (held->getTitle(), "Night Drive");
    EXPECT_TRUE (s.waitFor ("ProjectUpdateFinished"));
    EXPECT_LT (s.broadcasts.heard.indexOf ("ProjectDeleted"), s.broadcasts.heard.indexOf ("ProjectUpdateFinished"));

    // Gone on the server but not in the list: true, and nothing to tell.
    s.broadcasts.heard.clear();
    EXPECT_TRUE (service()->deleteProject (99, true));
    // With false as second argument ProjectDeleted is still broadcast, but no
    // ProjectUpdateFinished follows, as it did for project 3.
    EXPECT_TRUE (service()->deleteProject (4, false));
    EXPECT_TRUE (s.waitFor ("ProjectDeleted"));
    // Gives surplus broadcasts time to arrive; otherwise the count of one and the missing
    // ProjectUpdateFinished could pass too early.
    kvtest::pumpFor (50);
    int deletions = 0;
    for (const auto& message : s.broadcasts.heard)
        deletions += message == "ProjectDeleted" ? 1 : 0;
    EXPECT_EQ (deletions, 1);
    EXPECT_FALSE (s.broadcasts.contains ("ProjectUpdateFinished"));
    EXPECT_TRUE (service()->accessProjectList().empty());

    // Refused: the list stays and the server's reason is printed.
    KorvanthellProject third (5, "Evening");
    service()->addNewProjectToList (third);
    members.failWith ("Not the owner");
    bool done = true;
    EXPECT_EQ (printedBy ([&] { done = service()->deleteProject (5, true); }),
               "ProjectManager::deleteProject returned error : Not the owner\n");
    EXPECT_FALSE (done);
    EXPECT_NE (service()->getProjectByID (5), nullptr);
}

TEST_F (Members, BranchAccessFailuresArePrintedUnderTheirNames)
{
    members.failWith ("No right");
    // A failing check inside the call prints to the captured output, so the comparison of the text
    // would then fail as well.
    EXPECT_EQ (printedBy ([&] { EXPECT_FALSE (service()->addRightsOnBranch (3, 5, 42, IProjectManager::readAccess)); }),
               "ProjectManager::addRightsOnBranch returned error : No right\n");
    EXPECT_EQ (printedBy ([&] { EXPECT_FALSE (service()->deleteRightsOnBranch (3, 5, 42)); }),
               "ProjectManager::deleteRightsOnBranch returned error : No right\n");
    EXPECT_EQ (printedBy ([&] { service()->manageRightsOnBranch (42, branch (3, 5), IProjectManager::writeAccess); }),
               "ProjectManager::manageRightsOnBranch returned error : No right\n");

    // A reply that is no JSON counts as failed, with an empty reason.
    s.client.service.on ("*", R"(/api/projects/3/branches/5/access)", FakeReply::text ("<html>oops</html>"));
    EXPECT_EQ (printedBy ([&] { EXPECT_FALSE (service()->deleteRightsOnBranch (3, 5, 42)); }),
               "ProjectManager::deleteRightsOnBranch returned error : \n");
}

} // namespace ProjectMembersTestFile
