#include "plugin/virorov/import/SampleFileReader.h"

#include "platform/KVMp3AudioFormat.h"
#include "plugin/virorov/import/SndfileAudioReader.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace KVVirorov
{
    namespace
    {
        juce::uint32 readUInt32 (const juce::uint8* bytes, bool bigEndian)
        {
            return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
        }

        /** A chunk id as text for messages: its four bytes, with anything unprintable as "?". */
        juce::String chunkId (const juce::uint8* bytes)
        {
            juce::String id;

            for (int i = 0; i < 4; ++i)
                id << (bytes[i] >= 32 && bytes[i] < 127 ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) '?');

            return id;
        }

        bool isUncompressed (const juce::AudioFormatReader& reader)
        {
            return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
        }

        // Far more chunks than any real file has; walking stops there.
        constexpr int maxChunks = 100000;
    }

    SampleFileReader::SampleFileReader()
    {
        formats.registerBasicFormats();
        // MP3 through libmpg123; the framework's own MP3 decoder is switched off.
        formats.registerFormat (new KVMp3AudioFormat(), false);
    }

    bool SampleFileReader::checkContainer (const juce::File& file, juce::String& error)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            error = "it cannot be opened";
            return false;
        }

        const auto fileSize = in.getTotalLength();
        juce::uint8 head[12] = {};

        if (in.read (head, 12) < 12)
            return true;    // too short for a container; the decoders decide

        const bool riff = std::memcmp (head, "RIFF", 4) == 0;
        const bool rf64 = std::memcmp (head, "RF64", 4) == 0;
        const bool form = std::memcmp (head, "FORM", 4) == 0;
        const bool wave = (riff || rf64) && std::memcmp (head + 8, "WAVE", 4) == 0;
        const bool aiff = form && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0);

        if (! wave && ! aiff)
            return true;

        const bool bigEndian = aiff;

        // The container's own length may run past a cut-off file; only what is there is walked.
        auto end = fileSize;

        if (! rf64)
            end = juce::jmin (fileSize, (juce::int64) 8 + (juce::int64) readUInt32 (head + 4, bigEndian));

        juce::int64 position = 12;

        for (int n = 0; position + 8 <= end; ++n)
        {
            if (n >= maxChunks)
            {
                error = "its header is damaged (too many chunks)";
                return false;
            }

            juce::uint8 chunk[8] = {};

            if (! in.setPosition (position) || in.read (chunk, 8) < 8)
                break;

            const auto size = (juce::int64) readUInt32 (chunk + 4, bigEndian);

            // In an RF64 file the audio's real size is in the "ds64" chunk, and the reader's
            // length is checked against the file afterwards.
            if (rf64 && size == 0xffffffff)
                break;

            if (position + 8 + size > fileSize)
            {
                error = "its header is damaged (the \"" + chunkId (chunk) + "\" chunk claims "
                      + juce::String (size) + " bytes, more than the file holds)";
                return false;
            }

            position += 8 + size + (size & 1);
        }

        return true;
    }

    bool SampleFileReader::checkClaims (const juce::AudioFormatReader& reader, juce::int64 fileSize, juce::String& error)
    {
        const auto channels = (juce::int64) reader.numChannels;
        const auto frames = reader.lengthInSamples;

        if (channels < 1 || channels > maxChannels)
        {
            error = "its header claims " + juce::String (channels) + " channels";
            return false;
        }

        if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0 || reader.sampleRate > maxSampleRate)
        {
            error = "its header claims a sample rate of " + juce::String (reader.sampleRate) + " Hz";
            return false;
        }

        if (frames < 0 || frames > INT_MAX || frames > maxSampleValues / channels)
        {
            error = "its header claims " + juce::String (frames) + " frames, more than a sample can hold";
            return false;
        }

        if (isUncompressed (reader))
        {
            const auto bytesPerValue = juce::jmax ((juce::int64) 1, (juce::int64) reader.bitsPerSample / 8);

            if (frames * channels * bytesPerValue > fileSize)
            {
                error = "its header is damaged (it claims " + juce::String (frames)
                      + " frames, more than the file holds)";
                return false;
            }
        }
        else if (frames > fileSize * maxFramesPerCompressedByte)
        {
            error = "its header is damaged (it claims " + juce::String (frames)
                  + " frames, more than the file can hold)";
            return false;
        }

        return true;
    }

    std::unique_ptr<juce::AudioFormatReader> SampleFileReader::createReaderFor (const juce::File& file, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "it does not exist";
            return nullptr;
        }

        if (! checkContainer (file, error))
            return nullptr;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            reader = SndfileAudioReader::openFloat64Wav (file);

        if (reader == nullptr)
        {
            error = "it is not an audio file that can be read";
            return nullptr;
        }

        if (! checkClaims (*reader, file.getSize(), error))
            return nullptr;

        return reader;
    }

    std::unique_ptr<Sample> SampleFileReader::readSample (juce::AudioFormatReader& reader, const juce::String& path,
                                                          juce::String& error)
    {
        try
        {
            const auto frames = (int) juce::jlimit ((juce::int64) 0, (juce::int64) INT_MAX, reader.lengthInSamples);
            juce::AudioBuffer<float> audio ((int) reader.numChannels, frames);
            audio.clear();

            if (frames > 0)
                reader.read (&audio, 0, frames, 0, true, true);

            auto sample = std::make_unique<Sample>();
            sample->setPath (path);
            sample->setSampleRate (reader.sampleRate);
            sample->setBitsPerSample ((int) reader.bitsPerSample);
            sample->setData (std::move (audio));   // the decoded audio is not copied again
            return sample;
        }
        catch (const std::bad_alloc&)
        {
            error = "there is not enough memory for its audio";
            return nullptr;
        }
    }
}
