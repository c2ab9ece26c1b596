// What one instrument may hold, from the save's and the open's side: a save refuses, before it
// writes anything, an instrument the open would refuse (too much audio, audio an instrument file
// cannot store, a file larger than the open reads), and the file bound holds the largest audio
// the limit allows even when it does not compress.

#include "plugin/virorov/model/InstrumentBudget.h"
#include "support/plugin/SamplerFixture.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InstrumentBudgetTestFile
{

using namespace sampler;
using KVVirorov::InstrumentBudget;

namespace
{
    /** A sound of the given limits whose samples (frames, channels) play in one preset. */
    std::unique_ptr<Sound> soundOf (InstrumentBudget::Limits limits, std::initializer_list<std::pair<int, int>> samples,
                                    double rate = 44100.0)
    {
        auto sound = std::make_unique<Sound> (limits);
        auto& preset = addPreset (*sound, "Lead", nullptr);
        int key = 48;

        for (const auto& [frames, channels] : samples)
        {
            const auto* sample = addSine (*sound, "/imports/part " + juce::String (key) + ".wav", 441.0, rate, frames, channels);
            preset.addRegion (regionFor (sample, key, key, key));
            ++key;
        }

        sound->setActivePreset (0);
        return sound;
    }

    /** Audio that does not compress: white noise at full scale. */
    juce::AudioBuffer<float> noise (int channels, int frames)
    {
        juce::Random random (42);
        juce::AudioBuffer<float> audio (channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return audio;
    }

    /** Saving refused: the reason names what, and the earlier file and presets stay. */
    void expectRefusedLeavingTheEarlierFile (Sound& sound, const kvtest::TempFolder& folder, const juce::String& reason)
    {
        const auto file = folder / "Kept.sound";
        ASSERT_TRUE (file.replaceWithText ("earlier"));

        EXPECT_FALSE (sound.saveToFile (file));
        EXPECT_TRUE (sound.getLastError().contains (reason)) << sound.getLastError();
        EXPECT_TRUE (sound.getLastError().contains ("Kept.sound")) << sound.getLastError();
        EXPECT_EQ (file.loadFileAsString(), "earlier");
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1) << "no preset or temporary file";
    }
}

TEST (InstrumentBudget, ASaveRefusesAnInstrumentBeyondItsLimitsBeforeWritingAnything)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    const auto limits = InstrumentBudget::Limits::forValues (8000);

    // Built past the importers: 8001 values.
    auto over = soundOf (limits, { { 3000, 1 }, { 2500, 2 }, { 1, 1 } });
    expectRefusedLeavingTheEarlierFile (*over, folder, "one instrument may hold");

    // At the limit it is written, and opens again with the same limits.
    auto at = soundOf (limits, { { 3000, 1 }, { 2500, 2 } });
    const auto file = folder / "At.sound";
    ASSERT_TRUE (at->saveToFile (file)) << at->getLastError();
    juce::String error;
    ASSERT_NE (Sound::loadFromFile (file, error, limits), nullptr) << error;

    // The open applies the same rule: one value less and the file is refused.
    EXPECT_EQ (Sound::loadFromFile (file, error, InstrumentBudget::Limits::forValues (7999)), nullptr);
    EXPECT_TRUE (error.contains ("may still hold")) << error;
}

TEST (InstrumentBudget, ASaveRefusesAudioAnInstrumentFileCannotStore)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;

    // FLAC, which the instrument file keeps the audio in, takes at most eight channels.
    auto nineChannels = soundOf (InstrumentBudget::Limits::standard(), { { 100, 9 } });
    expectRefusedLeavingTheEarlierFile (*nineChannels, folder, "cannot store audio of 9 channels");

    EXPECT_TRUE (InstrumentBudget::checkStorable (44100.0, 8).wasOk());
    EXPECT_TRUE (InstrumentBudget::checkStorable (0.0, 2).failed());
}

TEST (InstrumentBudget, ASaveRefusesAFileLargerThanTheOpenReads)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;

    auto limits = InstrumentBudget::Limits::forValues (1 << 20);
    limits.maxFileBytes = 20000;

    auto sound = soundOf (limits, { { 100, 1 } });
    sound->getSampleAt (0)->setData (noise (2, 10000));
    expectRefusedLeavingTheEarlierFile (*sound, folder, "an instrument file may take");
}

TEST (InstrumentBudget, TheFileBoundHoldsTheLargestAudioEvenWhenItDoesNotCompress)
{
    // What the bound allows each further value of audio, against what a file really spends on
    // 24-bit noise (the encoder falls back to the plain values), in one channel and in eight.
    constexpr juce::int64 values = 80000;
    const auto allowedPerValue = (double) (InstrumentBudget::Limits::forValues (2 * values).maxFileBytes
                                           - InstrumentBudget::Limits::forValues (values).maxFileBytes) / (double) values;

    for (const int channels : { 1, 8 })
    {
        Sample sample;
        sample.setSampleRate (44100.0);
        sample.setBitsPerSample (24);
        sample.setData (noise (channels, (int) values / channels));
        juce::XmlElement element ("sample");
        sample.writeToXml (&element);

        const auto spentPerValue = (double) element.getStringAttribute ("waveData").getNumBytesAsUTF8() / (double) values;
        EXPECT_GT (spentPerValue, 3.9) << "the noise did compress: it tells nothing";
        EXPECT_LE (spentPerValue, allowedPerValue) << channels << " channels";
    }
}

TEST (InstrumentBudget, CountsEachSampleOnceAndNothingOnARefusal)
{
    InstrumentBudget budget (InstrumentBudget::Limits::forValues (1000));

    EXPECT_TRUE (budget.take ("a.wav", 300, 2, 48000.0).wasOk());
    EXPECT_TRUE (budget.take ("a.wav", 300, 2, 48000.0).wasOk());
    EXPECT_EQ (budget.getValuesLeft(), 400);

    const auto refused = budget.take ("b.wav", 401, 1, 48000.0);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("1001 values")) << refused.getErrorMessage();
    EXPECT_EQ (budget.getValuesLeft(), 400);

    EXPECT_TRUE (budget.take ("b.wav", 400, 1, 48000.0).wasOk());
    EXPECT_EQ (budget.getValuesLeft(), 0);
}

} // namespace InstrumentBudgetTestFile
