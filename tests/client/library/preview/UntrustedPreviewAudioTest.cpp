// Previews and library files are opened through the same door as the sampler's imports: an
// audio file built to hurt the framework's readers (zero bits per sample, a frame size it would
// divide by) is refused whether it is a local file or a stream, and sound files still play.

#include "client/library/preview/PreviewSession.h"

#include "common/preview/KVAudioFilePlayer.h"
#include "support/KVBoundedRun.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UntrustedPreviewAudioTestFile
{

namespace
{
    /** The finding without the byte the fuzzer spent on choosing the extension. */
    juce::MemoryBlock zeroBitsAiff()
    {
        juce::MemoryBlock bytes;
        juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/audio_import/KVF-16_aiff_zero_bits").loadFileAsData (bytes);
        return bytes.getSize() > 1 ? juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1)
                                   : juce::MemoryBlock();
    }
}

TEST (UntrustedPreviewAudioDeathTest, AFileWithAZeroFrameSizeIsRefusedAsAFileAndAsAStream)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto bytes = zeroBitsAiff();
    ASSERT_GT (bytes.getSize(), 100u);

    EXPECT_EXIT (kvtest::runBounded ([&bytes]
    {
        const kvtest::TempFolder folder;
        const auto bad = folder.get().getChildFile ("preview.aif");
        const auto good = folder.get().getChildFile ("tone.wav");
        if (! bad.replaceWithData (bytes.getData(), bytes.getSize()) || ! kvtest::writeTone (good, 0.2))
            return false;

        KVAudioFilePlayer player;
        player.prepareToPlay (512, 44100.0);
        const bool refused = ! player.setFile (bad) && ! player.hasSource()
                             && ! player.setInputStream (new juce::MemoryInputStream (bytes, true)) && ! player.hasSource();

        // The reason, as the door gives it.
        juce::String error;
        const bool told = player.getFormatManager().createReaderFor (bad, error) == nullptr
                          && error.contains ("bits per sample");

        const bool plays = player.setFile (good) && player.hasSource();
        player.releaseResources();
        return refused && told && plays;
    }), ::testing::ExitedWithCode (0), "");
}

} // namespace UntrustedPreviewAudioTestFile
