#include "platform/KVRenameNoReplace.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** The answers of a file system that does not know the flag (ENOTSUP is EOPNOTSUPP here). */
    bool flagRefused (int error)
    {
        return error == EINVAL || error == ENOSYS || error == ENOTSUP;
    }

    /** The answers of a file system that makes no hard links. */
    bool linksRefused (int error)
    {
        return error == EPERM || error == ENOSYS || error == ENOTSUP;
    }

    /** The rename in two steps: it fails when the check finds something at to. */
    bool renameOverNothing (const char* from, const char* to, KVRenameNoReplace::Rename rename)
    {
        struct stat info;
        if (::lstat (to, &info) == 0)
        {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT)
            return false;

        return rename (from, to, 0) == 0;
    }
}

namespace KVRenameNoReplace
{
    int systemRename (const char* from, const char* to, unsigned int flags)
    {
        return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, flags);
    }

    bool move (const char* from, const char* to, Rename rename)
    {
        if (rename == nullptr)
            rename = systemRename;

        if (rename (from, to, RENAME_NOREPLACE) == 0)
            return true;
        if (! flagRefused (errno))
            return false;

        struct stat source;
        if (::lstat (from, &source) != 0)
            return false;

        if (S_ISDIR (source.st_mode))
            return renameOverNothing (from, to, rename);

        // A hard link never replaces; linkat without AT_SYMLINK_FOLLOW links a link itself.
        if (::linkat (AT_FDCWD, from, AT_FDCWD, to, 0) != 0)
            return linksRefused (errno) && renameOverNothing (from, to, rename);

        if (::unlink (from) == 0)
            return true;

        // Both names would stand: the new one goes again, and the move has not happened.
        const int error = errno;
        ::unlink (to);
        errno = error;
        return false;
    }
}
