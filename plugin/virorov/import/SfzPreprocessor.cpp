#include "plugin/virorov/import/SfzPreprocessor.h"

#include <cstring>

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
    }

    SfzPreprocessor::SfzPreprocessor (juce::StringArray& problemList)
        : problems (problemList)
    {
    }

    bool SfzPreprocessor::readText (const juce::File& file, juce::String& text, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "it does not exist";
            return false;
        }

        if (file.getSize() > maxFileSize)
        {
            error = "it is larger than " + juce::String (maxFileSize >> 20) + " MB";
            return false;
        }

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
        {
            error = "it cannot be read";
            return false;
        }

        if ((juce::int64) data.getSize() > maxFileSize)
        {
            error = "it is larger than " + juce::String (maxFileSize >> 20) + " MB";
            return false;
        }

        auto* bytes = static_cast<const char*> (data.getData());
        auto size = data.getSize();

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

        if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        {
            text = juce::String::fromUTF8 (bytes, (int) size);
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
        undefinedNames.clear();
        origins.clear();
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

    void SfzPreprocessor::appendFile (const juce::File& file, int depth)
    {
        juce::String text, error;

        if (! readText (file, text, error))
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
                handleDirective (line.trim(), file, i + 1, depth);
            else
                appendLine (substitute (line, file, i + 1), file, i + 1);
        }

        includeStack.removeLast();
    }

    void SfzPreprocessor::handleDirective (const juce::String& line, const juce::File& file, int lineNumber, int depth)
    {
        const auto directive = directiveOf (line);
        const auto rest = line.substring (directive.length()).trim();

        if (directive == "#define")
        {
            const auto name = rest.initialSectionNotContaining (" \t");
            const auto value = withoutComment (rest.substring (name.length()));

            if (! isValidName (name))
            {
                note (file, lineNumber, "#define needs a name such as $NAME (\"" + line + "\" skipped)");
                return;
            }

            // Values are expanded when defined, so no definition ever expands into itself.
            defines[name] = substitute (value, file, lineNumber);
            return;
        }

        if (directive == "#include")
        {
            const auto argument = withoutComment (substitute (rest, file, lineNumber));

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

            appendFile (target, depth + 1);
            return;
        }

        note (file, lineNumber, "directive " + directive + " not understood (skipped)");
    }

    juce::String SfzPreprocessor::substitute (const juce::String& text, const juce::File& file, int lineNumber)
    {
        if (! text.containsChar ('$'))
            return text;

        juce::MemoryOutputStream result;
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            if (*p != '$')
            {
                result.appendUTF8Char (p.getAndAdvance());
                continue;
            }

            // The longest defined name that starts here.
            auto end = p + 1;
            int length = 0;

            while (isNameCharacter (*end))
            {
                ++end;
                ++length;
            }

            const juce::String word (p, end);
            bool replaced = false;

            for (int n = length; n > 0 && ! replaced; --n)
            {
                const auto found = defines.find (word.substring (0, n + 1));

                if (found != defines.end())
                {
                    result << found->second;
                    p += n + 1;
                    replaced = true;
                }
            }

            if (! replaced)
            {
                if (length > 0 && ! undefinedNames.contains (word))
                {
                    undefinedNames.add (word);
                    note (file, lineNumber, word + " is not defined");
                }

                result.appendUTF8Char (p.getAndAdvance());
            }

            if ((juce::int64) result.getDataSize() > maxTotalSize)
            {
                note (file, lineNumber, "the text grows past " + juce::String (maxTotalSize >> 20)
                                        + " MB with its definitions (the rest is skipped)");
                full = true;
                return {};
            }
        }

        return result.toUTF8();
    }

    void SfzPreprocessor::appendLine (const juce::String& line, const juce::File& file, int lineNumber)
    {
        if (full)
            return;

        if ((juce::int64) (output.getDataSize() + line.getNumBytesAsUTF8()) > maxTotalSize)
        {
            note (file, lineNumber, "the text is larger than " + juce::String (maxTotalSize >> 20)
                                    + " MB (the rest is skipped)");
            full = true;
            return;
        }

        output << line << "\n";
        origins.emplace_back (file.getFileName(), lineNumber);
    }

    juce::String SfzPreprocessor::describeLine (int lineNumber) const
    {
        if (juce::isPositiveAndNotGreaterThan (lineNumber, (int) origins.size()) && lineNumber > 0)
            return origins[(size_t) lineNumber - 1].first + ":" + juce::String (origins[(size_t) lineNumber - 1].second);

        return "line " + juce::String (lineNumber);
    }

    void SfzPreprocessor::note (const juce::File& file, int lineNumber, const juce::String& message)
    {
        if (problems.size() < maxProblems)
            problems.add (file.getFileName() + ":" + juce::String (lineNumber) + ": " + message);
    }
}
