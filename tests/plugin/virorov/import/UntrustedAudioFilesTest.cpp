// Audio files built to hurt the framework's readers (an AIFF file whose zero bits per sample
// give a zero frame size the reader divides by) are refused with a reason, quickly, along every
// way a user brings them in: importing or dropping the file, and naming it in an SFZ file.

#include "support/plugin/ImportFixture.h"
#include "support/KVBoundedRun.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UntrustedAudioFilesTestFile
{

using namespace importing;

namespace
{
    /** An audio finding without the byte the fuzzer spent on choosing the extension. */
    juce::MemoryBlock findingOf (const char* name)
    {
        juce::MemoryBlock bytes;
        juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/audio_import").getChildFile (name).loadFileAsData (bytes);
        return bytes.getSize() > 1 ? juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1)
                                   : juce::MemoryBlock();
    }
}

TEST (UntrustedAudioFilesDeathTest, TheFuzzFindingsAreRefusedByImportAndAsSfzSamples)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const std::pair<const char*, const char*> findings[] = {
        { "KVF-16_aiff_zero_bits", "bad.aif" },
    };

    for (const auto& [finding, name] : findings)
    {
        const auto bytes = findingOf (finding);
        ASSERT_GT (bytes.getSize(), 100u) << finding;

        EXPECT_EXIT (kvtest::runBounded ([&bytes, name = name]
        {
            // Imported (or dropped on the sampler, which imports it).
            SfzFolder sfz;
            const auto file = writeBytes (sfz.folder / name, bytes);
            Receiver imported;
            AudioImporter importer (imported.callback());
            const bool refused = ! importer.importAudio (file) && imported.calls == 0
                                 && importer.getProblems().size() == 1 && importer.getProblems()[0].contains (name);

            // Named in an SFZ file beside a sample that reads: its region alone is left out.
            sfz.sample ("good.wav", 440.0);
            const auto kit = sfz.text ("kit.sfz", juce::String ("<region> sample=") + name + " key=60\n"
                                                  "<region> sample=good.wav key=62\n");
            Receiver fromSfz;
            AudioImporter sfzImporter (fromSfz.callback());
            const bool leftOut = sfzImporter.importSfz (kit) && fromSfz.calls == 1
                                 && fromSfz.preset().getNumRegions() == 1;
            return refused && leftOut;
        }), ::testing::ExitedWithCode (0), "") << finding;
    }
}

} // namespace UntrustedAudioFilesTestFile
