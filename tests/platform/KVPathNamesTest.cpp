#include "platform/KVPathNames.h"

#include "support/FolderWithAWayOut.h"

#include <gtest/gtest.h>

#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPathNamesTestFile
{

namespace
{
    const juce::String divisionSlash = juce::String::charToString ((juce::juce_wchar) 0x2215);
    const juce::String fullwidthSlash = juce::String::charToString ((juce::juce_wchar) 0xff0f);
}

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
        { "a~", true },
        { "x~y", true },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), true },
        { "a" + divisionSlash + "b", true },    // look-alikes of the slash are no separators on Linux
        { fullwidthSlash + "etc" + fullwidthSlash + "x", true },
        { juce::String::repeatedString ("n", 255), true },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 127) + "x", true },   // 255 bytes
        { "", false },
        { ".", false },
        { "..", false },
        { "a/b", false },
        { "/", false },
        { "../x", false },
        { "x/", false },
        { "/etc", false },
        { "/etc/x", false },
        { "a\\b", false },          // a Windows peer reads the backslash as a separator
        { "\\", false },
        { "..\\x", false },
        { "~", false },             // the framework reads "~" and "~user" as home folders
        { "~root", false },
        { "~/x", false },
        { "~x~", false },
        { "a\nb", false },
        { "line\r", false },
        { "tab\there", false },
        { "bell" + juce::String::charToString (7), false },
        { "del" + juce::String::charToString (0x7f), false },
        { "c1" + juce::String::charToString (0x85), false },
        { juce::String::repeatedString ("n", 256), false },
        { juce::String::repeatedString ("n", 300), false },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128), false },   // 256 bytes
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSinglePathComponent (c.name), c.single) << c.name;
}

TEST (PathComponent, AChildIsBuiltFromTheTextsAndStaysInItsFolder)
{
    kvtest::TempFolder temp;
    const auto& root = temp.get();

    for (const juce::String bad : { "~", "~root", "~/x", "..", ".", "a/b", "/etc/x", "", "a\nb" })
        EXPECT_EQ (childOf (root, bad), juce::File()) << bad;

    EXPECT_EQ (childOf (root, juce::String::repeatedString ("n", 300)), juce::File());
    EXPECT_EQ (childOf (juce::File(), "x"), juce::File());

    // A "~" inside a name is a plain character, and the child lies in the folder.
    EXPECT_EQ (childOf (root, "a~").getFullPathName(), root.getFullPathName() + "/a~");
    EXPECT_EQ (childOf (root, "a~").getParentDirectory(), root);

    // The look-alikes of the slash name files in the folder itself, not below it.
    for (const auto& name : { "a" + divisionSlash + "b", fullwidthSlash + "etc" + fullwidthSlash + "x",
                              juce::String::repeatedString ("n", 255) })
    {
        const auto child = childOf (root, name);
        ASSERT_NE (child, juce::File()) << name;
        EXPECT_EQ (child.getParentDirectory(), root) << name;
        EXPECT_EQ (child.getFileName(), name);
        ASSERT_TRUE (child.create().wasOk()) << name;
        EXPECT_TRUE (isInside (root, child)) << name;

        const auto listed = root.findChildFiles (juce::File::findFiles, false, "*");
        EXPECT_TRUE (listed.contains (child)) << name;
        ASSERT_TRUE (child.deleteFile());
    }

    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (PathComponent, InsideMeansBelowTheFolderAfterLinksAreResolved)
{
    kvtest::FolderWithAWayOut folders;
    ASSERT_TRUE (folders.ready());
    const auto& temp = folders.temp;
    const auto& root = folders.root;
    const auto& outside = folders.outside;
    ASSERT_TRUE (root.createSymbolicLink (temp / "rootLink", false));
    ASSERT_TRUE ((outside.getChildFile ("x.txt")).replaceWithText ("x"));
    ASSERT_TRUE ((outside.getChildFile ("x.txt")).createSymbolicLink (root.getChildFile ("fileLink"), false));
    ASSERT_EQ (::symlink ((temp.get().getFullPathName() + "/nowhere").toRawUTF8(),
                          root.getChildFile ("dangling").getFullPathName().toRawUTF8()), 0);

    struct Case { juce::File root, file; bool inside; };
    const std::vector<Case> cases {
        { root, root.getChildFile ("a.txt"), true },
        { root, root.getChildFile ("new/deeper/a.txt"), true },          // folders that do not exist yet
        { root, root, false },                                // the folder itself is not inside it
        { root, temp / "a.txt", false },
        { root, temp / "rootish/a.txt", false },
        { root, juce::File (root.getFullPathName() + "x/a.txt"), false },   // a name that only starts alike
        { root, root.getChildFile ("away/a.txt"), false },                 // a link inside that leads outside
        { root, root.getChildFile ("away/new/a.txt"), false },
        { root, root.getChildFile ("away"), true },                        // the link itself lies inside
        { root, root.getChildFile ("fileLink"), true },
        { root, root.getChildFile ("dangling/a.txt"), false },             // a link that leads nowhere
        { temp / "rootLink", root.getChildFile ("a.txt"), true },          // the folder reached by a link
        { root, temp / "rootLink/a.txt", true },
        { temp / "rootLink", outside.getChildFile ("a.txt"), false },
        { root, juce::File::createFileWithoutCheckingPath (root.getFullPathName() + "/a/../../x"), false },
        { root, juce::File::createFileWithoutCheckingPath (root.getFullPathName() + "/.."), false },
        { root, juce::File(), false },
        { juce::File(), root.getChildFile ("a.txt"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isInside (c.root, c.file), c.inside) << c.root.getFullPathName() << " : " << c.file.getFullPathName();
}

} // namespace KVPathNamesTestFile
