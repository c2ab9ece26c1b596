#pragma once

#include <juce_core/juce_core.h>

#include <bitset>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KVVirorov
{
    /**
        The text of an SFZ file as the parser reads it: every "#include" line replaced by the
        text of the file it names (relative to the SFZ file's folder) and every "$NAME" given
        by a "#define $NAME value" line replaced by its value.

        SFZ files come from anywhere, so the reading is bounded: a file that includes itself
        (directly or through others) is included once, includes nest at most maxIncludeDepth
        deep, only regular files inside the SFZ file's folder (links resolved) are included,
        no file larger than maxFileSize is read, the text and the definitions together stop
        growing at maxTotalSize, a name is at most maxNameLength characters long, and a file
        holding NUL bytes is not text and is skipped. Text that is not UTF-8 is read as
        Latin-1. Each thing left out is noted in the problem list.
    */
    class SfzPreprocessor
    {
    public:
        /** Problems are appended to the given list. */
        explicit SfzPreprocessor (juce::StringArray& problems);

        /** The processed text of the file, lines separated by "\n"; empty when it cannot be
            read (the reason noted). */
        juce::String process (const juce::File& sfzFile);

        /** The file name and line a line of the processed text (counted from 1) came from,
            as "name:line", for messages. */
        juce::String describeLine (int lineNumber) const;

        /** True when a "#" line (a definition, an include) stood before this line of the
            processed text, after the line before it: such a line ends an embedded sample's
            data, which may run over several lines. */
        bool followsDirective (int lineNumber) const;

        static constexpr int maxIncludeDepth = 16;
        static constexpr int maxIncludes = 1000;
        static constexpr juce::int64 maxFileSize = (juce::int64) 16 << 20;
        static constexpr juce::int64 maxTotalSize = (juce::int64) 64 << 20;
        /** Characters of a name after its "$". */
        static constexpr int maxNameLength = 256;
        /** Problems noted at most; a file of nonsense would otherwise list every line. */
        static constexpr int maxProblems = 200;

        /** The text of a file: UTF-8 (without its byte-order mark) or else Latin-1. False with
            the reason when it is missing, not a regular file (a device or a pipe never ends),
            too large or not text. */
        static bool readText (const juce::File& file, juce::String& text, juce::String& error);

    private:
        void appendFile (const juce::File& file, const juce::File& realFile, int depth);
        void appendLines (juce::String text, const juce::File& file, int depth);
        void handleDirective (const juce::String& line, const juce::File& file, int lineNumber, int depth);
        void handleDefine (const juce::String& line, const juce::String& rest, const juce::File& file, int lineNumber);
        void handleInclude (const juce::String& line, const juce::String& rest, const juce::File& file, int lineNumber, int depth);
        std::string substitute (const juce::String& text, const juce::File& file, int lineNumber);
        bool fits (juce::int64 growth, const juce::File& file, int lineNumber);
        void appendLine (std::string_view line, const juce::File& file, int lineNumber);
        void note (const juce::File& file, int lineNumber, const juce::String& message);

        juce::StringArray& problems;
        juce::File folder;
        juce::Array<juce::File> includeStack;
        std::map<std::string, std::string, std::less<>> defines;
        /** The lengths of the defined names, so that a "$" tries only those. */
        std::bitset<maxNameLength + 1> definedLengths;
        /** Bytes the definitions hold; they count toward maxTotalSize with the text. */
        juce::int64 definedBytes = 0;
        /** Undefined names already noted (each is noted once). */
        std::set<std::string, std::less<>> undefinedNames;
        std::vector<std::pair<juce::String, int>> origins;
        /** The lines of the processed text that a "#" line came before. */
        std::set<int> linesAfterDirectives;
        bool directivePending = false;
        juce::MemoryOutputStream output;
        int includes = 0;
        bool full = false;
    };
}
