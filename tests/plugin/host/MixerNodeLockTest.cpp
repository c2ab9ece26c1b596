// A slot node on the audio thread while the message thread holds the hosted plug-in's
// callback lock (its state being saved or loaded): the block must not wait for the lock.

#include "plugin/host/MixerNodeProcessor.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MixerNodeLockTestFile
{

namespace
{
    /** Holds a lock on a thread of its own for a while, as a long state load does. */
    class LockHolder
    {
    public:
        LockHolder (const juce::CriticalSection& lock, std::chrono::milliseconds duration)
            : thread ([this, &lock, duration]
                      {
                          const juce::ScopedLock sl (lock);
                          held = true;
                          std::this_thread::sleep_for (duration);
                      })
        {
            while (! held.load())
                std::this_thread::yield();
        }

        ~LockHolder() { thread.join(); }

    private:
        std::atomic<bool> held { false };
        std::thread thread;
    };

    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    }

    using BlockCall = void (*) (MixerNodeProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&);

    struct Case
    {
        const char* what;
        BlockCall call;
        float gainWhenFree;
    };
}

class MixerNodeBusyPlugin : public testing::TestWithParam<Case> {};

TEST_P (MixerNodeBusyPlugin, TheBlockPassesThroughAtOnceWhileThePluginsLockIsHeld)
{
    const auto& c = GetParam();
    auto owned = std::make_unique<kvtest::TestEffect> (2, 3.0f);
    auto* effect = owned.get();
    MixerNodeProcessor wrapper (std::move (owned), false);
    wrapper.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    {
        LockHolder holder (effect->getCallbackLock(), std::chrono::seconds (2));

        fill (buffer, 0.5f);
        const auto start = std::chrono::steady_clock::now();
        c.call (wrapper, buffer, midi);
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_LT (took, std::chrono::milliseconds (200)) << c.what;
        EXPECT_EQ (effect->blocksProcessed, 0) << c.what;
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f) << c.what;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 255), 0.5f) << c.what;
    }

    // Once the lock is free again the plug-in has the block.
    fill (buffer, 0.5f);
    c.call (wrapper, buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f * c.gainWhenFree) << c.what;
}

INSTANTIATE_TEST_SUITE_P (MixerNodeProcessor, MixerNodeBusyPlugin,
    testing::Values (Case { "processBlock",
                            [] (MixerNodeProcessor& w, juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { w.processBlock (b, m); },
                            3.0f },
                     Case { "processBlockBypassed",
                            [] (MixerNodeProcessor& w, juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { w.processBlockBypassed (b, m); },
                            1.0f }),
    [] (const testing::TestParamInfo<Case>& info) { return std::string (info.param.what); });

} // namespace MixerNodeLockTestFile
