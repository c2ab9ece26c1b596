#include "plugin/virorov/import/SampleFileReader.h"

#include "plugin/virorov/import/SndfileAudioReader.h"

#include <climits>
#include <new>

namespace KVVirorov
{
    KVSafeAudioFile::Limits SampleFileReader::sampleLimits()
    {
        KVSafeAudioFile::Limits limits;
        limits.maxChannels = maxChannels;
        limits.maxSampleRate = maxSampleRate;
        limits.maxFrames = INT_MAX;   // a sample's buffer counts frames in an int
        limits.maxValues = maxSampleValues;
        return limits;
    }

    std::unique_ptr<juce::AudioFormatReader> SampleFileReader::createReaderFor (const juce::File& file, juce::String& error)
    {
        auto reader = door.createReaderFor (file, error, sampleLimits());

        if (reader != nullptr && SndfileAudioReader::isNeededFor (*reader))
        {
            reader = SndfileAudioReader::open (file, *reader);

            if (reader == nullptr)
                error = "its 64-bit float audio cannot be read";
        }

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
