#include "client/projects/PullPlan.h"

#include "client/model/KVJson.h"
#include "platform/KVPathNames.h"

#include <map>
#include <set>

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

    /** Copies the file to the destination through a temporary file beside it, so that the
        destination never holds half a file. */
    bool copyIntoPlace (const juce::File& source, const juce::File& destination)
    {
        if (! destination.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
        return source.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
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

PullPlan::Result PullPlan::apply (const juce::File& target, const juce::var& localFiles, const ServerList& server,
                                  const juce::File& backupRoot, juce::Time now)
{
    Result result;

    std::map<juce::String, juce::String> wanted;     // relative path -> content hash
    for (const auto& entry : server.entries)
        wanted[KVJson::text (entry, "path")] = KVJson::text (entry, "hash").toLowerCase();

    // Where each content is to be found once the folder has been sorted out.
    std::map<juce::String, juce::File> contentAt;
    std::map<juce::String, bool> inPlace;

    if (auto* locals = localFiles.getArray())
    {
        for (const auto& entry : *locals)
        {
            const auto path = localPathOf (entry);
            const auto hash = KVJson::text (entry, "hash").toLowerCase();
            const auto file = destinationOf (target, path);
            if (file == juce::File() || ! file.existsAsFile())
                continue;

            const auto found = wanted.find (path);
            if (found != wanted.end() && found->second == hash)
            {
                inPlace[path] = true;
                contentAt.emplace (hash, file);
                continue;
            }

            // Not the revision's: set aside, never deleted.
            if (result.backupFolder == juce::File())
            {
                result.backupFolder = makeBackupFolder (backupRoot, target, now);
                if (result.backupFolder == juce::File() || ! result.backupFolder.createDirectory())
                {
                    result.failure = "cannot create the backup folder";
                    return result;
                }
            }

            const auto aside = destinationOf (result.backupFolder, path);
            if (aside == juce::File() || ! aside.getParentDirectory().createDirectory() || ! file.moveFileTo (aside))
            {
                result.failure = "cannot move \"" + path + "\" aside";
                return result;
            }

            ++result.movedAside;
            contentAt.emplace (hash, aside);
        }
    }

    for (const auto& entry : server.entries)
    {
        const auto path = KVJson::text (entry, "path");
        if (inPlace.count (path) > 0)
            continue;

        const auto hash = KVJson::text (entry, "hash").toLowerCase();
        const auto destination = destinationOf (target, path);

        const auto found = contentAt.find (hash);
        if (found != contentAt.end())
        {
            if (! copyIntoPlace (found->second, destination))
            {
                result.failure = "cannot write \"" + path + "\"";
                return result;
            }

            ++result.copied;
            inPlace[path] = true;
            continue;
        }

        Download download;
        download.path = path;
        download.destination = destination;
        download.url = KVJson::utf8 (entry, "url");
        download.size = juce::jmax ((juce::int64) 0, KVJson::largeInteger (entry, "size"));
        download.hash = hash;
        result.downloads.push_back (std::move (download));
    }

    return result;
}
