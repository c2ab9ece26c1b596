// The algorithmic reverb keeps a bounded, finite output whatever its parameters do between or
// during blocks, and a state load only moves the targets the reverb glides to: it never resets
// or resizes the lines the audio thread is using.
//
// Every test feeds each block fresh input. Processing one buffer in place again and again would
// close a loop around the effect (its output becomes its next input), and with a mix between
// 0 and 1 the dry and wet gains add up to more than one, so such a loop grows by itself without
// any fault in the reverb.

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/ReverbAudioProcessor.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ReverbStabilityTestFile
{

namespace
{
    constexpr int blockSize = 128;
    constexpr float inputLevel = 0.5f;

    /** Normalised values different from the defaults (the probe values of the other effect tests). */
    float probeValue (int index) { return 0.13f + 0.07f * (float) index; }

    juce::MemoryBlock probeState()
    {
        ReverbAudioProcessor source;

        for (int i = 0; i < ReverbAudioProcessor::numParams; ++i)
            source.setParameter (i, probeValue (i));

        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    /** How the parameters move: each new setting is either the two ends of the ranges or
        anywhere inside them, and is held for 1 up to maxHold blocks (the glides take about 50
        blocks of 128 samples to settle, so long holds let a setting take full effect and short
        ones keep every control moving). */
    struct JumpCase
    {
        double sampleRate;
        bool extremes;
        int maxHold;
    };

    void PrintTo (const JumpCase& c, std::ostream* os)
    {
        *os << c.sampleRate << " Hz, " << (c.extremes ? "range ends" : "random values") << ", held up to " << c.maxHold << " blocks";
    }

    void jumpParameters (ReverbAudioProcessor& effect, bool extremes, juce::Random& random)
    {
        for (int i = 0; i < ReverbAudioProcessor::numParams; ++i)
        {
            const float value = extremes ? (random.nextBool() ? 1.0f : 0.0f) : random.nextFloat();

            // Half through the host's parameters, half through the effect's own setter.
            if (random.nextBool())
                effect.getParameters()[i]->setValue (value);
            else
                effect.setParameter (i, value);
        }
    }
}

class ReverbParameterJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P (ReverbParameterJumps, OutputStaysFiniteAndBounded)
{
    const auto& c = GetParam();
    ReverbAudioProcessor effect;
    kvtest::prepareEffect (effect, c.sampleRate, blockSize);

    juce::Random random (23);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    int nextJump = 0;

    for (int block = 0; block < 4000; ++block)
    {
        if (block == nextJump)
        {
            jumpParameters (effect, c.extremes, random);
            nextJump = block + 1 + random.nextInt (c.maxHold);
        }

        auto buffer = kvtest::makeNoise (2, blockSize, 100 + block, inputLevel);
        effect.processBlock (buffer, midi);

        ASSERT_TRUE (kvtest::allFinite (buffer)) << "block " << block;
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, blockSize));
    }

    // The two inputs are summed into the reverb, so the output may exceed the input somewhat,
    // but a stable reverb stays within a small multiple of it.
    EXPECT_LT (loudest, 4.0f * inputLevel);
    EXPECT_GT (loudest, 0.1f * inputLevel);
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverbParameterJumps, ::testing::Values (
    JumpCase { 44100.0,  true,  1 },
    JumpCase { 48000.0,  true,  300 },
    JumpCase { 48000.0,  false, 300 },
    JumpCase { 96000.0,  true,  300 },
    JumpCase { 192000.0, false, 20 }));

TEST (ReverbStateLoad, HostChangesEndingOnTheSameValuesLeaveTheSoundUntouched)
{
    // Two reverbs on the same values and input; between blocks one of them goes through what a
    // host's message thread does (random values on every host parameter, a state load that puts
    // the values back, a state save). A load that reset, resized or re-primed anything the audio
    // thread uses would make the two part ways.
    const auto state = probeState();

    ReverbAudioProcessor quiet, busy;

    for (auto* effect : { &quiet, &busy })
    {
        effect->setStateInformation (state.getData(), (int) state.getSize());
        kvtest::prepareEffect (*effect, 48000.0, blockSize);
    }

    juce::Random random (5);
    juce::MidiBuffer midi;

    for (int block = 0; block < 400; ++block)
    {
        for (int i = 0; i < busy.getNumParameters(); ++i)
            busy.getParameters()[i]->setValue (random.nextFloat());

        busy.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        busy.getStateInformation (saved);
        ASSERT_TRUE (saved.matches (state.getData(), state.getSize())) << "block " << block;

        auto a = kvtest::makeNoise (2, blockSize, block, inputLevel);
        auto b = a;
        quiet.processBlock (a, midi);
        busy.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << " channel " << ch << " sample " << i;
    }
}

TEST (ReverbStateLoad, ConcurrentChangesAndLoadsKeepTheOutputBounded)
{
    // The audio thread processes fresh input while another thread sets random host values and
    // loads and saves states as fast as it can. The output must stay at a reverb's level, not
    // merely finite.
    ReverbAudioProcessor effect;
    kvtest::prepareEffect (effect, 48000.0, blockSize);
    const auto state = probeState();

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread other ([&]
    {
        juce::Random random (5);

        while (! stop.load())
        {
            for (int i = 0; i < effect.getNumParameters(); ++i)
                effect.getParameters()[i]->setValue (random.nextFloat());

            effect.setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            effect.getStateInformation (saved);
            rounds.fetch_add (1);
        }
    });

    const auto input = kvtest::makeNoise (2, blockSize, 11, inputLevel);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    bool finite = true;

    for (int block = 0; (block < 3000 || rounds.load() < 20) && block < 200000; ++block)
    {
        auto buffer = input;
        effect.processBlock (buffer, midi);

        finite = kvtest::allFinite (buffer);

        if (! finite)
            break;

        loudest = juce::jmax (loudest, buffer.getMagnitude (0, blockSize));
    }

    stop = true;
    other.join();

    EXPECT_TRUE (finite);
    EXPECT_LT (loudest, 4.0f * inputLevel);
    EXPECT_GE (rounds.load(), 20);
}

} // namespace ReverbStabilityTestFile
