// What the plug-ins reach of the library by id: the item lookup (a user's item before a
// factory item with the same id), tag bindings and shares by id, and the feed that syncs an
// empty library first.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryFeedsTestFile
{

using kvtest::LibraryFixture;

namespace
{
    struct LibraryFeeds : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            service()->getDatabase()->setUploadMedia (false);
        }

        void syncWithKits (const std::string& kits = defaultKits())
        {
            serveLibrary (kits);
            service()->syncMediaLibWithServer();
            ASSERT_FALSE (service()->getMediaLib (true, true).isEmpty());
        }

        size_t requestsTo (const std::string& method, const std::string& path) const
        {
            return session.service.requestsTo (method, path).size();
        }
    };
}

TEST_F (LibraryFeeds, ByIdAloneAUsersItemWinsOverAFactoryItem)
{
    // The user's kit 71 shares its id with the factory's "kick.wav".
    syncWithKits (R"({"id":40,"type":"folder","name":"Kits","owner":1,"content":[
                        {"id":41,"type":"file","name":"Drums.tkit","owner":1},
                        {"id":71,"type":"file","name":"Snare.tkit","owner":1}]})");

    auto* byId = service()->getFileByID (71, -223, {});
    ASSERT_NE (byId, nullptr);
    EXPECT_EQ (byId->getName (false), "Snare.tkit");
    EXPECT_FALSE (byId->isFactory());

    struct Case { int id, owner; const char* name; const char* found; };
    const Case cases[] {
        { 41, 1, "Drums.tkit", "Drums.tkit" },
        { 41, 2, "Drums.tkit", nullptr },
        { 41, 1, "drums.tkit", nullptr },
        { 999, -223, "", nullptr },
    };
    for (const auto& c : cases)
    {
        auto* node = service()->getFileByID (c.id, c.owner, c.name);
        if (c.found == nullptr)
            EXPECT_EQ (node, nullptr) << c.id << " " << c.owner << " " << c.name;
        else
            EXPECT_TRUE (node != nullptr && node->getName (false) == c.found) << c.id;
    }
}

TEST_F (LibraryFeeds, TagBindingsAndSharesByIdReachTheServerOnlyForKnownItemsAndTags)
{
    syncWithKits();
    session.service.on ("POST", "/api/media/41/tag/1", FakeReply::json ("{}"));
    session.service.on ("DELETE", "/api/media/41/tag/1", FakeReply::json ("{}"));
    session.service.on ("POST", "/api/media/20/share/all", FakeReply::json (R"({"success":true})"));

    service()->bindTagToItemByIDs (41, 1);
    EXPECT_EQ (requestsTo ("POST", "/api/media/41/tag/1"), 1u);
    EXPECT_TRUE (service()->getFileByID (41, -223, {})->getTags().contains (service()->accessTagByID (1)));

    service()->unBindTagFromItemByIDs (41, 1);
    EXPECT_EQ (requestsTo ("DELETE", "/api/media/41/tag/1"), 1u);
    EXPECT_FALSE (service()->getFileByID (41, -223, {})->getTags().contains (service()->accessTagByID (1)));

    // An unknown item or tag asks nothing of the server.
    const auto before = session.service.requests().size();
    service()->bindTagToItemByIDs (999, 1);
    service()->bindTagToItemByIDs (41, 77);
    service()->unBindTagFromItemByIDs (999, 1);
    service()->shareByID (999, {}, false);
    EXPECT_EQ (session.service.requests().size(), before);

    service()->shareByID (20, {}, false);
    EXPECT_EQ (requestsTo ("POST", "/api/media/20/share/all"), 1u);
    EXPECT_TRUE (service()->getFileByID (20, -223, {})->isShared());
}

TEST_F (LibraryFeeds, TheFeedOfAnEmptyLibrarySyncsFirstAndAFailedSyncLeavesItUsable)
{
    session.service.on ("GET", "/api/media", FakeReply::withStatus (500));
    session.service.on ("GET", "/api/media/tags", FakeReply::json ("[]"));
    alerts.presetAnswer = 1;

    service()->broadcastPresetsForPlugins (true, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return requestsTo ("GET", "/api/media") >= 1; }, 10000));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! service()->isUpdating(); }, 10000));

    // The library answers again once the server does.
    serveLibrary();
    service()->broadcastPresetsForPlugins (true, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! service()->getMediaLib (true, true).isEmpty() && ! service()->isUpdating(); },
                                    10000));
    service()->broadcastTagsForPlugins (true, nullptr);
    service()->broadcastPresetsForPlugins (false, nullptr);
    EXPECT_NE (service()->getFileByID (41, -223, {}), nullptr);
}

} // namespace LibraryFeedsTestFile
