#include "client/model/MissingFolders.h"

#include "support/FolderWithAWayOut.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MissingFoldersTestFile
{

TEST (MissingFoldersSafety, AFileWhereAFolderMustGoStaysAndNoFolderIsMade)
{
    kvtest::TempFolder temp;
    const auto userFile = temp / "a/b";
    ASSERT_TRUE (userFile.create());
    ASSERT_TRUE (userFile.replaceWithText ("the user's own file"));

    for (const auto& target : { temp / "a/b/c/file.txt", temp / "a/b/file.txt" })
    {
        EXPECT_FALSE (WEB::createMissingFolders (target)) << target.getFullPathName();
        EXPECT_TRUE (userFile.existsAsFile());
        EXPECT_EQ (userFile.loadFileAsString(), "the user's own file");
        EXPECT_FALSE ((temp / "a/b/c").exists());
    }

    // A link that leads nowhere is not replaced either.
    ASSERT_TRUE ((temp / "nowhere").createSymbolicLink (temp / "dangling", false));
    EXPECT_FALSE (WEB::createMissingFolders (temp / "dangling/x/file.txt"));
    EXPECT_TRUE ((temp / "dangling").isSymbolicLink());

    EXPECT_TRUE (WEB::createMissingFolders (temp / "a/fine/file.txt"));
    EXPECT_TRUE ((temp / "a/fine").isDirectory());
}

TEST (MissingFoldersSafety, WithARootOnlyFoldersInsideItAreMade)
{
    kvtest::FolderWithAWayOut f;
    ASSERT_TRUE (f.ready());

    // A folder named "~" inside the root is a plain folder there, never the home folder.
    kvtest::ScopedEnv home ("HOME", f.outside.getFullPathName().toRawUTF8());
    const juce::File tilde (f.root.getFullPathName() + "/~");

    struct Case { juce::File file; bool made; juce::File folder; };
    const std::vector<Case> cases {
        { f.root.getChildFile ("a/b/file.txt"), true, f.root.getChildFile ("a/b") },
        { f.root.getChildFile ("away/x/file.txt"), false, f.outside.getChildFile ("x") },
        { f.temp / "elsewhere/file.txt", false, f.temp / "elsewhere" },
        { tilde.getChildFile ("x/file.txt"), true, tilde.getChildFile ("x") },
        { juce::File::createFileWithoutCheckingPath (f.root.getFullPathName() + "/../up/file.txt"), false, f.temp / "up" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (WEB::createMissingFolders (c.file, f.root), c.made) << c.file.getFullPathName();
        EXPECT_EQ (c.folder.isDirectory(), c.made) << c.folder.getFullPathName();
    }

    EXPECT_FALSE (f.outside.getChildFile ("x").exists());
}

} // namespace MissingFoldersTestFile
