#pragma once

#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/import/SampleFileReader.h"
#include "plugin/virorov/model/Sound.h"

#include <map>
#include <memory>
#include <queue>
#include <set>
#include <vector>

namespace KVVirorov
{
    class SfzPreprocessor;

    /**
        Reads an SFZ instrument (a text of headers such as <region> and <group>, each followed
        by opcode=value pairs naming sample files relative to the SFZ file) into a sound with
        one preset whose regions carry the opcodes the sampler understands: samples, keys,
        velocities, channels, tuning, bend, markers, loops, the amplitude and pitch envelopes,
        and the level as the format defines it (volume, amplitude, velocity tracking and
        curve, controller gains at the controllers' first values, equal-power pan), mixed
        playLevelDecibels below. A region takes the opcodes of its <global>, <master> and
        <group> first, each level overriding the one above; <control> default_path prefixes
        the sample paths and set_ccN / set_hdccN give the controllers' first values; #define
        and #include are expanded first (SfzPreprocessor); <sample> headers hold sample files
        in the SFZ file itself, in base 64. A sample's own metadata (root key, ranges, tuning,
        loop; in a FLAC file too) fills only what the opcodes leave unset; sample paths are
        matched in any letter case.

        The sampler plays every region on every note-on it matches, so regions meant for other
        moments (release triggers, later round-robin positions, other key switches, controller
        ranges away from the controller's first value, keys that no note plays) are left out,
        and so are regions of sounds the player generates ("*sine" and the like); each kind is
        reported once.

        Everything else is skipped, and everything skipped (opcodes and headers not understood,
        values out of range, samples missing or unreadable, regions without a sample, regions
        left out) is listed once in getProblems(). A file with no usable region still gives a
        sound with one empty preset. load fails (with getFailureReason) only when the SFZ file
        is missing, or when its samples would take the instrument past the limits of one
        instrument (InstrumentBudget), the same the save and the open apply: each sample is
        counted before it is decoded, so that what imports can be saved and opened again.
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

        explicit SfzParser (InstrumentBudget::Limits limits = InstrumentBudget::Limits::standard());
        ~SfzParser();

        /** A new sound of the SFZ file, its preset named after the file; null when the file
            does not exist or its samples do not fit in one instrument. */
        std::unique_ptr<Sound> load (const juce::File& sfzFile);

        /** What the tokenizer carries from one line to the next: an embedded sample's data
            (base64data=, under a <sample> header) runs over line ends up to the next header
            or "#" line. */
        struct tTokenizerState
        {
            bool inSampleHeader = false;
            bool inData = false;
        };

        /** Tokenises every line of the stream. */
        static void tokenizeFile (juce::InputStream& stream, std::queue<tToken>& tokens);

        /** Tokenises one line. A sample path ("sample=", and "default_path=") and a label
            ("label_cc7=", "sw_label=") may hold spaces: it runs to the last word before the
            next opcode, header or comment. Backslashes in paths become "/". Other values hold
            no blanks and no "/".

            Under a <sample> header, the value of "base64data=" (or "data=") runs from its "="
            to the next header, over blanks, line ends and "//" alike (base 64 holds "/"): it
            gives a "data" token of what stands on its own line, without blanks, and a
            "BASE64" token for the data of each line after it. A line starting with "#" ends
            the data too. */
        static void tokenizeLine (const juce::String& line, int lineNumber, std::queue<tToken>& tokens,
                                  tTokenizerState& state);

        /** Tokenises a line on its own (no data running over from an earlier line). */
        static void tokenizeLine (const juce::String& line, int lineNumber, std::queue<tToken>& tokens);

        /** Builds the regions of the sound's first preset (made when there is none) from the
            tokens; sample paths are relative to folder. */
        void buildSoundFromTokens (std::queue<tToken>& tokens, Sound& sound, const juce::File& folder);

        /** True when the text is an optional "-" and digits (empty counts as 0) whose value lies
            within minimum..maximum; result then holds it. */
        static bool parseInteger (const juce::String& text, long long& result, long long minimum, long long maximum);

        /** A MIDI key 0..127 as digits or as a note name with an octave from -1 to 9 ("c4" is
            60, "a-1" 9, "c#4" 61, "db4" 61). */
        static bool parseKey (const juce::String& text, unsigned char& result);

        /** What the last load skipped, one line each ("file:line: what"). */
        const juce::StringArray& getProblems() const noexcept { return problems; }

        /** Why the last load or build gave no instrument; empty when it gave one. */
        const juce::String& getFailureReason() const noexcept { return failureReason; }

        /** An SFZ instrument plays this far below the format's nominal level: the headroom a
            player leaves for its voices to add up in, so that eight notes of a full-scale
            sample at velocity 100 stay below full scale. */
        static constexpr double playLevelDecibels = -12.0;

        /** The gain of each MIDI velocity by the format's laws: the velocity curve (the
            squared velocity, or the points amp_velcurve_N gives, straight lines between them
            and from 0 at velocity 0 to 1 at 127), tracked by amp_veltrack (percent). */
        static std::vector<float> velocityGains (double velocityTrack, const std::map<int, double>& curvePoints);

