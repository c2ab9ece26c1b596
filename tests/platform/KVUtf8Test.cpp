// Outside bytes become valid text: broken sequences turn into U+FFFD, never a string the
// framework could read past its end.

#include "platform/KVUtf8.h"
#include "common/link/IpcCommon.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The door reads the bytes it is given and not one more: a sequence the size cuts short is
// broken, whatever lies after it in memory; the bytes sit at the very end of their block, so
// the sanitized builds see any read past it.
TEST (Utf8Door, ReadsNoFurtherThanItsSize)
{
    struct Case { const char* what; std::string bytes; size_t size; juce::String expected; };
    const std::vector<Case> cases {
        { "a heart cut after its first byte", "ab\xe2\x99\xa5", 3, "ab" + replacement },
        { "a heart cut after its second byte", "ab\xe2\x99\xa5", 4, "ab" + replacement + replacement },
        { "a lead byte last", "take\xf0", 5, "take" + replacement },
        { "nothing", "kick", 0, "" },
        { "the whole", "ab\xe2\x99\xa5", 5, juce::CharPointer_UTF8 ("ab\xe2\x99\xa5") },
    };

    for (const auto& c : cases)
    {
        std::vector<char> block (c.bytes.begin(), c.bytes.begin() + (std::ptrdiff_t) c.size);
        const auto* bytes = block.empty() ? "" : block.data();
        EXPECT_EQ (KVUtf8::text (bytes, block.size()), c.expected) << c.what;
        EXPECT_EQ (KVUtf8::strict (bytes, block.size()).has_value(), c.expected.containsChar ((juce::juce_wchar) 0xfffd) == false)
            << c.what;
    }
}

// A name is read exactly or not at all; the sentence a person is told shows its readable part.
TEST (Utf8Door, NamesAreStrict)
{
    struct Case { const char* what; std::string bytes; bool readable; };
    const std::vector<Case> cases {
        { "plain", "kick.wav", true },
        { "UTF-8", "Caf\xc3\xa9.wav", true },
        { "Latin-1", "Caf\xe9.wav", false },
        { "overlong slash", "a\xc0\xafb", false },
        { "surrogate", "\xed\xa0\x80.wav", false },
        { "zero inside", std::string ("a\0b", 3), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (KVUtf8::strict (c.bytes).has_value(), c.readable) << c.what;
        if (c.bytes.find ('\0') == std::string::npos)
            EXPECT_EQ (KVUtf8::name (c.bytes.c_str()).has_value(), c.readable) << c.what;
    }

    EXPECT_FALSE (KVUtf8::name (nullptr).has_value());
    EXPECT_EQ (*KVUtf8::name ("Caf\xc3\xa9.wav"), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9.wav")));
    EXPECT_EQ (KVUtf8::unreadableName ("/music/Takes/", "\xc0lbum.wav"),
               "/music/Takes/" + replacement + "lbum.wav has a name this program cannot read");
}

// Files other programs write (the desktop's lists and settings) are read as shown text: a
// Latin-1 byte keeps its line, a byte-order mark is no character.
TEST (Utf8Door, AFileIsReadAsShownText)
{
    kvtest::TempFolder temp;
    const auto file = temp / "user-dirs.dirs";
    const char bytes[] = "\xef\xbb\xbfXDG_MUSIC_DIR=\"$HOME/Musique d'\xe9t\xe9\"\n";
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes) - 1));

    EXPECT_EQ (KVUtf8::fileText (file), "XDG_MUSIC_DIR=\"$HOME/Musique d'" + replacement + "t" + replacement + "\"\n");
    EXPECT_EQ (KVUtf8::fileText (temp / "absent"), "");
}

} // namespace KVUtf8TestFile
