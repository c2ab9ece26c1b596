#include "client/projects/PullPlan.h"

#include "client/model/KVJson.h"
#include "client/projects/PullStaging.h"
#include "platform/KVPathNames.h"
#include "platform/KVRenameNoReplace.h"
#include "platform/KVWorkFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool isSha256Text (const juce::String& text)
    {
        return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
    }

    /** The path of a local entry: "relative_path", or "path" where that is missing. */
    juce::String localPathOf (const juce::var& entry)
    {
        const auto relative = KVJson::text (entry, "relative_path");
        return relative == " " ? KVJson::text (entry, "path") : relative;
    }

    juce::String twoDigits (int value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    const char* pathOf (const juce::File& file)
    {
        return file.getFullPathName().toRawUTF8();
    }

    /** Whether anything is there under that name: a file, a folder, or a link, dangling or not. */
    bool isTaken (const juce::File& place)
    {
        struct stat info;
        return ::lstat (pathOf (place), &info) == 0;
    }

    /** Copies the file to the destination through a temporary file beside it, so that the
        destination never holds half a file. */
    bool copyIntoPlace (const juce::File& source, const juce::File& destination)
    {
        if (! destination.getParentDirectory().createDirectory())
            return false;

        KVWorkFile temporary (destination);
        return source.copyFileTo (temporary.getFile()) && temporary.replaceTarget();
    }

    /** A rename on one file system that never replaces what is at the destination: whatever
        stands there (a file the list did not show, a folder) stays, and the move fails. */
    bool renameWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        return KVRenameNoReplace::move (pathOf (from), pathOf (to));
    }

    bool isLink (const juce::File& file)
    {
        struct stat info;
        return ::lstat (pathOf (file), &info) == 0 && S_ISLNK (info.st_mode);
    }

    /** Moves a link itself, dangling or not, to a place where nothing is; onto another file
        system it is made again there with the same text. */
    bool moveLink (const juce::File& from, const juce::File& to)
    {
        if (renameWithoutReplacing (from, to))
            return true;
        if (errno != EXDEV)
            return false;

        std::vector<char> text (PATH_MAX + 1);
        const auto length = ::readlink (pathOf (from), text.data(), text.size());
        if (length < 0 || (size_t) length >= text.size())
            return false;
        text[(size_t) length] = 0;

        if (::symlink (text.data(), pathOf (to)) != 0)
            return false;
        if (::unlink (pathOf (from)) == 0)
            return true;

        ::unlink (pathOf (to));
        return false;
    }

    /** Moves a file, or a link as the link itself: the framework's move looks through a link,
        and fails on one that leads nowhere. */
    bool moveEntry (const juce::File& from, const juce::File& to)
    {
        return isLink (from) ? moveLink (from, to) : from.moveFileTo (to);
    }

    /** Makes the folders missing above the file, adding each one made to `made`, outermost
        first, so that an undo can remove them again. */
    bool makeFoldersAbove (const juce::File& file, juce::Array<juce::File>& made)
    {
        juce::Array<juce::File> missing;
        for (auto folder = file.getParentDirectory(); ! isTaken (folder) && ! folder.isRoot(); folder = folder.getParentDirectory())
            missing.insert (0, folder);

        for (const auto& folder : missing)
        {
            if (::mkdir (pathOf (folder), 0777) != 0)
                return false;
            made.add (folder);
        }

        return file.getParentDirectory().isDirectory();
    }
}

juce::File PullPlan::destinationOf (const juce::File& target, const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('/'))
        return {};

    juce::File place = target;
    for (const auto& component : juce::StringArray::fromTokens (path, "/", {}))
    {
        place = childOf (place, component);
        if (place == juce::File())
            return {};
    }

    return isInside (target, place) ? place : juce::File();
}

