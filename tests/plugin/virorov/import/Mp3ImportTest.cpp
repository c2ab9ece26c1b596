#include "support/plugin/ImportFixture.h"

#include "platform/KVMp3AudioFormat.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace Mp3ImportTestFile
{

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

using namespace importing;

namespace
{
    const juce::File fixtures (KV_TEST_FIXTURES);

    struct Importing
    {
        DefaultGraph graph;
        kvtest::TempFolder folder;
        Receiver receiver;
        AudioImporter importer { receiver.callback() };
    };

    /** A copy of a fixture in the folder under another name (the readers go by extension). */
    juce::File copyFixture (const juce::String& path, const juce::File& folder, const juce::String& name)
    {
        const auto copy = folder.getChildFile (name);
        EXPECT_TRUE (fixtures.getChildFile (path).copyFileTo (copy)) << path;
        return copy;
    }

    /** Rising zero crossings per second of the first channel. */
    double crossingRate (const juce::AudioBuffer<float>& audio, double rate)
    {
        int crossings = 0;

        for (int i = 1; i < audio.getNumSamples(); ++i)
            if (audio.getSample (0, i - 1) < 0.0f && audio.getSample (0, i) >= 0.0f)
                ++crossings;

        return crossings * rate / audio.getNumSamples();
    }
}

// sine-a440-mono.mp3: 0.3 s of a 440 Hz sine at half scale, 44.1 kHz mono, made with LAME at
// 64 kbit/s (its header records the encoder's delay and padding).
TEST (Mp3Import, AnMp3FileIsDecodedWithItsExactLengthAndPitch)
{
    Importing import;
    const auto file = copyFixture ("audio/sine-a440-mono.mp3", import.folder.get(), "Sine.mp3");

    juce::String error;
    auto reader = import.importer.getSampleFileReader().createReaderFor (file, error);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 13230);

    auto sample = SampleFileReader::readSample (*reader, file.getFullPathName(), error);
    ASSERT_NE (sample, nullptr) << error;
    const auto& audio = sample->getData();
    EXPECT_NEAR (audio.getMagnitude (0, audio.getNumSamples()), 0.5f, 0.05f);
    EXPECT_NEAR (crossingRate (audio, 44100.0), 440.0, 10.0);

    // Reading from the middle gives the same values as reading straight through.
    juce::AudioBuffer<float> part (1, 1000);
    reader->read (&part, 0, 1000, 6000, true, false);
    for (int i = 0; i < 1000; i += 97)
        EXPECT_FLOAT_EQ (part.getSample (0, i), audio.getSample (0, 6000 + i)) << i;

    // The importer tracks the pitch on what it has decoded.
    ASSERT_TRUE (import.importer.importAudio (file)) << import.importer.getProblems().joinIntoString ("\n");
    EXPECT_EQ (param (*import.receiver.preset().getRegions()[0], Region::rootKey), 69);
}

TEST (Mp3Import, DamagedOrFakeMp3FilesAreRefusedOrDecodeToFiniteBoundedAudio)
{
    Importing import;
    const juce::String fuzz = "fuzz/audio_import/";

    for (const auto* name : { "KVF-12_mp3_intensity_stereo", "KVF-12_fuzzer_input" })
    {
        const auto file = copyFixture (fuzz + name, import.folder.get(), juce::String (name) + ".mp3");
        juce::String error;
        auto reader = import.importer.getSampleFileReader().createReaderFor (file, error);

        if (reader == nullptr)
        {
            EXPECT_TRUE (error.isNotEmpty()) << name;
            continue;
        }

        auto sample = SampleFileReader::readSample (*reader, file.getFullPathName(), error);
        ASSERT_NE (sample, nullptr) << name << ": " << error;
        const auto& audio = sample->getData();

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, i)) && std::abs (audio.getSample (c, i)) < 1.0e6f)
                    << name << " channel " << c << " frame " << i;
    }
}

TEST (Mp3Import, TheMp3FormatRefusesWhatItCannotDecodeAndHandsTheStreamBack)
{
    KVMp3AudioFormat format;
    EXPECT_EQ (format.getFormatName(), "MP3 file");
    EXPECT_TRUE (format.getFileExtensions().contains (".mp3"));
    EXPECT_EQ (format.createWriterFor (nullptr, 44100.0, 2u, 16, {}, 0), nullptr);

    struct Case { const char* label; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "empty", {} },
        { "zeros", juce::MemoryBlock (4096, true) },
        { "text", juce::MemoryBlock ("no audio here, only words", 25) },
    };

    for (const auto& c : cases)
    {
        // Not deleted on failure: the format manager passes the stream to the next format.
        juce::MemoryInputStream stream (c.bytes, false);
        EXPECT_EQ (format.createReaderFor (&stream, false), nullptr) << c.label;
        EXPECT_GE (stream.getPosition(), 0) << c.label;
    }
}

// KVF-7: a damaged FLAC file (the fuzzer's input after its first byte, which chose the kind of
// file) that the importer reads, whose pitch used to be tracked by decoding the file again
// through aubio's decoders, which leaked. In a sanitizer build the leak check below finds any
// block lost since the process started.
TEST (Mp3Import, PitchDetectionOfADamagedImportLeaksNothing)
{
    Importing import;
    juce::MemoryBlock input;
    ASSERT_TRUE (fixtures.getChildFile ("fuzz/audio_import/KVF-7_libav_leak").loadFileAsData (input));
    const auto file = writeBytes (import.folder / "Damaged.flac",
                                  juce::MemoryBlock (static_cast<const char*> (input.getData()) + 1, input.getSize() - 1));

    const bool imported = import.importer.importAudio (file);

    if (imported)
    {
        const auto root = param (*import.receiver.preset().getRegions()[0], Region::rootKey);
        EXPECT_GE (root, 0);
        EXPECT_LE (root, 127);
    }
    else
    {
        EXPECT_FALSE (import.importer.getProblems().isEmpty());
    }

#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace Mp3ImportTestFile
