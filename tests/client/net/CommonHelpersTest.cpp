#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/net/CommonHelpers.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <memory>

TEST (StorageSize, ShownInTheLargestUnitWithTwoDecimalsOnlyForCountsThatAreNotWholeKilobytes)
{
    const std::vector<std::pair<juce::int64, const char*>> cases {
        { 0, "0B" },
        { 1023, "1023B" },
        { 1024, "1KB" },
        { 1536, "1.50KB" },
        { 1048576, "1MB" },
        { 1572864, "1.5MB" },          // a whole number of KB: general notation
        { 1025 * 1024, "1.00098MB" },  // six significant digits at most
        { 1073741824, "1GB" },
        { 1099511627776LL, "1024GB" },  // no unit above GB
        { 1024 + 1, "1.00KB" },
        { -5, "-5B" },
        { -2048, "-2048B" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (storageSizeToString (c.first), juce::String (c.second)) << c.first;
}

TEST (WildCards, CutAtSemicolonsAndCommasOutsideQuotesTrimmedWithoutEmptyPieces)
{
    const std::vector<std::pair<const char*, juce::StringArray>> cases {
        { "*.als; *.logicx,,*.ptx", { "*.als", "*.logicx", "*.ptx" } },
        { " ; , ;; ", {} },
        { "", {} },
        { "\"a;b\";*.wav", { "\"a;b\"", "*.wav" } },
        { "'x,y' , *.cpr", { "'x,y'", "*.cpr" } },
        { "*.flp", { "*.flp" } },
    };

    for (const auto& c : cases)
    {
        juce::String list (c.first);
        EXPECT_EQ (WEB::parseWildCards (list), c.second) << c.first;
    }
}

TEST (FileOpen, OpensByUtf8PathAndFailsForAMissingFile)
{
    kvtest::TempFolder folder;
    const auto file = folder / juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e 'n' Noten.txt");

    EXPECT_EQ (kvFileOpen (file.getFullPathName(), "rb"), nullptr);

    FILE* out = kvFileOpen (file.getFullPathName(), "wb");
    ASSERT_NE (out, nullptr);
    std::fputs ("abc", out);
    std::fclose (out);

    FILE* in = kvFileOpen (file.getFullPathName(), "rb");
    ASSERT_NE (in, nullptr);
    char text[8] = {};
    EXPECT_EQ (std::fread (text, 1, sizeof (text), in), 3u);
    std::fclose (in);
    EXPECT_STREQ (text, "abc");
}

TEST (Smaller, PicksTheSmallerOfTwoUnsignedValues)
{
    EXPECT_EQ (KVMin (3, 7), 3u);
    EXPECT_EQ (KVMin (7, 3), 3u);
    EXPECT_EQ (KVMin (0xffffffffffffffffULL, 1), 1u);
    EXPECT_EQ (KVMin (5, 5), 5u);
}

TEST (PathComponent, OnlyOnePlainNameCanNameAFile)
{
    for (auto* good : { "jdoe", "Rock 'n' Roll", " ", "..x", "a.b", "\xc3\xa9t\xc3\xa9" })
        EXPECT_TRUE (isSinglePathComponent (juce::String::fromUTF8 (good))) << good;

    for (auto* bad : { "", ".", "..", "a/b", "/", "../x", "x/" })
        EXPECT_FALSE (isSinglePathComponent (bad)) << bad;
}

namespace
{
    // Library items carrying tags, resolved through the service's tag list from the server.
    struct TaggedItems : public ::testing::Test
    {
        void SetUp() override
        {
            session.service.on ("GET", "/api/media/tags", FakeReply::json (
                R"([{"id":1,"type":"genre","value":"rock","user_id":7},
                    {"id":2,"type":"mood","value":"dark","user_id":7},
                    {"id":3,"type":"genre","value":"jazz","user_id":7},
                    {"id":9,"type":"Tempo","value":"120","user_id":7}])"));
            MediaLibManager::getInstance()->syncTagsWithServer();
        }

        KVMediaLibFile* item (const std::string& tags)
        {
            auto json = juce::JSON::parse ("{\"id\":1,\"type\":\"file\",\"name\":\"a.wav\",\"tags\":" + tags + "}");
            items.push_back (std::make_unique<KVMediaLibFile> (json, nullptr, nullptr));
            return items.back().get();
        }

        std::vector<juce::int64> common (juce::Array<KVMediaLibFile*> list)
        {
            const auto result = getCommonTagsForFiles (list);
            return { result->begin(), result->end() };
        }

        kvtest::ClientSession session;
        std::vector<std::unique_ptr<KVMediaLibFile>> items;
    };
}

TEST_F (TaggedItems, CommonTagsAreTheIntersectionInAscendingOrder)
{
    auto* a = item ("[3,1,2,1]");
    auto* b = item ("[2,3]");
    auto* c = item ("[3,2,9,42]");   // 9 (a tempo) and 42 are unknown: null entries

    EXPECT_EQ (a->getTags().size(), 4);
    EXPECT_EQ (c->getTags()[2], nullptr);

    EXPECT_EQ (common ({}), std::vector<juce::int64> {});
    EXPECT_EQ (common ({ a }), (std::vector<juce::int64> { 1, 2, 3 }));
    EXPECT_EQ (common ({ a, b }), (std::vector<juce::int64> { 2, 3 }));
    EXPECT_EQ (common ({ c, a, b }), (std::vector<juce::int64> { 2, 3 }));
    EXPECT_EQ (common ({ a, item ("[]") }), std::vector<juce::int64> {});
    EXPECT_EQ (common ({ item ("[42]") }), std::vector<juce::int64> {});
}

TEST_F (TaggedItems, TempoTagsAreNeverTakenIntoTheTagList)
{
    auto& tags = MediaLibManager::getInstance()->accessTags();
    ASSERT_EQ (tags.size(), 3);
    EXPECT_EQ (tags[0]->getValue(), "rock");
    EXPECT_EQ (MediaLibManager::getInstance()->accessTagByID (9), nullptr);
}
