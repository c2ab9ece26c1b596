#pragma once

/**
    A rename on one file system that never replaces what is at the destination: whatever stands
    there (a file, a folder, a link, dangling or not) stays, and the rename fails with EEXIST.

    renameat2's RENAME_NOREPLACE does it in one step. Some file systems refuse the flag (FUSE
    and network file systems answer EINVAL, ENOSYS or ENOTSUP); there a file, or a link, is
    hard-linked to the destination, which fails on any name that exists, and its old name is
    removed. A folder, or a file where the file system has no hard links either, is renamed
    only after a check that nothing is there; should something arrive between the check and
    the rename, the rename replaces at most an empty folder or that file. Links are moved as
    links, never followed.
*/
namespace KVRenameNoReplace
{
    /** renameat2's form on paths (relative ones from the working folder), with the flag
        RENAME_NOREPLACE or none: 0, or -1 and errno. */
    using Rename = int (*) (const char* from, const char* to, unsigned int flags);

    /** The system's renameat2. */
    int systemRename (const char* from, const char* to, unsigned int flags);

    /** Moves from to to; true when done, else false with errno set (EEXIST: something is at
        to) and nothing moved. `rename` is the call used for both steps (a test's own, which
        refuses the flag as some file systems do). */
    bool move (const char* from, const char* to, Rename rename = systemRename);
}
