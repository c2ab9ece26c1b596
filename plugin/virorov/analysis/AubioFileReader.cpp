#include "plugin/virorov/analysis/AubioFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

AubioFileReader::AubioFileReader (const juce::File& file)
{
    if (file.existsAsFile())
        source = new_aubio_source (file.getFullPathName().toRawUTF8(), 0, hopSize);

    if (source == nullptr)
    {
        std::cout << "Failed opening: " << file.getFullPathName() << std::endl;
        return;
    }

    sampleRate = aubio_source_get_samplerate (source);
    input = new_fvec (hopSize);
}

AubioFileReader::~AubioFileReader()
{
    if (input != nullptr)
        del_fvec (input);

    if (source != nullptr)
        del_aubio_source (source);
}

void AubioFileReader::forEachHop (const std::function<void (const fvec_t&)>& analyse)
{
    if (! isOpen())
        return;

    uint_t read = 0;

    do
    {
        aubio_source_do (source, input, &read);
        analyse (*input);
    }
    while (read == hopSize);
}

bool AubioFileReader::analyseBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                     const std::function<bool (const juce::File&)>& analyse)
{
    // A random name in the system's temporary folder, deleted when this scope ends.
    const juce::TemporaryFile temporary;
    const auto file = temporary.getFile();

    {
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
