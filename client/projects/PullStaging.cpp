#include "client/projects/PullStaging.h"

#include "client/library/FolderRemoval.h"

#include "platform/KVPathNames.h"

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::String innerStagingPrefix (".korvanthell-pulling-");
    constexpr int stagingIdLength = 12;

    /** The folders this process has made and holds: their paths and open descriptors. The
        lock also closes the moment between making a folder and holding it, so a removal of
        leftovers never meets a folder that is just being made. */
    std::mutex& stagingLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::map<juce::String, int>& heldStagingFolders()
    {
        static std::map<juce::String, int> folders;
        return folders;
    }

    juce::String besidePrefix (const juce::File& target)
    {
        auto name = target.getFileName();
        if (! isSinglePathComponent (name))
            name = "Project";
        return "." + name + ".pulling-";
    }

    bool isStagingId (const juce::String& text)
    {
        return text.length() == stagingIdLength && text.containsOnly ("0123456789abcdef");
    }

    bool hasPrefixAndId (const juce::String& name, const juce::String& prefix)
    {
        return name.startsWith (prefix) && isStagingId (name.substring (prefix.length()));
    }

    const char* pathText (const juce::File& file)
    {
        return file.getFullPathName().toRawUTF8();
    }

    /** Opens a real folder (no link) for its lock; -1 when it is none. */
    int openStagingFolder (const juce::File& folder)
    {
        return ::open (pathText (folder), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    /** Removes the folder unless somebody holds it; the caller holds stagingLock. */
    bool removeIfLeft (const juce::File& folder)
    {
        if (heldStagingFolders().count (folder.getFullPathName()) > 0)
            return false;

        struct stat named;
        if (::lstat (pathText (folder), &named) != 0 || ! S_ISDIR (named.st_mode))
            return false;

        const int fd = openStagingFolder (folder);
        if (fd < 0)
            return false;

        // The folder opened is the one looked at, and no other process's pull holds it (the
        // lock goes with the process that took it, however it ended).
        struct stat opened;
        const bool same = ::fstat (fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        const bool free = same && (::flock (fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);

        // Links inside are removed as links, never followed.
        const bool removed = free && FolderRemoval::removeFolder (folder);
        ::close (fd);
        return removed;
    }
}

juce::File PullStaging::make (const juce::File& target)
{
    const auto id = juce::Uuid().toString().substring (0, stagingIdLength);
    const auto parent = target.getParentDirectory();

    // Beside the folder, its staged files are no change of the folder's own: the folder's
    // watch, its hashing and the scanner's look into it never meet them. Only a folder that is
    // a mount point of its own sends them inside, where the final renames stay on one file
    // system.
    juce::Array<juce::File> places;
    struct stat first, second;
    if (::stat (pathText (parent), &first) == 0 && ::stat (pathText (target), &second) == 0 && first.st_dev == second.st_dev)
        places.add (childOf (parent, besidePrefix (target) + id));
    places.add (childOf (target, innerStagingPrefix + id));

    const std::lock_guard<std::mutex> guard (stagingLock());

    for (const auto& place : places)
    {
        if (place == juce::File() || ::mkdir (pathText (place), 0700) != 0)
            continue;

        // A file system without locks still gets its pull; the folder is then known as this
        // process's own only.
        const int fd = openStagingFolder (place);
        if (fd >= 0)
            ::flock (fd, LOCK_EX | LOCK_NB);
        heldStagingFolders()[place.getFullPathName()] = fd;
        return place;
    }

    return {};
}

void PullStaging::remove (const juce::File& staging)
{
    if (staging == juce::File())
        return;

    const std::lock_guard<std::mutex> guard (stagingLock());

    struct stat info;
    if (::lstat (pathText (staging), &info) == 0 && S_ISDIR (info.st_mode))
        FolderRemoval::removeFolder (staging);

    const auto found = heldStagingFolders().find (staging.getFullPathName());
    if (found != heldStagingFolders().end())
    {
        if (found->second >= 0)
            ::close (found->second);
        heldStagingFolders().erase (found);
    }
}

int PullStaging::removeLeftovers (const juce::File& target)
{
    if (target == juce::File() || target.isRoot())
        return 0;

    const auto prefix = besidePrefix (target);
    juce::Array<juce::File> candidates;

    // Every name is compared as it is: a folder name may hold the wildcards' own characters.
    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findDirectories))
        if (hasPrefixAndId (entry.getFile().getFileName(), prefix))
            candidates.add (entry.getFile());

    for (const auto& entry : juce::RangedDirectoryIterator (target, false, "*", juce::File::findDirectories))
        if (isInnerName (entry.getFile().getFileName()))
            candidates.add (entry.getFile());

    const std::lock_guard<std::mutex> guard (stagingLock());

    int removed = 0;
    for (const auto& folder : candidates)
        if (removeIfLeft (folder))
            ++removed;
    return removed;
}

bool PullStaging::isInnerName (const juce::String& name)
{
    return hasPrefixAndId (name, innerStagingPrefix);
}
