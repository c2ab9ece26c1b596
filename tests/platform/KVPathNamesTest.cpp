#include "platform/KVPathNames.h"

#include <gtest/gtest.h>

TEST (PathComponent, OnlyOnePlainNameCanNameAFile)
{
    struct Case { juce::String name; bool single; };
    const std::vector<Case> cases {
        { "jdoe", true },
        { "Rock 'n' Roll", true },
        { " ", true },
        { "..x", true },
        { "x..", true },
        { "a.b", true },
        { ".hidden", true },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), true },
        { "", false },
        { ".", false },
        { "..", false },
        { "a/b", false },
        { "/", false },
        { "../x", false },
        { "x/", false },
        { "/etc", false },
        { "a\\b", false },          // a Windows peer reads the backslash as a separator
        { "\\", false },
        { "..\\x", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSinglePathComponent (c.name), c.single) << c.name;
}
