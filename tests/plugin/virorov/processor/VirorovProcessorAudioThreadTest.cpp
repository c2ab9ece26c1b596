// What the sampler processor's audio thread may not do: wait for a lock to read the active
// preset (the host's parameter calls come on that thread too), or touch the voices and the
// effect chain while the processor is suspended.

#include <gtest/gtest.h>

#include "support/plugin/ProcessorFixture.h"
#include "support/plugin/SharedPointerLockCounter.h"
#include "plugin/host/FXTree.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorAudioThreadTestFile
{

using namespace proc;

namespace
{
    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    }
}

TEST (VirorovProcessorAudioThread, ReadingTheActivePresetTakesNoLock)
{
    LoadedProcessor loaded ({ "A", "B" }, "Two");
    auto& processor = loaded.processor;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    auto* cutoff = processor.getParameters()[0];

    size_t locks = 0;
    float loudest = 0.0f;

    // On a thread of its own, as an audio thread: a block with a note, and the host's
    // parameter calls that may come on the audio thread.
    std::thread audio ([&]
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0);
        const kvtest::SharedPointerLockCounter counter;

        for (int i = 0; i < 8; ++i)
        {
            processor.processBlock (buffer, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
            midi.clear();
        }

        cutoff->setValue (0.3f);
        cutoff->getValue();
        locks = counter.count();
    });
    audio.join();

    ASSERT_GT (kvtest::SharedPointerLockCounter::poolSize(), 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_GT (loudest, 0.01f);
    EXPECT_NEAR (cutoff->getValue(), 0.3f, 1.0e-6f);

    // The replaced presets still go, on the message thread, once no block reads them.
    std::weak_ptr<Preset> first = processor.getActivePreset();
    ASSERT_TRUE (processor.setActivePreset (1));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return first.expired(); }));
}

TEST (VirorovProcessorAudioThread, PresetsSwappedUnderARunningAudioThreadAreNeverReadAfterRelease)
{
    LoadedProcessor loaded ({ "A", "B" }, "Two");
    auto& processor = loaded.processor;

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    auto* cutoff = processor.getParameters()[0];

    // The host's parameter calls from an audio thread, read back while presets come and go
    // (a released preset read here shows as a crash or a sanitizer report).
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            cutoff->setValue (0.5f);
            reads += cutoff->getValue() >= 0.0f ? 1 : 0;
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        processor.setActivePreset (i % 2);
        kvtest::pumpFor (5);
    }

    stop = true;
    audio.join();
    EXPECT_GT (reads.load(), 0);
}

TEST (VirorovProcessorAudioThread, ASuspendedProcessorGivesSilenceAndLeavesVoicesAndChainAlone)
{
    LoadedProcessor loaded;
    auto& processor = loaded.processor;

    // The reverb rings on after the note: a chain that runs keeps sounding.
    auto reverbSlot = processor.getFxChainTree().getChild (1);
    FX::setBypassed (reverbSlot, false);
    settle (processor);

    juce::MidiBuffer note;
    sampler::noteOn (note, 0, 69);
    sampler::noteOff (note, (int) (0.3 * rate), 69);
    const auto played = render (processor, (int) (0.4 * rate), note);
    ASSERT_GT (played.getMagnitude (0, (int) (0.35 * rate), (int) (0.05 * rate)), 1.0e-3f);
    ASSERT_FALSE (processor.getKeyboardState().isNoteOn (1, 60));

    processor.suspendProcessing (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 4; ++i)
    {
        fill (buffer, 0.5f);      // what a host may leave in its buffer
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

        processor.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "block " << i;
        EXPECT_TRUE (midi.isEmpty()) << "block " << i;
    }

    // The note sent while suspended reached nothing.
    EXPECT_FALSE (processor.getKeyboardState().isNoteOn (1, 60));

    processor.suspendProcessing (false);
    const auto after = render (processor, (int) (0.3 * rate), note);
    EXPECT_GT (after.getMagnitude (0, (int) (0.05 * rate), (int) (0.2 * rate)), 0.01f);
}

} // namespace VirorovProcessorAudioThreadTestFile
