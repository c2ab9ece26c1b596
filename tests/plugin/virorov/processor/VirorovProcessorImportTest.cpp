// The sampler processor's import commands: real WAV files and a small SFZ file written by the
// test become the processor's current sound and play; a failed import keeps the sound it had.

#include <gtest/gtest.h>

#include "support/plugin/ImportFixture.h"
#include "support/plugin/ProcessorFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorImportTestFile
{

using namespace proc;
using importing::writeSine;
using importing::writeBytes;

namespace
{
    double hz (int note) { return kvtest::midiToHz (note); }

    /** The pitch the processor plays a held key at, through processBlock. */
    double playedHz (Processor& processor, int note)
    {
        // The key goes up at 0.4 s of a 0.5 s render, and the measurement runs from 0.05 s to 0.35
        // s, so neither the start of the note nor its release falls into the measured window.
        juce::MidiBuffer events;
        sampler::noteOn (events, 0, note);
        sampler::noteOff (events, (int) (0.4 * rate), note);
        const auto out = render (processor, (int) (0.5 * rate), events);

        // A pitch read from near silence would be meaningless, so below an RMS of 0.001 the result
        // is 0 Hz, which no expected key pitch can match.
        if (tone::rms (out, 0, (int) (0.05 * rate), (int) (0.35 * rate)) < 1.0e-3)
            return 0.0;

        return tone::frequencyOf (out, 0, (int) (0.05 * rate), (int) (0.35 * rate), rate);
    }

    // The parameter is stored as a uchar. Returned as an int, it is printed as a number in a
    // failure message, not as a character.
    int rootOf (const Region& region) { return region.getParams().getParamValue<uchar> (Region::rootKey); }

    // Plays the keys one after another on the same processor and allows 0.05 semitone, or 5 cents.
    // A released key has the last 0.1 s of its own render and the first 0.05 s of the next one to
    // fade before the next pitch is measured.
    void expectInTune (Processor& processor, std::initializer_list<int> notes)
    {
        for (const int note : notes)
            EXPECT_NEAR (tone::semitones (playedHz (processor, note), hz (note)), 0.0, 0.05) << note;
    }
}

/** A processor playing the instrument "Before", and a folder for the files to import. */
class VirorovProcessorImport : public testing::Test
{
protected:
    // The ASSERT guards the dereference below it. In a helper it returns from the helper alone, so
    // the calling test still goes on to its next case.
    void expectUnchanged (const char* what) const
    {
        EXPECT_EQ (processor.getSoundFile(), loaded.file) << what;
        ASSERT_NE (processor.getActivePreset(), nullptr) << what;
        EXPECT_EQ (processor.getActivePreset()->getName(), "Before") << what;
    }

    // Members are built in the order they are declared, so this one has to stay above the
    // reference that is bound to its processor.
    LoadedProcessor loaded { { "Before" }, "Before" };
    Processor& processor = loaded.processor;
    kvtest::TempFolder files;
};

TEST_F (VirorovProcessorImport, OneAudioFileBecomesTheCurrentSoundAndPlays)
{
    // The file name holds no note, so the root of 57 expected below has to come from the pitch of
    // the audio.
    const auto lead = writeSine (files / "Import/Lead.wav", hz (57), rate, 0.8);

    ASSERT_TRUE (processor.importAudio (lead));
    EXPECT_EQ (processor.getSoundFile(), lead);
    ASSERT_NE (processor.getSound(), nullptr);
    EXPECT_EQ (processor.getSound()->getNumSamples(), 1);

    const auto preset = processor.getActivePreset();
    ASSERT_NE (preset, nullptr);
    // The preset takes the file's name without its extension.
    EXPECT_EQ (preset->getName(), "Lead");
    ASSERT_EQ (preset->getNumRegions(), 1);
    EXPECT_EQ (rootOf (*preset->getRegion (0)), 57);

    // The synthesiser plays the new sound, transposed from its detected root.
    expectInTune (processor, { 57, 64 });
}

TEST_F (VirorovProcessorImport, FilesAndFoldersBecomeOneInstrumentMappedByTheirNotes)
{
    const auto folder = files / "Piano";

    // Name and pitch agree: C3 is 48, E3 is 52 and G3 is 55, which puts C4 at 60.
    for (const auto& [note, name] : { std::pair<int, const char*> { 48, "C3" }, { 52, "E3" }, { 55, "G3" } })
        writeSine (folder.getChildFile ("Piano " + juce::String (name) + ".wav"), hz (note), rate, 0.6);

    // A file of another type in the folder is passed over and does not fail the import, unlike a
    // broken file named .wav in the failure test below. The 9 is the length of the text without
    // its terminator.
    writeBytes (folder.getChildFile ("notes.txt"), juce::MemoryBlock ("not audio", 9));

    ASSERT_TRUE (processor.importAudios ({ folder }));
    EXPECT_EQ (processor.getSoundFile().getParentDirectory(), folder);

    const auto preset = processor.getActivePreset();
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getName(), "Piano");
    ASSERT_EQ (preset->getNumRegions(), 3);

    // The regions' order is not part of the check, so the roots are sorted before they are
    // compared.
    std::vector<int> roots;
    for (auto* region : preset->getRegions())
        roots.push_back (rootOf (*region));
    std::sort (roots.begin(), roots.end());
    EXPECT_EQ (roots, (std::vector<int> { 48, 52, 55 }));

    // Every key plays (the gaps are filled), each from its nearest sample.
    expectInTune (processor, { 45, 48, 50, 55, 58 });
}

