#include "platform/KVRenameNoReplace.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVRenameNoReplaceTestFile
{

namespace
{
    /** A file system as the move meets it: the system's rename, or one that refuses the flag
        with the given error (and runs `meanwhile` as it refuses, as another program would). */
    struct FileSystem
    {
        static inline int refusal = 0;
        static inline int otherError = 0;
        static inline std::function<void (const char* to)> meanwhile;

        static int rename (const char* from, const char* to, unsigned int flags)
        {
            if ((flags & RENAME_NOREPLACE) != 0 && otherError != 0)
            {
                errno = otherError;
                return -1;
            }
            if ((flags & RENAME_NOREPLACE) != 0 && refusal != 0)
            {
                if (meanwhile)
                    meanwhile (to);
                errno = refusal;
                return -1;
            }
            return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, flags);
        }

        explicit FileSystem (int refusedWith) { refusal = refusedWith; }
        ~FileSystem()
        {
            refusal = 0;
            otherError = 0;
            meanwhile = nullptr;
        }
    };

    enum class Kind { nothing, file, folder, danglingLink, emptyFolder };

    const char* nameOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::nothing:       return "nothing";
            case Kind::file:          return "a file";
            case Kind::folder:        return "a folder";
            case Kind::danglingLink:  return "a dangling link";
            case Kind::emptyFolder:   return "an empty folder";
        }
        return "?";
    }

    void make (Kind kind, const juce::File& place, const juce::String& mark)
    {
        const auto* path = place.getFullPathName().toRawUTF8();
        switch (kind)
        {
            case Kind::nothing:
                break;
            case Kind::file:
                ASSERT_TRUE (place.replaceWithText (mark));
                break;
            case Kind::folder:
                ASSERT_TRUE (place.getChildFile ("inside.txt").create());
                ASSERT_TRUE (place.getChildFile ("inside.txt").replaceWithText (mark));
                break;
            case Kind::danglingLink:
                ASSERT_EQ (::symlink (("nowhere/" + mark).toRawUTF8(), path), 0);
                break;
            case Kind::emptyFolder:
                ASSERT_TRUE (place.createDirectory());
                break;
        }
    }

    /** What stands at the place: its kind and the text that tells one from another. */
    juce::String describe (const juce::File& place)
    {
        struct stat info;
        const auto* path = place.getFullPathName().toRawUTF8();
        if (::lstat (path, &info) != 0)
            return "nothing";
        if (S_ISLNK (info.st_mode))
        {
            char target[256] = {};
            const auto length = ::readlink (path, target, sizeof (target) - 1);
            return "link to " + juce::String (target, (size_t) juce::jmax ((ssize_t) 0, length));
        }
        if (S_ISDIR (info.st_mode))
        {
            const auto inside = place.getChildFile ("inside.txt");
            return inside.existsAsFile() ? "folder with " + inside.loadFileAsString() : juce::String ("empty folder");
        }
        return "file " + place.loadFileAsString();
    }
}

// Each file system, each kind of thing moved, onto each kind of thing or nothing: the move
// happens only onto nothing, a link moves as the link itself, and whatever stands at the
// destination stays as it was.
TEST (KVRenameNoReplace, MovesOntoNothingOnlyWhateverTheFileSystemAnswersToTheFlag)
{
    const int fileSystems[] = { 0, EINVAL, ENOSYS, ENOTSUP };
    const Kind moved[] = { Kind::file, Kind::folder, Kind::danglingLink };
    const Kind there[] = { Kind::nothing, Kind::file, Kind::emptyFolder, Kind::danglingLink };

    kvtest::TempFolder temp;

    for (const int refusal : fileSystems)
    {
        for (const auto source : moved)
        {
            for (const auto destination : there)
            {
                SCOPED_TRACE (juce::String ("refused with ") + (refusal == 0 ? "nothing" : std::strerror (refusal)) + ", moving "
                              + nameOf (source) + " onto " + nameOf (destination));
                const FileSystem fileSystem (refusal);

                const auto from = temp / "from";
                const auto to = temp / "to";
                make (source, from, "source");
                make (destination, to, "there");
                const auto sourceWas = describe (from), destinationWas = describe (to);

                errno = 0;
                const bool moved = KVRenameNoReplace::move (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8(),
                                                            FileSystem::rename);
                const int error = errno;

                if (destination == Kind::nothing)
                {
                    EXPECT_TRUE (moved) << std::strerror (error);
                    EXPECT_EQ (describe (from), "nothing");
                    EXPECT_EQ (describe (to), sourceWas);
                }
                else
                {
                    EXPECT_FALSE (moved);
                    EXPECT_EQ (error, EEXIST) << std::strerror (error);
                    EXPECT_EQ (describe (from), sourceWas);
                    EXPECT_EQ (describe (to), destinationWas);
                }

                temp.get().deleteRecursively();
                ASSERT_TRUE (temp.get().createDirectory());
            }
        }
    }
}

// Where the flag is refused, what another program puts at the destination while the move is
// on its way stays: the move fails instead of replacing it.
TEST (KVRenameNoReplace, WhatArrivesMeanwhileStays)
{
    kvtest::TempFolder temp;

    for (const auto source : { Kind::file, Kind::folder, Kind::danglingLink })
    {
        SCOPED_TRACE (nameOf (source));
        const FileSystem fileSystem (EINVAL);
        FileSystem::meanwhile = [] (const char* to) { juce::File (juce::String::fromUTF8 (to)).replaceWithText ("newcomer"); };

        const auto from = temp / "from";
        const auto to = temp / "to";
        make (source, from, "source");
        const auto sourceWas = describe (from);

        errno = 0;
        EXPECT_FALSE (KVRenameNoReplace::move (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8(),
                                               FileSystem::rename));
        EXPECT_EQ (errno, EEXIST);
        EXPECT_EQ (describe (from), sourceWas);
        EXPECT_EQ (describe (to), "file newcomer");

        temp.get().deleteRecursively();
        ASSERT_TRUE (temp.get().createDirectory());
    }
}

// Any other failure is the caller's to report, with its own error, and nothing moves.
TEST (KVRenameNoReplace, OtherFailuresKeepTheirErrorAndMoveNothing)
{
    kvtest::TempFolder temp;
    const FileSystem fileSystem (0);
    FileSystem::otherError = EIO;

    const auto from = temp / "from";
    ASSERT_TRUE (from.replaceWithText ("source"));

    errno = 0;
    EXPECT_FALSE (KVRenameNoReplace::move (from.getFullPathName().toRawUTF8(), (temp / "to").getFullPathName().toRawUTF8(),
                                           FileSystem::rename));
    EXPECT_EQ (errno, EIO);
    EXPECT_EQ (from.loadFileAsString(), "source");
    EXPECT_FALSE ((temp / "to").exists());

    // A missing source is told as such, on every file system.
    FileSystem::otherError = 0;
    FileSystem::refusal = EINVAL;
    errno = 0;
    EXPECT_FALSE (KVRenameNoReplace::move ((temp / "never").getFullPathName().toRawUTF8(), (temp / "to").getFullPathName().toRawUTF8(),
                                           FileSystem::rename));
    EXPECT_EQ (errno, ENOENT);
}

}
