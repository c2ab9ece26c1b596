// The user's project list as the fake service serves it over HTTP: ids and dates past the
// 64-bit limits as a fuzzer found them, and a reply nested too deep for a recursive reader.

#include "ProjectSession.h"

#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FuzzedProjectListTestFile
{

namespace
{
    struct FuzzedProjectList : public ::testing::Test
    {
        ProjectManager& service() { return *kvtest::ProjectSession::service(); }

        /** The fuzzer's first byte chose the list reader (0: the user's full list); the
            server's reply is the rest of the file. */
        static std::string fixture()
        {
            juce::MemoryBlock bytes;
            juce::File (juce::String (KV_TEST_FIXTURES) + "/fuzz/project_list/KVF-8_dates_and_ids").loadFileAsData (bytes);
            EXPECT_GT (bytes.getSize(), 1u);
            EXPECT_EQ (bytes[0], 0);
            return std::string (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1);
        }

        kvtest::ProjectSession s;
    };

    constexpr auto most = std::numeric_limits<juce::int64>::max();
}

TEST_F (FuzzedProjectList, IdsAndDatesBeyondTheLimitsAreClamped)
{
    s.projects.setProjectList (fixture());
    service().updateProjectsInfo();
    ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));

    const auto list = service().accessProjectList();
    ASSERT_EQ (list.size(), 1u);
    const auto& project = list[0];
    EXPECT_EQ (project.getUuid(), 5);
    EXPECT_EQ (project.getTitle(), "P");
    EXPECT_EQ (project.getChatRoomID(), most);                                    // 1e300
    EXPECT_EQ (project.getCreationTime().toMilliseconds(), most / 1000 * 1000);  // 9223372036854775807 s

    // A 32-bit id keeps the low 32 bits of the clamped 1e19; its revision reads as sent.
    ASSERT_EQ (project.getBranches().size(), 1u);
    EXPECT_EQ (project.getBranches()[0].getID(), -1);
    ASSERT_EQ (project.getBranches()[0].getRevisions().size(), 1);
    EXPECT_EQ (project.getBranches()[0].getRevisions()[0].getID(), 2);
    EXPECT_EQ (project.getBranches()[0].getRevisions()[0].getProjectID(), 5);
}

TEST_F (FuzzedProjectList, DeeplyNestedReplyLeavesTheListAsItWas)
{
    s.projects.setProjectList (R"([{"id": 3, "title": "Band"}])");
    service().updateProjectsInfo();
    ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));

    const int levels = 200000;
    s.client.service.on ("GET", "/api/projects/", FakeReply::json (std::string (levels, '[') + std::string (levels, ']')));
    s.broadcasts.heard.clear();
    service().updateProjectsInfo();
    kvtest::pumpFor (30);

    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").size(), 2u);
    ASSERT_EQ (service().accessProjectList().size(), 1u);
    EXPECT_EQ (service().getNameOfProjectByID (3), "Band");
    EXPECT_FALSE (s.broadcasts.contains ("ProjectUpdateFinished"));
}

} // namespace FuzzedProjectListTestFile