TEST_F (VirorovProcessorImport, AnSfzInstrumentBecomesTheCurrentSound)
{
    const auto folder = files / "Kit";
    writeSine (folder.getChildFile ("samples/low.wav"), hz (48), rate, 0.6);
    writeSine (folder.getChildFile ("samples/high.wav"), hz (72), rate, 0.6);

    // The two regions differ in how they are written: one path has a backslash and the other a
    // slash, and one root is a number and the other a name, where c5 is 72. Their key ranges meet
    // between 59 and 60 without overlapping.
    const auto sfz = folder.getChildFile ("kit.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<group> ampeg_release=0.01\n"
                                      "<region> sample=samples\\low.wav lokey=0 hikey=59 pitch_keycenter=48\n"
                                      "<region> sample=samples/high.wav lokey=60 hikey=127 pitch_keycenter=c5\n"));

    ASSERT_TRUE (processor.importSfz (sfz));
    EXPECT_EQ (processor.getSoundFile(), sfz);

    const auto preset = processor.getActivePreset();
    ASSERT_NE (preset, nullptr);
    // The lower-case name shows that it comes from kit.sfz and not from the folder Kit.
    EXPECT_EQ (preset->getName(), "kit");
    EXPECT_EQ (preset->getNumRegions(), 2);
    // The SFZ text above does not mention this parameter, so the value is not read from the file.
    EXPECT_EQ (preset->getParams().getParamValue<int> (Preset::lfo2SyncType), 1);
    EXPECT_EQ (processor.getSound()->getNumSamples(), 2);

    // 48 and 72 are the roots. 55 is played 7 semitones above the low root, and 60, the lowest key
    // of the upper region, 12 below the high one.
    expectInTune (processor, { 48, 55, 60, 72 });
}

TEST_F (VirorovProcessorImport, AFailedImportKeepsTheCurrentSound)
{
    const auto folder = files / "Mixed";
    const auto good = writeSine (folder.getChildFile ("Good C3.wav"), hz (48), rate, 0.3);
    // The .wav ending gets this file past a check of extensions, so the failure has to come from
    // reading its content.
    const auto broken = writeBytes (folder.getChildFile ("Broken C4.wav"), juce::MemoryBlock ("this is no audio at all", 23));

    // The import is held as a function, so it runs inside the loop, directly before the check that
    // belongs to it.
    struct Case { const char* what; std::function<bool()> import; };

    const Case cases[] = {
        { "a missing audio file",            [&] { return processor.importAudio (folder.getChildFile ("absent.wav")); } },
        { "an audio file that is no audio",  [&] { return processor.importAudio (broken); } },
        { "one broken file among good ones", [&] { return processor.importAudios ({ good, broken }); } },
        { "a folder with a broken file",     [&] { return processor.importAudios ({ folder }); } },
        { "nothing that exists",             [&] { return processor.importAudios ({ folder.getChildFile ("none") }); } },
        { "a missing SFZ file",              [&] { return processor.importSfz (folder.getChildFile ("absent.sfz")); } },
    };

    // The cases share one processor, so each import starts from whatever the failed ones before it
    // left behind.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.import()) << c.what;
        expectUnchanged (c.what);
    }

    // The old instrument must still sound and not just be named: key 69 has to give 441 Hz within
    // 5 cents.
    EXPECT_NEAR (tone::semitones (playedHz (processor, 69), 441.0), 0.0, 0.05);
}

TEST_F (VirorovProcessorImport, TheImportPatternsDecideWhichFilesAreOffered)
{

    // Extensions are passed with their dot, and upper and lower case count the same.
    for (const auto* extension : { ".wav", ".WAV", ".aif", ".aiff", ".mp3", ".sfz", ".SFZ" })
        EXPECT_TRUE (processor.isValidFileExtension (extension)) << extension;

    for (const auto* extension : { ".ogg", ".flac", ".txt", ".sound", "" })
        EXPECT_FALSE (processor.isValidFileExtension (extension)) << extension;

    const auto folder = files / "Found";
    const auto a = writeSine (folder.getChildFile ("a.wav"), 440.0, rate, 0.05);
    // This file tests two things at once: the search goes into subfolders, and it accepts an
    // upper-case extension.
    const auto b = writeSine (folder.getChildFile ("deeper/b.WAV"), 440.0, rate, 0.05);
    writeBytes (folder.getChildFile ("deeper/readme.txt"), juce::MemoryBlock ("x", 1));

    // Appended after what the list already holds.
    std::vector<juce::File> found { files / "given.wav" };
    // given.wav was never written to disk, so the search must leave existing entries alone without
    // checking them.
    processor.getSupportedFilesFromFolder (folder, found);

    // This has to be an ASSERT, because the lines below index up to found[2].
    ASSERT_EQ (found.size(), 3u);
    EXPECT_EQ (found[0], files / "given.wav");
    // Both orders pass, since the order in which a folder is listed is not fixed.
    EXPECT_TRUE ((found[1] == a && found[2] == b) || (found[1] == b && found[2] == a));
}

} // namespace VirorovProcessorImportTestFile
