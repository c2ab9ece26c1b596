#include "platform/KVSafeAudioFile.h"

#include "platform/KVMp3AudioFormat.h"

#include <cmath>
#include <cstring>

namespace
{
    // Far more chunks than any real file has; walking stops there.
    constexpr int maxChunks = 100000;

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

    /** What the walk over a WAV or AIFF container found. */
    struct Container
    {
        bool waveOrAiff = false;
        bool hasSoundData = false;
    };

    /** Walks the chunks of a RIFF/RF64 WAVE or FORM AIFF/AIFC container from the stream's
        position (which it restores): each must fit in the bytes there are. Other streams pass
        (their decoders check them). */
    bool checkContainer (juce::InputStream& in, Container& container, juce::String& error)
    {
        const auto start = in.getPosition();
        const auto total = in.getTotalLength();
        const auto size = total >= 0 ? total - start : (juce::int64) -1;
        juce::uint8 head[12] = {};

        const auto restore = [&in, start] (bool result)
        {
            in.setPosition (start);
            return result;
        };

        if (in.read (head, 12) < 12)
            return restore (true);    // too short for a container; the decoders decide

        const bool riff = std::memcmp (head, "RIFF", 4) == 0;
        const bool rf64 = std::memcmp (head, "RF64", 4) == 0;
        const bool form = std::memcmp (head, "FORM", 4) == 0;
        const bool wave = (riff || rf64) && std::memcmp (head + 8, "WAVE", 4) == 0;
        const bool aiff = form && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0);

        if (! wave && ! aiff)
            return restore (true);

        container.waveOrAiff = true;
        const bool bigEndian = aiff;
        const auto* soundChunk = aiff ? "SSND" : "data";

        // The container's own length may run past a cut-off file; only what is there is walked.
        auto end = size >= 0 ? size : std::numeric_limits<juce::int64>::max();

        if (! rf64)
            end = juce::jmin (end, (juce::int64) 8 + (juce::int64) readUInt32 (head + 4, bigEndian));

        juce::int64 position = 12;

        for (int n = 0; position + 8 <= end; ++n)
        {
            if (n >= maxChunks)
            {
                error = "its header is damaged (too many chunks)";
                return restore (false);
            }

            juce::uint8 chunk[8] = {};

            if (! in.setPosition (start + position) || in.read (chunk, 8) < 8)
                break;

            const auto chunkSize = (juce::int64) readUInt32 (chunk + 4, bigEndian);

            if (std::memcmp (chunk, soundChunk, 4) == 0)
                container.hasSoundData = true;

            // In an RF64 file the audio's real size is in the "ds64" chunk, and the reader's
            // length is checked against the file afterwards.
            if (rf64 && chunkSize == 0xffffffff)
                break;

            if (size >= 0 && position + 8 + chunkSize > size)
            {
                error = "its header is damaged (the \"" + chunkId (chunk) + "\" chunk claims "
                      + juce::String (chunkSize) + " bytes, more than the file holds)";
                return restore (false);
            }

            position += 8 + chunkSize + (chunkSize & 1);
        }

