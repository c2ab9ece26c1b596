#pragma once

#include <juce_core/juce_core.h>

/**
    A plug-in backup's archive unpacked so that nothing is ever written outside its folder and
    no archive can fill the disk or leave what cannot be removed.

    The archive is read by libarchive (its seekable zip reader, which reads the archive's own
    directory), together with ZipDirectory for what libarchive does not tell. Every entry is
    checked before anything is written, and an archive refused for any of these reasons writes
    nothing:
    - its name is valid UTF-8, relative, each component a plain name, no deeper than a bundle
      goes and, below the folder, no longer than a path the system can name (PATH_MAX);
    - it is a plain file or folder: a plug-in bundle needs no link, so a link of either kind (a
      symbolic link in its Unix mode, a hard or symbolic link in its Unix extra field) or a
      device, pipe or socket is refused;
    - it is stored or deflated, as bundles are packed (other methods cost memory a bundle never
      needs: LZMA takes the dictionary the archive asks for);
    - no two entries share their bytes, and all of them together do not declare more than 100
      times the archive's size (deflate packs at most about 1032:1, and no real bundle more
      than a few to one);
    - no two files have one name and no name is both a file and a folder, the names read as
      the unpacking writes them (a backslash parts folders as a slash does; a folder may be
      named more than once);
    - the folders its paths make, named or not, are no more than a few thousand (a bundle
      holds a few hundred, and each takes a block and an inode however little it holds);
    - the declared total, with a margin and a block for each file and folder it makes, fits
      into the free space of the folder's file system, and the files and folders themselves,
      with a thousand to spare, into the inodes it has left where it counts them (an empty
      file takes no block but an inode).
    Then every folder is opened one component at a time without following a link, and every
    file is created new (never over anything, never through a link) and filled with the
    entry's bytes, never more than it declared. The unpacking stops when the thread running it
    is asked to (between entries and within a large one).

    What only the writing shows stops it with the entries before written and the one at hand
    partly written, which the caller removes with the folder: an entry's data longer or shorter
    than it declared or damaged, two names that the file system alone takes for one (one that
    ignores case), a failed write or a full disk (whose free space changed meanwhile), and the
    thread being asked to stop.

    The failure's text says why in the user's words.

    | what it bounds   | bound                                                 | test row                                                          |
    |------------------|-------------------------------------------------------|-------------------------------------------------------------------|
    | names, encoding  | valid UTF-8, plain components, depth, PATH_MAX        | PluginInstallFolders.NamesOutsideAsciiAreInstalledAsTheirBytes    |
    | kinds            | plain files and folders only, no link of either kind  | PluginInstallFolders.AnArchiveWithALinkOrSpecialEntryWrites...    |
    | bytes            | 100 times the archive, free space, never past a size  | PluginInstallFolders.AnArchiveThatCouldFillTheDiskOrLeave...      |
    | count            | a few thousand folders, inodes left                   | PluginInstallFolders.AnArchiveThatCouldFillTheDiskOrLeave...      |
    | time             | stops between entries and within one when asked       | PluginInstallFolders.ARestoreWhoseTaskIsCancelledStops...         |
    | raw bytes        | fuzzed under ASan and UBSan                           | fuzz_bundle_archive (tests/fuzz)                                  |
*/
namespace BundleArchive
{
    /** Unpacks the archive file into the open folder folderFd (which holds nothing yet) at the
        path folder. */
    juce::Result unpack (const juce::File& archive, int folderFd, const juce::File& folder);

    /** Unpacks the archive file into the folder, which exists and holds nothing yet; the folder
        itself is not a link. */
    juce::Result unpack (const juce::File& archive, const juce::File& folder);

    /** The bytes free for this user on the file system of the open folder, or -1 when unknown. */
    using FreeSpace = juce::int64 (*) (int folderFd);

    /** Sets the free-space figure used from now on (a test's); nullptr puts the system's back. */
    void setFreeSpace (FreeSpace freeSpace);

    /** Sets the figure of the files and folders that can still be made on the open folder's
        file system (its free inodes for this user, -1 when unknown) used from now on (a
        test's); nullptr puts the system's back. */
    void setFreeInodes (FreeSpace freeInodes);
}
