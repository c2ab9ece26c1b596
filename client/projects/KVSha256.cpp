#include "client/projects/KVSha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined (__x86_64__) || defined (__i386__)
 #include <cpuid.h>
 #include <immintrin.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
    alignas (16) const std::uint32_t roundConstants[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
    };

    inline std::uint32_t rotr (std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    inline std::uint32_t loadBigEndian (const std::uint8_t* p)
    {
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }

    void compressPlain (std::uint32_t* state, const std::uint8_t* data, size_t blocks)
    {
        std::uint32_t w[64];

        for (; blocks > 0; --blocks, data += 64)
        {
            for (int i = 0; i < 16; ++i)
                w[i] = loadBigEndian (data + 4 * i);

            for (int i = 16; i < 64; ++i)
            {
                const auto s0 = rotr (w[i - 15], 7) ^ rotr (w[i - 15], 18) ^ (w[i - 15] >> 3);
                const auto s1 = rotr (w[i - 2], 17) ^ rotr (w[i - 2], 19) ^ (w[i - 2] >> 10);
                w[i] = w[i - 16] + s0 + w[i - 7] + s1;
            }

            auto a = state[0], b = state[1], c = state[2], d = state[3];
            auto e = state[4], f = state[5], g = state[6], h = state[7];

            for (int i = 0; i < 64; ++i)
            {
                const auto t1 = h + (rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25)) + ((e & f) ^ (~e & g)) + roundConstants[i] + w[i];
                const auto t2 = (rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
                h = g; g = f; f = e; e = d + t1;
                d = c; c = b; b = a; a = t1 + t2;
            }

            state[0] += a; state[1] += b; state[2] += c; state[3] += d;
            state[4] += e; state[5] += f; state[6] += g; state[7] += h;
        }
    }

   #if defined (__x86_64__) || defined (__i386__)
    // Four rounds per step. cur holds the message words of these rounds; the schedule for four
    // rounds later is finished in next (msg2) and started in prev (msg1).
    #define KV_SHA_ROUNDS(group, cur, next, prev, finishNext, startPrev)                                      \
        {                                                                                                        \
            __m128i m = _mm_add_epi32 (cur, _mm_load_si128 ((const __m128i*) (roundConstants + 4 * (group))));  \
            state1 = _mm_sha256rnds2_epu32 (state1, state0, m);                                                  \
            if (finishNext)                                                                                      \
            {                                                                                                    \
                next = _mm_add_epi32 (next, _mm_alignr_epi8 (cur, prev, 4));                                     \
                next = _mm_sha256msg2_epu32 (next, cur);                                                         \
            }                                                                                                    \
            m = _mm_shuffle_epi32 (m, 0x0E);                                                                     \
            state0 = _mm_sha256rnds2_epu32 (state0, state1, m);                                                  \
            if (startPrev)                                                                                       \
                prev = _mm_sha256msg1_epu32 (prev, cur);                                                         \
        }

    __attribute__ ((target ("sha,sse4.1,ssse3")))
    void compressShaInstructions (std::uint32_t* state, const std::uint8_t* data, size_t blocks)
    {
        const __m128i byteSwap = _mm_set_epi64x (0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

        // The instructions want the state as ABEF and CDGH.
        __m128i tmp = _mm_shuffle_epi32 (_mm_loadu_si128 ((const __m128i*) state), 0xB1);
        __m128i state1 = _mm_shuffle_epi32 (_mm_loadu_si128 ((const __m128i*) (state + 4)), 0x1B);
        __m128i state0 = _mm_alignr_epi8 (tmp, state1, 8);
        state1 = _mm_blend_epi16 (state1, tmp, 0xF0);

        for (; blocks > 0; --blocks, data += 64)
        {
            const __m128i savedABEF = state0, savedCDGH = state1;

            __m128i w0 = _mm_shuffle_epi8 (_mm_loadu_si128 ((const __m128i*) data), byteSwap);
            __m128i w1 = _mm_shuffle_epi8 (_mm_loadu_si128 ((const __m128i*) (data + 16)), byteSwap);
            __m128i w2 = _mm_shuffle_epi8 (_mm_loadu_si128 ((const __m128i*) (data + 32)), byteSwap);
            __m128i w3 = _mm_shuffle_epi8 (_mm_loadu_si128 ((const __m128i*) (data + 48)), byteSwap);

            KV_SHA_ROUNDS (0,  w0, w1, w3, false, false)
            KV_SHA_ROUNDS (1,  w1, w2, w0, false, true)
            KV_SHA_ROUNDS (2,  w2, w3, w1, false, true)
            KV_SHA_ROUNDS (3,  w3, w0, w2, true,  true)
            KV_SHA_ROUNDS (4,  w0, w1, w3, true,  true)
            KV_SHA_ROUNDS (5,  w1, w2, w0, true,  true)
            KV_SHA_ROUNDS (6,  w2, w3, w1, true,  true)
            KV_SHA_ROUNDS (7,  w3, w0, w2, true,  true)
            KV_SHA_ROUNDS (8,  w0, w1, w3, true,  true)
            KV_SHA_ROUNDS (9,  w1, w2, w0, true,  true)
            KV_SHA_ROUNDS (10, w2, w3, w1, true,  true)
            KV_SHA_ROUNDS (11, w3, w0, w2, true,  true)
            KV_SHA_ROUNDS (12, w0, w1, w3, true,  true)
            KV_SHA_ROUNDS (13, w1, w2, w0, true,  false)
            KV_SHA_ROUNDS (14, w2, w3, w1, true,  false)
            KV_SHA_ROUNDS (15, w3, w0, w2, false, false)

            state0 = _mm_add_epi32 (state0, savedABEF);
            state1 = _mm_add_epi32 (state1, savedCDGH);
        }

        tmp = _mm_shuffle_epi32 (state0, 0x1B);
        state1 = _mm_shuffle_epi32 (state1, 0xB1);
        state0 = _mm_blend_epi16 (tmp, state1, 0xF0);
        state1 = _mm_alignr_epi8 (state1, tmp, 8);

        _mm_storeu_si128 ((__m128i*) state, state0);
        _mm_storeu_si128 ((__m128i*) (state + 4), state1);
    }
    #undef KV_SHA_ROUNDS

    bool detectShaInstructions()
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (! __get_cpuid (1, &a, &b, &c, &d))
            return false;

        const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
        if (! ssse3 || ! sse41 || ! __get_cpuid_count (7, 0, &a, &b, &c, &d))
            return false;

        return (b & (1u << 29)) != 0;
    }
   #else
    bool detectShaInstructions() { return false; }
   #endif

    const bool processorHasShaInstructions = detectShaInstructions();
    std::atomic<bool> haveShaInstructions { processorHasShaInstructions };

    struct FileCloser
    {
        int fd;
        ~FileCloser() { if (fd >= 0) ::close (fd); }
    };
}

