/*
 * Checks pitch detection in two layers. Whole-file tests build audio in memory, write it as a WAV
 * into a temporary folder and let the detector read it back, either analysing the sound or reading
 * a stored root note. The other tests call the static functions directly with hand-made frame
 * notes and metadata, so that ties, clamping and key order can be pinned without audio.
 * Throughout, -1 means no answer, while 0 is a valid result.
 */
#include "plugin/virorov/analysis/PitchDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PitchDetectorTestFile
{

TEST (PitchDetector, FindsTheMidiPitchOfASteadyTone)
{
    kvtest::TempFolder folder;
    PitchDetector detector;

    for (double rate : { 44100.0, 48000.0 })
    {
        for (int note : { 57, 60, 69, 74, 81, 93 })
        {
            auto tone = kvtest::silence (1, rate, 1.0);
            kvtest::addTone (tone, rate, 0.0, 1.0, kvtest::midiToHz (note));
            // The name holds the note but not the rate, so the 48000 Hz round writes to the same
            // six paths again.
            const auto file = folder / ("tone" + juce::String (note) + ".wav");
            ASSERT_TRUE (kvtest::writeWav (file, tone, rate));

            EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (file), note) << note << " at " << rate << " Hz";
        }
    }
}

TEST (PitchDetector, AToneWithSilenceAroundItStillGivesItsPitch)
{
    kvtest::TempFolder folder;
    const double rate = 44100.0;
    auto audio = kvtest::silence (2, rate, 2.0);
    // The tone lasts from 0.3 to 1.7 s, leaving 0.3 s of silence at either end; 440 Hz is MIDI
    // note 69.
    kvtest::addTone (audio, rate, 0.3, 1.4, 440.0);
    ASSERT_TRUE (kvtest::writeWav (folder / "a.wav", audio, rate));

    EXPECT_EQ (PitchDetector().detectMidiPitchOfMonophonicSample (folder / "a.wav"), 69);
}

TEST (PitchDetector, AMissingOrUnreadableFileGivesMinusOne)
{
    kvtest::TempFolder folder;
    (folder / "text.wav").replaceWithText ("RIFF? no");
    PitchDetector detector;

    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (folder / "absent.wav"), -1);
    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (folder / "text.wav"), -1);
    EXPECT_EQ (detector.attemptToReadRootNoteFromMetadata (folder / "absent.wav"), -1);
    EXPECT_EQ (detector.attemptToReadRootNoteFromMetadata (folder / "text.wav"), -1);
}

TEST (PitchDetector, TheMostFrequentFrameNoteWins)
{
    struct Case { std::vector<int> frames; int expected; };
    // The tie rule would give 60 for { 60, 62 }, so lists this short follow a rule of their own.
    // In the last two rows the winners 140 and -5 are brought into 0 to 127, yet an empty list
    // still gives -1.
    const std::vector<Case> cases {
        { {}, -1 },
        { { 64 }, 64 },
        { { 60, 62 }, 62 },                  // one or two frames: the last
        { { 0, 69, 69, 0, 69 }, 69 },        // frames without pitch count like any other
        { { 72, 60, 72, 60 }, 60 },          // equal runs: the smallest value
        { { 65, 63, 64 }, 63 },              // no repeat: the smallest
        { { 0, 0, 0, 69, 69 }, 0 },
        { { 140, 140, 3 }, 127 },            // clamped
        { { -5, -5, 10 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PitchDetector::mostFrequentNote (c.frames), c.expected)
            << ::testing::PrintToString (c.frames);
}

TEST (PitchDetector, RootNoteFromMetadata)
{
    struct Case { std::vector<std::pair<const char*, const char*>> values; int expected; };
    // Text without digits reads as 0, so it counts as note 0; only an empty or absent value gives
    // -1. An empty first key also blocks the second: the 60 beside it is not used.
    const std::vector<Case> cases {
        { {}, -1 },
        { { { "acid root note", "60" } }, 60 },
        { { { "acid root note", "200" } }, 127 },
        { { { "acid root note", "not a number" } }, 0 },
        { { { "acid root note", "" } }, -1 },
        { { { "apple root note", "48" }, { "acid root note", "60" } }, 48 },  // AIFF's key first
        { { { "apple root note", "" }, { "acid root note", "60" } }, -1 },    // present but empty
        { { { "MidiUnityNote", "61" } }, -1 },
    };

    for (const auto& c : cases)
    {
        juce::StringPairArray metadata;
        for (const auto& [key, value] : c.values)
            metadata.set (key, value);

        EXPECT_EQ (PitchDetector::rootNoteFromMetadata (metadata), c.expected) << metadata.getDescription();
    }
}

TEST (PitchDetector, ReadsTheAcidRootNoteOfAWavFile)
{
    kvtest::TempFolder folder;
    const double rate = 44100.0;
    auto tone = kvtest::silence (1, rate, 0.2);
    // This tone sounds as note 69, which none of the stored values equals, so a match below must
    // come from the metadata.
    kvtest::addTone (tone, rate, 0.0, 0.2, 440.0);
    PitchDetector detector;

    struct Case { const char* stored; int expected; };
    for (const auto& c : { Case { "60", 60 }, Case { "200", 127 }, Case { "0", 0 } })
    {
        juce::StringPairArray metadata;
        // JUCE reports the acid root note on reading only when this flag was stored with it.
        metadata.set (juce::WavAudioFormat::acidRootSet, "1");
        metadata.set (juce::WavAudioFormat::acidRootNote, c.stored);
        const auto file = folder / (juce::String ("root") + c.stored + ".wav");
        ASSERT_TRUE (kvtest::writeWav (file, tone, rate, metadata));

        EXPECT_EQ (detector.attemptToReadRootNoteFromMetadata (file), c.expected) << c.stored;
    }

    // Without metadata the answer is -1, not 69: reading the root note does not fall back to
    // analysing the sound.
    ASSERT_TRUE (kvtest::writeWav (folder / "plain.wav", tone, rate));
    EXPECT_EQ (detector.attemptToReadRootNoteFromMetadata (folder / "plain.wav"), -1);

    EXPECT_EQ (detector.getProcessName(), "Pitch Detector");
    EXPECT_TRUE (detector.isInstalled());
}

} // namespace PitchDetectorTestFile
