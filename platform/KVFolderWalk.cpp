/*
 * Walks a folder tree through open descriptors and hands a visitor the entries that pass the
 * options. The public walk opens the start and prepares the patterns, then Walker goes depth
 * first: it lists a folder's names, takes each one's status, filters, visits and, where allowed,
 * enters. A false from the visitor travels back up through the recursion and ends the walk. The
 * collecting helpers all run through that same walk, while everyNameIn and holdsAnything filter
 * nothing but the dot entries.
 */
#include "platform/KVFolderWalk.h"

#include "platform/KVUtf8.h"
#include "platform/KVWorkFileNames.h"

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // One matching pattern is enough; an empty list matches nothing.
    bool matches (const juce::StringArray& patterns, const juce::String& name)
    {
        for (const auto& pattern : patterns)
            if (name.matchesWildcard (pattern, false))
                return true;
        return false;
    }

    // State shared by all levels of one walk. The options and visitor are held by reference, so a
    // Walker must not outlive the call that made it.
    struct Walker
    {
        const KVFolderWalk::Options& options;
        const std::function<bool (const KVFolderWalk::Entry&)>& visit;
        juce::StringArray patterns;

        /** Tells the caller of an entry whose name is not UTF-8, when it is one the walk
            would have given or entered. */
        void tellUnreadable (const struct stat& info, const juce::String& path, const std::string& raw, int depth) const
        {
            if (! options.onUnreadableName)
                return;

            const auto shown = KVUtf8::shownName (raw.data(), raw.size());
            if (KVWorkFileNames::isPassedOver (shown))
                return;
            if (raw[0] == '.' && (options.whatToLookFor & juce::File::ignoreHiddenFiles) != 0)
                return;

            // The status was taken without following links, so a link to a folder counts here as a
            // link.
            const bool isLink = S_ISLNK (info.st_mode), isFolder = S_ISDIR (info.st_mode);
            const bool given = isLink ? options.listLinks
                                      : isFolder ? (options.whatToLookFor & juce::File::findDirectories) != 0
                                                 : S_ISREG (info.st_mode) && (options.whatToLookFor & juce::File::findFiles) != 0;
            // Has to agree with the test walkFolder makes before it enters a folder, or the caller
            // would hear of the wrong entries.
            const bool entered = isFolder && ! isLink && options.recursive && depth < options.maxDepth;
            if (entered || (given && matches (patterns, shown)))
                options.onUnreadableName (path.isEmpty() ? juce::String ("/") : path, raw, isFolder && ! isLink);
        }

        /** Walks the folder open at the descriptor (closed here); false when the visitor
            ended the walk. */
        bool walkFolder (int folderFd, const juce::String& path, int depth)
        {
            // The names are read in full before the first visit, so a visitor that adds or removes
            // entries does not disturb the listing.
            const auto names = KVFolderWalk::everyNameIn (folderFd);
            const bool wantFiles = (options.whatToLookFor & juce::File::findFiles) != 0;
            const bool wantFolders = (options.whatToLookFor & juce::File::findDirectories) != 0;
            const bool skipHidden = (options.whatToLookFor & juce::File::ignoreHiddenFiles) != 0;

            bool going = true;
            for (const auto& raw : names)
            {
                struct stat info;
                // An entry that has gone since the listing fails here and is skipped.
                if (::fstatat (folderFd, raw.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;

                const auto readable = KVUtf8::name (raw.c_str());
                if (! readable.has_value())
                {
                    tellUnreadable (info, path, raw, depth);
                    continue;
                }

                const auto& name = *readable;
                if (KVWorkFileNames::isPassedOver (name))
                    continue;

                KVFolderWalk::Entry entry;
                entry.file = juce::File (path + "/" + name);
                entry.isLink = S_ISLNK (info.st_mode);
                entry.isFolder = S_ISDIR (info.st_mode);
                entry.isHidden = name.startsWithChar ('.');
                entry.size = S_ISREG (info.st_mode) ? (juce::int64) info.st_size : 0;
                entry.depth = depth;

                // This comes before the descent, so a hidden folder's contents are skipped along
                // with it.
                if (entry.isHidden && skipHidden)
                    continue;

                const bool wanted = entry.isLink ? options.listLinks
                                                 : (entry.isFolder ? wantFolders : (wantFiles && S_ISREG (info.st_mode)));
                // The wildcard decides only what is given, not what is entered: with "*.wav" a
                // folder "Drums" is not visited, yet a recursive walk still looks inside it.
                if (wanted && matches (patterns, name) && ! visit (entry))
                {
                    going = false;
                    break;
                }

                // With maxDepth 2, a folder at depth 1 is entered and its entries get depth 2; a
                // folder among those is not entered.
                if (! entry.isFolder || ! options.recursive || depth >= options.maxDepth)
                    continue;

                // Opened without following a link: a folder swapped for one since it was looked
                // at is not entered.
                const int inner = ::openat (folderFd, raw.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                // A folder that cannot be opened is passed over and the walk goes on. Each level
                // keeps its descriptor open during the recursion, so a deep walk holds one per
                // level.
                if (inner >= 0 && ! walkFolder (inner, entry.file.getFullPathName(), depth + 1))
                {
                    // Leaves the loop rather than the function, so this level's descriptor is
                    // still closed.
                    going = false;
                    break;
                }
            }

            ::close (folderFd);
            return going;
        }
    };
}

bool KVFolderWalk::walk (const juce::File& start, const Options& options, const std::function<bool (const Entry&)>& visit)
{
    // True means only that the visitor did not stop the walk, so a start that is empty or cannot
    // be opened gives it too.
    if (start == juce::File() || options.maxDepth < 1)
        return true;

    const int folderFd = ::open (start.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return true;

    Walker walker { options, visit, {} };
    // "*.wav;*.aif" becomes two patterns, and an empty wildcard becomes "*".
    walker.patterns.addTokens (options.wildcard.isEmpty() ? juce::String ("*") : options.wildcard, ";,", "\"'");
    walker.patterns.trim();
    walker.patterns.removeEmptyStrings();

    const auto path = start.getFullPathName();
    // The root is passed as an empty path, because children are named path + "/" + name: "etc"
    // becomes "/etc", not "//etc".
    return walker.walkFolder (folderFd, path == "/" ? juce::String() : path, 1);
}

juce::Array<juce::File> KVFolderWalk::find (const juce::File& start, const Options& options)
{
    juce::Array<juce::File> found;
    walk (start, options, [&found] (const Entry& entry) { found.add (entry.file); return true; });
    return found;
}

juce::Array<juce::File> KVFolderWalk::childrenOf (const juce::File& folder, int whatToLookFor, const juce::String& wildcard)
{
    Options options;
    options.whatToLookFor = whatToLookFor;
    options.wildcard = wildcard;
    return find (folder, options);
}

juce::Array<juce::File> KVFolderWalk::allBelow (const juce::File& folder, int whatToLookFor, const juce::String& wildcard)
{
    Options options;
    options.whatToLookFor = whatToLookFor;
    options.wildcard = wildcard;
    options.recursive = true;
    return find (folder, options);
}

std::vector<std::string> KVFolderWalk::everyNameIn (int folderFd)
{
    std::vector<std::string> names;

    // A descriptor of its own, so the listing starts at the folder's first entry whatever was
    // read through the caller's.
    const int listing = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;

    DIR* folder = ::fdopendir (listing);
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on
    // failure must it be closed by hand.
    if (folder == nullptr)
    {
        ::close (listing);
        return names;
    }

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);
        if (name != "." && name != "..")
            names.push_back (name);
    }

    ::closedir (folder);
    // std::string compares chars as unsigned bytes, so the order does not depend on the locale.
    std::sort (names.begin(), names.end());
    return names;
}

bool KVFolderWalk::holdsAnything (const juce::File& folder)
{
    // A folder that cannot be opened reports false, just as an empty one does.
    const int folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;

    const bool any = ! everyNameIn (folderFd).empty();
    ::close (folderFd);
    return any;
}
