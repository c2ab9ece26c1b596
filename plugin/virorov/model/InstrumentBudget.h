#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace KVVirorov
{
    class Sample;
    class Sound;

    /**
        What one instrument may hold: the one rule that importing, saving and opening an
        instrument all apply, so that an instrument the importers make is one the save writes
        and the open takes back. An import refuses, with the reason, what the open would refuse;
        a save refuses rather than write a file that would not open again.

        - The decoded audio of all its samples together (frames times channels): every sample
          is held in memory, so many samples of the largest size would exhaust memory as surely
          as one huge one. The importers count each sample before decoding it.
        - Each sample must be one an instrument file can store: its audio is kept there as FLAC,
          which takes only some channel counts and rates. (Opening reads FLAC, so it never meets
          audio the file could not hold; it counts the audio only.)
        - The instrument file a save writes is no larger than the open reads. The bound follows
          from the audio's: audio FLAC cannot compress takes a little over three bytes a value
          at 24 bits, four in the file's base 64, and the presets and names beside it are small.

        A budget counts samples in as an instrument is filled; each sample (by its identity:
        its path) once, however many regions play it. Tests give small limits; everything else
        uses the standard ones.
    */
    class InstrumentBudget
    {
    public:
        struct Limits
        {
            /** Decoded audio of all samples of one instrument, in values. */
            juce::int64 maxValues = 0;
            /** Bytes of the instrument file (".sound"). */
            juce::int64 maxFileBytes = 0;

            /** The limits of an instrument of at most this much audio. */
            static Limits forValues (juce::int64 maxValues) noexcept;

            /** 1 GiB of floats (2^28 values), as much as the audio import allows one sample. */
            static Limits standard() noexcept;
        };

        static constexpr juce::int64 standardMaxValues = (juce::int64) 1 << 28;

        explicit InstrumentBudget (Limits limits = Limits::standard());

        const Limits& getLimits() const noexcept    { return limits; }
        juce::int64 getValuesLeft() const noexcept  { return limits.maxValues - valuesTaken; }

        /** Counts a sample of this shape in; fails with the reason, counting nothing, when it
            does not fit beside what is counted already. A sample already counted under the same
            identity costs nothing again. */
        juce::Result takeAudio (const juce::String& identity, juce::int64 numFrames, int numChannels);
        juce::Result takeAudio (const Sample& sample);

        /** As takeAudio, and fails too when an instrument file cannot store the sample. The
            importers and the save ask this. */
        juce::Result take (const juce::String& identity, juce::int64 numFrames, int numChannels, double sampleRate);
        juce::Result take (const Sample& sample);

        /** Every sample of the sound against a fresh budget of these limits (a save asks
            this before it writes anything). */
        static juce::Result check (const Sound& sound, Limits limits);

        /** Fails with the reason when an instrument file cannot hold audio of this rate and
            channel count. */
        static juce::Result checkStorable (double sampleRate, int numChannels);

    private:
        Limits limits;
        juce::int64 valuesTaken = 0;
        std::set<juce::String> counted;
    };
}