KVSha256::KVSha256()
{
    reset();
}

void KVSha256::reset()
{
    static const std::uint32_t initial[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    std::memcpy (state, initial, sizeof (state));
    pendingSize = 0;
    totalBytes = 0;
}

bool KVSha256::usesShaInstructions()
{
    return haveShaInstructions.load();
}

void KVSha256::allowShaInstructions (bool allowed)
{
    haveShaInstructions.store (allowed && processorHasShaInstructions);
}

void KVSha256::compress (const std::uint8_t* blocks, size_t count)
{
   #if defined (__x86_64__) || defined (__i386__)
    if (haveShaInstructions.load (std::memory_order_relaxed))
    {
        compressShaInstructions (state, blocks, count);
        return;
    }
   #endif

    compressPlain (state, blocks, count);
}

void KVSha256::update (const void* data, size_t size)
{
    auto* bytes = static_cast<const std::uint8_t*> (data);
    totalBytes += size;

    if (pendingSize > 0)
    {
        const size_t taken = juce::jmin (size, sizeof (pending) - pendingSize);
        std::memcpy (pending + pendingSize, bytes, taken);
        pendingSize += taken;
        bytes += taken;
        size -= taken;

        if (pendingSize < sizeof (pending))
            return;

        compress (pending, 1);
        pendingSize = 0;
    }

    if (const size_t whole = size / 64; whole > 0)
    {
        compress (bytes, whole);
        bytes += whole * 64;
        size -= whole * 64;
    }

    std::memcpy (pending, bytes, size);
    pendingSize = size;
}

std::array<std::uint8_t, 32> KVSha256::finish()
{
    const std::uint64_t bitCount = totalBytes * 8;

    std::uint8_t tail[128] = {};
    std::memcpy (tail, pending, pendingSize);
    tail[pendingSize] = 0x80;

    const size_t tailSize = pendingSize + 9 <= 64 ? 64 : 128;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = (std::uint8_t) (bitCount >> (8 * i));

    compress (tail, tailSize / 64);

    std::array<std::uint8_t, 32> digest;
    for (int i = 0; i < 8; ++i)
    {
        digest[(size_t) (4 * i)]     = (std::uint8_t) (state[i] >> 24);
        digest[(size_t) (4 * i + 1)] = (std::uint8_t) (state[i] >> 16);
        digest[(size_t) (4 * i + 2)] = (std::uint8_t) (state[i] >> 8);
        digest[(size_t) (4 * i + 3)] = (std::uint8_t) state[i];
    }

    pendingSize = 0;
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
    if (::fstat (handle.fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.error = "not a regular file";
        return result;
    }

   #ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise (handle.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
   #endif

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
            if (errno == EINTR)
                continue;

            result.error = juce::String (std::strerror (errno));
            return result;
        }

        hash.update (buffer.get(), (size_t) got);
        result.size += got;
    }

    result.hex = toHex (hash.finish());
    result.ok = true;
    return result;
}
