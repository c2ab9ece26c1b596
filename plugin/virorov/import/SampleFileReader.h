#pragma once

#include "plugin/virorov/model/Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace KVVirorov
{
    /**
        Opens audio files for the importers (audio files dropped on the sampler, the samples an
        SFZ file names) and reads them into samples.

        The files come from anywhere, so nothing in a header is believed before it is checked:
        a WAV or AIFF file whose chunks claim more bytes than the file holds is refused before
        the framework's reader parses it (the reader allocates what a chunk claims), and a
        reader whose channel count, rate or length the file cannot really hold is refused
        before any audio buffer is made for it.

        Decoding is the framework's, with its basic formats (WAV, AIFF, FLAC and Ogg Vorbis),
        libmpg123's for MP3, and libsndfile's for the WAV files the framework refuses (64-bit
        float, SndfileAudioReader).
    */
    class SampleFileReader
    {
    public:
        SampleFileReader();

        juce::AudioFormatManager& getFormatManager() noexcept { return formats; }

        /** A reader for the file, or null with the reason in error: the file is missing, its
            header is damaged, no format reads it, or what the header claims cannot be true. */
        std::unique_ptr<juce::AudioFormatReader> createReaderFor (const juce::File& file, juce::String& error);

        /** Every frame of every channel of the reader in a new sample with the given path and
            the reader's rate and bit depth; null with the reason when the memory for it cannot
            be had. The reader must come from createReaderFor. */
        static std::unique_ptr<Sample> readSample (juce::AudioFormatReader& reader, const juce::String& path,
                                                   juce::String& error);

        /** No instrument sample has more channels than this. */
        static constexpr int maxChannels = 32;
        static constexpr double maxSampleRate = 768000.0;
        /** Values (frames times channels) of one sample: 1 GiB of floats, twice that with the
            reversed copy. */
        static constexpr juce::int64 maxSampleValues = (juce::int64) 1 << 28;
        /** No compressed format packs more frames than this into one byte of its file, even
            for silence. */
        static constexpr juce::int64 maxFramesPerCompressedByte = 4096;

        /** Checks the chunk sizes of a RIFF/RF64 WAVE or FORM AIFF/AIFC file against the file's
            length; other files pass (their decoders check them). */
        static bool checkContainer (const juce::File& file, juce::String& error);

        /** Checks what a reader claims against the size of the file it reads. */
        static bool checkClaims (const juce::AudioFormatReader& reader, juce::int64 fileSize, juce::String& error);

    private:
        juce::AudioFormatManager formats;

        JUCE_DECLARE_NON_COPYABLE (SampleFileReader)
    };
}
