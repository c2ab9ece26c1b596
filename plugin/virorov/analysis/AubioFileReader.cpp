/*
 * Decodes a whole file into memory on construction and then serves its hops from that buffer
 * through AubioBufferReader. Success shows only in isOpen: a failure at any step leaves the rate
 * at 0, after which no hop is handed out and no detector is made. analyseBuffer goes the other way
 * and turns a buffer into a file for callers that work on files.
 */
#include "plugin/virorov/analysis/AubioFileReader.h"

#include "plugin/virorov/analysis/AubioBufferReader.h"
#include "platform/KVSafeAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <limits>

AubioFileReader::AubioFileReader (const juce::File& file)
{
    KVSafeAudioFileLimits limits;
    limits.maxFrames = std::numeric_limits<int>::max();
    limits.maxValues = (juce::int64) 1 << 28;

    juce::String error = "the file is missing";
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (file.existsAsFile())
    {
        KVSafeAudioFile door;
        reader = door.createReaderFor (file, error, limits);
    }

    // Rounded to whole hertz, as aubio takes it: 44099.6 becomes 44100, and 0.4 becomes 0, which
    // leaves the reader closed.
    const auto rate = reader != nullptr ? std::lround (reader->sampleRate) : 0L;

    if (reader != nullptr && rate > 0)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

        // The rate is stored only after a complete read, because the buffer already has its
        // channels and isOpen would otherwise report a failed decode as open.
        if (reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
            sampleRate = (uint_t) rate;
        else
            error = "its audio could not be read";
    }

    if (! isOpen())
    {
        audio.setSize (0, 0);
        std::cout << "Failed opening: " << file.getFullPathName() << " (" << error << ")" << std::endl;
    }
}

AubioVector makeAubioVector (const AubioLibrary& aubio, uint_t length)
{
    return AubioVector (aubio.newVector (length), aubio.deleteVector);
}

AubioFileReader::~AubioFileReader() = default;

void AubioFileReader::forEachHop (const std::function<void (const fvec_t&)>& analyse)
{
    if (isOpen())
        AubioBufferReader::forEachHop (audio, analyse);
}

bool AubioFileReader::analyseBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                     const std::function<bool (const juce::File&)>& analyse)
{
    // A random name in the system's temporary folder (a WAV file by its name, as the audio door
    // asks), deleted when this scope ends.
    // framework-door: the system's temporary folder, no person's or library's folder
    const juce::TemporaryFile temporary (".wav");
    const auto file = temporary.getFile();

    {
        // This scope must end before analyse runs: destroying the writer completes the WAV header
        // and closes the file that analyse then opens.
        auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

        if (! stream->openedOk() || buffer.getNumChannels() <= 0)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate > 0.0 ? sampleRate : 44100.0,
                                 (unsigned int) buffer.getNumChannels(), 16, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return false;
    }

    return analyse (file);
}
