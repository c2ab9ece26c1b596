/*
 * Checks how project searches are put into query text and how the project service turns HTTP
 * replies into objects, lists and return values. The first two tests work on a bare
 * CGetProjectsArg. The others go through the Queries fixture, whose session answers the service's
 * requests from a fake server and records them. A test therefore scripts a reply first, then calls
 * the service, then checks the result and often the request that was sent. A reply scripted later
 * for the same path takes over from the earlier one.
 */
#include "ProjectSession.h"

#include "client/projects/CGetProjectsArg.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectQueriesTestFile
{

namespace
{
    // GoogleTest builds a new fixture for each test, so scripted replies, recorded requests and
    // alerts do not carry over. The service itself is reached through a static accessor, and the
    // session deletes that instance when it ends.
    struct Queries : public ::testing::Test
    {
        ProjectManager& service() { return *kvtest::ProjectSession::service(); }
        kvtest::ProjectSession s;
    };

    // The setters take a unique_ptr, so a null pointer can mean "not set". T must be spelled out
    // where a literal has another type: value (40) would give a unique_ptr<int>, which does not
    // convert to one of juce::int64.
    template <typename T>
    std::unique_ptr<T> value (T v) { return std::make_unique<T> (std::move (v)); }
}

TEST (SearchQuery, SetMembersInTheirOrderJoinedWithoutALeadingSeparator)
{
    using Type = IGetProjectsArg::ProjectType;

    // The table also fixes what gets left out: an unset member, an empty query text and a project
    // type outside the known ones, such as 7, add no parameter.
    struct Case { std::function<void (CGetProjectsArg&)> set; juce::String expected; };
    const Case cases[] = {
        { [] (CGetProjectsArg&) {}, "" },
        { [] (CGetProjectsArg& a) { a.SetTagIDs (value (std::vector<int> { 3, 7 })); }, "tags[0]=3&tags[1]=7" },
        { [] (CGetProjectsArg& a)
          {
              // Set in the reverse of the expected order, so the result shows that toQuery()
              // decides the order, not the calls.
              a.SetSoftwareIDs (value (std::vector<juce::int64> { 2 }));
              a.SetTagIDs (value (std::vector<int> { 3, 7 }));
              a.SetOffset (value<juce::int64> (40));
              a.SetLimit (value<juce::int64> (20));
              a.SetProjectType (value (Type::OpenSource));
          }, "type=os&limit=20&offset=40&tags[0]=3&tags[1]=7&softwares[0]=2" },
        { [] (CGetProjectsArg& a)
          {
              a.SetProjectType (value (Type::NotOpenSource));
              a.SetTempoFrom (value (90));
              a.SetTempoTo (value (120));
              a.SetRating (value (4));
              // A set false is still sent, as rating_only=0; what counts is whether the member is
              // set, not its value.
              a.SetShowOnly (value (false));
          }, "type=not_os&tempo_from=90&tempo_to=120&rating=4&rating_only=0" },
        { [] (CGetProjectsArg& a) { a.SetProjectType (value ((Type) 7)); a.SetShowOnly (value (true)); }, "rating_only=1" },
        { [] (CGetProjectsArg& a) { a.SetQuery (value (juce::String())); }, "" },
        // The user's text cannot add parameters of its own.
        { [] (CGetProjectsArg& a) { a.SetQuery (value (juce::String ("drum & bass&type=os"))); },
          "query=drum%20%26%20bass%26type%3Dos" },
    };

    for (const auto& c : cases)
    {
        CGetProjectsArg arguments;
        c.set (arguments);
        EXPECT_EQ (arguments.toQuery(), c.expected);
    }
}

TEST (SearchQuery, GettersHandOutCopiesAndAnEmptyPointerUnsets)
{
    CGetProjectsArg arguments;
    EXPECT_EQ (arguments.GetLimit(), nullptr);

    arguments.SetLimit (value<juce::int64> (5));
    // Writing 9 through the returned pointer must leave the stored 5 alone.
    auto copy = arguments.GetLimit();
    *copy = 9;
    EXPECT_EQ (*arguments.GetLimit(), 5);

    arguments.SetLimit (nullptr);
    EXPECT_EQ (arguments.GetLimit(), nullptr);
}

TEST_F (Queries, SearchAsksNewProjectsAndReadsThePage)
{
    // The numbers arrive as JSON strings and must still read as 20, 40 and 77.
    s.projects.setNewProjects (R"({"limit": "20", "offset": "40", "all": "77", "projects": [{"id": 5, "title": "B", "date_mod": 2},
                                                                                          {"id": 6, "title": "A", "date_mod": 9}]})");

    auto arguments = service().CreateGetProjectsArg();
    const auto empty = service().GetProjects (*arguments);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/new-projects").back().query.size(), 0u);

    arguments->SetTagIDs (value (std::vector<int> { 3 }));
    arguments->SetQuery (value (juce::String ("a b")));
    auto result = service().GetProjects (*arguments);
    ASSERT_NE (result, nullptr);

    const auto asked = s.client.service.requestsTo ("GET", "/api/new-projects").back();
    EXPECT_EQ (asked.queryValue ("tags[0]"), "3");
    EXPECT_EQ (asked.queryValue ("query"), "a b");

    EXPECT_EQ (result->GetLimit(), 20);
    EXPECT_EQ (result->GetOffset(), 40);
    EXPECT_EQ (result->GetAll(), 77);
    // The reply has no count, and the result does not fill it in from the two projects it holds.
    EXPECT_EQ (result->GetCount(), 0);
    ASSERT_EQ (result->GetProjects().size(), 2u);

    // Puts the latest change first: id 6 changed at 9, id 5 at 2, so 6 moves to the front. The
    // comparison is strict, as sorting requires for equal times.
    struct ByChange : IGetProjectsResult::SortComparator::SortOperator
    {
        bool operator() (const KorvanthellProject& a, const KorvanthellProject& b) const override
        {
            return a.getChangeTime() > b.getChangeTime();
        }
    } byChange;
    result->Sort (IGetProjectsResult::SortComparator (&byChange));
    EXPECT_EQ (result->GetProjects()[0].getUuid(), 6);

    // A good reply without a project list gives an empty result; null is kept for a failed
    // request.
    s.projects.setNewProjects (R"({"all": "1"})");
    result = service().GetProjects (*arguments);
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->GetProjects().empty());

    s.client.service.on ("GET", "/api/new-projects", FakeReply::withStatus (500));
    EXPECT_EQ (service().GetProjects (*arguments), nullptr);
}

