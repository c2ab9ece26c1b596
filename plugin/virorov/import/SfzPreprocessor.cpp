#include "plugin/virorov/import/SfzPreprocessor.h"

#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KVVirorov
{
    namespace
    {
        bool isNameCharacter (juce::juce_wchar c)
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
        }

        /** A "$NAME" of letters, digits and "_". */
        bool isValidName (const juce::String& name)
        {
            return name.length() > 1 && name.startsWithChar ('$')
                && name.substring (1).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
        }

        /** Text before a "//" comment. */
        juce::String withoutComment (const juce::String& text)
        {
            return text.upToFirstOccurrenceOf ("//", false, false).trim();
        }

        /** The directive word ("#define") and what follows it. */
        juce::String directiveOf (const juce::String& line)
        {
            return line.initialSectionNotContaining (" \t");
        }

        /** What a definition holds besides its name and value (its place in the map), so that
            a flood of tiny definitions counts toward the size limit too. */
        constexpr juce::int64 definitionOverhead = 128;

        /** The start of an overlong name, for messages. */
        juce::String shortened (const juce::String& text)
        {
            return text.length() > 24 ? text.substring (0, 24) + "..." : text;
        }

        juce::String fromUtf8 (std::string_view text)
        {
            return KVUtf8::text (text.data(), text.size());
        }

        juce::String tooLarge()
        {
            return "it is larger than " + juce::String (SfzPreprocessor::maxFileSize >> 20) + " MB";
        }

        struct FileCloser
        {
            int fd;
            ~FileCloser() { if (fd >= 0) ::close (fd); }
        };

        /** At most limit + 1 bytes of a regular file, so that a file that grows, or says it is
            smaller than it is, cannot make the read go on. */
        bool readBounded (const juce::File& file, juce::int64 limit, std::string& data, juce::String& error)
        {
            // Non-blocking, so that opening a pipe does not wait for a writer; a pipe or a
            // device (/dev/zero never ends) is refused below.
            FileCloser handle { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) };

            if (handle.fd < 0)
            {
                error = (errno == ENOENT || errno == ENOTDIR) ? "it does not exist" : "it cannot be read";
                return false;
            }

            struct stat info {};

            if (::fstat (handle.fd, &info) != 0 || ! S_ISREG (info.st_mode))
            {
                error = "it is not a regular file";
                return false;
            }

            if (info.st_size > limit)
            {
                error = tooLarge();
                return false;
            }

            const auto most = (size_t) limit + 1;
            data.resize (juce::jmin (most, (size_t) info.st_size + 1));
            size_t got = 0;

            while (got < most)
            {
                if (got == data.size())
                    data.resize (juce::jmin (most, data.size() * 2));

                const auto n = ::read (handle.fd, data.data() + got, data.size() - got);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                {
                    error = "it cannot be read";
                    return false;
                }

                if (n == 0)
                    break;

                got += (size_t) n;
            }

            if ((juce::int64) got > limit)
            {
                error = tooLarge();
                return false;
            }

            data.resize (got);
            return true;
        }

        /** The bytes of the path with every link resolved, or empty when it cannot be resolved. */
        std::string realPathOf (const juce::File& file)
        {
            char buffer[PATH_MAX];
            return ::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr ? std::string (buffer) : std::string();
        }

        /** The sentence for a resolved path whose last name is not UTF-8. */
        juce::String unreadablePath (const std::string& rawPath)
        {
            const auto slash = rawPath.find_last_of ('/');
            const auto folder = slash == std::string::npos ? std::string() : rawPath.substr (0, slash);
            return KVUtf8::unreadableName (KVUtf8::text (folder), rawPath.substr (slash == std::string::npos ? 0 : slash + 1));
        }
    }

    SfzPreprocessor::SfzPreprocessor (juce::StringArray& problemList)
        : problems (problemList)
    {
    }

    bool SfzPreprocessor::readText (const juce::File& file, juce::String& text, juce::String& error)
    {
        std::string data;

        if (! readBounded (file, maxFileSize, data, error))
            return false;

        auto* bytes = data.data();
        auto size = data.size();

        if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
        {
            bytes += 3;
            size -= 3;
        }

        if (size > 0 && std::memchr (bytes, 0, size) != nullptr)
        {
            error = "it is not a text file";
            return false;
        }

        if (const auto valid = KVUtf8::strict (bytes, size))
        {
            text = *valid;
            return true;
        }

        // Older SFZ files were often written in a Latin code page; each byte is its character.
        juce::MemoryOutputStream utf8 (size * 2);

        for (size_t i = 0; i < size; ++i)
        {
            const auto b = (juce::uint8) bytes[i];

            if (b < 0x80)
            {
                utf8.writeByte ((char) b);
            }
            else
            {
                utf8.writeByte ((char) (0xc0 | (b >> 6)));
                utf8.writeByte ((char) (0x80 | (b & 0x3f)));
            }
        }

        text = utf8.toUTF8();
        return true;
    }

    juce::String SfzPreprocessor::process (const juce::File& sfzFile)
    {
        folder = sfzFile.getParentDirectory();
        includeStack.clear();
        defines.clear();
        definedLengths.reset();
        definedBytes = 0;
        undefinedNames.clear();
        origins.clear();
        linesAfterDirectives.clear();
        directivePending = false;
        output.reset();
        includes = 0;
        full = false;

        juce::String text, error;

        if (! readText (sfzFile, text, error))
        {
            problems.add ("\"" + sfzFile.getFileName() + "\" was not read: " + error);
            return {};
        }

        appendLines (text, sfzFile, 0);
        return output.toUTF8();
    }

    void SfzPreprocessor::appendFile (const juce::File& file, const juce::File& realFile, int depth)
    {
        juce::String text, error;

        if (! readText (realFile, text, error))
        {
            problems.add ("\"" + file.getFileName() + "\" was not included: " + error);
            return;
        }

        appendLines (text, file, depth);
    }

    void SfzPreprocessor::appendLines (juce::String text, const juce::File& file, int depth)
    {
        includeStack.add (file);
        juce::StringArray lines;
        lines.addLines (text);
        text = {};

        for (int i = 0; i < lines.size() && ! full; ++i)
        {
            const auto& line = lines.getReference (i);

            if (line.trimStart().startsWithChar ('#'))
            {
                handleDirective (line.trim(), file, i + 1, depth);
            }
            else
            {
                const auto expanded = substitute (line, file, i + 1);
                appendLine (expanded, file, i + 1);
            }
        }

        includeStack.removeLast();
    }

    void SfzPreprocessor::handleDirective (const juce::String& line, const juce::File& file, int lineNumber, int depth)
    {
        directivePending = true;
        const auto directive = directiveOf (line);
        const auto rest = line.substring (directive.length()).trim();

        if (directive == "#define")
            handleDefine (line, rest, file, lineNumber);
        else if (directive == "#include")
            handleInclude (line, rest, file, lineNumber, depth);
        else
            note (file, lineNumber, "directive " + directive + " not understood (skipped)");
    }

    void SfzPreprocessor::handleDefine (const juce::String& line, const juce::String& rest, const juce::File& file, int lineNumber)
    {
        const auto name = rest.initialSectionNotContaining (" \t");

        if (name.length() > maxNameLength + 1)
        {
            note (file, lineNumber, "#define name \"" + shortened (name) + "\" is longer than "
                                    + juce::String (maxNameLength) + " characters (skipped)");
            return;
        }

        if (! isValidName (name))
        {
            note (file, lineNumber, "#define needs a name such as $NAME (\"" + line + "\" skipped)");
            return;
        }

        // Values are expanded when defined, so no definition ever expands into itself.
        auto value = substitute (withoutComment (rest.substring (name.length())), file, lineNumber);

        if (full)
            return;

        auto key = name.toStdString();
        const auto cost = (juce::int64) (key.size() + value.size()) + definitionOverhead;
        const auto found = defines.find (key);
        const auto previous = found == defines.end() ? (juce::int64) 0
                                                     : (juce::int64) (key.size() + found->second.size()) + definitionOverhead;

        // Definitions are held until the end, so they count toward the size like the text:
        // otherwise doubling definitions grow past any memory while the text stays small.
        if (! fits (cost - previous, file, lineNumber))
            return;

        definedBytes += cost - previous;
        definedLengths.set (key.size() - 1);
        defines[std::move (key)] = std::move (value);
    }

    void SfzPreprocessor::handleInclude (const juce::String& line, const juce::String& rest, const juce::File& file, int lineNumber, int depth)
    {
        const auto expanded = substitute (rest, file, lineNumber);

        if (full)
            return;

        const auto argument = withoutComment (fromUtf8 (expanded));

        if (argument.length() < 3 || ! argument.startsWithChar ('"') || ! argument.endsWithChar ('"'))
        {
            note (file, lineNumber, "#include needs a file name in quotes (\"" + line + "\" skipped)");
            return;
        }

        const auto path = argument.substring (1, argument.length() - 1).replaceCharacter ('\\', '/');
        const auto target = folder.getChildFile (path);
        const auto resolved = target.getLinkedTarget();

        for (const auto& open : includeStack)
        {
            if (open == target || open.getLinkedTarget() == resolved)
            {
                note (file, lineNumber, "\"" + path + "\" includes itself (skipped)");
                return;
            }
        }

        if (depth + 1 > maxIncludeDepth)
        {
            note (file, lineNumber, "includes nest deeper than " + juce::String (maxIncludeDepth)
                                    + " files (\"" + path + "\" skipped)");
            return;
        }

        if (++includes > maxIncludes)
        {
            note (file, lineNumber, "more than " + juce::String (maxIncludes) + " includes (\"" + path + "\" skipped)");
            return;
        }

        if (! target.existsAsFile())
        {
            note (file, lineNumber, "included file \"" + path + "\" not found");
            return;
        }

        // An instrument includes its own parts; a path or link out of its folder would let a
        // downloaded SFZ file read any file of the user (or a device that never ends).
        const auto realBytes = realPathOf (target);
        const auto readable = KVUtf8::strict (realBytes);

        // A link to a name that is not UTF-8 leads where no path of ours can name.
        if (! readable.has_value())
        {
            note (file, lineNumber, unreadablePath (realBytes) + " (\"" + path + "\" skipped)");
            return;
        }

        const auto& realPath = *readable;
        if (realPath.isEmpty() || ! isInside (folder, juce::File (realPath)))
        {
            note (file, lineNumber, "included file \"" + path + "\" lies outside the instrument's folder (skipped)");
            return;
        }

        appendFile (target, juce::File (realPath), depth + 1);
    }

    std::string SfzPreprocessor::substitute (const juce::String& text, const juce::File& file, int lineNumber)
    {
        const std::string_view in (text.toRawUTF8(), text.getNumBytesAsUTF8());

        // Plain text is measured where it is appended.
        if (in.find ('$') == std::string_view::npos)
            return std::string (in);

        std::string result;
        size_t position = 0;
        auto cursor = text.getCharPointer();

        while (position < in.size())
        {
            const auto dollar = in.find ('$', position);
            const auto plain = in.substr (position, dollar == std::string_view::npos ? std::string_view::npos : dollar - position);

            if (! fits ((juce::int64) (result.size() + plain.size()), file, lineNumber))
                return {};

            result.append (plain);

            if (dollar == std::string_view::npos)
                break;

            // The name that follows; each character is looked at once, so a line of names
            // costs its length however long the names are.
            // The text's own characters, reached from where the last name was read: the
            // cursor only moves forward, so the text is stepped through once in all.
            while (cursor.getAddress() < in.data() + dollar + 1)
                ++cursor;
            auto end = cursor;
            int length = 0, asciiLength = 0;

            while (isNameCharacter (*end))
            {
                if (asciiLength == length && *end < 0x80)
                    ++asciiLength;

                ++end;
                ++length;
            }

            const std::string_view word (in.data() + dollar, (size_t) (end.getAddress() - (in.data() + dollar)));

            if (length > maxNameLength)
            {
                const auto start = shortened (fromUtf8 (word));

                if (problems.size() < maxProblems && undefinedNames.insert (start.toStdString()).second)
                    note (file, lineNumber, "\"" + start + "\" is longer than " + juce::String (maxNameLength)
                                            + " characters: not a name (kept as it is)");

                if (! fits ((juce::int64) (result.size() + word.size()), file, lineNumber))
                    return {};

                result.append (word);
                position = dollar + word.size();
                continue;
            }

            // The longest defined name that starts here; names are ASCII, so only the ASCII
            // start of the word can match, and only the lengths some name has are tried.
            bool replaced = false;

            for (int n = asciiLength; n > 0 && ! replaced; --n)
            {
                if (! definedLengths[(size_t) n])
                    continue;

                const auto found = defines.find (word.substr (0, (size_t) n + 1));

                if (found != defines.end())
                {
                    if (! fits ((juce::int64) (result.size() + found->second.size()), file, lineNumber))
                        return {};

                    result.append (found->second);
                    position = dollar + (size_t) n + 1;
                    replaced = true;
                }
            }

            if (replaced)
                continue;

            // Each undefined name is noted once; past the problem limit nothing more is noted,
            // so the set stays small.
            if (length > 0 && problems.size() < maxProblems && undefinedNames.find (word) == undefinedNames.end())
            {
                undefinedNames.emplace (word);
                note (file, lineNumber, fromUtf8 (word) + " is not defined");
            }

            if (! fits ((juce::int64) result.size() + 1, file, lineNumber))
                return {};

            result += '$';
            position = dollar + 1;
        }

        return result;
    }

    bool SfzPreprocessor::fits (juce::int64 growth, const juce::File& file, int lineNumber)
    {
        if ((juce::int64) output.getDataSize() + definedBytes + growth <= maxTotalSize)
            return true;

        note (file, lineNumber, "the text grows past " + juce::String (maxTotalSize >> 20)
                                + " MB with its definitions (the rest is skipped)");
        full = true;
        return false;
    }

    void SfzPreprocessor::appendLine (std::string_view line, const juce::File& file, int lineNumber)
    {
        if (full)
            return;

        if ((juce::int64) (output.getDataSize() + line.size()) + definedBytes > maxTotalSize)
        {
            note (file, lineNumber, "the text is larger than " + juce::String (maxTotalSize >> 20)
                                    + " MB (the rest is skipped)");
            full = true;
            return;
        }

        output.write (line.data(), line.size());
        output << "\n";
        origins.emplace_back (file.getFileName(), lineNumber);

        if (directivePending)
            linesAfterDirectives.insert ((int) origins.size());

        directivePending = false;
    }

    juce::String SfzPreprocessor::describeLine (int lineNumber) const
    {
        if (juce::isPositiveAndNotGreaterThan (lineNumber, (int) origins.size()) && lineNumber > 0)
            return origins[(size_t) lineNumber - 1].first + ":" + juce::String (origins[(size_t) lineNumber - 1].second);

        return "line " + juce::String (lineNumber);
    }

    bool SfzPreprocessor::followsDirective (int lineNumber) const
    {
        return linesAfterDirectives.count (lineNumber) > 0;
    }

    void SfzPreprocessor::note (const juce::File& file, int lineNumber, const juce::String& message)
    {
        if (problems.size() < maxProblems)
            problems.add (file.getFileName() + ":" + juce::String (lineNumber) + ": " + message);
    }
}
