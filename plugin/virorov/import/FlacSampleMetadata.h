#pragma once

#include <juce_core/juce_core.h>

namespace KVVirorov
{
    /**
        The sampler metadata of a FLAC file: root key, tuning and loop, which a FLAC file made
        from a WAV file keeps in the WAV file's "smpl" chunk, stored in "riff" application
        blocks (flac --keep-foreign-metadata). The framework's FLAC reader reads none of it.

        Answers the values under the names the framework's WAV reader uses ("MidiUnityNote",
        "MidiPitchFraction", "NumSampleLoops", "Loop0Start", "Loop0End"), so that they apply
        as a WAV file's would; nothing for a file without them.
    */
    namespace FlacSampleMetadata
    {
        juce::StringPairArray read (const juce::File& flacFile);

        /** The values of a "smpl" chunk's bytes (after its id and size). */
        juce::StringPairArray fromSamplerChunk (const juce::uint8* data, size_t size);
    }
}
