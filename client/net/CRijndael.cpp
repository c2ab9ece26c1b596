/*
 * Expands a key into round keys and encrypts or decrypts single blocks of 16, 24 or 32 bytes.
 * Blocks of 16 bytes go to OpenSSL's AES; wider ones, which AES doesn't define, run through the
 * Rijndael rounds written out here. MakeKey prepares both paths and must succeed before the first
 * block call, which otherwise throws. The block functions neither read nor change the chain block
 * that MakeKey stores.
 */
#include "client/net/CRijndael.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <stdexcept>

namespace
{
    // Doubles a byte in the cipher's field GF(2^8): a bit shifted out at the top is folded back
    // with 0x1b. So 0x57 gives 0xae, and 0xae gives 0x15c ^ 0x1b, cut to 0x47.
    std::uint8_t xtime (std::uint8_t b)
    {
        return (std::uint8_t) ((b << 1) ^ ((b & 0x80) != 0 ? 0x1b : 0x00));
    }

    // Adds up, by XOR, the doublings of a that b's bits select: with b = 0x0b the product is a ^
    // 2a ^ 8a. The loop ends when b has no bits left, so b = 0 gives 0.
    std::uint8_t multiply (std::uint8_t a, std::uint8_t b)
    {
        std::uint8_t product = 0;
        while (b != 0)
        {
            if ((b & 1) != 0)
                product ^= a;
            a = xtime (a);
            b >>= 1;
        }
        return product;
    }

    std::uint8_t rotateLeft (std::uint8_t b, int bits)
    {
        // The shift happens in int, and the cast drops what passes the eighth bit: 0x81 by 1 is
        // 0x102 | 0x01, cut to 0x03.
        return (std::uint8_t) ((b << bits) | (b >> (8 - bits)));
    }

    /** The substitution box and its inverse, derived once from the field inverse and the
        affine map of the cipher's definition. */
    struct SBoxes
    {
        std::uint8_t forward[256] = {};
        std::uint8_t inverse[256] = {};

        SBoxes()
        {
            // p runs through the field's non-zero elements as powers of 3, q through their
            // inverses as powers of 3's inverse.
            std::uint8_t p = 1, q = 1;
            // The test comes last because p starts at 1 and must run through all 255 non-zero
            // values before it returns there; the final pass fills forward[1].
            do
            {
                // This triples p, while the steps on q divide it by 3, so p times q stays 1. The
                // first pass gives p = 3 and q = 0xf6.
                p = (std::uint8_t) (p ^ xtime (p));
                q ^= (std::uint8_t) (q << 1);
                q ^= (std::uint8_t) (q << 2);
                q ^= (std::uint8_t) (q << 4);
                if ((q & 0x80) != 0)
                    q ^= 0x09;

                // The affine map: for p = 3, q = 0xf6 and its four rotations XOR to 0x18, and with
                // 0x63 the entry is 0x7b.
                forward[p] = (std::uint8_t) (q ^ rotateLeft (q, 1) ^ rotateLeft (q, 2) ^ rotateLeft (q, 3)
                                             ^ rotateLeft (q, 4) ^ 0x63);
            }
            while (p != 1);

            // Zero has no inverse and is no power of 3, so the loop never reaches it; the affine
            // map of 0 is just the constant.
            forward[0] = 0x63;

            // Needs the complete forward table, which holds each byte value once, so every entry
            // of the inverse gets filled.
            for (int i = 0; i < 256; ++i)
                inverse[forward[i]] = (std::uint8_t) i;
        }
    };

    const SBoxes& sboxes()
    {
        // Built at the first call; C++ guarantees that concurrent first calls construct it only
        // once.
        static const SBoxes boxes;
        return boxes;
    }

    std::uint32_t subWord (std::uint32_t w)
    {
        // Each byte is replaced in its own place: 0x00000003 becomes 0x6363637b.
        const auto& s = sboxes().forward;
        return (std::uint32_t) s[w >> 24] << 24 | (std::uint32_t) s[(w >> 16) & 0xff] << 16
             | (std::uint32_t) s[(w >> 8) & 0xff] << 8 | (std::uint32_t) s[w & 0xff];
    }

