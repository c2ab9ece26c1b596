// The opcodes of SfzParser: what each understood opcode, and each sample's own metadata, does
// to a region.

#include "plugin/virorov/import/SfzParser.h"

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

        void setUChar (TypedParamArray& p, int index, long long value)
        {
            p.setParamValue<uchar> (index, (uchar) juce::jlimit (0LL, 127LL, value));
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

    SfzParser::Applied SfzParser::applyOpcode (Region& region, const tToken& token)
    {
        auto& p = region.getParams();
        const auto& name = token.name;
        const auto& text = token.value;
        long long v = 0;
        uchar key = 0;

        auto integer = [&] (long long minimum, long long maximum) { return parseInteger (text, v, minimum, maximum); };

        if (name == "sample")
        {
            applySample (region, token);
            return Applied::yes;
        }

        if (name == "lochan" || name == "hichan")
        {
            if (! integer (1, 16))
                return Applied::badValue;

            p.setParamValue<uchar> (name == "lochan" ? Region::channelLow : Region::channelHigh, (uchar) v);
            return Applied::yes;
        }

        if (name == "lokey" || name == "hikey" || name == "key" || name == "pitch_keycenter")
        {
            if (! parseKey (text, key))
                return Applied::badValue;

            if (name == "lokey" || name == "key")
                p.setParamValue<uchar> (Region::keyLow, key);

            if (name == "hikey" || name == "key")
                p.setParamValue<uchar> (Region::keyHigh, key);

            if (name == "pitch_keycenter" || name == "key")
                p.setParamValue<uchar> (Region::rootKey, key);

            return Applied::yes;
        }

        if (name == "lovel" || name == "hivel")
        {
            if (! integer (0, 127))
                return Applied::badValue;

            setUChar (p, name == "lovel" ? Region::velocityLow : Region::velocityHigh, v);
            return Applied::yes;
        }

        // Integer opcodes that set a float parameter: the range accepted, the parameter and
        // the factor from the opcode's unit to the parameter's.
        struct Scaled { const char* opcode; long long minimum, maximum; int index; double factor; };
        static const Scaled scaled[] = {
            { "transpose",      -127,  127,  Region::transpose,     1.0  },
            { "tune",           -100,  100,  Region::fineTune,      0.01 },
            { "pitch_keytrack", -1200, 1200, Region::pitchKeyTrack, 0.01 },
            { "bend_up",        -9600, 9600, Region::bendUp,        0.01 },
            { "bend_down",      -9600, 9600, Region::bendDown,      0.01 },
        };

        for (const auto& s : scaled)
        {
            if (name == s.opcode)
            {
                if (! integer (s.minimum, s.maximum))
                    return Applied::badValue;

                setFloat (p, s.index, (double) v * s.factor);
                return Applied::yes;
            }
        }

        if (name == "offset" || name == "loop_start" || name == "loop_end")
        {
            if (! integer (0, maxMarker))
                return Applied::badValue;

            setMarker (p, name == "offset" ? Region::start : (name == "loop_start" ? Region::loopStart : Region::loopEnd), v);
            return Applied::yes;
        }

        if (name == "end")
        {
            if (! integer (-1, maxMarker))
                return Applied::badValue;

            if (v != -1)
                setMarker (p, Region::end, v);

            return Applied::yes;
        }

        if (name == "count")
        {
            if (! integer (0, maxMarker))
                return Applied::badValue;

            setMarker (p, Region::loopCount, v);
            region.setLoopMode (Region::OneShot);
            return Applied::yes;
        }

        if (name == "loop_mode")
        {
            // Any loop_mode, even one not understood, keeps the sample's own loop from
            // switching looping on.
            (&region == groupRegion.get() ? groupLoopModeGiven : loopModeGiven) = true;

            const juce::StringArray modes { "no_loop", "one_shot", "loop_continuous", "loop_sustain" };
            const auto mode = modes.indexOf (text);

            if (mode < 0)
                return Applied::badValue;

            region.setLoopMode ((Region::tLoopMode) mode);
            return Applied::yes;
        }

        if (name == "ampeg_attack" || name == "ampeg_decay" || name == "ampeg_release")
        {
            const auto index = name == "ampeg_attack" ? Region::attackTime_sec
                                                      : (name == "ampeg_decay" ? Region::decayTime_sec : Region::releaseTime_sec);
            setFloat (p, index, readDecimal (token));
            return Applied::yes;
        }

        if (name == "ampeg_sustain")
        {
            setFloat (p, Region::sustainLevel, readDecimal (token) / 100.0);
            return Applied::yes;
        }

        if (name == "volume")
        {
            const auto decibels = readDecimal (token);
            setFloat (p, Region::gain, decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0);
            return Applied::yes;
        }

        if (name == "pan")
        {
            setFloat (p, Region::pan, readDecimal (token) / 100.0);
            return Applied::yes;
        }

        return Applied::unknown;
    }

    void SfzParser::applySample (Region& region, const tToken& token)
    {
        const auto path = defaultPath + token.value;
        const Sample* sample = sound->getSample (path);

        // The same file spelt another way ("./a.wav") is the same sample, read once.
        const auto file = folder.getChildFile (path);

        if (sample == nullptr && samplesByFile.count (file.getFullPathName()) != 0)
            sample = samplesByFile[file.getFullPathName()];

        if (sample == nullptr)
        {
            juce::String error;
            auto reader = sampleReader.createReaderFor (file, error);
            auto newSample = reader != nullptr ? SampleFileReader::readSample (*reader, path, error) : nullptr;

            if (newSample == nullptr)
            {
                note (token.line, "sample \"" + path + "\" skipped: " + error);
                return;
            }

            sample = newSample.get();
            samplesByFile[file.getFullPathName()] = sample;
            sound->addSample (std::move (newSample));

            if (reader->metadataValues.size() > 0)
                sampleMetadata[sample] = reader->metadataValues;
        }

        region.setSample (sample);

        const auto metadata = sampleMetadata.find (sample);

        if (metadata != sampleMetadata.end())
            applyMetadata (region, metadata->second);
    }

    void SfzParser::applyMetadata (Region& region, const juce::StringPairArray& metadata)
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

        if (metadataInteger (metadata, "NumSampleLoops", v) && v >= 1)
        {
            const bool given = &region == groupRegion.get() ? groupLoopModeGiven : loopModeGiven;

            if (! given)
                region.setLoopMode (Region::Continuous);

            if (metadataInteger (metadata, "Loop0Start", v))
                setMarker (p, Region::loopStart, v);

            if (metadataInteger (metadata, "Loop0End", v))
                setMarker (p, Region::loopEnd, v + 1);
        }
    }
}
