/*
 * Checks KVSha256 against known digests, then against juce::SHA256 on generated bytes, so that
 * neither the one-shot call, the piecewise update and finish path nor the file reader is judged
 * only by itself. Inputs that cannot be hashed must come back with ok false. The tests share
 * nothing but the byte generator, and files live in a temporary folder made anew by each test that
 * needs one.
 */
#include "client/projects/KVSha256.h"
#include "support/KVTestUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSha256TestFile
{

namespace
{
    // The same size and seed give the same bytes on each run, so a failing size can be reproduced.
    // nextInt (256) yields 0 to 255, which fits the byte cast without loss.
    juce::MemoryBlock pseudoRandom (size_t size, juce::uint32 seed)
    {
        juce::MemoryBlock block (size);
        juce::Random random ((juce::int64) seed);
        for (size_t i = 0; i < size; ++i)
            static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) random.nextInt (256);
        return block;
    }
}

TEST (Sha256, PublishedVectors)
{
    const std::pair<std::string, const char*> cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
          "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1" },
        { std::string (1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
        { "null", "74234e98afe7498fb5daf1f36ac2d78acc339464f950703b8c019892f982b90b" },
    };

    for (const auto& [text, hex] : cases)
        EXPECT_EQ (KVSha256::hexOf (text.data(), text.size()), hex) << text.substr (0, 64);
}

TEST (Sha256, AgreesWithTheFrameworkAcrossBlockEdgesAndPieceSizes)
{
    KVSha256 pieces;   // one object for every size: reset() makes it fresh again

    // SHA-256 pads with at least 9 bytes to a multiple of 64: 55 bytes still fit one block, 56
    // need a second, and 119 and 120 repeat that edge one block later.
    for (size_t size : { 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65537 })
    {
        const auto data = pseudoRandom (size, (juce::uint32) size);
        const auto expected = juce::SHA256 (data).toHexString();

        EXPECT_EQ (KVSha256::hexOf (data.getData(), data.getSize()), expected) << size;

        // The same bytes fed in uneven pieces.
        pieces.reset();
        size_t done = 0, step = 1;
        while (done < size)
        {
            const auto n = juce::jmin (step, size - done);
            pieces.update (static_cast<const char*> (data.getData()) + done, n);
            done += n;
            // Steps run 1, 4, 13, 40, 121, so pieces straddle block edges; size 65 is fed as 1, 4,
            // 13, 40 and a last piece cut to 7.
            step = step * 3 + 1;
        }
        EXPECT_EQ (KVSha256::toHex (pieces.finish()), expected) << size;
    }
}

TEST (Sha256, FilesAreStreamedThroughASmallBuffer)
{
    kvtest::TempFolder folder;
    const auto data = pseudoRandom (300001, 7);
    const auto file = folder / "take.wav";
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    // 300001 bytes are 73 full buffers of 4096 and a remainder of 993, so a short last read is
    // covered too.
    const auto digest = KVSha256::ofFile (file, nullptr, 4096);
    ASSERT_TRUE (digest.ok);
    EXPECT_EQ (digest.hex, juce::SHA256 (data).toHexString());
    EXPECT_EQ (digest.size, 300001);
}

TEST (Sha256, WhatCannotBeReadIsReportedNotHashed)
{
    kvtest::TempFolder folder;

    EXPECT_FALSE (KVSha256::ofFile (folder / "missing.wav").ok);
    EXPECT_FALSE (KVSha256::ofFile (folder.get()).ok);

    // A pipe would block a plain read until somebody writes to it.
    const auto pipe = folder / "pipe";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto digest = KVSha256::ofFile (pipe);
    EXPECT_FALSE (digest.ok);
    EXPECT_TRUE (digest.error.isNotEmpty());

    // The flag is set before the call, so even a readable one-byte file must end without a digest.
    std::atomic<bool> stop { true };
    const auto file = folder / "a.txt";
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_FALSE (KVSha256::ofFile (file, &stop).ok);
}

} // namespace KVSha256TestFile
