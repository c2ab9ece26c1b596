// Importing audio files: names, notes and velocity layers, root detection, and files that
// cannot be read.

#include "plugin/virorov/import/SampleFileNames.h"
#include "support/RawNames.h"
#include "support/plugin/ImportFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AudioImporterTestFile
{

using namespace importing;

namespace
{
    double hz (int note) { return kvtest::midiToHz (note); }

    // The member order matters: importer takes its callback from receiver when it is constructed,
    // so receiver has to exist before it and outlive it. Members are destroyed in reverse order,
    // which gives exactly that.
    struct Import
    {
        DefaultGraph graph;
        kvtest::TempFolder folder;
        Receiver receiver;
        AudioImporter importer { receiver.callback() };
    };

    /** The region playing the sample read from the file of that name. */
    Region* regionOfFile (const Preset& preset, const juce::File& file)
    {
        // Full paths are compared, so a caller has to build the file from the same folder it gave
        // to the import. If two regions play one file, the first in preset order is returned.
        for (auto* region : preset.getRegions())
            if (region->getSample()->getPath() == file.getFullPathName())
                return region;

        return nullptr;
    }

    // Both ends are inclusive. ASSERT_NE returns from this helper only: a missing region is
    // recorded as a failure without being dereferenced, and the calling test goes on to its next
    // layer.
    void expectVelocities (const Region* region, int low, int high)
    {
        ASSERT_NE (region, nullptr);
        EXPECT_EQ (param (*region, Region::velocityLow), low);
        EXPECT_EQ (param (*region, Region::velocityHigh), high);
    }
}

TEST (AudioImport, FileNamesGiveNotesAndVelocityIndexes)
{
    // index counts only where hasIndex is true, and note is what the base name gives once the
    // index is off. "Piano C3-12" splits into 12 and "Piano C3", and C3 is 12 * (3 + 1) = 48.
    // "Piano C3 V3" leaves "Piano C3 ", whose trailing space hides the note because a note is read
    // only at the very end; "Bb2 Flute" has none for the same reason.
    struct Case { const char* name; bool hasIndex; int index; const char* baseName; int note; };

    // note -1: the name names none.
    const Case cases[] = {
        { "Piano C3-12",  true,  12, "Piano C3",  48 },
        { "Piano C3 V3",  true,  3,  "Piano C3 ", -1 },
        { "Piano C3V3",   true,  3,  "Piano C3",  48 },
        { "Piano C3-V2",  true,  2,  "Piano C3-", 48 },
        { "Piano C3 (2)", true,  2,  "Piano C3 ", -1 },
        { "Piano 12",     false, 0,  "Piano 12",  -1 },
        { "Kick-1",       true,  1,  "Kick",      -1 },
        { "Piano D3",     false, 0,  "Piano D3",  50 },
        { "Flute Bb2",    false, 0,  "Flute Bb2", 46 },
        { "Bb2 Flute",    false, 0,  "Bb2 Flute", -1 },
        { "Lead f#2",     false, 0,  "Lead f#2",  42 },
        { "Pad C",        false, 0,  "Pad C",     60 },
        { "Bass H2",      false, 0,  "Bass H2",   -1 },
        { "C-1",          true,  1,  "C",         60 },   // the "-1" reads as a velocity index
        { "x C-1",        true,  1,  "x C",       60 },
        { "Pad",          false, 0,  "Pad",       -1 },
        { "7",            false, 0,  "7",         -1 },
        { "(3)",          true,  3,  "",          -1 },
        { "Pad-99999999999999999999", true, 1000000000, "Pad", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (KVVirorov::fileNameContainsVelocityPattern (c.name), c.hasIndex);

        // Asking for the index makes sense only after the pattern was found, so rows without one
        // skip this check.
        if (c.hasIndex)
            EXPECT_EQ (KVVirorov::extractVelocityIndexFromFileName (c.name), c.index);

        // Names without an index go through here too and have to come back unchanged: "Piano 12"
        // stays whole, because a number after a plain space is not an index.
        const auto baseName = KVVirorov::removeVelocityIndexFromFileName (c.name);
        EXPECT_EQ (baseName, juce::String (c.baseName));

        // Set afresh for each row, so that a note left over from an earlier name cannot pass for
        // this one's.
        int note = -1;
        // The sign of the expected note doubles as the expected return value: -1 means the lookup
        // has to report false.
        EXPECT_EQ (KVVirorov::getNoteFromBaseName (baseName, note), c.note >= 0);

        if (c.note >= 0)
            EXPECT_EQ (note, c.note);
    }

    int note = 0;
    // (10 + 1) * 12 = 132 lies above 127, the highest MIDI key. The parser hands it on as it is,
    // so a caller must not take its result for a valid key.
    EXPECT_TRUE (KVVirorov::getNoteFromBaseName ("Lead C10", note));
    EXPECT_EQ (note, 132);      // limited to the key range when it is stored
    EXPECT_FALSE (KVVirorov::getNoteFromBaseName ("Pad 12", note));
    // An octave of twenty digits does not fit an int. Only the return value is checked: the name
    // still counts as naming a note, and the number stored for it is left open.
    EXPECT_TRUE (KVVirorov::getNoteFromBaseName ("Flute Db99999999999999999999", note));
}

TEST (AudioImport, AcceptsTheImportExtensionsInAnyCase)
{
    for (auto extension : { ".wav", ".WAV", ".aif", ".Aiff", ".mp3", ".sfz", ".SFZ" })
        EXPECT_TRUE (AudioImporter::isValidFileExtension (extension)) << extension;

    // The leading dot is part of the extension, so "wav" is refused, and ".wavx" shows that a
    // matching beginning is not enough.
    for (auto extension : { ".flac", ".ogg", ".wavx", "", ".", "wav" })
        EXPECT_FALSE (AudioImporter::isValidFileExtension (extension)) << extension;

    // MP3 is decoded by our own format over libmpg123 (the framework's decoder is off).
    Import import;
    // This asks the format manager of the importer's own reader, because an accepted extension is
    // of no use unless that reader also has a format registered for it.
    EXPECT_NE (import.importer.getSampleFileReader().getFormatManager().findFormatForFileExtension (".mp3"), nullptr);
}

TEST (AudioImport, AnMp3FileIsDecodedThroughLibmpg123)
{
    // Forty silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono) of 1152 samples each.
    Import import;
    juce::MemoryOutputStream mp3;

    for (int frame = 0; frame < 40; ++frame)
    {
        // At 128 kbit/s and 44.1 kHz a frame is 144 * 128000 / 44100 = 417 bytes, rounded down.
        // The 4 header bytes and the 413 zeros below add up to that; with another count the next
        // header would not be where a decoder looks for it.
        const juce::uint8 header[4] = { 0xff, 0xfb, 0x90, 0xc0 };
        mp3.write (header, 4);

        for (int i = 0; i < 413; ++i)
            mp3.writeByte (0);
    }

    // The upper-case extension also takes the case-insensitive match through a real folder import,
    // not just through isValidFileExtension.
    const auto file = writeBytes (import.folder / "Silence.MP3", mp3.getMemoryBlock());
    ASSERT_TRUE (import.importer.importAudios ({ import.folder.get() })) << import.importer.getProblems().joinIntoString ("\n");

    const auto& sample = *import.receiver.sound->getSampleAt (0);
    EXPECT_EQ (sample.getPath(), file.getFullPathName());
    EXPECT_EQ (sample.getSampleRate(), 44100.0);
    // The exact count, 46080, shows that no frame is dropped at either end and no decoder delay is
    // added or trimmed.
    EXPECT_EQ (sample.getNumFrames(), 40 * 1152);
    EXPECT_EQ (sample.getData().getMagnitude (0, 0, sample.getNumFrames()), 0.0f);
}

TEST (AudioImport, OneFileBecomesAnInstrumentOnItsDetectedOrStoredRoot)
{
    Import import;
    // 0.6 s at 44100 Hz is 26460 frames, from which the marker values below follow. "Lead" names
    // no note, so the root has to come from the detector.
    const auto lead = writeSine (import.folder / "Lead.wav", hz (57), 44100.0, 0.6);

    ASSERT_TRUE (import.importer.importAudio (lead));
    ASSERT_EQ (import.receiver.calls, 1);
    EXPECT_EQ (import.receiver.file, lead);

    auto& sound = *import.receiver.sound;
    ASSERT_EQ (sound.getNumSamples(), 1);
    EXPECT_EQ (sound.getSampleAt (0)->getPath(), lead.getFullPathName());
    EXPECT_EQ (sound.getSampleAt (0)->getSampleRate(), 44100.0);
    EXPECT_EQ (sound.getSampleAt (0)->getBitsPerSample(), 16);

    auto& preset = import.receiver.preset();
    EXPECT_EQ (preset.getName(), "Lead");
    ASSERT_EQ (preset.getNumRegions(), 1);
    const auto& region = *preset.getRegion (0);
    EXPECT_EQ (param (region, Region::rootKey), 57);
    EXPECT_EQ (param (region, Region::keyLow), 0);
    EXPECT_EQ (param (region, Region::keyHigh), 127);
    // The end marker equals the frame count, so it lies one past the last frame. The default loop
    // is the middle third: 26460 / 3 = 8820 to 2 * 8820 = 17640.
    EXPECT_EQ (marker (region, Region::end), 26460u);
    EXPECT_EQ (marker (region, Region::loopStart), 8820u);
    EXPECT_EQ (marker (region, Region::loopEnd), 17640u);
    // Key 60 is three semitones above the root 57, so the 220 Hz recording has to sound at about
    // 261.6 Hz. A wrong root would show up here as a wrong pitch.
    EXPECT_NEAR (playedHz (preset, 60), hz (60), 0.5);

    // A root stored in the file wins over what the detector hears.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::acidRootSet, "1");
    metadata.set (juce::WavAudioFormat::acidRootNote, "50");
    // The audio is the same tone of note 57 as before, so a root of 50 can only come from the
    // metadata.
    const auto tagged = writeSine (import.folder / "Tagged.wav", hz (57), 44100.0, 0.6, metadata);
    ASSERT_TRUE (import.importer.importAudio (tagged));
    EXPECT_EQ (param (*import.receiver.preset().getRegion (0), Region::rootKey), 50);

    EXPECT_FALSE (import.importer.importAudio (import.folder / "absent.wav"));
    // Still 2 from the two good imports: a failed one does not call the receiver, so the sound it
    // already holds stays.
    EXPECT_EQ (import.receiver.calls, 2);
    EXPECT_FALSE (import.importer.getProblems().isEmpty());
}

TEST (AudioImport, FilesNamedByNoteMapTheKeyboardAndPlayTheirOwnSamples)
{
    Import import;
    const auto folder = import.folder / "Piano";

    for (const auto& [note, name] : { std::pair<int, const char*> { 48, "C3" }, { 50, "D3" }, { 52, "E3" } })
        writeSine (folder.getChildFile ("Piano " + juce::String (name) + ".wav"), hz (note));

    ASSERT_TRUE (import.importer.importAudios ({ folder }));
    ASSERT_EQ (import.receiver.calls, 1);
    // The file reported for a folder import lies directly inside that folder.
    EXPECT_TRUE (import.receiver.file.getParentDirectory() == folder);

    auto& preset = import.receiver.preset();
    EXPECT_EQ (preset.getName(), "Piano");
    EXPECT_EQ (import.receiver.sound->getNumSamples(), 3);
    ASSERT_EQ (preset.getNumRegions(), 3);

    // Free keys between two roots are split at the midpoint, rounded down, which goes to the lower
    // root: (48 + 50) / 2 = 49 and (50 + 52) / 2 = 51. The outer regions reach to 0 and 127.
    const std::pair<int, std::pair<int, int>> expected[] = { { 48, { 0, 49 } }, { 50, { 50, 51 } }, { 52, { 52, 127 } } };

    for (const auto& [root, range] : expected)
    {
        const auto* region = regionOnRoot (preset, root);
        ASSERT_NE (region, nullptr) << root;
        EXPECT_EQ (param (*region, Region::keyLow), range.first) << root;
        EXPECT_EQ (param (*region, Region::keyHigh), range.second) << root;
        EXPECT_EQ (param (*region, Region::velocityLow), 0);
        EXPECT_EQ (param (*region, Region::velocityHigh), 127);
    }

    // Each key plays the nearest sample, transposed to the key.
    for (int note : { 30, 48, 49, 50, 51, 52, 72 })
        EXPECT_NEAR (tone::semitones (playedHz (preset, note), hz (note)), 0.0, 0.05) << note;
}

TEST (AudioImport, LayersNamedAlikeAgreeOnARootAndShareTheVelocityRange)
{
    Import import;

    // The detector hears the third layer a semitone higher; two of three outvote it.
    const juce::File kicks[] = { writeSine (import.folder / "Kick-1.wav", hz (57)),
                                 writeSine (import.folder / "Kick-2.wav", hz (57)),
                                 writeSine (import.folder / "Kick-3.wav", hz (58)) };

    // The files are given out of order on purpose. The preset takes its name from the first one
    // given, while the layers below follow the index in the names.
    ASSERT_TRUE (import.importer.importAudios ({ kicks[2], kicks[0], kicks[1] }));
    auto& preset = import.receiver.preset();
    EXPECT_EQ (preset.getName(), "Kick-3");
    ASSERT_EQ (preset.getNumRegions(), 3);

    for (auto* region : preset.getRegions())
    {
        // Kick-3 gets 57 as well, although its tone is 58. With a root of its own it would be a
        // separate key zone instead of the third velocity layer.
        EXPECT_EQ (param (*region, Region::rootKey), 57);
        EXPECT_EQ (param (*region, Region::keyLow), 0);
        EXPECT_EQ (param (*region, Region::keyHigh), 127);
    }

    // Three layers share 128 velocities in steps of 43: they start at 0, 43 and 86, and the last
    // one is left with 42 values.
    expectVelocities (regionOfFile (preset, kicks[0]), 0, 42);
    expectVelocities (regionOfFile (preset, kicks[1]), 43, 85);
    expectVelocities (regionOfFile (preset, kicks[2]), 86, 127);

    // Soft notes play the first layer, hard ones the third at its own pitch.
    EXPECT_NEAR (playedHz (preset, 57, 0.2f), hz (57), 0.5);
    // Full velocity falls in 86 to 127, the layer of Kick-3. Its root was corrected to 57, so key
    // 57 plays it without transposing and its recorded pitch of 58 is heard.
    EXPECT_NEAR (playedHz (preset, 57, 1.0f), hz (58), 0.5);

    // Without a 70 % majority nothing is corrected.
    Import other;
    writeSine (other.folder / "Tom-1.wav", hz (57));
    writeSine (other.folder / "Tom-2.wav", hz (59));
    writeSine (other.folder / "Tom-3.wav", hz (62));
    ASSERT_TRUE (other.importer.importAudios ({ other.folder.get() }));
    auto& toms = other.receiver.preset();
    ASSERT_EQ (toms.getNumRegions(), 3);

    // Each file keeps the root detected for it. Alone on that root, it has no other layer to share
    // velocities with and covers 0 to 127.
    for (int root : { 57, 59, 62 })
    {
        const auto* region = regionOnRoot (toms, root);
        ASSERT_NE (region, nullptr) << root;
        expectVelocities (region, 0, 127);
    }
}

TEST (AudioImport, NumberedFoldersAreVelocityLayersInNumericOrder)
{
    Import import;
    const auto root = import.folder / "Bass";
    // Sorted as text, "10" would come before "2", so these names tell numeric order from text
    // order. The tones differ from A2 in two of the folders.
    const std::pair<const char*, int> layers[] = { { "10", 47 }, { "1", 45 }, { "2", 46 } };

    for (const auto& [folderName, note] : layers)
        writeSine (root.getChildFile (folderName).getChildFile ("Bass A2.wav"), hz (note));

    ASSERT_TRUE (import.importer.importAudios ({ root }));
    auto& preset = import.receiver.preset();
    ASSERT_EQ (preset.getNumRegions(), 3);

    // A2 is 12 * (2 + 1) + 9 = 45. The note in the name decides, even for the tones of 46 and 47
    // that the detector would hear differently.
    for (auto* region : preset.getRegions())
        EXPECT_EQ (param (*region, Region::rootKey), 45);

    expectVelocities (regionOfFile (preset, root.getChildFile ("1/Bass A2.wav")), 0, 42);
    expectVelocities (regionOfFile (preset, root.getChildFile ("2/Bass A2.wav")), 43, 85);
    expectVelocities (regionOfFile (preset, root.getChildFile ("10/Bass A2.wav")), 86, 127);
}

TEST (AudioImport, LayersBeyondTheVelocityRangeAreLeftOutAndReported)
{
    Import import;

    // 0.02 s is only 882 frames each, which keeps seventy files cheap. No pitch has to be detected
    // from so little audio, since the names carry the note C4 = 60.
    for (int i = 1; i <= 70; ++i)
        writeSine (import.folder / ("Pad C4-" + juce::String (i) + ".wav"), hz (60), 44100.0, 0.02);

    ASSERT_TRUE (import.importer.importAudios ({ import.folder.get() }));
    auto& preset = import.receiver.preset();
    // Each layer gets at least two velocities, so 128 / 2 = 64 fit on one key and 70 - 64 = 6 are
    // left out.
    ASSERT_EQ (preset.getNumRegions(), 64);

    // The lowest indexes are the ones kept: "Pad C4-1" gets 0 to 1 and "Pad C4-64" gets 126 to
    // 127.
    for (int k = 0; k < 64; ++k)
        expectVelocities (regionOfFile (preset, import.folder / ("Pad C4-" + juce::String (k + 1) + ".wav")), 2 * k, 2 * k + 1);

    // The samples of the dropped layers are not kept in the sound either, so they take no space in
    // a saved instrument.
    EXPECT_EQ (import.receiver.sound->getNumSamples(), 64);
    EXPECT_TRUE (import.importer.getProblems().joinIntoString ("\n").contains ("6 velocity layers of key 60"));
}

TEST (AudioImport, OneUnreadableFileFailsTheWholeImport)
{
    Import import;
    const auto good = writeSine (import.folder / "Good C3.wav", hz (48));
    // The extension is accepted, so the file is picked up and fails only when it is opened. 23 is
    // the text's length without its terminating zero.
    writeBytes (import.folder / "Broken C4.wav", juce::MemoryBlock ("this is no audio at all", 23));

    EXPECT_FALSE (import.importer.importAudios ({ import.folder.get() }));
    EXPECT_EQ (import.receiver.calls, 0);
    EXPECT_TRUE (import.importer.getProblems().joinIntoString ("\n").contains ("Broken C4.wav"));

    // An SFZ file has no audio reader either.
    const auto sfz = import.folder / "kit.sfz";
    sfz.replaceWithText ("<region> sample=Good C3.wav");
    // The extension .sfz passes isValidFileExtension, yet importAudios opens its files as audio
    // and so refuses the list, including the good file in it.
    EXPECT_FALSE (import.importer.importAudios ({ good, sfz }));

    // Nothing to import at all.
    EXPECT_FALSE (import.importer.importAudios ({ import.folder / "absent", import.folder / "absent.wav" }));
    EXPECT_EQ (import.receiver.calls, 0);

    // The same file twice is one sample played by two regions.
    ASSERT_TRUE (import.importer.importAudios ({ good, good }));
    EXPECT_EQ (import.receiver.sound->getNumSamples(), 1);
    ASSERT_EQ (import.receiver.preset().getNumRegions(), 2);
    // Both regions point to the same Sample object, the one the sound owns, and not to a second
    // copy of the audio.
    EXPECT_EQ (import.receiver.preset().getRegion (1)->getSample(), import.receiver.sound->getSampleAt (0));
}

// A folder the person imports holding a take whose name is not UTF-8 (a Latin-1 disk): the
// instrument would not be the folder they chose, so the import fails with the sentence that
// names the take, as it does for a file that cannot be read. Other files and unreadable names
// of other kinds do not matter; the take stays as it is.
TEST (AudioImport, ATakeWhoseNameIsNotUtf8FailsTheImportWithTheReason)
{
    Import import;
    writeSine (import.folder / "Good C3.wav", hz (48));
    // The byte e9 followed by "t" is not valid UTF-8, but a .txt file is no audio, so the import
    // below still has to succeed.
    ASSERT_TRUE (kvtest::writeRawNamed (import.folder.get(), "notes \xe9t\xe9.txt", "x"));

    ASSERT_TRUE (import.importer.importAudios ({ import.folder.get() }));
    EXPECT_EQ (import.receiver.calls, 1);

    ASSERT_TRUE (kvtest::writeRawNamed (import.folder.get(), kvtest::latin1TakeName()));
    EXPECT_FALSE (import.importer.importAudios ({ import.folder.get() }));
    // The count stays at 1, so the sound from the first import is still the current one after the
    // failure.
    EXPECT_EQ (import.receiver.calls, 1);

    // U+FFFD stands in the message for each byte that could not be decoded, which keeps the rest
    // of the name readable. The raw name holds three such bytes.
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    EXPECT_EQ (import.importer.getFailureReason(),
               import.folder.get().getFullPathName() + "/" + replacement + "lbum de l'" + replacement + "t" + replacement
                   + " - take one.wav has a name this program cannot read");
    EXPECT_TRUE (kvtest::rawNamedExists (import.folder.get(), kvtest::latin1TakeName()));
}

} // namespace AudioImporterTestFile