    /** The inverse column mixing of one column word. */
    std::uint32_t inverseMixWord (std::uint32_t w)
    {
        const std::uint8_t a[4] = { (std::uint8_t) (w >> 24), (std::uint8_t) (w >> 16),
                                    (std::uint8_t) (w >> 8), (std::uint8_t) w };
        std::uint32_t result = 0;
        for (int row = 0; row < 4; ++row)
        {
            // The same four factors serve each row, because the index into the column moves on
            // with the row.
            const auto b = (std::uint8_t) (multiply (a[row], 0x0e) ^ multiply (a[(row + 1) % 4], 0x0b)
                                           ^ multiply (a[(row + 2) % 4], 0x0d) ^ multiply (a[(row + 3) % 4], 0x09));
            // Row 0 goes in first and ends up in the top byte, matching the byte order of the key
            // words.
            result = result << 8 | b;
        }
        return result;
    }

    /** The row shifts of the Rijndael cipher for the number of columns. */
    void shiftsFor (int columns, int shifts[4])
    {
        shifts[0] = 0;
        shifts[1] = 1;
        // Only blocks of 8 columns shift by 0, 1, 3 and 4; those of 4 and 6 columns shift by 0, 1,
        // 2 and 3.
        shifts[2] = columns == 8 ? 3 : 2;
        shifts[3] = columns == 8 ? 4 : 3;
    }

    /** The state, column after column (byte 4c + r is row r of column c), as the block's
        bytes come. */
    struct State
    {
        // Sized for the widest block; a 24-byte block uses the first 24 bytes only.
        std::uint8_t bytes[32] = {};
        int columns = 0;

        void addRoundKey (const std::uint32_t* row)
        {
            // Row 0 takes the top byte of the key word and row 3 the lowest. XOR undoes itself, so
            // both directions use this step.
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < 4; ++r)
                    bytes[4 * c + r] ^= (std::uint8_t) (row[c] >> (24 - 8 * r));
        }

        void substitute (const std::uint8_t box[256])
        {
            for (int i = 0; i < 4 * columns; ++i)
                bytes[i] = box[bytes[i]];
        }

        void shiftRows (bool inverse)
        {
            int shifts[4];
            shiftsFor (columns, shifts);
            // Bytes are read from a copy, since a row shifted in place would overwrite bytes it
            // still needs.
            std::uint8_t copy[32];
            std::memcpy (copy, bytes, sizeof (copy));

            for (int r = 1; r < 4; ++r)
                for (int c = 0; c < columns; ++c)
                {
                    // In row 1 of 6 columns, column 5 takes its byte from (5 + 1) % 6 = 0. The
                    // inverse swaps source and target, so column 0's byte comes back from column
                    // 5.
                    const int moved = (c + shifts[r]) % columns;
                    if (inverse)
                        bytes[4 * moved + r] = copy[4 * c + r];
                    else
                        bytes[4 * c + r] = copy[4 * moved + r];
                }
        }

        void mixColumns()
        {
            for (int c = 0; c < columns; ++c)
            {
                auto* col = bytes + 4 * c;
                // Each new byte is 2a[r] ^ 3a[r+1] ^ a[r+2] ^ a[r+3], so the old column must
                // survive while col is overwritten.
                const std::uint8_t a[4] = { col[0], col[1], col[2], col[3] };
                for (int r = 0; r < 4; ++r)
                    col[r] = (std::uint8_t) (xtime (a[r]) ^ (xtime (a[(r + 1) % 4]) ^ a[(r + 1) % 4])
                                             ^ a[(r + 2) % 4] ^ a[(r + 3) % 4]);
            }
        }

        void inverseMixColumns()
        {
            for (int c = 0; c < columns; ++c)
            {
                auto* col = bytes + 4 * c;
                // Packed into a word so that the state and the decryption keys go through the same
                // routine.
                const auto w = inverseMixWord ((std::uint32_t) col[0] << 24 | (std::uint32_t) col[1] << 16
                                               | (std::uint32_t) col[2] << 8 | col[3]);
                for (int r = 0; r < 4; ++r)
                    col[r] = (std::uint8_t) (w >> (24 - 8 * r));
            }
        }
    };

    const EVP_CIPHER* aesFor (int keyLength)
    {
        // MakeKey has already refused other lengths, so the default stands for 32 bytes.
        switch (keyLength)
        {
            case 16: return EVP_aes_128_ecb();
            case 24: return EVP_aes_192_ecb();
            default: return EVP_aes_256_ecb();
        }
    }

    [[noreturn]] void notInitialised()
    {
        // A missing key and a failed OpenSSL call give the same message.
        throw std::runtime_error ("Object not Initialized");
    }
}

//==============================================================================
struct CRijndael::AesContexts
{
    // One context per direction, as the direction is fixed at initialisation. Either may be null
    // after a failed allocation: init checks for it, and the free function accepts null.
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();