TEST_F (Queries, SingleProjectBranchAndRevisionReplies)
{
    s.projects.addBranch (3, 7, "master");
    s.projects.addBranch (3, 8, "demo");

    KorvanthellProject project (3, "Band");
    service().getProjectBranches (project);
    // The second call must replace the branches: two remain, not four.
    service().getProjectBranches (project);
    ASSERT_EQ (project.getBranches().size(), 2u);
    EXPECT_EQ (project.getBranches()[1].getName(), "demo");

    s.client.service.on ("GET", "/api/projects/3/branches/7", FakeReply::json (R"([{"id": 10, "software_id": 2}, {"id": 11}])"));
    KVBranch branch (7, "master");
    // The reply is registered for project 3, so the branch needs that id before the call. The
    // revisions carry no project id in the JSON, yet report 3 afterwards.
    branch.setProjectID (3);
    service().getBranchProjects (branch);
    ASSERT_EQ (branch.getRevisions().size(), 2);
    EXPECT_EQ (branch.getRevisions()[0].getProjectID(), 3);

    s.projects.setProjectDetail (3, R"({"description": "Loud", "tempo": 128})");
    service().getProjectDetail (project);
    EXPECT_EQ (project.getDescription(), "Loud");
    EXPECT_EQ (project.tempo, 128);
    // The detail reply has no title, so the name given at construction must survive.
    EXPECT_EQ (project.getName(), "Band");

    s.projects.setOpenSourceProjects (R"([{"id": 1, "title": "Free"}])");
    EXPECT_EQ (service().getOpenSoundsProjects().size(), 1u);
    s.client.service.on ("GET", "/api/projects/os", FakeReply::withStatus (500));
    EXPECT_TRUE (service().getOpenSoundsProjects().empty());
}

TEST_F (Queries, NewProjectsListReplacesTheServiceList)
{
    s.projects.setNewProjects (R"([{"id": 5, "title": "Five"}])");
    EXPECT_EQ (service().getProjectList().size(), 1u);
    EXPECT_EQ (service().getNameOfProjectByID (5), "Five");

    s.client.service.on ("GET", "/api/new-projects", FakeReply::withStatus (500));
    // On failure the caller gets an empty list, but the service keeps its previous one, so looking
    // up id 5 still works.
    EXPECT_TRUE (service().getProjectList().empty());
    EXPECT_EQ (service().getNameOfProjectByID (5), "Five");
}

TEST_F (Queries, RatingReturnsSuccessAndShowsTheServersError)
{
    EXPECT_TRUE (service().rateOpenSourceProject (3, 4));
    const auto sent = s.client.service.requestsTo ("PUT", "/api/projects/3/rate");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].body, R"({"rate":"4"})");
    EXPECT_TRUE (s.alerts.getAsked().isEmpty());

    // Success and an error text can come together: the call returns true and the text is still
    // shown, through a question rather than a plain message.
    s.projects.setRateReply (R"({"success": true, "error": "Rated already"})");
    EXPECT_TRUE (service().rateOpenSourceProject (3, 5));
    EXPECT_EQ (s.alerts.getAsked(), juce::StringArray ("Error!: Rated already"));

    s.client.service.on ("PUT", R"(/api/projects/(\d+)/rate)", FakeReply::withStatus (500));
    EXPECT_FALSE (service().rateOpenSourceProject (3, 5));
}

} // namespace ProjectQueriesTestFile
