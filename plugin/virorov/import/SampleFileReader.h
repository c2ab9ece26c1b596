#pragma once

#include "plugin/virorov/model/InstrumentBudget.h"
#include "plugin/virorov/model/Sample.h"
#include "platform/KVSafeAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace KVVirorov
{
    /**
        Opens audio files for the importers (audio files dropped on the sampler, the samples an
        SFZ file names) and reads them into samples.

        The files come from anywhere: they are opened through the program's one door for
        outside audio (KVSafeAudioFile), which checks every header field the decoders rely on
        before a reader is handed out, here with the limits of a sample held in memory.

        WAV files of 64-bit float values, which the framework refuses, are read through
        libsndfile (SndfileAudioReader).
    */
    class SampleFileReader
    {
    public:
        SampleFileReader() = default;

        /** The formats (names and extensions); readers come from createReaderFor. */
        const juce::AudioFormatManager& getFormatManager() const noexcept { return door.getFormats(); }

        /** A reader for the file, or null with the reason in error: the file is missing, its
            header is damaged, no format reads it, or what the header claims cannot be true. */
        std::unique_ptr<juce::AudioFormatReader> createReaderFor (const juce::File& file, juce::String& error);

        /** Every frame of every channel of the reader in a new sample with the given path and
            the reader's rate and bit depth; null with the reason when the memory for it cannot
            be had or the reader fails to decode the audio. The reader must come from
            createReaderFor.

            Values that are no numbers (infinite or NaN, which a damaged file of floats can
            hold) are read as silence, so that they never reach the voices; their number goes
            to nonFiniteValues when given. */
        static std::unique_ptr<Sample> readSample (juce::AudioFormatReader& reader, const juce::String& path,
                                                   juce::String& error, juce::int64* nonFiniteValues = nullptr);

        /** No instrument sample has more channels than this. */
        static constexpr int maxChannels = 32;
        static constexpr double maxSampleRate = 768000.0;
        /** Values (frames times channels) of one sample: as much as a whole instrument may
            hold (1 GiB of floats, twice that with the reversed copy). The instrument's budget
            counts all its samples together. */
        static constexpr juce::int64 maxSampleValues = InstrumentBudget::standardMaxValues;

        /** The frames readSample reads from the reader (all of them). */
        static juce::int64 framesToRead (const juce::AudioFormatReader& reader) noexcept;

        /** Counts the audio the reader would give in the budget before any of it is decoded;
            fails with the reason when it does not fit or an instrument file cannot store it. */
        static juce::Result takeFromBudget (InstrumentBudget& budget, const juce::AudioFormatReader& reader,
                                            const juce::String& identity);

        /** What the door allows a sample. */
        static KVSafeAudioFile::Limits sampleLimits();

    private:
        KVSafeAudioFile door;

        JUCE_DECLARE_NON_COPYABLE (SampleFileReader)
    };
}