    ~AesContexts()
    {
        EVP_CIPHER_CTX_free (encrypt);
        EVP_CIPHER_CTX_free (decrypt);
    }

    bool init (const unsigned char* key, int keyLength)
    {
        const auto* cipher = aesFor (keyLength);
        // Padding has to be off: with it on, decryption holds back the latest block in case it is
        // the last, and a 16-byte call would not return 16 bytes.
        return encrypt != nullptr && decrypt != nullptr
            && EVP_EncryptInit_ex (encrypt, cipher, nullptr, key, nullptr) == 1
            && EVP_DecryptInit_ex (decrypt, cipher, nullptr, key, nullptr) == 1
            && EVP_CIPHER_CTX_set_padding (encrypt, 0) == 1
            && EVP_CIPHER_CTX_set_padding (decrypt, 0) == 1;
    }

    static void run (EVP_CIPHER_CTX* context, const unsigned char* in, unsigned char* out)
    {
        int written = 0;
        // ECB without padding carries nothing from block to block, so one context serves call
        // after call with no final step.
        if (EVP_CipherUpdate (context, out, &written, in, 16) != 1 || written != 16)
            notInitialised();
    }
};

CRijndael::CRijndael() = default;

CRijndael::~CRijndael()
{
    // Unlike a plain memset on memory about to go, OPENSSL_cleanse is not optimised away.
    OPENSSL_cleanse (encryptionKeys, sizeof (encryptionKeys));
    OPENSSL_cleanse (decryptionKeys, sizeof (decryptionKeys));
}

int CRijndael::roundsFor (int keyLength, int blockSize)
{
    // The larger of the two lengths decides: 16 and 16 give 10 rounds, a 16-byte key with 24-byte
    // blocks 12, and a length of 32 on either side 14.
    return (keyLength > blockSize ? keyLength : blockSize) / 4 + 6;
}

void CRijndael::MakeKey (const unsigned char* key, const unsigned char* chainBlock, int newKeyLength, int newBlockSize)
{
    if (key == nullptr)
        throw std::runtime_error ("Empty key");
    if (newKeyLength != 16 && newKeyLength != 24 && newKeyLength != 32)
        throw std::runtime_error ("Incorrect key length");
    if (newBlockSize != 16 && newBlockSize != 24 && newBlockSize != 32)
        throw std::runtime_error ("Incorrect block length");

    // Everything is made aside first, so a failure leaves the object as it was.
    auto contexts = std::make_unique<AesContexts>();
    // Done for wide blocks too, because DefEncryptBlock and DefDecryptBlock use AES whatever the
    // block size.
    if (! contexts->init (key, newKeyLength))
        notInitialised();

    const int newRounds = roundsFor (newKeyLength, newBlockSize);
    const int columns = newBlockSize / 4;
    const int keyWords = newKeyLength / 4;
    // One round key goes in before the first round and one in each round: 6 columns with 12 rounds
    // need 6 * 13 = 78 words.
    const int total = columns * (newRounds + 1);

    // Rijndael's key schedule: the key's bytes as big-endian words, then each word from the
    // one a key length before and the one before it.
    std::uint32_t words[maxColumns * (maxRounds + 1)] = {};
    for (int i = 0; i < keyWords; ++i)
        words[i] = (std::uint32_t) key[4 * i] << 24 | (std::uint32_t) key[4 * i + 1] << 16
                 | (std::uint32_t) key[4 * i + 2] << 8 | key[4 * i + 3];

    std::uint8_t roundConstant = 1;
    for (int i = keyWords; i < total; ++i)
    {
        auto word = words[i - 1];
        if (i % keyWords == 0)
        {
            // The first word of each key-length group is rotated by one byte, substituted and
            // XORed with a constant in its top byte. The constant doubles in the field each time:
            // 1, 2, 4 up to 0x80, then 0x1b.
            word = subWord (word << 8 | word >> 24) ^ (std::uint32_t) roundConstant << 24;
            roundConstant = xtime (roundConstant);
        }
        else if (keyWords > 6 && i % keyWords == 4)
        {
            // Reached only with 32-byte keys, at words 12, 20, 28 and so on.
            word = subWord (word);
        }
        words[i] = words[i - keyWords] ^ word;
    }

    std::uint32_t encryption[maxRounds + 1][maxColumns] = {};
    std::uint32_t decryption[maxRounds + 1][maxColumns] = {};
    for (int round = 0; round <= newRounds; ++round)
        for (int c = 0; c < columns; ++c)
        {
            encryption[round][c] = words[round * columns + c];
            // Decryption uses the round keys backwards: with 10 rounds its key 0 is encryption's
            // key 10. The two outer keys have no column mixing beside them and stay unmixed.
            const auto reverse = words[(newRounds - round) * columns + c];
            decryption[round][c] = (round == 0 || round == newRounds) ? reverse : inverseMixWord (reverse);
        }

    // No step from here on throws, so the object changes to the new key as a whole.
    std::memcpy (encryptionKeys, encryption, sizeof (encryptionKeys));
    std::memcpy (decryptionKeys, decryption, sizeof (decryptionKeys));
    OPENSSL_cleanse (words, sizeof (words));
    OPENSSL_cleanse (encryption, sizeof (encryption));
    OPENSSL_cleanse (decryption, sizeof (decryption));

    keyLength = newKeyLength;
    blockSize = newBlockSize;
    rounds = newRounds;
    // Cleared in full first, so a shorter block keeps no bytes of an earlier, longer chain block.
    // A null chainBlock leaves zeros; otherwise it must hold newBlockSize bytes.
    std::memset (initialChain, 0, sizeof (initialChain));
    if (chainBlock != nullptr)
        std::memcpy (initialChain, chainBlock, (size_t) newBlockSize);
    std::memcpy (chain, initialChain, sizeof (chain));
    // The move also frees the contexts of the previous key.
    aes = std::move (contexts);
    keyReady = true;
}

