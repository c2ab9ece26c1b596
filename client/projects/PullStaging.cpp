#include "client/projects/PullStaging.h"

#include "client/library/FolderRemoval.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/db/UserDatabase.h"

#include "platform/KVPathNames.h"
#include "platform/KVWorkFileNames.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const auto& innerStagingPrefix = KVWorkFileNames::innerStagingPrefix;
    constexpr int stagingIdLength = KVWorkFileNames::stagingIdLength;

    /** A folder this process has made and holds: its open descriptor (-1 when the file system
        has no locks), the path its record names (empty when it has none) and the database that
        holds the record. The database is kept: the pull may end while the client shuts down,
        when the user's services are gone. */
    struct Held
    {
        int fd = -1;
        juce::String recorded;
        sqlite3* database = nullptr;
    };

    /** The lock also closes the moment between making a folder and holding it, so a removal of
        leftovers never meets a folder that is just being made. */
    std::mutex& stagingLock()
    {
        static std::mutex lock;
        return lock;
    }

    /** The folders this process has made and holds, by their paths. */
    std::map<juce::String, Held>& heldStagingFolders()
    {
        static std::map<juce::String, Held> folders;
        return folders;
    }

    juce::String besidePrefix (const juce::File& target)
    {
        auto name = target.getFileName();
        if (! isSinglePathComponent (name))
            name = "Project";
        return "." + name + KVWorkFileNames::besideStagingMark;
    }

    bool hasPrefixAndId (const juce::String& name, const juce::String& prefix)
    {
        return name.startsWith (prefix) && KVWorkFileNames::isStagingId (name.substring (prefix.length()));
    }

    bool isInnerName (const juce::String& name)
    {
        return KVWorkFileNames::isInnerStagingName (name);
    }

    const char* pathText (const juce::File& file)
    {
        return file.getFullPathName().toRawUTF8();
    }

    /** A name in the folder as a record names it: in the folder resolved; empty when the folder
        cannot be resolved. */
    juce::String resolvedChild (const juce::File& folder, const juce::String& name)
    {
        const auto base = resolvedPathOf (folder);
        if (base.isEmpty())
            return {};
        return base.endsWithChar ('/') ? base + name : base + "/" + name;
    }

    bool isHeld (const juce::String& path)
    {
        for (const auto& [made, held] : heldStagingFolders())
            if (made == path || (held.recorded.isNotEmpty() && held.recorded == path))
                return true;

        return false;
    }

    /** Whether a recorded path names the staging folder of a pull into the recorded target,
        where the record says: a name such a pull gives, beside the target or inside it, and a
        path that still resolves to itself (the record was written resolved, so a link put on
        the way since leads elsewhere and is not followed). */
    bool isRecordedPlace (const juce::String& path, const juce::String& target)
    {
        if (! juce::File::isAbsolutePath (path) || ! juce::File::isAbsolutePath (target))
            return false;

        const juce::File folder (path), pulled (target);
        const auto parent = folder.getParentDirectory();
        if (folder.getFullPathName() != path || folder.isRoot() || resolvedPathOf (parent) != parent.getFullPathName())
            return false;

        if (parent == pulled)
            return isInnerName (folder.getFileName());

        return parent == pulled.getParentDirectory() && hasPrefixAndId (folder.getFileName(), besidePrefix (pulled));
    }

    /** Opens a real folder (no link) for its lock; -1 when it is none. */
    int openStagingFolder (const juce::File& folder)
    {
        return ::open (pathText (folder), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    /** Removes the folder unless somebody holds it; the caller holds stagingLock. */
    bool removeIfLeft (const juce::File& folder)
    {
        if (isHeld (folder.getFullPathName()))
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
    // watch, its hashing and the scanner's look into it never meet them (where the folder lies
    // in another tracked folder, whoever walks that one passes over them). Only a folder that
    // is a mount point of its own sends them inside, where the final renames stay on one file
    // system.
    struct Place
    {
        juce::File folder;
        juce::String recorded, recordedTarget;
    };

    std::vector<Place> places;
    struct stat first, second;
    if (::stat (pathText (parent), &first) == 0 && ::stat (pathText (target), &second) == 0 && first.st_dev == second.st_dev)
    {
        const auto name = besidePrefix (target) + id;
        places.push_back ({ childOf (parent, name), resolvedChild (parent, name), resolvedChild (parent, target.getFileName()) });
    }
    places.push_back ({ childOf (target, innerStagingPrefix + id), resolvedChild (target, innerStagingPrefix + id), resolvedPathOf (target) });

    const std::lock_guard<std::mutex> guard (stagingLock());
    auto* database = userDatabaseConnection();
    DBWrapper records (database);

    for (const auto& place : places)
    {
        if (place.folder == juce::File())
            continue;

        // Recorded before it is made: a run killed at any moment from here on leaves the record,
        // by which the next start finds the folder also where no tracked folder leads to it.
        const bool recorded = place.recorded.isNotEmpty() && place.recordedTarget.isNotEmpty()
                           && records.recordPullStaging (place.recorded, place.recordedTarget);

        if (::mkdir (pathText (place.folder), 0700) != 0)
        {
            if (recorded)
                records.dropPullStaging (place.recorded);
            continue;
        }

        // A file system without locks still gets its pull; the folder is then known as this
        // process's own only.
        const int fd = openStagingFolder (place.folder);
        if (fd >= 0)
            ::flock (fd, LOCK_EX | LOCK_NB);
        heldStagingFolders()[place.folder.getFullPathName()] = { fd, recorded ? place.recorded : juce::String(), database };
        return place.folder;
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
        if (found->second.fd >= 0)
            ::close (found->second.fd);

        // A folder that could not go keeps its record: the next start tries again.
        if (found->second.recorded.isNotEmpty() && ::lstat (pathText (staging), &info) != 0)
            DBWrapper (found->second.database).dropPullStaging (found->second.recorded);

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
    // folder-walk: looks for the staging folders the walks pass over; each is checked by lstat before it goes
    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findDirectories))
        if (hasPrefixAndId (entry.getFile().getFileName(), prefix))
            candidates.add (entry.getFile());

    // folder-walk: looks for the staging folders the walks pass over; each is checked by lstat before it goes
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

int PullStaging::removeRecorded()
{
    DBWrapper records (userDatabaseConnection());
    const std::lock_guard<std::mutex> guard (stagingLock());

    int removed = 0;
    for (const auto& row : records.getPullStaging())
    {
        const auto path = DBStatement::textOf (row, "path");

        if (isRecordedPlace (path, DBStatement::textOf (row, "target")))
        {
            // A running pull's own folder stays with its record, here or in another run.
            if (isHeld (path))
                continue;

            const juce::File folder (path);
            struct stat info;
            if (::lstat (pathText (folder), &info) == 0 && S_ISDIR (info.st_mode))
            {
                if (! removeIfLeft (folder))
                    continue;
                ++removed;
            }
        }

        // Gone, or never a staging folder of its pull: nothing is left to look for.
        records.dropPullStaging (path);
    }

    return removed;
}

bool PullStaging::isStagingName (const juce::String& name)
{
    return KVWorkFileNames::isStagingName (name);
}

bool PullStaging::liesInStaging (const juce::File& path, const juce::File& folder)
{
    for (auto place = path; place.isAChildOf (folder); place = place.getParentDirectory())
        if (isStagingName (place.getFileName()))
            return true;

    return false;
}
