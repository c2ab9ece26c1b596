#include "plugin/virorov/import/SampleFileReader.h"

#include "plugin/virorov/import/SndfileAudioReader.h"
#include "plugin/dsp/NonFinite.h"

#include <climits>
#include <cmath>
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

        // The framework refuses WAV files of 64-bit floats; libsndfile reads them, and what
        // its header claims is held to a sample's limits here.
        if (reader == nullptr)
        {
            if (auto wide = SndfileAudioReader::openFloat64Wav (file))
            {
                const auto channels = (juce::int64) wide->numChannels;
                const auto frames = wide->lengthInSamples;

                if (channels < 1 || channels > maxChannels)
                    error = "its header claims " + juce::String (channels) + " channels";
                else if (! std::isfinite (wide->sampleRate) || wide->sampleRate <= 0.0 || wide->sampleRate > maxSampleRate)
                    error = "its header claims a sample rate of " + juce::String (wide->sampleRate) + " Hz";
                else if (frames < 0 || frames > INT_MAX || frames > maxSampleValues / channels)
                    error = "its header claims " + juce::String (frames) + " frames, more than a sample can hold";
                else
                {
                    error.clear();
                    reader = std::move (wide);
                }
            }
        }

        return reader;
    }

    juce::int64 SampleFileReader::framesToRead (const juce::AudioFormatReader& reader) noexcept
    {
        return juce::jlimit ((juce::int64) 0, (juce::int64) INT_MAX, reader.lengthInSamples);
    }

    juce::Result SampleFileReader::takeFromBudget (InstrumentBudget& budget, const juce::AudioFormatReader& reader,
                                                   const juce::String& identity)
    {
        return budget.take (identity, framesToRead (reader), (int) reader.numChannels, reader.sampleRate);
    }

    std::unique_ptr<Sample> SampleFileReader::readSample (juce::AudioFormatReader& reader, const juce::String& path,
                                                          juce::String& error, juce::int64* nonFiniteValues)
    {
        try
        {
            const auto frames = (int) framesToRead (reader);

            // The buffer is not cleared first: the reader writes every frame (the readers zero
            // what lies past the end of a file cut short). A read that fails may leave the
            // buffer as it was allocated, so its audio is never used then.
            juce::AudioBuffer<float> audio ((int) reader.numChannels, frames);

            if (frames > 0 && ! reader.read (&audio, 0, frames, 0, true, true))
            {
                error = "its audio could not be decoded";
                return nullptr;
            }

            const auto nonFinite = DSP::silenceNonFinite (audio);

            if (nonFiniteValues != nullptr)
                *nonFiniteValues = nonFinite;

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
