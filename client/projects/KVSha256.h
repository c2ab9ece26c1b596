#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/**
    SHA-256 fed piece by piece, so a file of any size is hashed through one small buffer.

    Revision hashing reads every byte of a project folder on each push; where the processor has
    the SHA instructions they do the block work, otherwise a plain implementation does. Both
    give the same digest.
*/
class KVSha256
{
public:
    KVSha256();

    void update (const void* data, size_t size);

    /** Ends the message and returns the digest; the object is then spent until reset(). */
    std::array<std::uint8_t, 32> finish();

    void reset();

    /** The digest of a whole block of bytes as 64 lower-case hexadecimal digits. */
    static juce::String hexOf (const void* data, size_t size);
    static juce::String toHex (const std::array<std::uint8_t, 32>& digest);

    /** What hashing one file gave: its digest and how many bytes it held, or why it could
        not be read. */
    struct FileDigest
    {
        bool ok = false;
        juce::String hex;
        std::int64_t size = 0;
        juce::String error;
    };

    /** Streams the file through the hash with a buffer of bufferSize bytes; stops early (not
        ok) when stop turns true. Only regular files are read: anything else, or a file that
        cannot be opened or read to its end, is reported as unreadable. */
    static FileDigest ofFile (const juce::File& file, const std::atomic<bool>* stop = nullptr,
                              size_t bufferSize = 1 << 20);

    /** Whether the processor's SHA instructions are in use. */
    static bool usesShaInstructions();

    /** Switches the SHA instructions off (or back on, where the processor has them), so the
        two implementations can be compared. */
    static void allowShaInstructions (bool allowed);

private:
    void compress (const std::uint8_t* blocks, size_t count);

    std::uint32_t state[8];
    std::uint8_t pending[64];
    size_t pendingSize = 0;
    std::uint64_t totalBytes = 0;
};
