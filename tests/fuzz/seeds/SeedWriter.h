#pragma once

// Shared by the two input generators: inputs go to <root>/<target>/<name>, and link frames are made by
// the link's own frame writer.

#include <juce_core/juce_core.h>

namespace kvfuzz
{
    class SeedWriter
    {
    public:
        explicit SeedWriter (const juce::File& root) : root (root) {}

        /** Writes one seed: the prefix bytes (a target's mode byte or header), then the data. */
        void write (const char* target, const juce::String& name, const juce::MemoryBlock& data,
                    const juce::MemoryBlock& prefix = {});

        void write (const char* target, const juce::String& name, const juce::String& text,
                    const juce::MemoryBlock& prefix = {});

        /** Copies every file of a fixture folder with its first byte removed (where the
            finding's first byte chose a mode the target does not have). */
        void copyWithoutFirstByte (const char* target, const juce::File& folder);

        int getCount() const noexcept { return count; }

    private:
        juce::File root;
        int count = 0;
    };

    /** One byte, for prefixes. */
    juce::MemoryBlock byte (int value);

    /** The bytes a frame of the link puts on the socket for the payloads, in order, as
        KVLinkFrames::writeFrame writes them. */
    juce::MemoryBlock framesOf (const juce::Array<juce::MemoryBlock>& payloads);

    /** A record of the given size whose first 32-bit little-endian integers are the values. */
    juce::MemoryBlock intRecord (size_t size, std::initializer_list<int> values);

    /** Fills the folder given as the first argument; answers the exit status. */
    int runSeedProgram (int argc, char** argv, void (*writeSeeds) (SeedWriter&));
}
