// The sample audio of instrument files: the first byte chooses the reader, the rest is its
// input. Even: a FLAC stream as the instrument's "waveData" holds it once decoded from base 64;
// odd: the "waveData" text itself (base 64 of a FLAC stream), as read from the file.

#include "FuzzSupport.h"

#include "plugin/virorov/model/SampleWaveData.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const bool asText = (data[0] & 1) != 0;
    const auto* input = data + 1;
    const auto length = size - 1;

    juce::AudioBuffer<float> audio;

    if (! asText)
    {
        const auto result = KVVirorov::SampleWaveData::decodeFlac (input, length, audio);

        // A failed decode leaves no audio behind.
        if (result.failed() && audio.getNumSamples() != 0)
            __builtin_trap();
    }
    else if (kvfuzz::isUtf8 (input, length))
    {
        const auto result = KVVirorov::SampleWaveData::decode (kvfuzz::utf8Text (input, length), audio);

        if (result.failed() && audio.getNumSamples() != 0)
            __builtin_trap();
    }

    return 0;
}
