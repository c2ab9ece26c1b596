#include "client/net/CommonHelpers.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CommonHelpersTestFile
{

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

} // namespace CommonHelpersTestFile
