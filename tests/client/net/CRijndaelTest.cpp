/*
 * Checks the cipher against published vectors for each pairing of 16, 24 and 32 byte keys and
 * blocks, and then its rules for use. A cipher object has to be keyed with MakeKey before a block
 * call; the general calls work on the block size given there, and the Def calls on 16 bytes. Hex
 * helpers translate between readable vectors and bytes, and a shared check runs one vector in both
 * directions. The remaining tests cover round trips, round counts, error texts and the state left
 * by a failed MakeKey.
 */
#include "client/net/CRijndael.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CRijndaelTestFile
{

namespace
{
    using Bytes = std::vector<unsigned char>;

    // Two digits make one byte, and a single digit left at the end is dropped. A shortened vector
    // would therefore go unnoticed here, which is why the shared check compares lengths.
    Bytes fromHex (const std::string& hex)
    {
        Bytes bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back ((unsigned char) std::stoi (hex.substr (i, 2), nullptr, 16));
        return bytes;
    }

    // The high half of each byte comes first and the digits are lower case, so expected texts have
    // to be written in lower case as well.
    std::string toHex (const unsigned char* bytes, size_t n)
    {
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (size_t i = 0; i < n; ++i)
        {
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 15];
        }
        return hex;
    }

    /** Ascending bytes 00 01 02 ..., the keys of the standard's examples. */
    Bytes ascending (size_t n)
    {
        Bytes bytes (n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = (unsigned char) i;
        return bytes;
    }

    // Returns the message of a runtime_error so that tests can compare texts. Other exception
    // types pass through and fail the test, and a call that doesn't throw yields a text that
    // matches no expected message.
    std::string errorOf (const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "(nothing thrown)";
    }

    // Sizes are in bytes, while the texts are hex and so twice as long: a 24-byte key has 48
    // digits. The name is a bare pointer, so its text must outlive the vector.
    struct Vector
    {
        const char* name;
        int blockSize, keyLength;
        std::string key, plain, cipher;
    };

    void expectVector (const Vector& v)
    {
        const auto key = fromHex (v.key);
        const auto plain = fromHex (v.plain);
        // These checks guard the raw pointers below: MakeKey and the block calls are told sizes or
        // keep them, and can't see how long the buffers are. A failure leaves this helper only,
        // not the calling test.
        ASSERT_EQ ((int) key.size(), v.keyLength) << v.name;
        ASSERT_EQ ((int) plain.size(), v.blockSize) << v.name;

        CRijndael cipher;
        cipher.MakeKey (key.data(), nullptr, v.keyLength, v.blockSize);

        // 32 bytes hold the widest block; for smaller ones only the first blockSize bytes are
        // compared.
        unsigned char out[32] = {}, back[32] = {};
        cipher.EncryptBlock (plain.data(), out);
        EXPECT_EQ (toHex (out, (size_t) v.blockSize), v.cipher) << v.name;

        // Decryption starts from the published ciphertext and not from the output above, so an
        // error in encryption can't hide or cause one here.
        const auto encrypted = fromHex (v.cipher);
        cipher.DecryptBlock (encrypted.data(), back);
        EXPECT_EQ (toHex (back, (size_t) v.blockSize), v.plain) << v.name;
    }
}

TEST (CRijndael, Fips197ExampleVectorsThroughBothEntries)
{
    // The standard's appendix C: plaintext 00112233...ff under the keys 000102...
    const std::string plain = "00112233445566778899aabbccddeeff";
    const Vector vectors[] = {
        { "AES-128", 16, 16, toHex (ascending (16).data(), 16), plain, "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { "AES-192", 16, 24, toHex (ascending (24).data(), 24), plain, "dda97ca4864cdfe06eaf70a0ec0d7191" },
        { "AES-256", 16, 32, toHex (ascending (32).data(), 32), plain, "8ea2b7ca516745bfeafc49904b496089" },
    };

    for (const auto& v : vectors)
    {
        expectVector (v);

        // The 16-byte fast path gives the same.
        const auto key = fromHex (v.key);
        const auto input = fromHex (v.plain);
        CRijndael cipher;
        // A fresh object is keyed, so the result doesn't depend on the calls made inside the
        // shared check.
        cipher.MakeKey (key.data(), nullptr, v.keyLength, 16);
        unsigned char out[16] = {}, back[16] = {};
        cipher.DefEncryptBlock (input.data(), out);
        EXPECT_EQ (toHex (out, 16), v.cipher) << v.name;
        cipher.DefDecryptBlock (out, back);
        EXPECT_EQ (toHex (back, 16), v.plain) << v.name;
    }
}

TEST (CRijndael, RijndaelReferenceVectorsForEveryBlockAndKeySize)
{
    // The Rijndael reference set for all block and key sizes: the digits of pi as plaintext
    // (3243f6a8...) and the key 2b7e1516... of the standard's appendix B, each cut to length.
    const std::string pi = "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8";
    const std::string key = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";

    // The sizes are in bytes. The same key and plaintext prefixes serve all nine rows, so the rows
    // differ only in the two sizes.
    const struct { int blockSize, keyLength; const char* cipher; } table[] = {
        { 16, 16, "3925841d02dc09fbdc118597196a0b32" },
        { 16, 24, "f9fb29aefc384a250340d833b87ebc00" },
        { 16, 32, "1a6e6c2c662e7da6501ffb62bc9e93f3" },
        { 24, 16, "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a" },
        { 24, 24, "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf" },
        { 24, 32, "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c" },
        { 32, 16, "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19" },
        { 32, 24, "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2" },
        { 32, 32, "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a" },
    };

    for (const auto& row : table)
    {
        // The vector keeps only a pointer to this text, so it has to be a named string that lives
        // until the check returns.
        const auto name = "block " + std::to_string (row.blockSize) + ", key " + std::to_string (row.keyLength);
        // Two hex digits stand for one byte, hence the doubling: a 24-byte block takes the first
        // 48 digits of the text.
        expectVector ({ name.c_str(), row.blockSize, row.keyLength, key.substr (0, (size_t) row.keyLength * 2),
                        pi.substr (0, (size_t) row.blockSize * 2), row.cipher });
    }

    // An all-zero key and block.
    const std::string zeros (64, '0');
    expectVector ({ "zero, block 24", 24, 24, zeros.substr (0, 48), zeros.substr (0, 48),
                    "c6348be20007bac4a8bd62890c8147a2432e760e9a9f9ab8" });
    expectVector ({ "zero, block 32", 32, 32, zeros, zeros,
                    "c6227e7740b7e53b5cb77865278eab0726f62366d9aabad908936123a1fc8af3" });
}

TEST (CRijndael, WideBlocksComeBackForManyKeysAndBlocks)
{
    // Two block sizes, three key lengths and 50 seeds give 300 round trips. They cover many inputs
    // but don't fix the ciphertext; the table test above does that.
    for (int blockSize : { 24, 32 })
        for (int keyLength : { 16, 24, 32 })
            for (int seed = 0; seed < 50; ++seed)
            {
                Bytes key ((size_t) keyLength), block ((size_t) blockSize);
                // The bytes depend on seed and position and are cut to 8 bits. For seed 49 and
                // position 31, 1519 + 217 + 1 = 1737, which leaves 201.
                for (size_t i = 0; i < key.size(); ++i)
                    key[i] = (unsigned char) (seed * 31 + i * 7 + 1);
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = (unsigned char) (seed * 13 + i * 29);

                CRijndael cipher;
                cipher.MakeKey (key.data(), nullptr, keyLength, blockSize);
                unsigned char out[32] = {}, back[32] = {};
                cipher.EncryptBlock (block.data(), out);
                // A cipher that merely copied its input would pass the round trip, so the output
                // must differ from the block.
                EXPECT_NE (std::memcmp (out, block.data(), (size_t) blockSize), 0);
                cipher.DecryptBlock (out, back);
                ASSERT_EQ (std::memcmp (back, block.data(), (size_t) blockSize), 0)
                    << "block " << blockSize << ", key " << keyLength << ", seed " << seed;
            }
}

TEST (CRijndael, RoundCountFollowsTheLargerOfKeyAndBlock)
{
    // Rows are key lengths and columns are block sizes, both 16, 24 and 32 bytes. The count is the
    // larger size in 4-byte words plus 6: a 24-byte key with a 32-byte block has 6 and 8 words, so
    // 8 + 6 = 14.
    const int expected[3][3] = { { 10, 12, 14 }, { 12, 12, 14 }, { 14, 14, 14 } };
    const auto key = ascending (32);

    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b)
        {
            CRijndael cipher;
            // The key buffer holds 32 bytes, and the shorter lengths use just its beginning.
            cipher.MakeKey (key.data(), nullptr, 16 + 8 * k, 16 + 8 * b);
            EXPECT_EQ (cipher.getRounds(), expected[k][b]) << "key " << 16 + 8 * k << ", block " << 16 + 8 * b;
        }
}

TEST (CRijndael, BadArgumentsAndUnkeyedUseThrowTheirTexts)
{
    const auto key = ascending (32);
    unsigned char in[32] = {}, out[32] = {};

    // All four block calls must refuse an object that has had no key, before they touch any data.
    CRijndael unkeyed;
    EXPECT_EQ (errorOf ([&] { unkeyed.EncryptBlock (in, out); }), "Object not Initialized");
    EXPECT_EQ (errorOf ([&] { unkeyed.DecryptBlock (in, out); }), "Object not Initialized");
    EXPECT_EQ (errorOf ([&] { unkeyed.DefEncryptBlock (in, out); }), "Object not Initialized");
    EXPECT_EQ (errorOf ([&] { unkeyed.DefDecryptBlock (in, out); }), "Object not Initialized");

    // The key is checked first, then its length, then the block's.
    EXPECT_EQ (errorOf ([&] { unkeyed.MakeKey (nullptr, nullptr, 20, 8); }), "Empty key");
    // Each call repairs one argument and leaves the later ones wrong, so the text received shows
    // which check comes first.
    EXPECT_EQ (errorOf ([&] { unkeyed.MakeKey (key.data(), nullptr, 20, 8); }), "Incorrect key length");
    EXPECT_EQ (errorOf ([&] { unkeyed.MakeKey (key.data(), nullptr, 16, 8); }), "Incorrect block length");
    // The failed attempts above must not leave the object half set up, so it still counts as
    // unkeyed.
    EXPECT_EQ (errorOf ([&] { unkeyed.EncryptBlock (in, out); }), "Object not Initialized");
}

TEST (CRijndael, FailedMakeKeyLeavesTheKeyInUse)
{
    const auto key = ascending (32);
    const auto plain = fromHex ("00112233445566778899aabbccddeeff");

    CRijndael cipher;
    cipher.MakeKey (key.data(), nullptr, 32, 16);

    // 64 hex digits make 32 bytes, a valid key that differs from the one in use. If a failed call
    // stored any of it, the ciphertext below would change.
    const auto other = fromHex (std::string (64, 'f'));
    // This call passes the key checks and fails on the block size, while the next one already
    // fails on the key length. A new key may therefore be taken over only after every argument has
    // been checked.
    EXPECT_THROW (cipher.MakeKey (other.data(), nullptr, 32, 12), std::runtime_error);
    EXPECT_THROW (cipher.MakeKey (other.data(), nullptr, 17, 16), std::runtime_error);

    unsigned char out[16] = {};
    cipher.EncryptBlock (plain.data(), out);
    EXPECT_EQ (toHex (out, 16), "8ea2b7ca516745bfeafc49904b496089");
    // The sizes must survive as well, because the general calls depend on them: a 32-byte key with
    // a 16-byte block keeps its 14 rounds.
    EXPECT_EQ (cipher.getBlockSize(), 16);
    EXPECT_EQ (cipher.getRounds(), 14);
}

TEST (CRijndael, FastPathIsAesWhateverTheBlockSize)
{
    // A key made for wide blocks still enciphers a 16-byte block as AES with that key.
    const auto key = ascending (32);
    const auto plain = fromHex ("00112233445566778899aabbccddeeff");

    CRijndael cipher;
    // With a 32-byte key, 16 and 32 byte blocks both take 14 rounds, so the fast path needs the
    // same number of rounds here as for a 16-byte block.
    cipher.MakeKey (key.data(), nullptr, 32, 32);
    unsigned char out[16] = {}, back[16] = {};
    cipher.DefEncryptBlock (plain.data(), out);
    // This is the AES-256 result from the vectors above, so the wide block setting has left no
    // trace in the fast path.
    EXPECT_EQ (toHex (out, 16), "8ea2b7ca516745bfeafc49904b496089");
    cipher.DefDecryptBlock (out, back);
    EXPECT_EQ (toHex (back, 16), "00112233445566778899aabbccddeeff");
}

} // namespace CRijndaelTestFile
