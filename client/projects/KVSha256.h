#pragma once

#include <juce_core/juce_core.h>

#include <openssl/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/**
    SHA-256 fed piece by piece, so a file of any size is hashed through one small buffer.

    The digest comes from OpenSSL's libcrypto, which uses the processor's SHA instructions
    where it has them. Each object owns its own digest context, so objects on different threads
    share nothing.
*/
class KVSha256
{
public:
    KVSha256();
    ~KVSha256();

    KVSha256 (KVSha256&&) noexcept;
    KVSha256& operator= (KVSha256&&) noexcept;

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

private:
    struct ContextDeleter
    {
        void operator() (EVP_MD_CTX*) const noexcept;
    };

    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context;

    /** Set when libcrypto refused a step, so a file is never reported with a wrong digest. */
    bool failed = false;
};
