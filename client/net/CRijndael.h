#pragma once

#include <cstdint>
#include <memory>

/**
    Single-block Rijndael: with 16-byte blocks it is AES (keys of 16, 24 or 32 bytes), done by
    libcrypto; Rijndael's wider 24- and 32-byte blocks, which no library offers, are computed
    here from the cipher's definition.

    Calling order: construct, MakeKey once, then any number of block operations on separate
    input and output buffers of the block size. Failures throw std::runtime_error with one of
    the texts "Empty key", "Incorrect key length", "Incorrect block length" and
    "Object not Initialized". One object serves one thread at a time.
*/
class CRijndael
{
public:
    CRijndael();
    virtual ~CRijndael();

    /** Expands the key for the block size. The chain block (blockSize bytes, may be null for
        zeros) is kept for chained modes; single blocks do not use it. A failed call leaves
        the object as it was. */
    void MakeKey (const unsigned char* key, const unsigned char* chain, int keyLength, int blockSize);

    /** One block of the block size. */
    void EncryptBlock (const unsigned char* in, unsigned char* out);
    void DecryptBlock (const unsigned char* in, unsigned char* out);

    /** One 16-byte AES block with the key, whatever block size the key was made for. */
    void DefEncryptBlock (const unsigned char* in, unsigned char* out);
    void DefDecryptBlock (const unsigned char* in, unsigned char* out);

    int getBlockSize() const  { return blockSize; }
    int getKeyLength() const  { return keyLength; }
    int getRounds() const     { return rounds; }

    /** Rijndael's round count: the larger of the key's and the block's word counts, plus 6. */
    static int roundsFor (int keyLength, int blockSize);

private:
    struct AesContexts;

    void requireKey() const;
    void encryptWide (const unsigned char* in, unsigned char* out) const;
    void decryptWide (const unsigned char* in, unsigned char* out) const;

    static constexpr int maxRounds = 14;
    static constexpr int maxColumns = 8;

    bool keyReady = false;
    // Round keys of the wide blocks, one row of column words per round; the decryption rows
    // come in reverse round order, the inner ones passed through the inverse column mixing.
    std::uint32_t encryptionKeys[maxRounds + 1][maxColumns] = {};
    std::uint32_t decryptionKeys[maxRounds + 1][maxColumns] = {};
    int keyLength = 0;
    int blockSize = 0;
    int rounds = 0;
    unsigned char initialChain[32] = {};
    unsigned char chain[32] = {};

    // The 16-byte blocks: libcrypto's AES, keyed for each direction.
    std::unique_ptr<AesContexts> aes;

    CRijndael (const CRijndael&) = delete;
    CRijndael& operator= (const CRijndael&) = delete;
};