void CRijndael::requireKey() const
{
    if (! keyReady)
        notInitialised();
}

// Handles exactly 16 bytes, even when the object was set up for wider blocks.
void CRijndael::DefEncryptBlock (const unsigned char* in, unsigned char* out)
{
    requireKey();
    AesContexts::run (aes->encrypt, in, out);
}

void CRijndael::DefDecryptBlock (const unsigned char* in, unsigned char* out)
{
    requireKey();
    AesContexts::run (aes->decrypt, in, out);
}

void CRijndael::EncryptBlock (const unsigned char* in, unsigned char* out)
{
    requireKey();
    // Both buffers must hold blockSize bytes, whichever path is taken.
    if (blockSize == 16)
        DefEncryptBlock (in, out);
    else
        encryptWide (in, out);
}

void CRijndael::DecryptBlock (const unsigned char* in, unsigned char* out)
{
    requireKey();
    if (blockSize == 16)
        DefDecryptBlock (in, out);
    else
        decryptWide (in, out);
}

void CRijndael::encryptWide (const unsigned char* in, unsigned char* out) const
{
    State state;
    state.columns = blockSize / 4;
    // The rounds work on this local copy and out is written only at the end, so in and out may be
    // the same buffer.
    std::memcpy (state.bytes, in, (size_t) blockSize);

    state.addRoundKey (encryptionKeys[0]);
    for (int round = 1; round < rounds; ++round)
    {
        state.substitute (sboxes().forward);
        state.shiftRows (false);
        state.mixColumns();
        state.addRoundKey (encryptionKeys[round]);
    }
    // The last round leaves out the column mixing, which is why it stands outside the loop.
    state.substitute (sboxes().forward);
    state.shiftRows (false);
    state.addRoundKey (encryptionKeys[rounds]);

    std::memcpy (out, state.bytes, (size_t) blockSize);
    OPENSSL_cleanse (state.bytes, sizeof (state.bytes));
}

void CRijndael::decryptWide (const unsigned char* in, unsigned char* out) const
{
    // The equivalent inverse cipher: the round order of encryption with inverse steps, which
    // is why the inner decryption keys went through the inverse column mixing.
    State state;
    state.columns = blockSize / 4;
    std::memcpy (state.bytes, in, (size_t) blockSize);

    state.addRoundKey (decryptionKeys[0]);
    for (int round = 1; round < rounds; ++round)
    {
        // Substitution works byte by byte and the row shift only moves bytes, so these two can
        // keep encryption's order and still undo it.
        state.substitute (sboxes().inverse);
        state.shiftRows (true);
        state.inverseMixColumns();
        state.addRoundKey (decryptionKeys[round]);
    }
    // Undoes encryption's first substitution and row shift; the key added last is the one
    // encryption added first.
    state.substitute (sboxes().inverse);
    state.shiftRows (true);
    state.addRoundKey (decryptionKeys[rounds]);

    std::memcpy (out, state.bytes, (size_t) blockSize);
    OPENSSL_cleanse (state.bytes, sizeof (state.bytes));
}