PullPlan::ServerList PullPlan::checkServerList (const juce::File& target, const juce::var& files)
{
    ServerList list;

    auto* entries = files.getArray();
    if (entries == nullptr)
    {
        list.problem = "the server sent no file list";
        return list;
    }

    std::set<juce::String> paths;

    for (const auto& entry : *entries)
    {
        const auto path = KVJson::text (entry, "path");

        if (! entry.isObject())
            list.problem = "the server's file list is malformed";
        else if (destinationOf (target, path) == juce::File())
            list.problem = "refused server path \"" + path + "\"";
        else if (! isSha256Text (KVJson::text (entry, "hash")))
            list.problem = "no content hash for \"" + path + "\"";
        else if (KVJson::text (entry, "url").trim().isEmpty())
            list.problem = "no address for \"" + path + "\"";
        else if (! paths.insert (path).second)
            list.problem = "the server lists \"" + path + "\" twice";

        if (list.problem.isNotEmpty())
        {
            list.entries.clear();
            return list;
        }

        list.entries.add (entry);
    }

    return list;
}

juce::File PullPlan::makeBackupFolder (const juce::File& backupRoot, const juce::File& target, juce::Time now)
{
    auto name = target.getFileName();
    if (! isSinglePathComponent (name))
        name = "Project";

    const auto stamp = juce::String (now.getYear()) + "-" + twoDigits (now.getMonth() + 1) + "-" + twoDigits (now.getDayOfMonth())
                     + " " + twoDigits (now.getHours()) + "-" + twoDigits (now.getMinutes()) + "-" + twoDigits (now.getSeconds());

    auto folder = childOf (backupRoot, name + " " + stamp);
    for (int number = 2; folder.exists(); ++number)
        folder = childOf (backupRoot, name + " " + stamp + " (" + juce::String (number) + ")");

    return folder;
}

PullPlan PullPlan::prepare (const juce::File& target, const juce::var& localFiles, const ServerList& server,
                            const juce::File& staging, const juce::File& backupRoot)
{
    PullPlan plan;
    plan.target = target;
    plan.staging = staging;
    plan.backupRoot = backupRoot;

    if (staging == juce::File() || ! staging.isDirectory())
    {
        plan.failure = "cannot make a staging folder beside " + target.getFullPathName();
        return plan;
    }

    std::map<juce::String, juce::String> wanted;     // relative path -> content hash
    for (const auto& entry : server.entries)
        wanted[KVJson::text (entry, "path")] = KVJson::text (entry, "hash").toLowerCase();

    // Where each content can be read while the folder is still as it was.
    std::map<juce::String, juce::File> contentAt;
    std::set<juce::String> inPlace;

    if (auto* locals = localFiles.getArray())
    {
        for (const auto& entry : *locals)
        {
            const auto path = localPathOf (entry);
            const auto hash = KVJson::text (entry, "hash").toLowerCase();
            const auto file = destinationOf (target, path);
            if (file == juce::File() || ! file.existsAsFile())
                continue;

            contentAt.emplace (hash, file);

            const auto found = wanted.find (path);
            if (found != wanted.end() && found->second == hash)
                inPlace.insert (path);
            else
                plan.toSetAside.add (path);   // not the revision's: set aside at the commit, never deleted
        }
    }

    // Staged files get plain numbered names: no music program's pattern takes them for a
    // project of their own while they wait.
    int number = 0;
    for (const auto& entry : server.entries)
    {
        const auto path = KVJson::text (entry, "path");
        if (inPlace.count (path) > 0)
            continue;

        const auto hash = KVJson::text (entry, "hash").toLowerCase();
        const auto staged = staging.getChildFile (juce::String (++number).paddedLeft ('0', 6) + ".part");

        const auto found = contentAt.find (hash);
        if (found != contentAt.end())
        {
            if (! copyIntoPlace (found->second, staged))
            {
                plan.failure = "cannot copy \"" + path + "\"";
                return plan;
            }

            ++plan.copied;
            plan.toPlace.emplace_back (staged, path);
            continue;
        }

        Download download;
        download.path = path;
        download.destination = staged;
        download.url = KVJson::utf8 (entry, "url");
        download.size = juce::jmax ((juce::int64) 0, KVJson::largeInteger (entry, "size"));
        download.hash = hash;
        plan.downloads.push_back (std::move (download));
        plan.toPlace.emplace_back (staged, path);
    }

    return plan;
}

