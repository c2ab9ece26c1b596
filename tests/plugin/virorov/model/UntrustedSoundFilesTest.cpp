// Instrument files and sample audio built to hurt the reader (endless loops, reads past the
// text, stack overflow, decompression bombs) are refused with a reason, quickly and in bounded
// memory.

#include <gtest/gtest.h>

#include "plugin/virorov/model/SampleWaveData.h"
#include "plugin/virorov/model/Sound.h"
#include "support/KVBoundedRun.h"
#include "support/KVTestUtils.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UntrustedSoundFilesTestFile
{

using namespace KVVirorov;

namespace
{
    juce::File fixture (const juce::String& relativePath)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile (relativePath);
    }

    /** The sample audio finding: the fuzzer's first byte chose its mode, the FLAC stream
        (21.6 M frames of 8 channels in 11 kB) follows. */
    juce::MemoryBlock flacBomb()
    {
        juce::MemoryBlock bytes;
        fixture ("fuzz/sample_wavedata/KVF-6_flac_bomb").loadFileAsData (bytes);
        return bytes.getSize() > 1 ? juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1)
                                   : juce::MemoryBlock();
    }

    juce::File deeplyNestedInstrument (const kvtest::TempFolder& folder, int depth)
    {
        const auto file = folder / ("deeply-nested-" + juce::String (depth) + ".sound");
        file.replaceWithText ("<KVVirorovSound>" + juce::String::repeatedString ("<a>", depth)
                              + juce::String::repeatedString ("</a>", depth) + "</KVVirorovSound>");
        return file;
    }
}

TEST (UntrustedSoundFilesDeathTest, TheFuzzFindingsAreRefusedWithAReason)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const kvtest::TempFolder folder;
    const auto deep = deeplyNestedInstrument (folder, 200000);

    // Texts that are valid UTF-8 also come as text from the link.
    const std::pair<juce::File, bool> cases[] = {
        { fixture ("fuzz/sound_xml/KVF-1_pi_in_content.sound"), true },
        { fixture ("fuzz/sound_xml/KVF-2_invalid_utf8.sound"), false },
        { fixture ("fuzz/sound_xml/KVF-2_fuzzer_crash.sound"), false },
        { fixture ("fuzz/sound_xml/KVF-6_flac_bomb.sound"), true },
        { fixture ("fuzz/sound_xml/KVF-13_pi_after_broken_tag.sound"), true },
        { fixture ("fuzz/sound_xml/KVF-13b_doctype_pi.sound"), true },
        { deep, true },
    };

    for (const auto& [file, alsoAsText] : cases)
    {
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        EXPECT_EXIT (kvtest::runBounded ([&file = file, alsoAsText = alsoAsText]
        {
            juce::String error;
            const bool refused = Sound::loadFromFile (file, error) == nullptr && error.isNotEmpty();
            return refused && (! alsoAsText || Sound::loadFromMemory (file.loadFileAsString()) == nullptr);
        }), ::testing::ExitedWithCode (0), "") << file.getFileName();
    }
}

TEST (UntrustedSoundFilesDeathTest, AFlacBombIsRefusedFromItsStreamInformationBeforeDecoding)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto bomb = flacBomb();
    ASSERT_GT (bomb.getSize(), 1000u);

    // Decoding it would take 692 MB: the cap leaves far less.
    EXPECT_EXIT (kvtest::runBounded ([&bomb]
    {
        juce::AudioBuffer<float> audio;
        const auto result = SampleWaveData::decodeFlac (bomb.getData(), bomb.getSize(), audio);
        return result.failed() && result.getErrorMessage().contains ("frames of 8 channels") && audio.getNumSamples() == 0;
    }, 128), ::testing::ExitedWithCode (0), "");
}

TEST (UntrustedSoundFiles, TheBudgetLeftForTheInstrumentLimitsEachSample)
{
    juce::AudioBuffer<float> tone (2, 3000);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, std::sin ((float) i * 0.05f * (float) (c + 1)) * 0.5f);

    Sample original;
    original.setData (tone);
    original.setSampleRate (44100.0);
    original.setBitsPerSample (16);
    original.setPath ("tone.wav");

    juce::XmlElement element ("sample");
    original.writeToXml (&element);

    juce::String error;
    EXPECT_EQ (Sample::readFromXml (element, error, 2 * 3000 - 1), nullptr);
    EXPECT_TRUE (error.contains ("3000 frames of 2 channels")) << error;

    const auto read = Sample::readFromXml (element, error, 2 * 3000);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_EQ (read->getNumFrames(), 3000);
    EXPECT_EQ (read->getReversedData().getSample (1, 0), read->getData().getSample (1, 2999));
}

} // namespace UntrustedSoundFilesTestFile
