// What one instrument may hold, from the importers' side: audio files and SFZ instruments just
// under the limit import, save and open again with the same limits; just over it they are
// refused with the reason, before the current sound changes. The limits here are small so that
// the files stay small; the last test shows that import, save and open keep the same real ones.

#include "plugin/virorov/model/InstrumentBudget.h"
#include "support/plugin/ImportFixture.h"

#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ImportWithinInstrumentLimitsTestFile
{

using namespace importing;
using KVVirorov::InstrumentBudget;

namespace
{
    constexpr juce::int64 limitValues = 8000;

    InstrumentBudget::Limits smallLimits()
    {
        return InstrumentBudget::Limits::forValues (limitValues);
    }

    /** One audio file of the instrument. */
    struct Part
    {
        int frames;
        int channels;
        double rate = 44100.0;
    };

    enum class Via { audioFiles, sfz };

    struct Case
    {
        const char* name;
        Via via;
        std::vector<Part> parts;
        /** In the SFZ file, a second region plays the first part's sample. */
        bool firstPlayedTwice = false;
        /** Empty: it fits. Otherwise what the refusal says. */
        const char* refusal = "";
    };

    std::ostream& operator<< (std::ostream& out, const Case& c) { return out << c.name; }

    juce::int64 valuesOf (const Sound& sound)
    {
        juce::int64 values = 0;

        for (int i = 0; i < sound.getNumSamples(); ++i)
            values += (juce::int64) sound.getSampleAt (i)->getNumFrames() * sound.getSampleAt (i)->getData().getNumChannels();

        return values;
    }

    /** The files of a case in a folder of their own: "Part C3.wav", "Part D3.wav", ... and,
        for an SFZ case, "Parts.sfz" naming them. */
    std::vector<juce::File> writeParts (const juce::File& folder, const Case& c)
    {
        static const char* const notes[] = { "C3", "D3", "E3", "F3", "G3", "A3" };
        std::vector<juce::File> files;
        juce::String sfz;

        for (size_t i = 0; i < c.parts.size(); ++i)
        {
            const auto& part = c.parts[i];
            const auto file = folder.getChildFile ("Part " + juce::String (notes[i]) + ".wav");
            EXPECT_TRUE (kvtest::writeWav (file, tone::sine (441.0, part.rate, part.frames, part.channels), part.rate));
            files.push_back (file);
            sfz << "<region> sample=" << file.getFileName() << " key=" << (48 + 2 * (int) i) << "\n";
        }

        if (c.firstPlayedTwice)
            sfz << "<region> sample=" << files.front().getFileName() << " key=70\n";

        if (c.via == Via::sfz)
        {
            const auto sfzFile = folder.getChildFile ("Parts.sfz");
            EXPECT_TRUE (sfzFile.replaceWithText (sfz));
            return { sfzFile };
        }

        return files;
    }

    class ImportWithinInstrumentLimits : public ::testing::TestWithParam<Case> {};
}

TEST_P (ImportWithinInstrumentLimits, ImportsWhatSavesAndOpensAndRefusesTheRestWithTheReason)
{
    const auto& c = GetParam();
    DefaultGraph graph;
    kvtest::TempFolder folder;
    const auto parts = folder / "Parts";
    ASSERT_TRUE (parts.createDirectory());
    const auto given = writeParts (parts, c);

    Receiver receiver;
    AudioImporter importer (receiver.callback(), smallLimits());
    const auto imported = c.via == Via::sfz ? importer.importSfz (given.front()) : importer.importAudios (given);

    if (juce::String (c.refusal).isNotEmpty())
    {
        EXPECT_FALSE (imported);
        EXPECT_EQ (receiver.calls, 0) << "a refused import leaves the current sound";
        EXPECT_TRUE (importer.getFailureReason().contains (c.refusal)) << importer.getFailureReason();
        EXPECT_TRUE (importer.getFailureReason().contains ("Part ")) << "names the file that does not fit: "
                                                                     << importer.getFailureReason();
        return;
    }

    ASSERT_TRUE (imported) << importer.getFailureReason() << "\n" << importer.getProblems().joinIntoString ("\n");
    ASSERT_NE (receiver.sound, nullptr);
    EXPECT_TRUE (importer.getFailureReason().isEmpty());
    const auto values = valuesOf (*receiver.sound);
    EXPECT_LE (values, limitValues);

    // The next session: saved, then opened with the same limits.
    const auto saved = folder / "Saved/Saved.sound";
    ASSERT_TRUE (saved.getParentDirectory().createDirectory());
    ASSERT_TRUE (receiver.sound->saveToFile (saved)) << receiver.sound->getLastError();

    juce::String error;
    const auto reopened = Sound::loadFromFile (saved, error, smallLimits());
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_EQ (reopened->getNumSamples(), receiver.sound->getNumSamples());
    EXPECT_EQ (valuesOf (*reopened), values);
    EXPECT_EQ (reopened->getPreset (0)->getNumRegions(), receiver.preset().getNumRegions());
}

INSTANTIATE_TEST_SUITE_P (
    InstrumentLimits, ImportWithinInstrumentLimits,
    ::testing::Values (
        // Audio files: the values of all of them together count (frames times channels).
        Case { "AudioJustUnder", Via::audioFiles, { { 3000, 1 }, { 4999, 1 } } },
        Case { "AudioAtTheLimit", Via::audioFiles, { { 3000, 1 }, { 5000, 1 } } },
        Case { "AudioStereoAtTheLimit", Via::audioFiles, { { 2000, 2 }, { 2000, 2 } } },
        Case { "AudioJustOver", Via::audioFiles, { { 3000, 1 }, { 5001, 1 } }, false, "one instrument may hold" },
        Case { "AudioEachUnderButTogetherOver", Via::audioFiles, { { 2000, 2 }, { 2032, 2 } }, false, "8064 values" },
        Case { "AudioOneFileOver", Via::audioFiles, { { 4032, 2 } }, false, "one instrument may hold" },
        // SFZ: the samples it names, each once however many regions play it.
        Case { "SfzJustUnder", Via::sfz, { { 3000, 1 }, { 4999, 1 } } },
        Case { "SfzSharedSampleCountsOnce", Via::sfz, { { 4000, 1 }, { 4000, 1 } }, true },
        Case { "SfzJustOver", Via::sfz, { { 3000, 1 }, { 5001, 1 } }, false, "one instrument may hold" },
        Case { "SfzEachUnderButTogetherOver", Via::sfz, { { 2000, 2 }, { 2032, 2 } }, false, "8064 values" },
        // Audio an instrument file cannot store (its samples are kept as FLAC) would not open
        // again either.
        Case { "AudioOfNineChannels", Via::audioFiles, { { 100, 9 } }, false, "cannot store audio of 9 channels" },
        Case { "SfzSampleOfNineChannels", Via::sfz, { { 100, 1 }, { 100, 9 } }, false, "cannot store audio of 9 channels" }),
    [] (const ::testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });

TEST (InstrumentLimits, ImportSaveAndOpenKeepTheSameRealLimits)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    const auto wav = writeSine (folder / "One C3.wav", 441.0, 44100.0, 0.05);
    const auto sfz = folder / "One.sfz";
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=One C3.wav"));

    const auto standard = InstrumentBudget::Limits::standard();
    EXPECT_EQ (standard.maxValues, InstrumentBudget::standardMaxValues);

    Receiver receiver;
    AudioImporter importer (receiver.callback());
    EXPECT_EQ (importer.getLimits().maxValues, standard.maxValues);
    EXPECT_EQ (importer.getLimits().maxFileBytes, standard.maxFileBytes);

    // No single file may hold more than the whole instrument.
    EXPECT_LE (SampleFileReader::maxSampleValues, standard.maxValues);

    // What each importer makes keeps them, and its save applies them.
    for (const bool viaSfz : { false, true })
    {
        ASSERT_TRUE (viaSfz ? importer.importSfz (sfz) : importer.importAudio (wav)) << importer.getFailureReason();
        EXPECT_EQ (receiver.sound->getLimits().maxValues, standard.maxValues);
        EXPECT_EQ (receiver.sound->getLimits().maxFileBytes, standard.maxFileBytes);
    }

    // The open a person's next session makes applies the same.
    const auto saved = folder / "Saved.sound";
    ASSERT_TRUE (receiver.sound->saveToFile (saved)) << receiver.sound->getLastError();
    const auto reopened = Sound::loadFromFile (saved);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getLimits().maxValues, standard.maxValues);
    EXPECT_EQ (reopened->getLimits().maxFileBytes, standard.maxFileBytes);
}

} // namespace ImportWithinInstrumentLimitsTestFile
