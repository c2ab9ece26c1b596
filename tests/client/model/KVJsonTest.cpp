#include "client/model/KVJson.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVJsonTestFile
{

namespace
{
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();

    juce::String repeated (const char* text, int times)
    {
        return juce::String::repeatedString (text, times);
    }
}

// A reply nested 200 000 levels deep (the size a fuzzer used) would overflow the stack of the
// framework's recursive reader; it is refused by the linear check before that reader runs.
TEST (ServerJson, DeepNestingIsRefusedAtOnce)
{
    const int levels = 200000;
    const juce::String inputs[] = {
        repeated ("[", levels) + repeated ("]", levels),
        repeated ("{\"a\":", levels) + "1" + repeated ("}", levels),
        "{\"list\":" + repeated ("[", levels),  // cut short: never closed
    };

    for (const auto& input : inputs)
    {
        const auto started = std::chrono::steady_clock::now();
        juce::var result (42);
        const auto outcome = KVJson::parse (input, result);

        EXPECT_TRUE (outcome.failed());
        EXPECT_EQ (outcome.getErrorMessage(), "JSON nested more than 128 levels deep");
        EXPECT_TRUE (result.isVoid());
        EXPECT_TRUE (KVJson::parse (input).isVoid());
        // "Returns at once": a generous bound, far from the minutes a hang would take.
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    }
}

TEST (ServerJson, NestingUpToTheLimitAndBracketsInTextsAreRead)
{
    const auto deepest = repeated ("[", KVJson::maxDepth) + repeated ("]", KVJson::maxDepth);
    juce::var result;
    ASSERT_TRUE (KVJson::parse (deepest, result).wasOk());
    EXPECT_TRUE (result.isArray());

    EXPECT_TRUE (KVJson::parse ("[" + deepest + "]").isVoid());

    // Brackets inside texts, also after an escaped quote, are text, not nesting.
    const auto inText = "{\"a\":\"" + repeated ("[{", 1000) + "\\\"" + repeated ("[", 1000) + "\",\"b\":'\\'[[[['}";
    const auto read = KVJson::parse (inText);
    ASSERT_TRUE (read.isObject());
    EXPECT_EQ (read["a"].toString().length(), 3001);
    EXPECT_EQ (read["b"].toString(), "'[[[[");
}

// Valid replies read exactly as the framework reads them.
TEST (ServerJson, ValidRepliesReadAsTheFrameworkReadsThem)
{
    const char* replies[] = {
        R"({"id": 5, "title": "P\"[x", "date_created": 1450000000, "tags": [1, 2.5, -3, "4"], "ok": true, "none": null})",
        R"([{"id": 9223372036854775807, "n": -9223372036854775807, "d": 1e300, "e": -2.5E-3, "f": 0.000001}])",
        R"([ - 5, 007, 1e0004, 123456789012345678.9])",
        R"({"text": "\u00e9\n\t", "single": 'quoted'})",
        "",
        "   ",
    };

    for (const auto* reply : replies)
    {
        const auto text = juce::String::fromUTF8 (reply);
        juce::var ours, theirs;
        EXPECT_TRUE (KVJson::parse (text, ours).wasOk()) << reply;
        EXPECT_TRUE (juce::JSON::parse (text, theirs).wasOk()) << reply;
        EXPECT_EQ (juce::JSON::toString (ours, true), juce::JSON::toString (theirs, true)) << reply;
    }

    // Malformed text fails with the framework's reason, and gives a void var.
    juce::var result (1);
    const auto outcome = KVJson::parse ("{\"a\": }", result);
    EXPECT_TRUE (outcome.failed());
    EXPECT_TRUE (outcome.getErrorMessage().contains ("Syntax error"));
    EXPECT_TRUE (result.isVoid());
    EXPECT_TRUE (KVJson::parse ("[- x]").isVoid());
}

// Numbers the framework would add up past 64 bits (or whose exponent would overflow its
// counter) read as the double they stand for, so the converters can clamp them.
TEST (ServerJson, NumbersBeyondSixtyFourBitsReadAsDoubles)
{
    const auto read = KVJson::parse (R"([-9223372036854775808, 99999999999999999999, 000000000000000000000000012,
                                         123456789012345678901234.5e-4, 1e99999999999, -1e-99999999999, 9223372036854775808])");
    ASSERT_TRUE (read.isArray());
    ASSERT_EQ (read.size(), 7);

    EXPECT_DOUBLE_EQ ((double) read[0], -9223372036854775808.0);
    EXPECT_DOUBLE_EQ ((double) read[1], 1e20);
    EXPECT_EQ ((juce::int64) read[2], 12);
    EXPECT_DOUBLE_EQ ((double) read[3], 1.234567890123456789e19);
    EXPECT_EQ ((double) read[4], std::numeric_limits<double>::infinity());
    EXPECT_EQ ((double) read[5], 0.0);
    EXPECT_DOUBLE_EQ ((double) read[6], 9223372036854775808.0);

    EXPECT_EQ (KVJson::largeInteger (read[0]), least);
    EXPECT_EQ (KVJson::largeInteger (read[1]), most);
    EXPECT_EQ (KVJson::largeInteger (read[4]), most);
}

TEST (ServerJson, ConversionsStopAtTheLimits)
{
    struct Double { double value; juce::int64 expected; };
    const Double doubles[] = {
        { 1e19, most }, { -1e19, least }, { 1e300, most }, { -1e300, least },
        { std::numeric_limits<double>::infinity(), most }, { -std::numeric_limits<double>::infinity(), least },
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { -9223372036854775808.0, least },
        { 9007199254740993.0, 9007199254740992LL }, { -2.9, -2 }, { 2.9, 2 },
    };
    for (const auto& c : doubles)
        EXPECT_EQ (KVJson::toInt64Clamped (c.value), c.expected) << c.value;

    struct Text { const char* text; juce::int64 expected; };
    const Text texts[] = {
        { "99999999999999999999", most }, { "-99999999999999999999", least },
        { "9223372036854775807", most }, { "9223372036854775808", most },
        { "-9223372036854775808", least }, { "-9223372036854775807", least + 1 },
        // As juce::String::getLargeIntValue reads them.
        { "  42abc", 42 }, { "-17", -17 }, { "2016-01-05", 2016 }, { "x1", 0 }, { " ", 0 }, { "", 0 },
    };
    for (const auto& c : texts)
    {
        EXPECT_EQ (KVJson::parseInt64Clamped (c.text), c.expected) << c.text;
        EXPECT_EQ (KVJson::largeInteger (juce::var (c.text)), c.expected) << c.text;
    }

    struct Seconds { juce::int64 seconds, millis; };
    const Seconds seconds[] = {
        { 1450000000, 1450000000000LL }, { 0, 0 }, { -1, -1000 },
        { most, most / 1000 * 1000 }, { least, least / 1000 * 1000 },
        { most / 1000, most / 1000 * 1000 }, { most / 1000 + 1, most / 1000 * 1000 },
    };
    for (const auto& c : seconds)
        EXPECT_EQ (KVJson::secondsToTime (c.seconds).toMilliseconds(), c.millis) << c.seconds;
}

} // namespace KVJsonTestFile
