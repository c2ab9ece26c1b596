#include "plugin/virorov/analysis/NoteDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NoteDetectorTestFile
{

namespace
{
    const std::vector<int> melody { 60, 64, 67, 72, 55 };
    constexpr double firstStart = 0.2, noteStep = 0.5, noteLength = 0.4;

    juce::AudioBuffer<float> melodyAudio (double rate)
    {
        auto audio = kvtest::silence (1, rate, 3.0);
        for (size_t i = 0; i < melody.size(); ++i)
            kvtest::addTone (audio, rate, firstStart + noteStep * (double) i, noteLength, kvtest::midiToHz (melody[i]));
        return audio;
    }

    // The detected notes: silence before the first note is reported as note 0, and the last
    // note may be repeated up to the end of the file.
    // secondsPerUnit and pitchDrop describe a buffer analysed as if it ran at another rate.
    void expectMelody (const std::vector<NoteDetector::NoteInfo>& notes, double secondsPerUnit, int pitchDrop = 0)
    {
        std::vector<NoteDetector::NoteInfo> played;
        for (const auto& n : notes)
            if (n.midiNote != 0 && (played.empty() || played.back().startTime != n.startTime))
                played.push_back (n);

        ASSERT_EQ (played.size(), melody.size());

        for (size_t i = 0; i < melody.size(); ++i)
        {
            if (pitchDrop == 0)
                EXPECT_EQ (played[i].midiNote, melody[i]) << "note " << i;
            else
                EXPECT_TRUE (played[i].midiNote < melody[i] && played[i].midiNote >= melody[i] - pitchDrop) << "note " << i;
            EXPECT_NEAR (played[i].startTime * secondsPerUnit, firstStart + noteStep * (double) i, 0.015) << "note " << i;
            EXPECT_GT (played[i].endTime, played[i].startTime) << "note " << i;
            if (i + 1 < melody.size())
                EXPECT_LE (played[i].endTime, played[i + 1].startTime + 1.0e-9) << "note " << i;
        }

        EXPECT_NEAR (notes.back().endTime * secondsPerUnit, 3.0, 256.0 / 44100.0);
    }
}

TEST (NoteDetector, FindsTheNotesOfAMelodyInAFile)
{
    kvtest::TempFolder folder;

    for (double rate : { 44100.0, 48000.0 })
    {
        const auto file = folder / "melody.wav";
        ASSERT_TRUE (kvtest::writeWav (file, melodyAudio (rate), rate));

        NoteDetector detector;
        ASSERT_TRUE (detector.detectNotes (file));
        SCOPED_TRACE (rate);
        expectMelody (detector.notes, 1.0);
    }
}

TEST (NoteDetector, AFileWithoutNotesGivesOneEntrySpanningItInWholeHops)
{
    kvtest::TempFolder folder;
    const double rate = 44100.0;
    const int frames = 44100; // 172.27 hops: read in 173
    auto audio = kvtest::silence (1, rate, 1.0);
    ASSERT_EQ (audio.getNumSamples(), frames);
    ASSERT_TRUE (kvtest::writeWav (folder / "silence.wav", audio, rate));

    NoteDetector detector;
    ASSERT_TRUE (detector.detectNotes (folder / "silence.wav"));
    ASSERT_EQ (detector.notes.size(), 1u);
    EXPECT_EQ (detector.notes[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ (detector.notes[0].endTime, 173 * 256 / rate);
    EXPECT_EQ (detector.notes[0].midiNote, 0);
}

TEST (NoteDetector, ABufferAtAnotherRateKeepsItsTimesWhenTheRateIsGiven)
{
    const double rate = 48000.0;
    const auto audio = melodyAudio (rate);

    NoteDetector detector;
    ASSERT_TRUE (detector.detectNotes (audio, rate));
    {
        SCOPED_TRACE ("real rate");
        expectMelody (detector.notes, 1.0);
    }

    // Labelled 44100 Hz, the times are the buffer's frames divided by 44100, and the notes
    // sound about a semitone and a half low.
    NoteDetector labelled;
    ASSERT_TRUE (labelled.detectNotes (audio));
    SCOPED_TRACE ("labelled 44100 Hz");
    expectMelody (labelled.notes, 44100.0 / rate, 2);
}

TEST (NoteDetector, AMissingFileFailsAndKeepsTheLastResult)
{
    kvtest::TempFolder folder;
    NoteDetector detector;
    detector.notes = { { 0.1, 0.2, 61 } };

    EXPECT_FALSE (detector.detectNotes (folder / "absent.wav"));
    ASSERT_EQ (detector.notes.size(), 1u);
    EXPECT_EQ (detector.notes[0].midiNote, 61);

    EXPECT_EQ (detector.getProcessName(), "Note Detector");
    EXPECT_TRUE (detector.isInstalled());
}

} // namespace NoteDetectorTestFile
