// The folder walker on names from outside: the input becomes a small tree of files, folders,
// links and pipes in a private folder, named by the input's bytes (names that are not UTF-8
// too), and the tree is walked recursively as a library add walks a person's folder. Every
// entry the walk gives must be there under the very name it gives, lie inside the tree, be
// what the walk says it is, come once, and never lie behind a link; a plain file at the top
// with a readable name must be found. The tree goes after each input.
//
// Input: byte 0 chooses the walk (bit 0: links are listed, bit 1: hidden entries are passed
// over, bits 2-3: the depth bound). The rest is one entry a line: the line's first byte is the
// entry's kind (its value modulo 4: file, folder, link, pipe; a link's target is the value
// divided by 4, modulo the targets below), the rest its path in the tree, split on '/'.

#include "FuzzSupport.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVUtf8.h"
#include "platform/KVWorkFileNames.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
    using kvfuzz::require;

    constexpr size_t maxEntries = 24;
    constexpr size_t maxComponents = 40;
    constexpr size_t maxNameBytes = NAME_MAX;

    enum Kind { file, folder, link, pipe };

    struct Places
    {
        juce::File start;      // what is walked
        std::string tree;      // its path
        std::string outside;   // a folder beside it with a file in it, where links lead
    };

    const Places& places()
    {
        static const Places made = []
        {
            const auto outside = kvfuzz::scratchFolder().getChildFile ("outside");
            outside.getChildFile ("inner").createDirectory();
            outside.getChildFile ("bait.wav").replaceWithText ("RIFF");
            const auto tree = kvfuzz::scratchFolder().getChildFile ("tree");
            return Places { tree, tree.getFullPathName().toStdString(), outside.getFullPathName().toStdString() };
        }();
        return made;
    }

    /** Where links lead: out of the tree, back to it, above it, nowhere. */
    std::vector<std::string> linkTargets()
    {
        const auto& p = places();
        return { p.outside, p.outside + "/bait.wav", p.tree, "..", ".", "../..", "../outside", "nowhere", "bait.wav" };
    }

    /** The path's components: split on '/', each cut at a zero byte (a name cannot hold one)
        and at the longest name a file system takes; empty, "." and ".." name no new entry. */
    std::vector<std::string> componentsOf (const std::string& path)
    {
        std::vector<std::string> components;
        size_t start = 0;

        while (start <= path.size() && components.size() < maxComponents)
        {
            auto end = path.find ('/', start);
            if (end == std::string::npos)
                end = path.size();

            std::string name (path.substr (start, end - start).c_str());
            name.resize (std::min (name.size(), maxNameBytes));

            if (! name.empty() && name != "." && name != "..")
                components.push_back (name);

            start = end + 1;
        }

        return components;
    }

    /** Makes one entry, its folders on the way too. Each step is taken from the folder before
        it and never through a link, so an earlier entry's link cannot lead this one outside. */
    void make (const std::vector<std::string>& components, int kindByte)
    {
        if (components.empty())
            return;

        int folderFd = ::open (places().tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        for (size_t i = 0; i + 1 < components.size() && folderFd >= 0; ++i)
        {
            ::mkdirat (folderFd, components[i].c_str(), 0700);
            const int inner = ::openat (folderFd, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close (folderFd);
            folderFd = inner;
        }

        if (folderFd < 0)
            return;

        const auto& name = components.back();

        switch (kindByte % 4)
        {
            case file:
            {
                const int fd = ::openat (folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd >= 0)
                {
                    [[maybe_unused]] const auto written = ::write (fd, "RIFF", 4);
                    ::close (fd);
                }
                break;
            }
            case folder:
                ::mkdirat (folderFd, name.c_str(), 0700);
                break;
            case link:
            {
                const auto targets = linkTargets();
                ::symlinkat (targets[(size_t) (kindByte / 4) % targets.size()].c_str(), folderFd, name.c_str());
                break;
            }
            default:
                ::mkfifoat (folderFd, name.c_str(), 0600);
                break;
        }

        ::close (folderFd);
    }

    /** Makes the tree; answers the readable names of the plain files at its top. */
    std::set<std::string> makeTree (const uint8_t* data, size_t size)
    {
        std::set<std::string> topFiles;
        const std::string lines (reinterpret_cast<const char*> (data), size);
        size_t start = 0, count = 0;

        while (start < lines.size() && count++ < maxEntries)
        {
            auto end = lines.find ('\n', start);
            if (end == std::string::npos)
                end = lines.size();

            if (end > start)
            {
                const int kindByte = (uint8_t) lines[start];
                const auto components = componentsOf (lines.substr (start + 1, end - start - 1));
                make (components, kindByte);

                if (kindByte % 4 == file && components.size() == 1)
                    topFiles.insert (components.front());
            }

            start = end + 1;
        }

        return topFiles;
    }

    bool lstatIs (const std::string& path, mode_t type)
    {
        struct stat info;
        return ::lstat (path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
    }

    void checkEntry (const KVFolderWalk::Entry& entry, const KVFolderWalk::Options& options)
    {
        const auto& tree = places().tree;
        const auto path = kvfuzz::bytesOf (entry.file.getFullPathName());

        require (path.compare (0, tree.size() + 1, tree + "/") == 0 && path.size() > tree.size() + 1,
                 "every entry lies inside the tree walked");

        struct stat info;
        require (::lstat (path.c_str(), &info) == 0, "every entry is there under the name the walk gives");
        require (entry.isLink == S_ISLNK (info.st_mode), "an entry is a link exactly when it is one");
        require (entry.isFolder == S_ISDIR (info.st_mode), "an entry is a folder exactly when it is one");
        require (entry.isLink || entry.isFolder || S_ISREG (info.st_mode), "a file the walk gives is a plain file");
        require (! entry.isLink || options.listLinks, "links are given only when asked for");

        // Every folder on the way from the tree to the entry is a folder, never a link.
        int depth = 1;
        for (auto slash = path.find ('/', tree.size() + 1); slash != std::string::npos; slash = path.find ('/', slash + 1))
        {
            require (lstatIs (path.substr (0, slash), S_IFDIR), "no entry lies behind a link");
            ++depth;
        }

        require (entry.depth == depth, "an entry's depth is its number of steps below the start");
        require (depth <= options.maxDepth, "the walk goes no deeper than its bound");

        char resolved[PATH_MAX];
        const auto parent = path.substr (0, path.rfind ('/'));
        static const auto realTree = std::filesystem::canonical (tree).string();
        require (::realpath (parent.c_str(), resolved) != nullptr
                     && std::string (resolved).compare (0, realTree.size(), realTree) == 0,
                 "every entry's folder resolves inside the tree");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto& tree = places().tree;
    std::error_code ignored;
    std::filesystem::remove_all (tree, ignored);
    std::filesystem::create_directory (tree, ignored);

    const auto topFiles = makeTree (data + 1, size - 1);

    static const int depths[] = { KVFolderWalk::defaultDepth, 1, 2, 4 };
    KVFolderWalk::Options options;
    options.recursive = true;
    options.listLinks = (data[0] & 1) != 0;
    options.whatToLookFor = juce::File::findFilesAndDirectories | ((data[0] & 2) != 0 ? juce::File::ignoreHiddenFiles : 0);
    options.maxDepth = depths[(data[0] >> 2) & 3];

    std::set<std::string> seen;
    KVFolderWalk::walk (places().start, options, [&] (const KVFolderWalk::Entry& entry)
    {
        checkEntry (entry, options);
        require (seen.insert (kvfuzz::bytesOf (entry.file.getFullPathName())).second, "the walk gives each entry once");
        return true;
    });

    // A person's plain file at the top, with a name the program can read, is never left out.
    for (const auto& name : topFiles)
    {
        if (! kvfuzz::isStrictUtf8 (name))
            continue;

        const auto readable = KVUtf8::strict (name);
        const bool hidden = name[0] == '.' && (data[0] & 2) != 0;

        if (readable.has_value() && ! hidden && ! KVWorkFileNames::isPassedOver (*readable) && lstatIs (tree + "/" + name, S_IFREG))
            require (seen.count (tree + "/" + name) == 1, "a readable plain file at the top is found");
    }

    std::filesystem::remove_all (tree, ignored);
    return 0;
}
