#include "plugin/virorov/import/SfzParser.h"

#include "plugin/virorov/import/SfzPreprocessor.h"

#include <string>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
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

        /** The tokens are built in batches of this many, so that a huge file never holds all
            its tokens at once. */
        constexpr size_t tokensPerBatch = 4096;
    }

    SfzParser::SfzParser() = default;
    SfzParser::~SfzParser() = default;

    //==============================================================================
    std::unique_ptr<Sound> SfzParser::load (const juce::File& sfzFile)
    {
        problems.clear();
        suppressedProblems = 0;

        if (! sfzFile.existsAsFile())
            return nullptr;

        SfzPreprocessor preprocessor (problems);
        const auto text = preprocessor.process (sfzFile);
        origin = &preprocessor;

        auto newSound = std::make_unique<Sound>();
        beginBuild (*newSound, sfzFile.getParentDirectory());

        juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        std::queue<tToken> tokens;
        int lineNumber = 0;

        while (! stream.isExhausted())
        {
            tokenizeLine (stream.readNextLine(), ++lineNumber, tokens);

            if (tokens.size() >= tokensPerBatch)
                consume (tokens);
        }

        consume (tokens);
        endBuild (lineNumber);
        origin = nullptr;

        if (preset->getName().isEmpty())
            preset->setName (sfzFile.getFileNameWithoutExtension());

        preset = nullptr;
        sound = nullptr;
        return newSound;
    }

    //==============================================================================
    void SfzParser::tokenizeFile (juce::InputStream& stream, std::queue<tToken>& tokens)
    {
        int lineNumber = 0;

        while (! stream.isExhausted())
            tokenizeLine (stream.readNextLine(), ++lineNumber, tokens);
    }

    void SfzParser::tokenizeLine (const juce::String& lineText, int lineNumber, std::queue<tToken>& tokens)
    {
        const auto trimmed = lineText.trim();
        const Text line (trimmed.toUTF32().getAddress());
        const auto n = line.size();
        size_t position = 0;

        auto skipBlanks = [&] { while (position < n && isBlank (line[position])) ++position; };

        while (position < n)
        {
            if (line[position] == '/')
                return;     // the rest of the line is a comment

            const bool isSample = startsWith (line, position, "sample=");

            if (isSample || startsWith (line, position, "default_path="))
            {
                const auto name = isSample ? "sample" : "default_path";
                const auto valueStart = position + (isSample ? 7 : 13);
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

                const auto path = toString (line, valueStart, pathEnd).trim().replaceCharacter ('\\', '/');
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
                tokens.push ({ lineNumber, "HEADER", toString (line, position + 1, close) });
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

        if (text[1] == '#')
        {
            ++key;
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

    //==============================================================================
    void SfzParser::buildSoundFromTokens (std::queue<tToken>& tokens, Sound& target, const juce::File& sampleFolder)
    {
        const auto lastLine = tokens.empty() ? 0 : tokens.back().line;
        beginBuild (target, sampleFolder);
        consume (tokens);
        endBuild (lastLine);
        preset = nullptr;
        sound = nullptr;
    }

    void SfzParser::beginBuild (Sound& target, const juce::File& sampleFolder)
    {
        sound = &target;
        folder = sampleFolder;

        if (sound->getNumPresets() == 0)
            sound->addPreset (std::make_unique<Preset> (*sound));

        preset = sound->getPreset (0);
        currentRegion.reset();
        groupRegion.reset();
        currentRegionLine = 0;
        loopModeGiven = groupLoopModeGiven = false;
        currentHeader = {};
        defaultPath = {};
        sampleMetadata.clear();
        samplesByFile.clear();
        unknownOpcodes.clear();
        unknownHeaders.clear();
        regionLimitNoted = false;
    }

    void SfzParser::consume (std::queue<tToken>& tokens)
    {
        while (! tokens.empty())
        {
            const auto token = std::move (tokens.front());
            tokens.pop();

            if (token.name == "HEADER")
                onHeader (token);
            else if (token.name == "BADTOKEN")
                note (token.line, "\"" + token.value + "\" is neither a header nor an opcode (skipped)");
            else
                onOpcode (token);
        }
    }

    void SfzParser::endBuild (int lastLine)
    {
        finishRegion (lastLine);
        groupRegion.reset();

        if (! unknownHeaders.isEmpty())
            problems.add ("Headers not understood (their regions' opcodes may be missing): <"
                          + unknownHeaders.joinIntoString (">, <") + ">");

        if (! unknownOpcodes.isEmpty())
            problems.add ("Opcodes not understood (skipped): " + unknownOpcodes.joinIntoString (", "));

        if (suppressedProblems > 0)
            problems.add ("... and " + juce::String (suppressedProblems) + " more problems");
    }

    void SfzParser::onHeader (const tToken& token)
    {
        finishRegion (token.line);
        currentHeader = token.value;

        if (token.value == "region")
        {
            currentRegion = groupRegion != nullptr ? std::make_unique<Region> (*groupRegion) : std::make_unique<Region>();
            currentRegionLine = token.line;
            loopModeGiven = groupLoopModeGiven;
        }
        else if (token.value == "group")
        {
            groupRegion = std::make_unique<Region>();
            groupLoopModeGiven = false;
        }
        else if (token.value != "control")
        {
            if (unknownHeaders.size() < 100)
                unknownHeaders.addIfNotAlreadyThere (token.value);
        }
    }

    void SfzParser::finishRegion (int line)
    {
        if (currentRegion == nullptr)
            return;

        if (currentRegion->getSample() == nullptr)
        {
            // Dropped here rather than kept for later opcodes, which belong to what follows.
            note (currentRegionLine, "region without a usable sample (skipped)");
        }
        else if (preset->getNumRegions() >= maxRegions)
        {
            if (! regionLimitNoted)
                note (line, "more than " + juce::String (maxRegions) + " regions (the rest are skipped)");

            regionLimitNoted = true;
        }
        else
        {
            preset->addRegion (std::move (currentRegion));
        }

        currentRegion.reset();
    }

    void SfzParser::onOpcode (const tToken& token)
    {
        if (token.name == "default_path")
        {
            if (currentHeader == "control")
                defaultPath = token.value;
            else
                note (token.line, "default_path belongs under <control> (skipped)");

            return;
        }

        auto* target = currentRegion != nullptr ? currentRegion.get() : groupRegion.get();

        if (target == nullptr)
        {
            note (token.line, token.name + "=" + token.value + " is outside any region or group (skipped)");
            return;
        }

        switch (applyOpcode (*target, token))
        {
            case Applied::yes:
                break;

            case Applied::badValue:
                note (token.line, token.name + "=" + token.value + ": value not accepted (skipped)");
                break;

            case Applied::unknown:
                if (unknownOpcodes.size() < 100)
                    unknownOpcodes.addIfNotAlreadyThere (token.name);
                break;
        }
    }

    //==============================================================================
    void SfzParser::note (int line, const juce::String& message)
    {
        if (problems.size() >= maxProblems)
        {
            ++suppressedProblems;
            return;
        }

        problems.add (where (line) + ": " + message);
    }

    juce::String SfzParser::where (int line) const
    {
        return origin != nullptr ? origin->describeLine (line) : "line " + juce::String (line);
    }
}
