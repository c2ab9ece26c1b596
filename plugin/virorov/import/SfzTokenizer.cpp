// The tokenizer of SfzParser: lines into headers, opcodes and stray words, and the strict
// readers of integers and keys.

#include "plugin/virorov/import/SfzParser.h"

#include <string>

namespace KVVirorov
{
    namespace
    {
        using Text = std::basic_string<juce::juce_wchar>;

        bool isBlank (juce::juce_wchar c) { return c == ' ' || c == '\t'; }

        bool startsWith (const Text& text, size_t position, const char* prefix)
        {
            for (size_t i = 0; prefix[i] != 0; ++i)
                if (position + i >= text.size() || text[position + i] != (juce::juce_wchar) prefix[i])
                    return false;

            return true;
        }

        juce::String toString (const Text& text, size_t from, size_t to)
        {
            auto* data = const_cast<juce::juce_wchar*> (text.data());
            return juce::String (juce::CharPointer_UTF32 (data + from), juce::CharPointer_UTF32 (data + to));
        }

        size_t find (const Text& text, juce::juce_wchar c, size_t from, size_t to)
        {
            for (size_t i = from; i < to; ++i)
                if (text[i] == c)
                    return i;

            return Text::npos;
        }

        /** The position of the "=" when the word at position is an opcode whose value is a
            text that may hold blanks (a label: "label_cc7=Main Volume", "sw_label=Legato"). */
        size_t labelOpcodeEnd (const Text& text, size_t position)
        {
            auto equals = position;

            while (equals < text.size() && ! isBlank (text[equals]) && text[equals] != '=' && text[equals] != '/')
                ++equals;

            if (equals >= text.size() || text[equals] != '=' || equals == position)
                return Text::npos;

            const auto name = toString (text, position, equals);
            return name.startsWith ("label_") || name.endsWith ("_label") ? equals : Text::npos;
        }
    }

    //==============================================================================
    void SfzParser::tokenizeFile (juce::InputStream& stream, std::queue<tToken>& tokens)
    {
        int lineNumber = 0;
        tTokenizerState state;

        while (! stream.isExhausted())
            tokenizeLine (stream.readNextLine(), ++lineNumber, tokens, state);
    }

    void SfzParser::tokenizeLine (const juce::String& lineText, int lineNumber, std::queue<tToken>& tokens)
    {
        tTokenizerState state;
        tokenizeLine (lineText, lineNumber, tokens, state);
    }

