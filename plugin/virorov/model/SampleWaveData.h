#pragma once

#include "plugin/virorov/model/InstrumentBudget.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace KVVirorov
{
    /**
        The "waveData" text of a sample in an instrument file: the audio as a FLAC stream,
        written as a juce::MemoryBlock base-64 text (the byte count, a full stop, then the
        bytes in six-bit groups of the framework's alphabet).

        Instrument files come from other users through the library, so decoding trusts
        nothing in them: the base-64 text must hold exactly the bytes its count announces, the
        FLAC stream must decode without a frame or checksum error to exactly the length its
        header announces, and memory grows only with audio actually decoded, never with what a
        header claims. What the stream information announces is held to a budget before any
        audio is decoded: at most maxValuesPerSample values (frames times channels, as the
        audio import allows) and at most maxValuesPerStreamByte values per byte of the stream
        (the framework's writer packs even silence into far fewer; a stream that claims more
        is a bomb, not an instrument).
    */
    namespace SampleWaveData
    {
        /** One sample may hold as much as a whole instrument. */
        constexpr juce::int64 maxValuesPerSample = InstrumentBudget::standardMaxValues;
        constexpr juce::int64 maxValuesPerStreamByte = 4096;

        /** Encodes the audio with the framework's FLAC writer (quality "0 (Fastest)", no
            metadata) and answers the base-64 text; false when no writer could be made for
            this rate, channel count and bit depth. */
        bool encode (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                     juce::String& waveData);

        /** True when encode can make a stream of this rate and channel count (asked of the
            writer itself, which takes only some of each). */
        bool canEncode (double sampleRate, int numChannels);

        /** Decodes "waveData" into audio (the stream's channel count and length), holding it to
            maxValues values (frames times channels; never more than maxValuesPerSample); on
            failure the result says why and audio is left empty. */
        juce::Result decode (const juce::String& waveData, juce::AudioBuffer<float>& audio,
                             juce::int64 maxValues = maxValuesPerSample);

        /** The bytes of a base-64 text; fails unless the count is a plain decimal number and
            exactly the characters it needs, all from the alphabet, follow the full stop. */
        juce::Result decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes);

        /** Decodes a FLAC stream held in memory, with the budget of decode. */
        juce::Result decodeFlac (const void* data, size_t numBytes, juce::AudioBuffer<float>& audio,
                                 juce::int64 maxValues = maxValuesPerSample);
    }
}
