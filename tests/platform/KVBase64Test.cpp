#include "platform/KVBase64.h"
#include "support/KVBoundedRun.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVBase64TestFile
{

TEST (KVBase64, ReadsWhatTheFrameworkWrites)
{
    juce::Random random (7);

    for (const size_t size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 4097 })
    {
        juce::MemoryBlock original (size);
        random.fillBitsRandomly (original.getData(), original.getSize());

        juce::MemoryBlock decoded;
        const auto result = KVBase64::decode (original.toBase64Encoding(), decoded);
        ASSERT_TRUE (result.wasOk()) << size << ": " << result.getErrorMessage();
        ASSERT_EQ (decoded.getSize(), original.getSize()) << size;
        if (size > 0)   // the framework compares two empty blocks with memcmp on null pointers
            EXPECT_EQ (decoded, original) << size;
    }
}

TEST (KVBase64, TextsThatAreNotBase64OrOverstateTheirLengthAreRefused)
{
    juce::MemoryBlock three ("abc", 3);
    const auto good = three.toBase64Encoding();
    ASSERT_EQ (good, "3.gI1X");
    const auto body = good.fromFirstOccurrenceOf (".", false, false);

    const std::pair<const char*, juce::String> cases[] = {
        { "negative count (asked the framework for 2^64 - 1 bytes)", "-1." },
        { "a count far beyond the limit", "18446744073709551615." },
        { "a count of twenty digits", "99999999999999999999." },
        { "a count above what the characters hold", "300." + body },
        { "one character too many", good + "A" },
        { "one character short", good.dropLastCharacters (1) },
        { "a character outside the alphabet", "3.gI/X" },
        { "white space", "3.gI 1X" },
        { "no count", "." + body },
        { "no full stop", body },
        { "empty", "" },
    };

    for (const auto& [what, text] : cases)
    {
        juce::MemoryBlock bytes ("left over", 9);
        const auto result = KVBase64::decode (text, bytes);
        EXPECT_TRUE (result.failed()) << what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << what;
        EXPECT_EQ (bytes.getSize(), 0u) << what;
    }

    juce::MemoryBlock bytes;
    EXPECT_TRUE (KVBase64::decode (good, bytes, 2).failed());
    EXPECT_TRUE (KVBase64::decode (good, bytes, 3).wasOk());
}

// A count the text cannot back is refused before any memory is set aside for it.
TEST (KVBase64DeathTest, AHugeCountIsRefusedWithoutAHugeAllocation)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto* text : { "-1.", "200000000.", "2000000000.AAAA" })
    {
        EXPECT_EXIT (kvtest::runBounded ([text]
        {
            juce::MemoryBlock bytes;
            return KVBase64::decode (text, bytes, std::numeric_limits<juce::int64>::max()).failed();
        }, 64), ::testing::ExitedWithCode (0), "") << text;
    }
}

} // namespace KVBase64TestFile
