#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace KVVirorov
{
    /**
        Reads through libsndfile the sample files the framework's readers refuse: WAV files of
        64-bit float values (the framework reads floats of 32 bits only). Values come out as
        32-bit floats; the root key and first loop of the file's sampler chunk come with them.
    */
    class SndfileAudioReader : public juce::AudioFormatReader
    {
    public:
        ~SndfileAudioReader() override;

        /** A reader of a WAV file of 64-bit floats; null for any other file. */
        static std::unique_ptr<juce::AudioFormatReader> openFloat64Wav (const juce::File& file);

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override;

    private:
        explicit SndfileAudioReader (void* handle);

        void* handle;                       // SNDFILE*
        juce::HeapBlock<float> interleaved;
        static constexpr int framesPerRead = 4096;
        static constexpr int maxChannels = 256;   // the sample reader then takes far fewer

        JUCE_DECLARE_NON_COPYABLE (SndfileAudioReader)
    };
}
