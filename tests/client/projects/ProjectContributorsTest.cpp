/*
 * Checks how a project gets its contributors: on demand from the server, at most once after a
 * success, and again after each failure. Two routes are driven, the project's own getContributors
 * and the service's updateProjectContributors, and the request count at the fake server tells
 * whether anything was asked. A reply that is no list must leave the known contributors alone,
 * while an empty list replaces them. The worker thread test needs the message loop to run, since
 * the result is stored under its lock.
 */
#include "ProjectSession.h"

#include "client/model/IUserDataManager.h"

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectContributorsTestFile
{

namespace
{
    struct Contributors : public ::testing::Test
    {
        // Looks the user up in the shared manager, so the tests compare pointers: a contributor
        // must be the very record the manager gives for that id.
        static KVUser* user (juce::int64 id) { return IUserDataManager::getManager()->AccessUserById (id); }

        // Counts all matching requests since the session began, so a test that asks repeatedly has
        // to compare with an earlier count.
        size_t asks (int projectId) const
        {
            return s.client.service.requestsTo ("GET", "/api/projects/" + std::to_string (projectId) + "/contributors").size();
        }

        kvtest::ProjectSession s;
    };
}

TEST_F (Contributors, FirstDemandAsksTheServerOnceAndKeepsTheListInOrder)
{
    s.client.users.addUser (5, FakeUsers::userJson (5, "bob"));
    s.client.users.addUser (9, FakeUsers::userJson (9, "eve"));
    // The ids come once as a number and once as a string, and both must resolve. The order 9, 5 is
    // not sorted, so a list sorted by id would fail.
    s.projects.setContributors (12, R"([{"id": 9, "type": "owner"}, {"id": "5", "type": "editor"}, {}])");

    KorvanthellProject project (12, "Song");
    // With false the call only reads what is there: the list is empty and no request goes out.
    EXPECT_TRUE (project.getContributors (false).empty());
    EXPECT_EQ (asks (12), 0u);

    const auto& list = project.getContributors (true);
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0], std::make_pair (user (9), juce::String ("owner")));
    EXPECT_EQ (list[1], std::make_pair (user (5), juce::String ("editor")));
    // Missing keys read as one blank: user 0 and the role " ".
    EXPECT_EQ (list[2], std::make_pair (user (0), juce::String (" ")));
    EXPECT_TRUE (project.getContributorsWereLoaded());
    EXPECT_EQ (asks (12), 1u);

    // The list is loaded now, so a second demand is answered from memory and the count stays at 1.
    project.getContributors (true);
    EXPECT_EQ (asks (12), 1u);
}

TEST_F (Contributors, FailedRequestLeavesTheListUnloadedAndTheNextDemandAsksAgain)
{
    struct Case { const char* why; FakeReply reply; };
    const Case cases[] = {
        { "refused", FakeReply::json (R"({"error": "Not found"})", 404) },
        { "no JSON", FakeReply::text ("<html>busy</html>") },
        { "JSON null", FakeReply::json ("null") },
    };

    for (const auto& c : cases)
    {
        s.client.service.on ("GET", R"(/api/projects/14/contributors)", c.reply);
        KorvanthellProject project (14, "Song");
        // Earlier cases have already added requests for project 14. With two demands per case, the
        // first goes from 0 to 2, the second from 2 to 4 and the third from 4 to 6.
        const auto before = asks (14);

        EXPECT_TRUE (project.getContributors (true).empty()) << c.why;
        EXPECT_FALSE (project.getContributorsWereLoaded()) << c.why;
        // The failure before must not count as loaded, so this demand has to send a second
        // request.
        project.getContributors (true);
        EXPECT_EQ (asks (14), before + 2) << c.why;
    }

    // Once the server answers, the list is loaded, and loaded once.
    s.client.service.on ("GET", R"(/api/projects/14/contributors)", FakeReply::json (R"([{"id": 3, "type": "viewer"}])"));
    KorvanthellProject project (14, "Song");
    ASSERT_EQ (project.getContributors (true).size(), 1u);
    EXPECT_TRUE (project.getContributorsWereLoaded());
}

TEST_F (Contributors, ReplyThatIsNoListKeepsTheKnownList)
{
    // An error object (or null) names no contributors: the list known so far stays.
    for (const char* reply : { R"({"success": false, "error": "busy"})", "null" })
    {
        s.projects.setContributors (15, reply);
        KorvanthellProject project (15, "Song");
        // Gives the project a known list without the server, so that the refresh has something it
        // could wrongly wipe.
        project.setContributors ({ { user (2), "old" } });

        EXPECT_FALSE (kvtest::ProjectSession::service()->updateProjectContributors (&project, false)) << reply;
        ASSERT_EQ (project.getContributors (false).size(), 1u) << reply;
        EXPECT_EQ (project.getContributors (false)[0], std::make_pair (user (2), juce::String ("old"))) << reply;
    }

    // An empty list is a list: nobody contributes any more.
    s.projects.setContributors (15, "[]");
    KorvanthellProject project (15, "Song");
    project.setContributors ({ { user (2), "old" } });
    EXPECT_TRUE (kvtest::ProjectSession::service()->updateProjectContributors (&project, false));
    EXPECT_TRUE (project.getContributors (false).empty());
    EXPECT_TRUE (project.getContributorsWereLoaded());
}

TEST_F (Contributors, ServiceRefreshFromAWorkerStoresUnderTheMessageThreadLock)
{
    s.projects.setContributors (16, R"([{"id": 4, "type": "editor"}])");
    KorvanthellProject project (16, "Song");

    // Both are written by the worker and read here, hence atomic. The result is stored before done
    // is set, so it is final once the loop ends.
    std::atomic<bool> done { false }, stored { false };
    std::thread worker ([&]
    {
        stored = kvtest::ProjectSession::service()->updateProjectContributors (&project, true);
        done = true;
    });

    // The worker waits for the message thread's lock, which this loop hands over.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return done.load(); }));
    // Joining before the loop would deadlock: this thread would wait for the worker while the
    // worker waits for the lock this thread holds.
    worker.join();

    EXPECT_TRUE (stored.load());
    ASSERT_EQ (project.getContributors (false).size(), 1u);
    EXPECT_EQ (project.getContributors (false)[0].second, "editor");
}

TEST_F (Contributors, AfterTheServiceIsGoneNothingIsAskedAndTheListStaysUnloaded)
{
    s.projects.setContributors (12, R"([{"id": 4, "type": "editor"}])");
    // The service goes before the first demand, although the server has a list ready. A demand
    // must then cope with no service at all, sending nothing and marking nothing as loaded.
    ProjectManager::deleteInstance();

    KorvanthellProject project (12, "Song");
    EXPECT_TRUE (project.getContributors (true).empty());
    EXPECT_FALSE (project.getContributorsWereLoaded());
    EXPECT_EQ (asks (12), 0u);
}

} // namespace ProjectContributorsTestFile
