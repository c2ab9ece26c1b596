#pragma once

#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/import/SampleFileReader.h"
#include "plugin/virorov/model/Sound.h"

#include <map>
#include <memory>
#include <queue>

namespace KVVirorov
{
    class SfzPreprocessor;

    /**
        Reads an SFZ instrument (a text of headers such as <region> and <group>, each followed
        by opcode=value pairs naming sample files relative to the SFZ file) into a sound with
        one preset whose regions carry the opcodes the sampler understands: samples, keys,
        velocities, channels, tuning, bend, markers, loops, the amplitude envelope, volume and
        pan; <group> opcodes are inherited by the group's regions; <control> default_path
        prefixes the sample paths; #define and #include are expanded first (SfzPreprocessor).

        Everything else is skipped, and everything skipped (opcodes and headers not understood,
        values out of range, samples missing or unreadable, regions without a sample) is listed
        in getProblems(). Only a missing SFZ file makes load fail; a file with no usable region
        still gives a sound with one empty preset.
    */
    class SfzParser
    {
    public:
        /** One lexical item: an opcode (name, value), a header ("HEADER", its name without the
            brackets) or a word that is neither ("BADTOKEN", the word). */
        struct tToken
        {
            int line = 0;   // counted from 1
            juce::String name, value;
        };

        SfzParser();
        ~SfzParser();

        /** A new sound of the SFZ file, its preset named after the file; null when the file
            does not exist. */
        std::unique_ptr<Sound> load (const juce::File& sfzFile);

        /** Tokenises every line of the stream. */
        static void tokenizeFile (juce::InputStream& stream, std::queue<tToken>& tokens);

        /** Tokenises one line. A sample path ("sample=", and "default_path=") may hold spaces:
            it runs to the last word before the next opcode, header or comment. Backslashes in
            paths become "/". Other values hold no blanks and no "/". */
        static void tokenizeLine (const juce::String& line, int lineNumber, std::queue<tToken>& tokens);

        /** Builds the regions of the sound's first preset (made when there is none) from the
            tokens; sample paths are relative to folder. */
        void buildSoundFromTokens (std::queue<tToken>& tokens, Sound& sound, const juce::File& folder);

        /** True when the text is an optional "-" and digits (empty counts as 0) whose value lies
            within minimum..maximum; result then holds it. */
        static bool parseInteger (const juce::String& text, long long& result, long long minimum, long long maximum);

        /** A MIDI key 0..127 as digits or as a note name with an octave from -1 to 9 ("c4" is
            60, "a-1" 9, "c#4" 61). Flats are not understood. */
        static bool parseKey (const juce::String& text, unsigned char& result);

        /** What the last load skipped, one line each ("file:line: what"). */
        const juce::StringArray& getProblems() const noexcept { return problems; }

        /** No instrument has more regions than this; the rest of a larger file is skipped. */
        static constexpr int maxRegions = 20000;
        /** Problems listed; beyond them only their number is given. */
        static constexpr int maxProblems = 200;

    private:
        enum class Applied { yes, badValue, unknown };
        struct Opcodes;

        void beginBuild (Sound& sound, const juce::File& folder);
        void consume (std::queue<tToken>& tokens);
        void endBuild (int lastLine);

        void onHeader (const tToken&);
        void onOpcode (const tToken&);
        void finishRegion (int line);
        Applied applyOpcode (Preset::Region& region, const tToken&);
        void applySample (Preset::Region& region, const tToken&);
        void applyMetadata (Preset::Region& region, const juce::StringPairArray& metadata);
        double readDecimal (const tToken&);

        void note (int line, const juce::String& message);
        juce::String where (int line) const;

        SampleFileReader sampleReader;
        juce::StringArray problems;
        int suppressedProblems = 0;
        const SfzPreprocessor* origin = nullptr;

        Sound* sound = nullptr;
        Preset* preset = nullptr;
        juce::File folder;
        std::unique_ptr<Preset::Region> currentRegion, groupRegion;
        int currentRegionLine = 0;
        bool loopModeGiven = false, groupLoopModeGiven = false;
        juce::String currentHeader, defaultPath;
        std::map<const Sample*, juce::StringPairArray> sampleMetadata;
        std::map<juce::String, const Sample*> samplesByFile;
        juce::StringArray unknownOpcodes, unknownHeaders;
        bool regionLimitNoted = false;

        JUCE_DECLARE_NON_COPYABLE (SfzParser)
    };
}