        /** No instrument has more regions than this; the rest of a larger file is skipped. */
        static constexpr int maxRegions = 20000;
        /** Problems listed; beyond them only their number is given. */
        static constexpr int maxProblems = 200;

    private:
        enum class Applied { yes, badValue, unknown };
        struct Opcodes;

        /** An opcode as the file gave it under a header, with the index of the rule that
            applies it (-1: not understood). */
        struct Entry
        {
            tToken token;
            int rule = -1;
        };

        using Entries = std::vector<Entry>;

        /** Where the opcodes that follow a header go. */
        enum class Scope { none, control, global, master, group, region, sample, skipped };

        /** The level opcodes of the region being built, combined once all of them are read
            (a later level's value overrides an earlier one's). */
        struct LevelOpcodes
        {
            double volume = 0.0;                        // dB
            double amplitude = 100.0;                   // percent
            double velocityTrack = 100.0;               // percent
            std::map<int, double> velocityCurve;        // amp_velcurve_N: velocity -> 0..1
            std::map<int, double> controllerGains;      // gain_ccN: controller -> dB at 127
        };

        /** The pitch envelope opcodes of the region being built (times in seconds, sustain in
            percent, depth in cents). */
        struct PitchEnvelopeOpcodes
        {
            double delay = 0.0, attack = 0.0, hold = 0.0, decay = 0.0, sustain = 100.0, release = 0.0, depth = 0.0;
            bool given = false;
        };

        /** What the opcodes of the region being built said, for the defaults applied after
            them. */
        struct Given
        {
            bool end = false, loopStart = false, loopEnd = false, loopMode = false;
            LevelOpcodes level;
            PitchEnvelopeOpcodes pitch;
        };

        static int opcodeIndex (const juce::String& name);
        static bool isLoopModeOpcode (int ruleIndex);

        void beginBuild (Sound& sound, const juce::File& folder);
        void consume (std::queue<tToken>& tokens);
        void endBuild (int lastLine);

        void onHeader (const tToken&);
        void onOpcode (const tToken&);
        void onControlOpcode (const tToken&);
        void onEmbeddedSampleOpcode (const tToken&);
        void collectEmbeddedSample (const tToken&, bool& inSampleHeader);
        void finishEmbeddedSample();
        const Sample* loadEmbeddedSample (const juce::String& name, const juce::MemoryBlock& data, int line);
        void finishRegion (int line);
        void buildRegion (const std::vector<const Entry*>& opcodes, const Entry& sampleOpcode);
        bool playsOnNoteOn (const std::vector<const Entry*>& opcodes);
        void leaveOut (int line, const juce::String& kind, const juce::String& why);
        Applied applyOpcode (Preset::Region& region, const Entry&);
        const Sample* loadSample (const tToken&);
        /** The sample in the file with its metadata kept for its regions; null with the reason
            in error. */
        /** Keeps a sample read (or, when null, that it could not be read, noting why) under
            its file's key; answers it. */
        const Sample* keepSample (const juce::String& key, std::unique_ptr<Sample> newSample, int line, const juce::String& whyNot);
        std::unique_ptr<Sample> readSampleFile (const juce::File& file, const juce::String& path, int line, juce::String& error);
        juce::File findSampleFile (const juce::String& path, int line);
        bool applyMetadata (Preset::Region& region, const juce::StringPairArray& metadata, bool loopModeGiven);
        void applyLevel (Preset::Region& region);
        void applyPitchEnvelope (Preset::Region& region);
        double controllerValue (int number) const;
        double readDecimal (const tToken&);

        void note (int line, const juce::String& message);
        juce::String where (int line) const;

        SampleFileReader sampleReader;
        InstrumentBudget::Limits limits;
        InstrumentBudget budget;
        juce::String failureReason;
        juce::StringArray problems;
        std::set<juce::String> noted;
        int suppressedProblems = 0;
        const SfzPreprocessor* origin = nullptr;

        Sound* sound = nullptr;
        Preset* preset = nullptr;
        juce::File folder;
        Scope scope = Scope::none;
        Entries globalOpcodes, masterOpcodes, groupOpcodes, regionOpcodes;
        int currentRegionLine = 0;
        bool lastWasBadToken = false;
        Given given;
        juce::String currentHeader, defaultPath;
        std::map<int, double> controllerDefaults;   // set_ccN and set_hdccN under <control>, 0..127
        int firstKeySwitch = -1;
        std::map<const Sample*, juce::StringPairArray> sampleMetadata;
        std::map<juce::String, const Sample*> samplesByFile;
        std::map<juce::String, juce::MemoryBlock> embeddedSamples;  // <sample> name= data=, by name
        juce::String embeddedName;
        /** The embedded data collected so far, without blanks: appended line by line in
            linear time. */
        juce::MemoryOutputStream embeddedData;
        int embeddedLine = 0;
        bool collectingData = false;
        std::map<juce::String, juce::Array<juce::File>> folderListings;
        juce::StringArray unknownOpcodes, unknownHeaders, leftOutKinds;
        bool regionLimitNoted = false, opcodeLimitNoted = false;

        /** Opcodes kept under one header; a file that gives more repeats itself or is not SFZ. */
        static constexpr int maxOpcodesPerHeader = 1024;

        JUCE_DECLARE_NON_COPYABLE (SfzParser)
    };
}
