/*
 * Computes SHA-256 digests through OpenSSL's EVP calls, for blocks in memory and for files read in
 * a loop. A hash is ready once constructed, takes its input in order through update, and needs a
 * reset after finish before it can start another message. A step that libcrypto refuses sets a
 * flag that lasts until the next reset, so a caller can feed everything and check once at the end.
 */
#include "client/projects/KVSha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace
{
    /** SHA-256 fetched from the default provider once. EVP_sha256() alone would be looked up
        in the provider store again on every initialisation, under the store's lock, which all
        hashing threads would meet once per file. */
    const EVP_MD* sha256Method()
    {
        // Initialised once even when several threads arrive together, and kept for the life of the
        // process. A failed fetch is kept as null too, so later calls take the fallback.
        static EVP_MD* const fetched = EVP_MD_fetch (nullptr, "SHA2-256", nullptr);
        return fetched != nullptr ? fetched : EVP_sha256();
    }

    struct FileCloser
    {
        int fd;
        ~FileCloser() { if (fd >= 0) ::close (fd); }
    };
}

void KVSha256::ContextDeleter::operator() (EVP_MD_CTX* context) const noexcept
{
    EVP_MD_CTX_free (context);
}

KVSha256::KVSha256()
    : context (EVP_MD_CTX_new())
{
    if (context == nullptr)
        throw std::bad_alloc();

    reset();
}

KVSha256::~KVSha256() = default;
KVSha256::KVSha256 (KVSha256&&) noexcept = default;
KVSha256& KVSha256::operator= (KVSha256&&) noexcept = default;

void KVSha256::reset()
{
    failed = EVP_DigestInit_ex (context.get(), sha256Method(), nullptr) != 1;
}

void KVSha256::update (const void* data, size_t size)
{
    if (! failed && EVP_DigestUpdate (context.get(), data, size) != 1)
        failed = true;
}

std::array<std::uint8_t, 32> KVSha256::finish()
{
    std::array<std::uint8_t, 32> digest {};
    unsigned int length = 0;

    // After an earlier failure the short circuit skips the final step, and the zeroed digest is
    // returned.
    if (failed || EVP_DigestFinal_ex (context.get(), digest.data(), &length) != 1 || length != digest.size())
    {
        failed = true;
        digest.fill (0);
    }

    return digest;
}

juce::String KVSha256::toHex (const std::array<std::uint8_t, 32>& digest)
{
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

juce::String KVSha256::hexOf (const void* data, size_t size)
{
    KVSha256 hash;
    hash.update (data, size);
    return toHex (hash.finish());
}

KVSha256::FileDigest KVSha256::ofFile (const juce::File& file, const std::atomic<bool>* stop, size_t bufferSize)
{
    FileDigest result;

    // Non-blocking, so that a pipe in the folder cannot hold the hashing up; it is refused
    // below like anything else that is not a regular file.
    FileCloser handle { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) };
    if (handle.fd < 0)
    {
        result.error = juce::String (std::strerror (errno));
        return result;
    }

    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat (handle.fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.error = "not a regular file";
        return result;
    }

   #ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise (handle.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
   #endif

    // At least 4096 bytes: with a bufferSize of 0, read would return 0 and look like the end of
    // the file.
    std::unique_ptr<std::uint8_t[]> buffer (new std::uint8_t[juce::jmax<size_t> (bufferSize, 4096)]);
    KVSha256 hash;

    for (;;)
    {
        if (stop != nullptr && stop->load (std::memory_order_relaxed))
        {
            result.error = "cancelled";
            return result;
        }

        const auto got = ::read (handle.fd, buffer.get(), juce::jmax<size_t> (bufferSize, 4096));
        if (got == 0)
            break;

        if (got < 0)
        {
            // A signal interrupted the read before any byte arrived; the retry looks at stop
            // first.
            if (errno == EINTR)
                continue;

            result.error = juce::String (std::strerror (errno));
            return result;
        }

        hash.update (buffer.get(), (size_t) got);
        // Counts the bytes hashed, not the size fstat gave, so size matches the digest if the file
        // grows meanwhile.
        result.size += got;
    }

    const auto digest = hash.finish();
    if (hash.failed)
    {
        result.error = "the digest could not be computed";
        return result;
    }

    result.hex = toHex (digest);
    result.ok = true;
    return result;
}
