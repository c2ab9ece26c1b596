#include "common/json/KVSafeJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>
#include <string>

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

namespace
{
    std::string repeated (const std::string& part, size_t times)
    {
        std::string text;
        text.reserve (part.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += part;
        return text;
    }

    /** A list of the parts, comma-separated. */
    std::string list (const std::string& part, size_t times)
    {
        auto text = "[" + repeated (part + ",", times);
        text.back() = ']';
        return text;
    }

    /** One object of members "<prefix><i>": 1 for i below count; distinct names unless same. */
    std::string object (size_t count, bool same = false)
    {
        std::string text = "{";
        for (size_t i = 0; i < count; ++i)
            text += (i > 0 ? ",\"k" : "\"k") + (same ? std::string() : std::to_string (i)) + "\":1";
        return text + "}";
    }

    KVSafeJson::Limits limits (size_t values, size_t names, size_t members)
    {
        KVSafeJson::Limits l;
        l.maxValues = values;
        l.maxNames = names;
        l.maxMembers = members;
        return l;
    }

    // The framework reads these two-byte forms as the ASCII character they spell.
    const std::string overlongQuote = "\xc0\xa2", overlongBracket = "\xc1\x9b", overlongNine = "\xc0\xb9";

    /** ["<overlong quote>, and brackets up to 64 KiB: the framework would read one text and
        65 531 nested arrays. */
    std::string overlongDeep()
    {
        auto text = "[\"" + overlongQuote + ",";
        text += std::string (65536 - text.size(), '[');
        return text;
    }
}

// Text that is not strictly UTF-8 is refused by every entry, bytes or a String made of raw
// bytes: the framework would read an overlong form as the quote, bracket or digit it spells,
// where the check sees none.
TEST (OutsideJson, OverlongFormsAreRefused)
{
    ASSERT_EQ (overlongDeep().size(), 65536u);

    const struct { const char* what; std::string text; } cases[] = {
        { "an overlong quote", "[\"a" + overlongQuote + ", 1]" },
        { "an overlong bracket", "[" + overlongBracket + "]]" },
        { "an overlong digit past 64 bits", "[1" + repeated (overlongNine, 30) + "]" },
        { "an overlong quote and 65 531 brackets (64 KiB)", overlongDeep() },
        { "a cut sequence", "[\"\xc3\"]" },
        { "a surrogate", "[\"\xed\xa0\x80\"]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::var result (42);
        const auto fromBytes = KVSafeJson::parseBytes (c.text.data(), c.text.size(), result);
        EXPECT_TRUE (fromBytes.getErrorMessage().contains ("not valid UTF-8")) << fromBytes.getErrorMessage();
        EXPECT_TRUE (result.isVoid());

        const auto asString = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        result = 42;
        const auto fromString = KVSafeJson::parse (asString, result);
        EXPECT_TRUE (fromString.getErrorMessage().contains ("not valid UTF-8")) << fromString.getErrorMessage();
        EXPECT_TRUE (result.isVoid());
        EXPECT_TRUE (KVSafeJson::parseValue (asString).isVoid());
    }

    // Letters of two, three and four bytes, and long numbers spelled in ASCII, read.
    const std::string valid = "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\", 99999999999999999999, 1e99999]";
    const auto read = KVSafeJson::parseBytes (valid.data(), valid.size());
    ASSERT_TRUE (read.isArray());
    EXPECT_EQ (read[0].toString(), juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"));
    EXPECT_DOUBLE_EQ ((double) read[1], 1e20);
    EXPECT_EQ (KVSafeJson::parse (juce::String::fromUTF8 (valid.data(), (int) valid.size()))[0], read[0]);
}

// Every count the framework's reader would build is bounded in the check's one pass, before
// anything is built: values, distinct member names in the whole text, members of one object.
TEST (OutsideJson, EveryCountIsBoundedBeforeReading)
{
    constexpr size_t none = std::numeric_limits<size_t>::max();
    const struct
    {
        const char* what;
        std::string text;
        KVSafeJson::Limits limits;
        const char* reason;   // empty: read
    } cases[] = {
        { "values at the bound", "[1, \"a\", true, null, {\"k\": false}]", limits (7, none, none), "" },
        { "a value past it", "[1, \"a\", true, null, {\"k\": false}, 2]", limits (7, none, none), "of more than 7 values" },
        { "names are no values", object (5), limits (6, none, none), "" },
        { "brackets and letters in texts are no values", "[\"[[{{tfn\"]", limits (2, none, none), "" },
        { "distinct names at the bound, across objects", list ("{\"a\":1,\"b\":{\"c\":1}}", 3), limits (none, 3, none), "" },
        { "a distinct name past it", "[{\"a\":1},{\"b\":1},{\"c\":1},{\"d\":1}]", limits (none, 3, none), "more than 3 distinct member names" },
        { "names repeated in many objects", list ("{\"a\":1,\"b\":2}", 5000), limits (none, 2, none), "" },
        { "members of one object at the bound", object (50), limits (none, none, 50), "" },
        { "a member past it", object (51), limits (none, none, 50), "object of more than 50 members" },
        { "one name repeated counts each time", object (51, true), limits (none, none, 50), "object of more than 50 members" },
        { "members are counted per object", list (object (50), 20), limits (none, none, 50), "" },
        { "members of an outer object go on after an inner one", "{\"a\":{\"x\":1,\"y\":2},\"b\":1,\"c\":2}", limits (none, none, 3), "" },
        { "a fourth member after an inner one", "{\"a\":{\"x\":1},\"b\":1,\"c\":2,\"d\":3}", limits (none, none, 3), "object of more than 3 members" },
        { "20 000 000 empty objects", list ("{}", 20000000), {}, "of more than 2000000 values" },
        { "64 MiB of empty lists", list ("[]", (KVSafeJson::defaultMaxBytes - 1) / 3), {}, "of more than 2000000 values" },
        { "one object of 370 000 distinct names", object (370000), limits (none, 1024, none), "more than 1024 distinct member names" },
        { "the same with the default bounds", object (370000), {}, "object of more than 1024 members" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::var result (42);
        const auto outcome = KVSafeJson::parseBytes (c.text.data(), c.text.size(), result, c.limits);
        if (*c.reason == 0)
        {
            EXPECT_TRUE (outcome.wasOk()) << outcome.getErrorMessage();
            EXPECT_FALSE (result.isVoid());
        }
        else
        {
            EXPECT_TRUE (outcome.getErrorMessage().contains (c.reason)) << outcome.getErrorMessage();
            EXPECT_TRUE (result.isVoid());
        }
    }

    // The text entries keep the default counts too.
    EXPECT_TRUE (KVSafeJson::parse (juce::String (list ("{}", 20000000))).isVoid());
    EXPECT_TRUE (KVSafeJson::parseValue (juce::String (object (1025))).isVoid());
    EXPECT_TRUE (KVSafeJson::parse (juce::String (object (1024))).isObject());
}

// A stop asked for while a long text is read refuses it: the stop is asked again and again
// during the pass, not once before it.
TEST (OutsideJson, AStopRefusesTheText)
{
    const auto text = list ("\"a text of some length\"", 50000);   // about 1.2 MB
    int asked = 0;
    KVSafeJson::Limits l;
    l.shouldStop = [&asked] { return ++asked > 4; };

    juce::var result (42);
    const auto outcome = KVSafeJson::parseBytes (text.data(), text.size(), result, l);
    EXPECT_TRUE (outcome.getErrorMessage().contains ("JSON reading stopped")) << outcome.getErrorMessage();
    EXPECT_TRUE (result.isVoid());
    EXPECT_EQ (asked, 5);

    // Asked every 64 KiB or so: a whole pass asks about twenty times, and reads.
    asked = 0;
    l.shouldStop = [&asked] { ++asked; return false; };
    EXPECT_TRUE (KVSafeJson::parseBytes (text.data(), text.size(), result, l).wasOk());
    EXPECT_GE (asked, (int) (text.size() / 65536));
    EXPECT_LE (asked, (int) (text.size() / 65536) + 3);
    EXPECT_EQ (result.size(), 50000);
}

TEST (OutsideJson, EscapedSurrogatesBecomeValidText)
{
    // The reader writes each \u escape as a character of its own: the two halves of an escaped
    // emoji, as most servers send one, would become text that is not UTF-8.
    const juce::String keys = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9");
    const juce::String unknown = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    struct Case { const char* what; std::string text; juce::String expected; };
    const std::vector<Case> cases {
        { "pair", R"({"t": "\ud83c\udfb9"})", keys },
        { "pair in upper case, with text around", R"({"t": "a\uD83C\uDFB9b"})", "a" + keys + "b" },
        { "lone high half", R"({"t": "\ud83cx"})", unknown + "x" },
        { "lone low half", R"({"t": "\udfb9"})", unknown },
        { "two high halves", R"({"t": "\ud83c\ud83c"})", unknown + unknown },
        { "high half cut short", R"({"t": "\ud83c\u12"})", juce::String() },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        const auto verdict = KVSafeJson::parseBytes (c.text.data(), c.text.size(), result);
        if (c.expected.isEmpty())
        {
            EXPECT_TRUE (verdict.failed()) << c.what;
            continue;
        }
        ASSERT_TRUE (verdict.wasOk()) << c.what << ": " << verdict.getErrorMessage();
        const auto text = result["t"].toString();
        EXPECT_EQ (text, c.expected) << c.what;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
    }

    // A lone half as a member's name is no broken name either.
    const std::string named = R"({"\udc00": 1})";
    const auto object = KVSafeJson::parseBytes (named.data(), named.size());
    ASSERT_TRUE (object.getDynamicObject() != nullptr);
    const auto name = object.getDynamicObject()->getProperties().getName (0).toString();
    EXPECT_EQ (name, unknown);
}

} // namespace KVSafeJsonTestFile
