/*
 * Deletes a tree depth first: removeFolder opens the parent and passes on the last name, and each
 * level unlinks its children through its own descriptor before removing the emptied folder by
 * name.
 */
#include "client/library/FolderRemoval.h"

#include "platform/KVFolderWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Deeper than anything an unpacking makes (it refuses paths deeper than a bundle's); a
    // bound keeps a hostile tree from exhausting the stack or the descriptors.
    constexpr int deepestFolder = 64;

    bool removeBelow (int at, const char* name, int depth)
    {
        if (::unlinkat (at, name, 0) == 0 || errno == ENOENT)
            return true;
        // Unlinking a folder fails with EISDIR on Linux and EPERM on macOS; any other error is
        // final.
        if ((errno != EISDIR && errno != EPERM) || depth > deepestFolder)
            return false;

        const int fd = ::openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;

        // One failed child makes the result false, but its siblings are still removed because the
        // recursive call stands before the &&.
        bool whole = true;
        for (const auto& child : FolderRemoval::namesIn (fd))
            whole = removeBelow (fd, child.c_str(), depth + 1) && whole;
        ::close (fd);

        return (::unlinkat (at, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && whole;
    }
}

namespace FolderRemoval
{
    std::vector<std::string> namesIn (int at)
    {
        return KVFolderWalk::everyNameIn (at);
    }

    bool removeTree (int at, const char* name)
    {
        return removeBelow (at, name, 0);
    }

    bool removeFolder (const juce::File& folder)
    {
        if (folder == juce::File())
            return true;

        const int parent = ::open (folder.getParentDirectory().getFullPathName().toRawUTF8(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A missing parent means the folder is gone too; any other error, such as denied access,
        // reports failure.
        if (parent < 0)
            return errno == ENOENT;

        const bool gone = removeTree (parent, folder.getFileName().toRawUTF8());
        ::close (parent);
        return gone;
    }
}
