// Outside bytes become valid text: broken sequences turn into U+FFFD, never a string the
// framework could read past its end.

#include "platform/KVUtf8.h"
#include "common/link/IpcCommon.h"

#include <gtest/gtest.h>

#include <string>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVUtf8TestFile
{

namespace
{
    juce::String decoded (const std::string& bytes)
    {
        return decodeUtf8WithReplacement (bytes.data(), bytes.size());
    }

    const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
}

TEST (Utf8Decoding, KeepsValidTextAndReplacesEachBrokenByte)
{
    struct Case { const char* what; std::string bytes; juce::String expected; };
    const std::vector<Case> cases {
        { "plain", "kick.wav", "kick.wav" },
        { "two-byte", "B\xc3\xa9la", juce::String::fromUTF8 ("B\xc3\xa9la") },
        { "four-byte", "\xf0\x9f\x8e\xb9", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9") },
        { "lead at the end", "ab\xf0", "ab" + replacement },
        { "lead before too few bytes", "a\xfc\xa3", "a" + replacement + replacement },
        { "lone continuation", "\xa3x", replacement + "x" },
        { "overlong slash", "\xc0\xaf", replacement + replacement },
        { "surrogate", "\xed\xa0\x80", replacement + replacement + replacement },
        { "above U+10FFFF", "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement },
        { "zero byte dropped", std::string ("a\0b", 3), "ab" },
    };

    for (const auto& c : cases)
    {
        const auto text = decoded (c.bytes);
        EXPECT_EQ (text, c.expected) << c.what;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
    }
}

TEST (Utf8Decoding, ALinkTextFieldThatEndsInsideACharacterReadsAsValidText)
{
    // A user name whose last bytes start a six-byte form the standard never had, as a
    // fuzzed login record held it.
    char field[16] = { 'i', '\xa3', '\xa3', 'x', '\xfc', '\xa3', 0 };
    const auto name = IpcCommon::readText (field);

    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), (int) name.getNumBytesAsUTF8()));
    EXPECT_EQ (name.length(), 6);
    EXPECT_TRUE (name.startsWithChar ('i'));
    EXPECT_EQ (name[3], (juce::juce_wchar) 'x');
}

} // namespace KVUtf8TestFile