std::vector<PullPlan::Download> PullPlan::downloadsInto (const juce::File& target, const ServerList& server)
{
    std::vector<Download> downloads;

    for (const auto& entry : server.entries)
    {
        Download download;
        download.path = KVJson::text (entry, "path");
        download.destination = destinationOf (target, download.path);
        download.url = KVJson::utf8 (entry, "url");
        download.size = juce::jmax ((juce::int64) 0, KVJson::largeInteger (entry, "size"));
        download.hash = KVJson::text (entry, "hash").toLowerCase();

        if (download.destination != juce::File())
            downloads.push_back (std::move (download));
    }

    return downloads;
}

bool PullPlan::commit (juce::Time now)
{
    failure.clear();
    movedAside = 0;
    backupFolder = juce::File();

    // Nothing moves unless everything is there.
    for (const auto& [staged, path] : toPlace)
    {
        if (! staged.existsAsFile())
        {
            failure = "\"" + path + "\" has not arrived";
            return false;
        }
    }

    struct Move
    {
        juce::File from, to;
        bool renamed;   // a rename on one file system; else a move into the backup folder
    };

    std::vector<Move> done;
    juce::Array<juce::File> madeFolders;

    auto undo = [&]
    {
        for (auto move = done.rbegin(); move != done.rend(); ++move)
        {
            if (move->renamed)
                renameWithoutReplacing (move->to, move->from);
            else
                moveEntry (move->to, move->from);
        }

        // Only folders made here, innermost first, and only while empty.
        for (int i = madeFolders.size(); --i >= 0;)
            ::rmdir (pathOf (madeFolders.getReference (i)));

        movedAside = 0;
        backupFolder = juce::File();
    };

    auto setAside = [&] (const juce::File& file, const juce::String& path)
    {
        if (backupFolder == juce::File())
        {
            backupFolder = makeBackupFolder (backupRoot, target, now);
            if (backupFolder == juce::File() || ! makeFoldersAbove (backupFolder.getChildFile ("-"), madeFolders))
                return false;
        }

        const auto aside = destinationOf (backupFolder, path);
        if (aside == juce::File() || ! makeFoldersAbove (aside, madeFolders) || ! moveEntry (file, aside))
            return false;

        done.push_back ({ file, aside, false });
        ++movedAside;
        return true;
    };

    for (const auto& path : toSetAside)
    {
        const auto file = destinationOf (target, path);
        if (file == juce::File() || ! isTaken (file))
            continue;

        if (! setAside (file, path))
        {
            failure = "cannot move \"" + path + "\" aside";
            undo();
            return false;
        }
    }

    for (const auto& [staged, path] : toPlace)
    {
        const auto destination = destinationOf (target, path);
        if (destination == juce::File())
        {
            failure = "cannot write \"" + path + "\"";
            undo();
            return false;
        }

        // A file the folder's list did not show (one the program's patterns leave out) is kept
        // as well; a folder in the way stays, and the pull fails.
        if ((destination.existsAsFile() || destination.isSymbolicLink()) && ! setAside (destination, path))
        {
            failure = "cannot move \"" + path + "\" aside";
            undo();
            return false;
        }

        if (! makeFoldersAbove (destination, madeFolders) || ! renameWithoutReplacing (staged, destination))
        {
            failure = "cannot write \"" + path + "\"";
            undo();
            return false;
        }

        done.push_back ({ staged, destination, true });
    }

    return true;
}

void PullPlan::discard() const
{
    PullStaging::remove (staging);
}
