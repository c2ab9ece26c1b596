#include "plugin/virorov/import/SndfileAudioReader.h"

#include <sndfile.h>

#include <cstring>

namespace KVVirorov
{
    SndfileAudioReader::SndfileAudioReader (void* h)
        : juce::AudioFormatReader (nullptr, "WAV file"), handle (h)
    {
    }

    SndfileAudioReader::~SndfileAudioReader()
    {
        sf_close (static_cast<SNDFILE*> (handle));
    }

    namespace
    {
        /** Whether the file starts as a WAV file does (RIFF, RF64 or BW64, then WAVE): only those
            reach libsndfile, which would otherwise try every format it knows on the bytes (and
            leaks memory on some broken Ogg files). */
        bool looksLikeWav (const juce::File& file)
        {
            juce::FileInputStream in (file);
            char head[12] = {};

            if (! in.openedOk() || in.read (head, (int) sizeof (head)) != (int) sizeof (head))
                return false;

            const auto is = [&head] (int offset, const char* tag) { return std::memcmp (head + offset, tag, 4) == 0; };
            return (is (0, "RIFF") || is (0, "RF64") || is (0, "BW64")) && is (8, "WAVE");
        }

        /** The root key and first loop of the sampler chunk, as the framework names them. */
        juce::StringPairArray samplerValues (const SF_INSTRUMENT& instrument)
        {
            // The values the framework's WAV reader gives for a "smpl" chunk, so that a sample of
            // 64-bit floats keeps its root key and loop as any other WAV file does. libsndfile hands
            // out a loop's end one past the chunk's (inclusive) last frame.
            juce::StringPairArray values;
            values.set ("MidiUnityNote", juce::String ((int) instrument.basenote));

            if (instrument.loop_count >= 1)
            {
                const auto& loop = instrument.loops[0];
                const auto type = loop.mode == SF_LOOP_ALTERNATING ? 1 : loop.mode == SF_LOOP_BACKWARD ? 2 : 0;

                values.set ("NumSampleLoops", juce::String (instrument.loop_count));
                values.set ("Loop0Type", juce::String (type));
                values.set ("Loop0Start", juce::String (loop.start));
                values.set ("Loop0End", juce::String (loop.end > 0 ? loop.end - 1 : 0u));
            }

            return values;
        }
    }

    std::unique_ptr<juce::AudioFormatReader> SndfileAudioReader::openFloat64Wav (const juce::File& file)
    {
        if (! looksLikeWav (file))
            return nullptr;

        SF_INFO info {};
        auto* sf = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (sf == nullptr)
            return nullptr;

        std::unique_ptr<SndfileAudioReader> reader (new SndfileAudioReader (sf));

        if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE
             || info.channels <= 0 || info.channels > maxChannels || info.samplerate <= 0 || info.frames < 0)
            return nullptr;

        reader->sampleRate = (double) info.samplerate;
        reader->bitsPerSample = 64;
        reader->lengthInSamples = info.frames;
        reader->numChannels = (unsigned int) info.channels;
        reader->usesFloatingPointData = true;
        reader->interleaved.allocate ((size_t) framesPerRead * (size_t) info.channels, true);

        SF_INSTRUMENT instrument {};

        if (sf_command (sf, SFC_GET_INSTRUMENT, &instrument, (int) sizeof (instrument)) == SF_TRUE)
            reader->metadataValues.addArray (samplerValues (instrument));

        return reader;
    }

    bool SndfileAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                          juce::int64 startSampleInFile, int numSamples)
    {
        auto* sf = static_cast<SNDFILE*> (handle);
        const auto channels = (int) numChannels;

        // Frames past the end of the file read as silence.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        if (sf_seek (sf, startSampleInFile, SEEK_SET) < 0)
            return false;

        while (numSamples > 0)
        {
            const auto wanted = juce::jmin (numSamples, framesPerRead);
            const auto got = (int) sf_readf_float (sf, interleaved.get(), wanted);

            for (int c = 0; c < numDestChannels; ++c)
            {
                if (destChannels[c] == nullptr)
                    continue;

                auto* dest = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;

                for (int i = 0; i < got; ++i)
                    dest[i] = c < channels ? interleaved[(size_t) (i * channels + c)] : 0.0f;

                for (int i = got; i < wanted; ++i)
                    dest[i] = 0.0f;
            }

            if (got < wanted)
                return false;

            startOffsetInDestBuffer += wanted;
            numSamples -= wanted;
        }

        return true;
    }
}