        return restore (true);
    }

    bool bitsAreReadable (const juce::AudioFormatReader& reader, bool waveOrAiff)
    {
        const auto bits = reader.bitsPerSample;

        // The framework's WAV and AIFF readers divide by the frame size these give.
        if (waveOrAiff)
            return bits == 8 || bits == 16 || bits == 24 || bits == 32 || (bits == 64 && reader.usesFloatingPointData);

        return bits >= 1 && bits <= 64;
    }

    /** Checks what a reader claims against what a decoder can work with and the size of the
        stream it reads (-1 when unknown). */
    bool checkClaims (const juce::AudioFormatReader& reader, juce::int64 size, const Container& container,
                      const KVSafeAudioFile::Limits& limits, juce::String& error)
    {
        const auto channels = (juce::int64) reader.numChannels;
        const auto frames = reader.lengthInSamples;

        if (channels < 1 || channels > limits.maxChannels)
        {
            error = "its header claims " + juce::String (channels) + " channels";
            return false;
        }

        if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0 || reader.sampleRate > limits.maxSampleRate)
        {
            error = "its header claims a sample rate of " + juce::String (reader.sampleRate) + " Hz";
            return false;
        }

        if (! bitsAreReadable (reader, container.waveOrAiff))
        {
            error = "its header claims " + juce::String ((int) reader.bitsPerSample) + " bits per sample";
            return false;
        }

        if (frames < 0 || frames > limits.maxFrames || frames > limits.maxValues / channels)
        {
            error = "its header claims " + juce::String (frames) + " frames, more than a sample can hold";
            return false;
        }

        if (container.waveOrAiff)
        {
            if (frames > 0 && ! container.hasSoundData)
            {
                error = "its header is damaged (it claims " + juce::String (frames) + " frames but holds no sound data)";
                return false;
            }

            const auto frameSize = channels * (juce::int64) reader.bitsPerSample / 8;

            if (size >= 0 && frames > size / frameSize)
            {
                error = "its header is damaged (it claims " + juce::String (frames)
                      + " frames, more than the file holds)";
                return false;
            }
        }
        else if (size >= 0 && frames / KVSafeAudioFile::maxFramesPerCompressedByte > size)
        {
            error = "its header is damaged (it claims " + juce::String (frames)
                  + " frames, more than the file can hold)";
            return false;
        }

        return true;
    }
}

//==============================================================================
KVSafeAudioFile::KVSafeAudioFile()
{
    formats.registerBasicFormats();
    // MP3 through libmpg123; the framework's own MP3 decoder is switched off.
    formats.registerFormat (new KVMp3AudioFormat(), false);
}

void KVSafeAudioFile::registerFormat (std::unique_ptr<juce::AudioFormat> format, bool makeDefault)
{
    if (format != nullptr)
        formats.registerFormat (format.release(), makeDefault);
}

std::unique_ptr<juce::AudioFormatReader> KVSafeAudioFile::createReaderFor (const juce::File& file, juce::String& error,
                                                                           const Limits& limits)
{
    if (! file.existsAsFile())
    {
        error = "it does not exist";
        return nullptr;
    }

    Container container;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            error = "it cannot be opened";
            return nullptr;
        }

        if (! checkContainer (in, container, error))
            return nullptr;
    }

    // As the framework's manager does: only the formats that take the file's extension.
    for (auto* format : formats)
    {
        if (! format->canHandleFile (file))
            continue;

        auto in = file.createInputStream();

        if (in == nullptr)
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (in.release(), true));

        if (reader != nullptr)
            return checkClaims (*reader, file.getSize(), container, limits, error) ? std::move (reader) : nullptr;
    }

    error = "it is not an audio file that can be read";
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> KVSafeAudioFile::createReaderFor (std::unique_ptr<juce::InputStream> stream,
                                                                           const juce::String& extension,
                                                                           juce::String& error, const Limits& limits)
{
    if (stream == nullptr)
    {
        error = "there is nothing to read";
        return nullptr;
    }

    const auto start = stream->getPosition();
    const auto total = stream->getTotalLength();
    const auto size = total >= 0 ? total - start : (juce::int64) -1;
    Container container;

    if (! checkContainer (*stream, container, error))
        return nullptr;

    auto* first = extension.isNotEmpty() ? formats.findFormatForFileExtension (extension) : nullptr;
    juce::Array<juce::AudioFormat*> order;

    if (first != nullptr)
        order.add (first);

    for (auto* format : formats)
        order.addIfNotAlreadyThere (format);

    for (auto* format : order)
    {
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            // The reader owns the stream from here on.
            stream.release();
            std::unique_ptr<juce::AudioFormatReader> owned (reader);
            return checkClaims (*owned, size, container, limits, error) ? std::move (owned) : nullptr;
        }

        stream->setPosition (start);
    }

    error = "it is not audio that can be read";
    return nullptr;
}
