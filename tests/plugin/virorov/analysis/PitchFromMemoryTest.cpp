#include "plugin/virorov/analysis/PitchDetector.h"
#include "support/KVTestUtils.h"
#include "support/plugin/DetectorAudio.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PitchFromMemoryTestFile
{

// The importer tracks the pitch of the sample it has just read, in memory: the roots must be
// the ones tracking the same audio in a file gives.
TEST (PitchFromMemory, ABufferGivesThePitchItsFileGives)
{
    kvtest::TempFolder folder;
    PitchDetector detector;

    for (int channels : { 1, 2 })
    {
        for (double rate : { 44100.0, 48000.0 })
        {
            for (int note : { 57, 69, 81 })
            {
                auto audio = kvtest::silence (channels, rate, 0.7);
                kvtest::addTone (audio, rate, 0.1, 0.5, kvtest::midiToHz (note));
                const auto file = folder / ("tone" + juce::String (note) + ".wav");
                ASSERT_TRUE (kvtest::writeWav (file, audio, rate));

                EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (audio, rate), note)
                    << note << " at " << rate << " Hz, " << channels << " channels";
                EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (audio, rate),
                           detector.detectMidiPitchOfMonophonicSample (file));
            }
        }
    }
}

TEST (PitchFromMemory, NoChannelsOrNoRateGivesMinusOne)
{
    PitchDetector detector;
    auto tone = kvtest::silence (1, 44100.0, 0.3);
    kvtest::addTone (tone, 44100.0, 0.0, 0.3, 440.0);

    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (juce::AudioBuffer<float>(), 44100.0), -1);
    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (tone, 0.0), -1);
    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (tone, -44100.0), -1);
    // An empty sample still makes one (silent) hop, as an empty file does.
    EXPECT_EQ (detector.detectMidiPitchOfMonophonicSample (juce::AudioBuffer<float> (1, 0), 44100.0), 0);
}

} // namespace PitchFromMemoryTestFile
