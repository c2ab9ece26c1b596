// Folders that hold what came from outside are removed by descriptors: a tree whose paths are
// longer than the system can name goes whole, and a link in it goes as a link, its target
// untouched.

#include "client/library/FolderRemoval.h"
#include "client/library/StagingFolder.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FolderRemovalTestFile
{

namespace
{
    /** Makes folders of 255-byte names inside folder, one in another, until their path is
        longer than PATH_MAX; puts a file and a link to outside at the bottom. */
    void makeDeepTree (const juce::File& folder, const juce::File& outside)
    {
        int at = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE (at, 0);
        const std::string name (255, 'd');
        size_t length = (size_t) folder.getFullPathName().getNumBytesAsUTF8();

        while (length < PATH_MAX + 512)
        {
            ASSERT_EQ (::mkdirat (at, name.c_str(), 0777), 0);
            const int next = ::openat (at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close (at);
            ASSERT_GE (next, 0);
            at = next;
            length += 1 + name.size();
        }

        const int file = ::openat (at, "bottom.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE (file, 0);
        EXPECT_EQ (::write (file, "x", 1), 1);
        ::close (file);
        EXPECT_EQ (::symlinkat (outside.getFullPathName().toRawUTF8(), at, "outside"), 0);
        ::close (at);
    }
}

TEST (FolderRemoval, ATreeLongerThanPathMaxGoesWholeAndALinkInItGoesAsALink)
{
    kvtest::TempFolder temp;
    const auto outside = temp.get().getChildFile ("Documents");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("notes.txt").replaceWithText ("the user's notes"));

    // A folder removed by its path.
    const auto folder = temp.get().getChildFile ("unpacked");
    ASSERT_TRUE (folder.createDirectory());
    makeDeepTree (folder, outside);
    EXPECT_TRUE (FolderRemoval::removeFolder (folder));
    struct stat info;
    EXPECT_NE (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (outside.getChildFile ("notes.txt").loadFileAsString(), "the user's notes");
    EXPECT_TRUE (FolderRemoval::removeFolder (folder)) << "a folder that is gone is removed";

    // A private folder of a restore, let go.
    juce::File staging;
    {
        kvtest::ScopedEnv inTemp ("TMPDIR", temp.get().getFullPathName().toRawUTF8());
        auto made = StagingFolder::create();
        ASSERT_NE (made, nullptr);
        staging = made->getFolder();
        makeDeepTree (staging, outside);
    }
    EXPECT_NE (::lstat (staging.getFullPathName().toRawUTF8(), &info), 0) << "the private folder outlived its owner";
    EXPECT_EQ (outside.getChildFile ("notes.txt").loadFileAsString(), "the user's notes");
}

} // namespace FolderRemovalTestFile
