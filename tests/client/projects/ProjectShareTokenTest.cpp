#include "client/net/CRijndael.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/ProjectShareToken.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectShareTokenTestFile
{

namespace
{
    const char* const serviceKey = "7c1f4b6e0d9a3e5f8b2c6a1d4e7f0b3c";

    juce::MemoryBlock keyOf (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    /** A token made the way the service makes them, from any 16-byte plain block. */
    juce::String tokenOfBlock (const unsigned char* plain)
    {
        CRijndael cipher;
        cipher.MakeKey (reinterpret_cast<const unsigned char*> (serviceKey), nullptr, 32, 16);
        unsigned char encrypted[16] = {};
        cipher.EncryptBlock (plain, encrypted);
        return juce::Base64::toBase64 (juce::Base64::toBase64 (encrypted, 16));
    }

    juce::String innerText (const juce::String& token)
    {
        juce::MemoryOutputStream bytes;
        juce::Base64::convertFromBase64 (bytes, token);
        return bytes.toString();
    }
}

TEST (ProjectShareToken, TokensOfTheServiceKey)
{
    // Made independently of this code: the id's text zero-filled to 16 bytes, enciphered by
    // `openssl enc -aes-256-ecb -nopad` under the key's 32 characters, then base64 twice.
    const struct { int id; const char* token; } vectors[] = {
        { 0, "dG9OTGhBeU5zeENpMmw0K0MrcXBGQT09" },
        { 1, "ejgreEpMY1RnQkZZVzlUQ2FDMk5sQT09" },
        { 7, "OE1ZOGJDWitIQmQzaFlGNjZtMzlrQT09" },
        { 42, "YXhvYXh0b1hDelp3Tm9SMWdsUG0rQT09" },
        { 1234, "OVdLUUR6bmRidStyRHJLc09SK0RrUT09" },
        { std::numeric_limits<int>::max(), "RmZ0NkFDK1RWZm8rZEZVQ2dDMGpkQT09" },
        { std::numeric_limits<int>::min(), "NjJhRldzUWovc2ZsSTNmRURXR2pmZz09" },
    };

    for (const auto& v : vectors)
    {
        EXPECT_EQ (IProjectManager::cryptProjectId (v.id), v.token) << v.id;
        EXPECT_EQ (IProjectManager::decryptProjectId (v.token), v.id) << v.token;
    }

    // The token of -1 reads as -1 as well, the same as a token of no project: callers drop
    // both, and the service has no project of a negative id.
    EXPECT_EQ (IProjectManager::cryptProjectId (-1), "Rkc3bk9uRkxrb3MwNU51VFZzWXUzQT09");
}

TEST (ProjectShareToken, EveryIdComesBackAndTokensAreDistinctAndUnpadded)
{
    std::set<juce::String> seen;
    const auto check = [&seen] (int id)
    {
        const auto token = IProjectManager::cryptProjectId (id);
        ASSERT_EQ (token.length(), 32) << id;
        ASSERT_FALSE (token.containsChar ('=')) << id;
        ASSERT_TRUE (token.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")) << id;
        ASSERT_EQ (IProjectManager::decryptProjectId (token), id) << token;
        ASSERT_TRUE (seen.insert (token).second) << id;
        ASSERT_EQ (IProjectManager::cryptProjectId (id), token) << id;
    };

    for (int id = 0; id <= 3000; ++id)
        check (id);
    for (int id : { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1000000000, -2 })
        check (id);
}

TEST (ProjectShareToken, DamagedTokensNameNoProject)
{
    const auto token = IProjectManager::cryptProjectId (4242);
    const juce::String alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

    // Every single-character change anywhere in the token.
    for (int position = 0; position < token.length(); ++position)
        for (int k = 0; k < alphabet.length(); k += 7)
        {
            if (alphabet[k] == token[position])
                continue;
            const auto damaged = token.substring (0, position) + juce::String::charToString (alphabet[k]) + token.substring (position + 1);
            ASSERT_EQ (IProjectManager::decryptProjectId (damaged), ProjectShareToken::invalidId) << damaged;
        }

    const juce::String shapes[] = {
        {},
        token.dropLastCharacters (1),
        token.dropLastCharacters (4),
        token + "AAAA",
        token + "==",
        " " + token,
        token + "\n",
        token.toLowerCase(),
        token.replaceCharacter (token[3], '-'),
        innerText (token),                           // the once-encoded form
        "bm90IGEgdG9rZW4gYXQgYWxsIQ==",               // Base64 of other text
        juce::String::repeatedString ("A", 32),
        juce::String::repeatedString ("A", 400),
        "Vzd2WVM1OHhib2svalZDWU04MkVkZz09",           // 42 under another key
    };

    for (const auto& shape : shapes)
        EXPECT_EQ (IProjectManager::decryptProjectId (shape), ProjectShareToken::invalidId) << shape;
}

TEST (ProjectShareToken, OnlyTheOneSpellingOfAnIdIsAccepted)
{
    // The block "007" decrypts to digits that read as 7, but 7's token is another: no project.
    unsigned char padded[16] = { '0', '0', '7' };
    EXPECT_EQ (IProjectManager::decryptProjectId (tokenOfBlock (padded)), ProjectShareToken::invalidId);

    // Digits followed by other bytes, a sign without digits, more digits than 32 bits hold.
    unsigned char trailing[16] = { '4', '2', 0, 'x' };
    unsigned char sign[16] = { '-' };
    unsigned char large[16] = { '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9' };
    unsigned char spaced[16] = { ' ', '4', '2' };
    for (auto* block : { trailing, sign, large, spaced })
        EXPECT_EQ (IProjectManager::decryptProjectId (tokenOfBlock (block)), ProjectShareToken::invalidId);

    // Base64 leaves four unused bits in the inner text's last character: a token that sets
    // them decodes to the same block, yet it is not the token the service made.
    const auto token = IProjectManager::cryptProjectId (99);
    auto inner = innerText (token);
    ASSERT_EQ (inner.length(), 24);
    const juce::String alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const int value = alphabet.indexOfChar (inner[21]);
    const auto slack = inner.substring (0, 21) + juce::String::charToString (alphabet[value ^ 1]) + inner.substring (22);
    const auto other = juce::Base64::toBase64 (slack);
    ASSERT_NE (other, token);
    EXPECT_EQ (IProjectManager::decryptProjectId (other), ProjectShareToken::invalidId);
}

TEST (ProjectShareToken, TheKeyIsASettingWithTheServiceKeyAsDefault)
{
    const auto standard = IProjectManager::cryptProjectId (42);
    EXPECT_EQ (ProjectShareToken::key(), keyOf (serviceKey));

    {
        kvtest::ScopedEnv key ("KORVANTHELL_SHARE_TOKEN_KEY", "0123456789abcdef0123456789abcdef");
        EXPECT_EQ (IProjectManager::cryptProjectId (42), "Vzd2WVM1OHhib2svalZDWU04MkVkZz09");
        EXPECT_EQ (IProjectManager::decryptProjectId ("Vzd2WVM1OHhib2svalZDWU04MkVkZz09"), 42);
        EXPECT_EQ (IProjectManager::decryptProjectId (standard), ProjectShareToken::invalidId);
    }

    // A setting that is no 32-byte key leaves the service's key in use.
    for (const char* unusable : { "", "short", "0123456789abcdef0123456789abcdef0" })
    {
        kvtest::ScopedEnv key ("KORVANTHELL_SHARE_TOKEN_KEY", unusable);
        EXPECT_EQ (IProjectManager::cryptProjectId (42), standard) << unusable;
    }

    // The functions themselves refuse a key of another length.
    EXPECT_TRUE (ProjectShareToken::make (42, keyOf ("too short")).isEmpty());
    EXPECT_EQ (ProjectShareToken::read (standard, keyOf ("too short")), ProjectShareToken::invalidId);
}

TEST (ProjectShareToken, ThreadsMakeAndReadTokensAtOnce)
{
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &wrong]
        {
            for (int id = t * 1000; id < t * 1000 + 300; ++id)
                if (IProjectManager::decryptProjectId (IProjectManager::cryptProjectId (id)) != id)
                    ++wrong;
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrong.load(), 0);
}

} // namespace ProjectShareTokenTestFile
