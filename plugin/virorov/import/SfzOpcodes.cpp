// The opcodes of SfzParser: what each understood opcode, and each sample's own metadata, does
// to a region.

#include "plugin/virorov/import/SfzParser.h"

#include "plugin/dsp/MidiKeys.h"

#include <cfloat>
#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
        using uchar = unsigned char;
        using uint = unsigned int;

        constexpr long long maxMarker = 4294967295LL;

        /** Stores a decimal in a float parameter; values beyond what a float holds are first
            brought into it (the parameter then limits them to its range). */
        void setFloat (TypedParamArray& p, int index, double value)
        {
            p.setParamValue<float> (index, (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value));
        }

        /** Keys and velocities from the sample's metadata, and the opcodes' channels and
            velocities, which their ranges already keep within 0..127. */
        void setUChar (TypedParamArray& p, int index, long long value)
        {
            p.setParamValue<uchar> (index, (uchar) DSP::limitToMidiKey (value));
        }

        void setMarker (TypedParamArray& p, int index, long long value)
        {
            p.setParamValue<uint> (index, (uint) juce::jlimit (0LL, maxMarker, value));
        }

        /** An optional sign, digits with an optional decimal point, an optional exponent. */
        bool isNumber (const juce::String& text)
        {
            auto p = text.getCharPointer();

            if (*p == '-' || *p == '+')
                ++p;

            int digits = 0;

            while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++digits; }

            if (*p == '.')
                for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
                    ++digits;

            if (digits == 0)
                return false;

            if (*p == 'e' || *p == 'E')
            {
                ++p;

                if (*p == '-' || *p == '+')
                    ++p;

                if (! juce::CharacterFunctions::isDigit (*p))
                    return false;

                while (juce::CharacterFunctions::isDigit (*p))
                    ++p;
            }

            return p.isEmpty();
        }

        /** A decimal number as SFZ files write them ("64", "64.0", "-12.5", "+3"). */
        bool readNumber (const juce::String& text, double& value)
        {
            if (! isNumber (text))
                return false;

            value = text.trimCharactersAtStart ("+").getDoubleValue();
            return std::isfinite (value);
        }

        bool metadataInteger (const juce::StringPairArray& metadata, const char* key, long long& value)
        {
            if (! metadata.containsKey (key))
                return false;

            value = metadata[key].getLargeIntValue();
            return true;
        }
    }

    double SfzParser::readDecimal (const tToken& token)
    {
        // Read leniently, as SFZ players do; what is not a number reads as far as it goes.
        const auto value = token.value.getDoubleValue();

        if (! isNumber (token.value))
            note (token.line, token.name + "=" + token.value + ": not a number, read as " + juce::String (value));

        return value;
    }

    /** The understood opcodes, each with the step that applies it and that step's arguments.
        A nested class, so that the steps reach the parser's state. */
    struct SfzParser::Opcodes
    {
        struct Rule;
        using Step = Applied (*) (SfzParser&, Region&, const tToken&, const Rule&);

        struct Rule
        {
            const char* name;
            Step apply;
            int index = 0;                          // the region parameter set
            long long minimum = 0, maximum = 0;     // the numbers accepted
            double factor = 1.0;                    // from the opcode's unit to the parameter's
        };

        static const Rule* rules (int& count)
        {
            static const Rule table[] = {
                { "sample",          sample },
                { "lochan",          midiByte,    Region::channelLow,      1,     16 },
                { "hichan",          midiByte,    Region::channelHigh,     1,     16 },
                { "lokey",           key,         Region::keyLow },
                { "hikey",           key,         Region::keyHigh },
                { "pitch_keycenter", key,         Region::rootKey },
                { "key",             keyRangeAndRoot },
                { "lovel",           midiByte,    Region::velocityLow,     0,     127 },
                { "hivel",           midiByte,    Region::velocityHigh,    0,     127 },
                { "transpose",       semitones,   Region::transpose,       -127,  127,  1.0  },
                { "tune",            scaled,      Region::fineTune,        -100,  100,  0.01 },
                { "pitch_keytrack",  scaled,      Region::pitchKeyTrack,   -1200, 1200, 0.01 },
                { "bend_up",         scaled,      Region::bendUp,          -9600, 9600, 0.01 },
                { "bend_down",       scaled,      Region::bendDown,        -9600, 9600, 0.01 },
                { "offset",          marker,      Region::start,           0,     maxMarker },
                { "loop_start",      marker,      Region::loopStart,       0,     maxMarker },
                { "loopstart",       marker,      Region::loopStart,       0,     maxMarker },
                { "loop_end",        marker,      Region::loopEnd,         0,     maxMarker },
                { "loopend",         marker,      Region::loopEnd,         0,     maxMarker },
                { "end",             marker,      Region::end,             -1,    maxMarker },
                { "count",           loopCount,   Region::loopCount,       0,     maxMarker },
                { "loop_mode",       loopMode },
                { "loopmode",        loopMode },
                { "ampeg_attack",    decimal,     Region::attackTime_sec },
                { "ampeg_decay",     decimal,     Region::decayTime_sec },
                { "ampeg_release",   decimal,     Region::releaseTime_sec },
                { "ampeg_sustain",   percent,     Region::sustainLevel },
                { "pan",             percent,     Region::pan },
                // The level: combined once the region's opcodes are read (SfzParser::applyLevel).
                { "volume",          volume },
                { "amplitude",       levelPercent, 0,                      0,     100 },
                { "amp_veltrack",    levelPercent, 1,                      -100,  100 },
                { "amp_velcurve_",   velocityCurvePoint },
                { "gain_cc",         controllerGain },
                { "volume_oncc",     controllerGain },
                // The pitch envelope (SfzParser::applyPitchEnvelope): times in seconds,
                // sustain in percent, depth in cents.
                { "pitcheg_delay",   pitchEnvelope, 0,                     0,     100 },
                { "pitcheg_attack",  pitchEnvelope, 1,                     0,     100 },
                { "pitcheg_hold",    pitchEnvelope, 2,                     0,     100 },
                { "pitcheg_decay",   pitchEnvelope, 3,                     0,     100 },
                { "pitcheg_sustain", pitchEnvelope, 4,                     0,     100 },
                { "pitcheg_release", pitchEnvelope, 5,                     0,     100 },
                { "pitcheg_depth",   pitchEnvelope, 6,                     -12000, 12000 },
                // When a region plays: decided before it is built (SfzParser::playsOnNoteOn).
                { "trigger",         condition },
                { "seq_position",    condition },
                { "seq_length",      condition },
                { "lorand",          condition },
                { "hirand",          condition },
                { "sw_last",         condition },
                { "sw_lokey",        condition },
                { "sw_hikey",        condition },
                { "sw_down",         condition },
                { "sw_up",           condition },
                { "sw_previous",     condition },
                { "sw_default",      condition },
                { "off_by",          condition },
                { "group",           condition },
                { "locc",            condition },     // locc<N>, hicc<N>, on_locc<N>, on_hicc<N>
                { "hicc",            condition },
                { "on_locc",         condition },
                { "on_hicc",         condition },
                { "lohdcc",          condition },     // lohdcc<N>, hihdcc<N>: ranges of 0..1
                { "hihdcc",          condition },
            };

            count = (int) (sizeof (table) / sizeof (table[0]));
            return table;
        }

        static int indexOf (const juce::String& name)
        {
            int count = 0;
            const auto* table = rules (count);

            // Controller and curve opcodes carry a number.
            auto base = name;
            const auto trimmed = name.trimCharactersAtEnd ("0123456789");

            if (trimmed.length() < name.length() && isNumbered (trimmed))
                base = trimmed;
            else if (isNumbered (name))
                return -1;

            for (int i = 0; i < count; ++i)
                if (base == table[i].name)
                    return i;

            return -1;
        }

        static bool isNumbered (const juce::String& base)
        {
            for (auto* numbered : { "locc", "hicc", "on_locc", "on_hicc", "lohdcc", "hihdcc", "amp_velcurve_", "gain_cc", "volume_oncc" })
                if (base == numbered)
                    return true;

            return false;
        }

        /** The number at the end of a numbered opcode's name. */
        static int numberOf (const juce::String& name)
        {
            return name.substring (name.trimCharactersAtEnd ("0123456789").length()).getIntValue();
        }

        static const Rule* at (int index)
        {
            int count = 0;
            const auto* table = rules (count);
            return index >= 0 && index < count ? table + index : nullptr;
        }

        /** Hands the value to set when it is a whole number (written with or without a
            fraction of zero, "64" or "64.0") within the rule's range. */
        template <typename Set>
        static Applied withInteger (const tToken& token, const Rule& rule, Set&& set)
        {
            long long v = 0;
            double d = 0.0;

            if (! parseInteger (token.value, v, rule.minimum, rule.maximum))
            {
                if (! readNumber (token.value, d) || d != std::floor (d) || d < (double) rule.minimum || d > (double) rule.maximum)
                    return Applied::badValue;

                v = (long long) d;
            }

            set (v);
            return Applied::yes;
        }

        /** Hands the value to set when it is a key (parseKey). */
        template <typename Set>
        static Applied withKey (const tToken& token, Set&& set)
        {
            uchar k = 0;

            if (! parseKey (token.value, k))
                return Applied::badValue;

            set (k);
            return Applied::yes;
        }

        static Applied sample (SfzParser&, Region&, const tToken&, const Rule&)
        {
            return Applied::yes;    // the region is built on its sample
        }

        static Applied condition (SfzParser&, Region&, const tToken&, const Rule&)
        {
            return Applied::yes;
        }

        /** Channels, velocities: integers stored as they are. */
        static Applied midiByte (SfzParser&, Region& region, const tToken& token, const Rule& rule)
        {
            return withInteger (token, rule, [&] (long long v) { setUChar (region.getParams(), rule.index, v); });
        }

        /** A key; "-1" is no key: as the lowest key it is the keyboard's bottom, as the highest
            (or "key") the region is left out before it gets here. */
        static Applied key (SfzParser& parser, Region& region, const tToken& token, const Rule& rule)
        {
            // The sample's own root key (from its file), else the format's default, 60.
            if (rule.index == Region::rootKey && token.value.equalsIgnoreCase ("sample"))
            {
                long long root = 60;
                const auto metadata = parser.sampleMetadata.find (region.getSample());

                if (metadata != parser.sampleMetadata.end())
                    metadataInteger (metadata->second, "MidiUnityNote", root);

                setUChar (region.getParams(), Region::rootKey, root);
                return Applied::yes;
            }

            if (token.value == "-1" && rule.index != Region::rootKey)
            {
                if (rule.index == Region::keyLow)
                    region.getParams().setParamValue<uchar> (rule.index, 0);

                return Applied::yes;
            }

            return withKey (token, [&] (uchar k) { region.getParams().setParamValue<uchar> (rule.index, k); });
        }

        /** "key": one key that is the whole range and the root. */
        static Applied keyRangeAndRoot (SfzParser&, Region& region, const tToken& token, const Rule&)
        {
            if (token.value == "-1")
                return Applied::yes;

            return withKey (token, [&] (uchar k)
            {
                for (auto index : { Region::keyLow, Region::keyHigh, Region::rootKey })
                    region.getParams().setParamValue<uchar> (index, k);
            });
        }

        /** Numbers in a range that set a float parameter in another unit; fractions count
            ("tune=-12.5"). */
        static Applied scaled (SfzParser&, Region& region, const tToken& token, const Rule& rule)
        {
            double d = 0.0;

            if (! readNumber (token.value, d) || d < (double) rule.minimum || d > (double) rule.maximum)
                return Applied::badValue;

            setFloat (region.getParams(), rule.index, d * rule.factor);
            return Applied::yes;
        }

        /** Whole semitones. */
        static Applied semitones (SfzParser&, Region& region, const tToken& token, const Rule& rule)
        {
            return withInteger (token, rule, [&] (long long v) { setFloat (region.getParams(), rule.index, (double) v); });
        }

        /** Sample positions. The file's loop end is the last frame of the loop; the region's is
            the frame after it. "end=-1" (the one marker that accepts it) leaves the end where
            it is. */
        static Applied marker (SfzParser& parser, Region& region, const tToken& token, const Rule& rule)
        {
            return withInteger (token, rule, [&] (long long v)
            {
                if (v == -1)
                    return;

                auto& given = parser.given;
                given.end       = given.end       || rule.index == Region::end;
                given.loopStart = given.loopStart || rule.index == Region::loopStart;
                given.loopEnd   = given.loopEnd   || rule.index == Region::loopEnd;

                setMarker (region.getParams(), rule.index, rule.index == Region::loopEnd ? v + 1 : v);
            });
        }

        /** A number of passes makes the region a one-shot. */
        static Applied loopCount (SfzParser&, Region& region, const tToken& token, const Rule& rule)
        {
            return withInteger (token, rule, [&] (long long v)
            {
                setMarker (region.getParams(), rule.index, v);
                region.setLoopMode (Region::OneShot);
            });
        }

        static Applied loopMode (SfzParser&, Region& region, const tToken& token, const Rule&)
        {
            const juce::StringArray modes { "no_loop", "one_shot", "loop_continuous", "loop_sustain" };
            const auto mode = modes.indexOf (token.value);

            if (mode < 0)
                return Applied::badValue;

            region.setLoopMode ((Region::tLoopMode) mode);
            return Applied::yes;
        }

        /** Envelope times, in seconds as the parameters hold them. */
        static Applied decimal (SfzParser& parser, Region& region, const tToken& token, const Rule& rule)
        {
            setFloat (region.getParams(), rule.index, parser.readDecimal (token));
            return Applied::yes;
        }

        /** Percentages, stored as fractions. */
        static Applied percent (SfzParser& parser, Region& region, const tToken& token, const Rule& rule)
        {
            setFloat (region.getParams(), rule.index, parser.readDecimal (token) / 100.0);
            return Applied::yes;
        }

        /** Decibels; -100 dB and below is silence. */
        static Applied volume (SfzParser& parser, Region&, const tToken& token, const Rule&)
        {
            parser.given.level.volume = parser.readDecimal (token);
            return Applied::yes;
        }

        /** A number within the rule's range. */
        static bool inRange (const tToken& token, const Rule& rule, double& value)
        {
            return readNumber (token.value, value) && value >= (double) rule.minimum && value <= (double) rule.maximum;
        }

        /** "amplitude" (index 0) and "amp_veltrack" (index 1), in percent. */
        static Applied levelPercent (SfzParser& parser, Region&, const tToken& token, const Rule& rule)
        {
            double v = 0.0;

            if (! inRange (token, rule, v))
                return Applied::badValue;

            (rule.index == 0 ? parser.given.level.amplitude : parser.given.level.velocityTrack) = v;
            return Applied::yes;
        }

        /** amp_velcurve_N: the gain (0..1) of velocity N (0..127). */
        static Applied velocityCurvePoint (SfzParser& parser, Region&, const tToken& token, const Rule&)
        {
            double v = 0.0;
            const auto velocity = numberOf (token.name);

            if (velocity > 127 || ! readNumber (token.value, v) || v < 0.0 || v > 1.0)
                return Applied::badValue;

            parser.given.level.velocityCurve[velocity] = v;
            return Applied::yes;
        }

        /** gain_ccN and volume_onccN: decibels at the controller's top value. */
        static Applied controllerGain (SfzParser& parser, Region&, const tToken& token, const Rule&)
        {
            double v = 0.0;
            const auto number = numberOf (token.name);

            if (number > 511 || ! readNumber (token.value, v) || v < -144.0 || v > 48.0)
                return Applied::badValue;

            parser.given.level.controllerGains[number] = v;
            return Applied::yes;
        }

        static Applied pitchEnvelope (SfzParser& parser, Region&, const tToken& token, const Rule& rule)
        {
            double v = 0.0;

            if (! inRange (token, rule, v))
                return Applied::badValue;

            auto& pitch = parser.given.pitch;
            double* fields[] = { &pitch.delay, &pitch.attack, &pitch.hold, &pitch.decay, &pitch.sustain, &pitch.release, &pitch.depth };
            *fields[rule.index] = v;
            pitch.given = true;
            return Applied::yes;
        }

        static bool isLoopMode (int index)
        {
            const auto* rule = at (index);
            return rule != nullptr && rule->apply == loopMode;
        }
    };

    int SfzParser::opcodeIndex (const juce::String& name)     { return Opcodes::indexOf (name); }
    bool SfzParser::isLoopModeOpcode (int index)              { return Opcodes::isLoopMode (index); }

    SfzParser::Applied SfzParser::applyOpcode (Region& region, const Entry& entry)
    {
        const auto* rule = Opcodes::at (entry.rule);
        return rule != nullptr ? rule->apply (*this, region, entry.token, *rule) : Applied::unknown;
    }

    bool SfzParser::applyMetadata (Region& region, const juce::StringPairArray& metadata, bool loopModeGiven)
    {
        auto& p = region.getParams();
        long long v = 0;

        struct Key { const char* name; int index; };
        static const Key keys[] = {
            { "MidiUnityNote", Region::rootKey },
            { "LowNote",       Region::keyLow },
            { "HighNote",      Region::keyHigh },
            { "LowVelocity",   Region::velocityLow },
            { "HighVelocity",  Region::velocityHigh },
        };

        for (const auto& k : keys)
            if (metadataInteger (metadata, k.name, v))
                setUChar (p, k.index, v);

        long long detune = 0;
        const bool hasDetune = metadataInteger (metadata, "Detune", detune) && (signed char) (detune & 0xff) != 0;

        if (hasDetune)
        {
            setFloat (p, Region::fineTune, (signed char) (detune & 0xff) * 0.01);
        }
        else if (metadataInteger (metadata, "MidiPitchFraction", v))
        {
            const auto fraction = (double) (juce::uint32) (v & 0xffffffff);
            const auto cents = (long long) std::llround (fraction * 100.0 / 4294967296.0) % 256;
            setFloat (p, Region::fineTune, (double) cents * 0.01);
        }

        if (! metadataInteger (metadata, "NumSampleLoops", v) || v < 1)
            return false;

        // Any loop_mode, even one not understood, keeps the sample's own loop from switching
        // looping on.
        if (! loopModeGiven)
            region.setLoopMode (Region::Continuous);

        if (metadataInteger (metadata, "Loop0Start", v))
            setMarker (p, Region::loopStart, v);

        // The file's loop end is the loop's last frame; the region's is the frame after it.
        if (metadataInteger (metadata, "Loop0End", v))
            setMarker (p, Region::loopEnd, v + 1);

        return true;
    }
}
