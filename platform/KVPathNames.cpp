#include "platform/KVPathNames.h"

#include "platform/KVUtf8.h"


#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
    constexpr int longestNameInBytes = 255;

    bool isControlCharacter (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    /** The real path of an existing file or folder, links resolved; empty when it cannot be
        resolved (a dangling link, a loop, no permission). */
    std::string realPathOf (const std::string& path)
    {
        char buffer[PATH_MAX];
        return ::realpath (path.c_str(), buffer) != nullptr ? std::string (buffer) : std::string();
    }

    /** The absolute path with the links of its existing leading part resolved; the part that
        does not exist yet is appended as it is. With keepLast the last component is appended
        as it is in any case (a link there is the thing itself). False for a path that is not
        absolute, holds "." or "..", or whose existing part cannot be resolved. */
    bool resolve (const juce::String& absolutePath, bool keepLast, std::string& resolved)
    {
        if (! absolutePath.startsWithChar ('/'))
            return false;

        juce::StringArray parts;
        parts.addTokens (absolutePath, "/", {});
        parts.removeEmptyStrings (false);

        resolved = "/";
        bool existing = true;

        for (int i = 0; i < parts.size(); ++i)
        {
            const auto& part = parts.getReference (i);
            if (part == "." || part == "..")
                return false;

            const auto joined = (resolved == "/" ? resolved : resolved + "/") + part.toStdString();
            const bool last = i == parts.size() - 1;
            struct stat info;

            if (existing && ! (keepLast && last) && ::lstat (joined.c_str(), &info) == 0)
            {
                resolved = realPathOf (joined);
                if (resolved.empty())
                    return false;
            }
            else
            {
                existing = false;
                resolved = joined;
            }
        }

        return true;
    }
}

bool isSinglePathComponent (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    if (name.containsAnyOf ("/\\") || name.getNumBytesAsUTF8() > (size_t) longestNameInBytes)
        return false;

    for (auto c = name.getCharPointer(); ! c.isEmpty(); ++c)
        if (isControlCharacter (*c))
            return false;

    return true;
}

juce::File childOf (const juce::File& root, const juce::String& name)
{
    const auto rootPath = root.getFullPathName();

    if (! rootPath.startsWithChar ('/') || ! isSinglePathComponent (name))
        return {};

    return juce::File (juce::File::addTrailingSeparator (rootPath) + name);
}

juce::String resolvedPathOf (const juce::File& file)
{
    // A link that leads to a name that is not UTF-8 leads where no path of ours can name.
    return KVUtf8::strict (realPathOf (file.getFullPathName().toStdString())).value_or (juce::String());
}

bool isInside (const juce::File& root, const juce::File& file)
{
    std::string resolvedRoot, resolvedFile;

    if (! resolve (root.getFullPathName(), false, resolvedRoot)
        || ! resolve (file.getFullPathName(), true, resolvedFile))
        return false;

    const auto prefix = resolvedRoot == "/" ? resolvedRoot : resolvedRoot + "/";
    return resolvedFile.size() > prefix.size() && resolvedFile.compare (0, prefix.size(), prefix) == 0;
}
