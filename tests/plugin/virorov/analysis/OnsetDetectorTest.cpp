#include "plugin/virorov/analysis/OnsetDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace OnsetDetectorTestFile
{

namespace
{
    const std::vector<double> clickTimes { 0.5, 1.2, 2.0, 2.6 };

    juce::AudioBuffer<float> clickTrack (double rate, int channels = 1)
    {
        auto audio = kvtest::silence (channels, rate, 3.0);
        for (double t : clickTimes)
            kvtest::addClick (audio, rate, t);
        return audio;
    }

    // Onsets come out a few milliseconds early at most (the detector's delay compensation),
    // which suits slicing: a slice starts just before its attack.
    void expectOnsetsAtClicks (const std::vector<uint32_t>& onsets, double rate)
    {
        ASSERT_EQ (onsets.size(), clickTimes.size());
        for (size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR (onsets[i] / rate, clickTimes[i], 0.010) << "onset " << i << " at " << rate << " Hz";
    }
}

TEST (OnsetDetector, FindsClicksInAFileAtItsOwnRate)
{
    kvtest::TempFolder folder;

    for (double rate : { 44100.0, 48000.0 })
    {
        const auto file = folder / "clicks.wav";
        ASSERT_TRUE (kvtest::writeWav (file, clickTrack (rate, 2), rate));

        OnsetDetector detector;
        ASSERT_TRUE (detector.detectOnsets (file));
        expectOnsetsAtClicks (detector.onsets, rate);
    }
}

TEST (OnsetDetector, SilenceHasNoOnsetsAndAttacksCloserThan400msCountOnce)
{
    kvtest::TempFolder folder;
    const double rate = 44100.0;

    OnsetDetector detector;
    detector.onsets = { 1, 2, 3 };
    ASSERT_TRUE (kvtest::writeWav (folder / "silence.wav", kvtest::silence (1, rate, 2.0), rate));
    EXPECT_TRUE (detector.detectOnsets (folder / "silence.wav"));
    EXPECT_TRUE (detector.onsets.empty());

    auto close = kvtest::silence (1, rate, 2.0);
    kvtest::addClick (close, rate, 0.5);
    kvtest::addClick (close, rate, 0.8);
    ASSERT_TRUE (kvtest::writeWav (folder / "close.wav", close, rate));
    EXPECT_TRUE (detector.detectOnsets (folder / "close.wav"));
    ASSERT_EQ (detector.onsets.size(), 1u);
    EXPECT_NEAR (detector.onsets[0] / rate, 0.5, 0.010);
}

TEST (OnsetDetector, AMissingOrUnreadableFileFailsAndKeepsTheLastResult)
{
    kvtest::TempFolder folder;
    (folder / "notes.txt").replaceWithText ("not audio at all");

    OnsetDetector detector;
    detector.onsets = { 42 };

    // An AIFF file whose header claims 0 bits per sample: the audio door refuses it before any
    // decoder divides by its frame size.
    const auto zeroBits = folder / "zero bits.aif";
    ASSERT_TRUE (juce::File (KV_TEST_FIXTURES "/fuzz/audio_import/KVF-16_aiff_zero_bits").copyFileTo (zeroBits));

    for (const auto& file : { folder / "absent.wav", folder / "notes.txt", folder.get(), zeroBits })
    {
        EXPECT_FALSE (detector.detectOnsets (file)) << file.getFullPathName();
        EXPECT_EQ (detector.onsets, (std::vector<uint32_t> { 42 }));
    }
}

TEST (OnsetDetector, ABufferIsAnalysedThroughATemporaryFileInItsOwnFrames)
{
    const double rate = 48000.0;
    const auto audio = clickTrack (rate, 2);

    OnsetDetector detector;
    ASSERT_TRUE (detector.detectOnsets (audio, rate));
    expectOnsetsAtClicks (detector.onsets, rate);

    // Labelled 44100 Hz as before, positions still count the buffer's frames.
    OnsetDetector labelled;
    ASSERT_TRUE (labelled.detectOnsets (audio));
    ASSERT_EQ (labelled.onsets.size(), clickTimes.size());
    for (size_t i = 0; i < clickTimes.size(); ++i)
        EXPECT_NEAR ((double) labelled.onsets[i], (double) detector.onsets[i], 0.010 * rate) << i;

    juce::AudioBuffer<float> noChannels;
    labelled.onsets = { 7 };
    EXPECT_FALSE (labelled.detectOnsets (noChannels));
    EXPECT_EQ (labelled.onsets, (std::vector<uint32_t> { 7 }));
}

TEST (OnsetDetector, TheAnalysersNeedNoExtraFiles)
{
    OnsetDetector detector;
    EXPECT_EQ (detector.getProcessName(), "Onset Detector");
    EXPECT_EQ (detector.onsetMethod, "default");
    EXPECT_TRUE (detector.onsets.empty());
    EXPECT_TRUE (detector.getDependancyPaths().isEmpty());
    EXPECT_TRUE (detector.isInstalled());
}

} // namespace OnsetDetectorTestFile
