#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace KVVirorov
{
    /**
        Reads through libsndfile the sample files the framework's readers open but cannot
        decode: WAV files of 64-bit float values (the framework reads floats of 32 bits only
        and leaves the rest unwritten). Values come out as 32-bit floats.

        Made for a file the framework's reader has already opened and checked; it takes that
        reader's metadata (root key, loops), which the framework read from the same file.
    */
    class SndfileAudioReader : public juce::AudioFormatReader
    {
    public:
        ~SndfileAudioReader() override;

        /** True for a reader of a file the framework cannot decode but libsndfile can. */
        static bool isNeededFor (const juce::AudioFormatReader& frameworkReader);

        /** A reader of the file with the framework reader's metadata; null when libsndfile
            cannot open it or sees another layout than the framework did. */
        static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file,
                                                              const juce::AudioFormatReader& frameworkReader);

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override;

    private:
        explicit SndfileAudioReader (void* handle);

        void* handle;                       // SNDFILE*
        juce::HeapBlock<float> interleaved;
        static constexpr int framesPerRead = 4096;

        JUCE_DECLARE_NON_COPYABLE (SndfileAudioReader)
    };
}
