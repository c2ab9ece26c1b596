#include "client/projects/ProjectShareToken.h"

#include "client/net/CRijndael.h"
#include "client/projects/IProjectManager.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace
{
    constexpr int blockSize = 16;
    constexpr int keyLength = 32;

    // The service's token key, as the web site has it: its 32 characters are the key bytes.
    const char* const builtInKey = "7c1f4b6e0d9a3e5f8b2c6a1d4e7f0b3c";

    /** Keys the cipher for tokens: AES-256 on one block, a zero chain block (unused by a
        single block); false when the key is not 32 bytes. */
    bool keyCipher (CRijndael& cipher, const juce::MemoryBlock& key)
    {
        if ((int) key.getSize() != keyLength)
            return false;

        const unsigned char zeroChain[blockSize] = {};
        cipher.MakeKey (static_cast<const unsigned char*> (key.getData()), zeroChain, keyLength, blockSize);
        return true;
    }

    /** Base64 text decoded into exactly the expected number of bytes; nothing otherwise. */
    std::optional<juce::MemoryBlock> decodeExactly (const juce::String& text, size_t expectedBytes)
    {
        if ((size_t) text.length() != (expectedBytes + 2) / 3 * 4)
            return std::nullopt;

        juce::MemoryOutputStream bytes;
        if (! juce::Base64::convertFromBase64 (bytes, text) || bytes.getDataSize() != expectedBytes)
            return std::nullopt;

        return bytes.getMemoryBlock();
    }

    /** The id written in a decrypted block: an optional "-" and up to ten digits, then zero
        bytes to the block's end, within the 32-bit range. */
    std::optional<int> idInBlock (const unsigned char* block)
    {
        int end = 0;
        while (end < blockSize && block[end] != 0)
            ++end;

        for (int i = end; i < blockSize; ++i)
            if (block[i] != 0)
                return std::nullopt;

        const int digitsStart = (end > 0 && block[0] == '-') ? 1 : 0;
        const int digits = end - digitsStart;
        if (digits < 1 || digits > 10)
            return std::nullopt;

        juce::int64 value = 0;
        for (int i = digitsStart; i < end; ++i)
        {
            if (block[i] < '0' || block[i] > '9')
                return std::nullopt;
            value = value * 10 + (block[i] - '0');
        }

        if (digitsStart == 1)
            value = -value;

        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;

        return (int) value;
    }
}

juce::MemoryBlock ProjectShareToken::key()
{
    if (const char* configured = std::getenv ("KORVANTHELL_SHARE_TOKEN_KEY"))
        if (std::strlen (configured) == (size_t) keyLength)
            return juce::MemoryBlock (configured, (size_t) keyLength);

    return juce::MemoryBlock (builtInKey, (size_t) keyLength);
}

juce::String ProjectShareToken::make (int projectId, const juce::MemoryBlock& key)
{
    try
    {
        CRijndael cipher;
        if (! keyCipher (cipher, key))
            return {};

        unsigned char plain[blockSize] = {}, encrypted[blockSize] = {};
        const auto text = std::to_string (projectId);
        std::memcpy (plain, text.data(), text.size());
        cipher.EncryptBlock (plain, encrypted);

        return juce::Base64::toBase64 (juce::Base64::toBase64 (encrypted, sizeof (encrypted)));
    }
    catch (const std::runtime_error&)
    {
        return {};
    }
}

int ProjectShareToken::read (const juce::String& token, const juce::MemoryBlock& key)
{
    const auto outer = decodeExactly (token, 24);
    if (! outer.has_value())
        return invalidId;

    const auto inner = decodeExactly (outer->toString(), blockSize);
    if (! inner.has_value())
        return invalidId;

    try
    {
        CRijndael cipher;
        if (! keyCipher (cipher, key))
            return invalidId;

        unsigned char decrypted[blockSize] = {};
        cipher.DecryptBlock (static_cast<const unsigned char*> (inner->getData()), decrypted);

        const auto id = idInBlock (decrypted);
        if (! id.has_value())
            return invalidId;

        // Base64 leaves slack in its last characters, and a block may spell an id in more
        // than one way ("007"): only the one token the id makes names it.
        return make (*id, key) == token ? *id : invalidId;
    }
    catch (const std::runtime_error&)
    {
        return invalidId;
    }
}

//==============================================================================
juce::String IProjectManager::cryptProjectId (int projectId)
{
    return ProjectShareToken::make (projectId, ProjectShareToken::key());
}

int IProjectManager::decryptProjectId (const juce::String& token)
{
    return ProjectShareToken::read (token, ProjectShareToken::key());
}