    void SfzParser::tokenizeLine (const juce::String& lineText, int lineNumber, std::queue<tToken>& tokens,
                                  tTokenizerState& state)
    {
        const auto trimmed = lineText.trim();

        if (trimmed.startsWithChar ('#'))
            state.inData = false;

        const Text line (trimmed.toUTF32().getAddress());
        const auto n = line.size();
        size_t position = 0;

        auto skipBlanks = [&] { while (position < n && isBlank (line[position])) ++position; };

        // An embedded sample's data, from position up to the next header: blanks are left out,
        // and "/" and "=" are part of it. Answers the data; position is left at the "<" or at
        // the end of the line, where the data goes on over the next line.
        auto readData = [&]
        {
            Text data;
            data.reserve (n - position);

            for (; position < n && line[position] != '<'; ++position)
                if (! isBlank (line[position]))
                    data.push_back (line[position]);

            state.inData = position >= n;
            return toString (data, 0, data.size());
        };

        if (state.inData)
        {
            if (auto data = readData(); data.isNotEmpty())
                tokens.push ({ lineNumber, "BASE64", std::move (data) });
        }

        while (position < n)
        {
            if (line[position] == '/')
                return;     // the rest of the line is a comment

            // An embedded sample's bytes, in base 64. The format names them "base64data";
            // "data" is read as well. Under <sample> they run to the next header; elsewhere
            // (where they mean nothing) up to a blank.
            const auto dataStart = startsWith (line, position, "base64data=") ? position + 11
                                 : startsWith (line, position, "data=")       ? position + 5 : Text::npos;

            if (dataStart != Text::npos)
            {
                position = dataStart;

                if (state.inSampleHeader)
                {
                    tokens.push ({ lineNumber, "data", readData() });
                    continue;
                }

                auto end = dataStart;
                while (end < n && ! isBlank (line[end]))
                    ++end;

                tokens.push ({ lineNumber, "data", toString (line, dataStart, end) });
                position = end;
                skipBlanks();
                continue;
            }

            const bool isSample = startsWith (line, position, "sample=") || startsWith (line, position, "name=");
            const auto labelEquals = isSample ? Text::npos : labelOpcodeEnd (line, position);

            if (isSample || labelEquals != Text::npos || startsWith (line, position, "default_path="))
            {
                const bool isLabel = labelEquals != Text::npos;
                const bool isName = startsWith (line, position, "name=");
                const auto name = isSample ? juce::String (isName ? "name" : "sample")
                                : isLabel  ? toString (line, position, labelEquals)
                                           : juce::String ("default_path");
                const auto valueStart = isSample ? position + (isName ? 5 : 7) : isLabel ? labelEquals + 1 : position + 13;
                auto pathEnd = valueStart;

                // The path runs over blanks up to the next opcode, header or comment. Its first
                // word may begin with "/": an absolute path, unless it is a "//" comment.
                for (auto word = valueStart; word < n;)
                {
                    auto start = word;
                    while (start < n && isBlank (line[start]))
                        ++start;

                    if (start >= n)
                        break;

                    auto end = start;
                    while (end < n && ! isBlank (line[end]))
                        ++end;

                    const bool first = start == valueStart;
                    const bool comment = line[start] == '/' && (! first || startsWith (line, start, "//"));

                    if (comment || line[start] == '<' || find (line, '=', start, end) != Text::npos)
                        break;

                    pathEnd = word = end;
                }

                auto path = toString (line, valueStart, pathEnd).trim();

                if (! isLabel)
                    path = path.replaceCharacter ('\\', '/');

                tokens.push ({ lineNumber, name, path });
                position = pathEnd;
                skipBlanks();
                continue;
            }

            auto end = position;
            while (end < n && ! isBlank (line[end]) && line[end] != '/')
                ++end;

            // A header may be followed by an opcode without a blank ("<region>sample=a.wav").
            const auto close = line[position] == '<' ? find (line, '>', position, end) : Text::npos;

            if (close != Text::npos && find (line, '=', position, close) == Text::npos)
            {
                auto name = toString (line, position + 1, close);
                state.inSampleHeader = name == "sample";
                tokens.push ({ lineNumber, "HEADER", std::move (name) });
                position = close + 1;
                skipBlanks();
                continue;
            }

            const auto equals = find (line, '=', position, end);

            if (equals != Text::npos)
                tokens.push ({ lineNumber, toString (line, position, equals), toString (line, equals + 1, end) });
            else
                tokens.push ({ lineNumber, "BADTOKEN", toString (line, position, end) });

            position = end;
            skipBlanks();
        }
    }

    //==============================================================================
    bool SfzParser::parseInteger (const juce::String& text, long long& result, long long minimum, long long maximum)
    {
        auto p = text.getCharPointer();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        // Far beyond any accepted range, so the value never overflows while it is read.
        constexpr unsigned long long limit = 1ull << 62;
        unsigned long long magnitude = 0;

        for (; ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < '0' || c > '9')
                return false;

            magnitude = magnitude * 10 + (unsigned long long) (c - '0');

            if (magnitude > limit)
                return false;
        }

        const auto value = negative ? -(long long) magnitude : (long long) magnitude;

        if (value < minimum || value > maximum)
            return false;

        result = value;
        return true;
    }

    bool SfzParser::parseKey (const juce::String& text, unsigned char& result)
    {
        long long value = 0;

        if (text.containsOnly ("0123456789"))
        {
            if (! parseInteger (text, value, 0, 127))
                return false;

            result = (unsigned char) value;
            return true;
        }

        // The notes of octave 0 (C0 is 12).
        int key = 0;

        switch (juce::CharacterFunctions::toUpperCase (text[0]))
        {
            case 'C': key = 12; break;
            case 'D': key = 14; break;
            case 'E': key = 16; break;
            case 'F': key = 17; break;
            case 'G': key = 19; break;
            case 'A': key = 21; break;
            case 'B': key = 23; break;
            default:  return false;
        }

        int octaveStart = 1;

        // A sharp, or a flat ("db4" is c#4). A "b" is a flat only before the octave.
        if (text[1] == '#')
        {
            ++key;
            ++octaveStart;
        }
        else if (text[1] == 'b' && text.length() > 2)
        {
            --key;
            ++octaveStart;
        }

        long long octave = 0;

        if (! parseInteger (text.substring (octaveStart), octave, -1, 9))
            return false;

        key += 12 * (int) octave;

        if (key < 0 || key > 127)
            return false;

        result = (unsigned char) key;
        return true;
    }
}
