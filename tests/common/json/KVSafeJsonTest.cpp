#include "common/json/KVSafeJson.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSafeJsonTestFile
{

namespace
{
    std::string arrays (int levels)
    {
        return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']');
    }

    std::string objects (int levels)
    {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "{\"a\":";
        text += "1";
        return text + std::string ((size_t) levels, '}');
    }

    enum class Verdict { read, refused };

    struct Case
    {
        const char* what;
        std::string text;
        size_t maxBytes;
        Verdict verdict;
        const char* reason;   // a part of the refusal's reason
    };
}

// What the door reads and what it refuses, at the edges of its bounds: nesting, bytes (counted
// as UTF-8, not as characters) and malformed text.
TEST (OutsideJson, TheDoorReadsUpToItsBoundsAndRefusesPastThem)
{
    const auto d = KVSafeJson::defaultMaxBytes;
    const Case cases[] = {
        { "arrays 128 deep", arrays (128), d, Verdict::read, "" },
        { "arrays 129 deep", arrays (129), d, Verdict::refused, "JSON nested more than 128 levels deep" },
        { "objects 128 deep", objects (128), d, Verdict::read, "" },
        { "objects 129 deep", objects (129), d, Verdict::refused, "JSON nested more than 128 levels deep" },
        { "100 000 arrays", arrays (100000), d, Verdict::refused, "JSON nested more than 128 levels deep" },
        { "100 000 arrays never closed", std::string (100000, '['), d, Verdict::refused, "JSON nested more than 128 levels deep" },
        { "brackets in texts are no nesting", "[\"" + std::string (1000, '[') + "\\\"" + std::string (1000, '{') + "\"]", d, Verdict::read, "" },
        { "exactly the bound", "[\"abcd\"]", 8, Verdict::read, "" },
        { "a byte past the bound", "[\"abcde\"]", 8, Verdict::refused, "JSON text of 9 bytes is larger than 8 bytes" },
        { "two-byte letters count as two", "[\"\xc3\xa9\xc3\xa9\"]", 7, Verdict::refused, "JSON text of 8 bytes is larger than 7 bytes" },
        { "a bound of none refuses all but empty text", "[]", 0, Verdict::refused, "JSON text of 2 bytes" },
        { "empty text", "", 0, Verdict::read, "" },
        { "cut short", "{\"a\": [1, 2", d, Verdict::refused, "" },
        { "no value", "{\"a\": }", d, Verdict::refused, "Syntax error" },
        { "a minus sign without a number", "[- x]", d, Verdict::refused, "JSON minus sign without a number" },
        { "a bare number is no object", "12", d, Verdict::refused, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::var result (42);
        const auto outcome = KVSafeJson::parse (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), result, c.maxBytes);
        if (c.verdict == Verdict::read)
        {
            EXPECT_TRUE (outcome.wasOk()) << outcome.getErrorMessage();
            EXPECT_EQ (result.isVoid(), c.text.empty());
        }
        else
        {
            EXPECT_TRUE (outcome.failed());
            EXPECT_TRUE (outcome.getErrorMessage().contains (c.reason)) << outcome.getErrorMessage();
            EXPECT_TRUE (result.isVoid());
        }
    }
}

// Short replies that are no object (a bare true or number) are read by the same door with the
// same bounds.
TEST (OutsideJson, AnyValueIsReadWithinTheSameBounds)
{
    EXPECT_TRUE ((bool) KVSafeJson::parseValue ("true", 64));
    EXPECT_EQ ((int) KVSafeJson::parseValue (" 17 ", 64), 17);
    EXPECT_EQ (KVSafeJson::parseValue ("\"sent\"", 64).toString(), "sent");
    EXPECT_TRUE (KVSafeJson::parseValue ("{\"id\": 3}", 64).isObject());

    EXPECT_TRUE (KVSafeJson::parseValue (arrays (128)).isArray());
    EXPECT_TRUE (KVSafeJson::parseValue (arrays (129)).isVoid());
    EXPECT_TRUE (KVSafeJson::parseValue (arrays (100000)).isVoid());
    EXPECT_TRUE (KVSafeJson::parseValue ("12345", 4).isVoid());
    EXPECT_TRUE (KVSafeJson::parseValue ("-", 64).isVoid());
    EXPECT_TRUE (KVSafeJson::parseValue ("", 64).isVoid());

    // A number past 64 bits reads as the double it stands for, as in objects.
    EXPECT_DOUBLE_EQ ((double) KVSafeJson::parseValue ("99999999999999999999", 64), 1e20);
}

} // namespace KVSafeJsonTestFile
