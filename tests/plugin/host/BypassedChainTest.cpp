// A chain bypassed as a whole leaves its slots unwired, and their built-in effects are not run
// meanwhile: their controls move on as the silence they would have been given moves them, and
// when the chain comes back they sound as if they had been run on that silence.

#include "HostTestSupport.h"
#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/host/MixerNodeProcessor.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BypassedChainTestFile
{

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    /** Fills one block of programme: two partials and a click every 2205 samples. */
    void programme (juce::AudioBuffer<float>& audio, int64_t start)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto n = start + i;
                const double x = juce::MathConstants<double>::twoPi * (double) n / rate;
                const double v = 0.3 * std::sin (x * 220.0 * (1.0 + 0.004 * c)) + 0.15 * std::sin (x * 331.0)
                               + 0.2 * (n % 2205 < 60 ? 1.0 : 0.0);
                audio.setSample (c, i, (float) v);
            }
        }
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return worst;
    }

    /** Delay, analogue filter and reverb in slots 1 to 3, with echoes that repeat. */
    struct Chain
    {
        Chain()
        {
            kvtest::putPlugin (tree, 0, DelayAudioProcessor::getPluginDescription());
            kvtest::putPlugin (tree, 1, AnalogueLpAudioProcessor::getPluginDescription());
            kvtest::putPlugin (tree, 2, ReverbAudioProcessor::getPluginDescription());
            graph.configureChannelsAndPrepareToPlay (2, 2, rate, block, nullptr);
            kvtest::settle (graph);

            auto& delay = effect (1);
            delay.setParameter (DelayAudioProcessor::tempoSyncParam, 0.0f);
            delay.setParameter (DelayAudioProcessor::delayParam, 0.03f);
            delay.setParameter (DelayAudioProcessor::feedbackParam, 0.5f);
            delay.setParameter (DelayAudioProcessor::mixParam, 0.4f);
            effect (2).setParameter (AnalogueLpAudioProcessor::frequencyParam, 0.7f);
            effect (2).setParameter (AnalogueLpAudioProcessor::resonanceParam, 0.5f);
        }

        juce::AudioProcessor& effect (int slot) { return *graph.getProcessorForNode (slot); }

        MixerNodeProcessor& node (int slot)
        {
            return *MixerNodeProcessor::forNode (graph.getNodeForId (juce::AudioProcessorGraph::NodeID ((juce::uint32) slot)));
        }

        void setBypassed (bool bypassed)
        {
            FX::setBypassed (tree, bypassed);
            graph.rebuildAllConnections();
        }

        /** Runs blocks of programme (or of silence) and answers the output of the last ones. */
        juce::AudioBuffer<float> run (int numBlocks, bool silent, int keptBlocks = 0)
        {
            juce::AudioBuffer<float> kept (2, juce::jmax (1, keptBlocks * block));
            juce::AudioBuffer<float> audio (2, block);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                if (silent)
                    audio.clear();
                else
                    programme (audio, position);

                position += block;
                graph.processBlockThreadSafe (audio, midi, false);

                const int keptIndex = b - (numBlocks - keptBlocks);

                if (keptIndex >= 0)
                    for (int c = 0; c < 2; ++c)
                        kept.copyFrom (c, keptIndex * block, audio, c, 0, block);
            }

            return kept;
        }

        juce::ValueTree tree = kvtest::makeChain (5);
        FilterGraph graph { tree, true };
        int64_t position = 0;
    };
}

TEST (BypassedChain, ItsEffectsSoundAsIfTheyHadRunOnSilenceWhenItComesBack)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    kvtest::HostSandbox sandbox;

    // Reference: the slots run on silence for the stretch, as an unwired slot used to be run.
    // Under test: the chain bypassed for that stretch while programme plays through it.
    Chain reference, bypassed;
    constexpr int before = 40, stretch = 800, after = 60;

    for (auto* chain : { &reference, &bypassed })
        chain->run (before, false);

    bypassed.setBypassed (true);

    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_TRUE (bypassed.node (slot).isUnused()) << "slot " << slot;

    // Half-way through, controls move: the chain must come back with them in place.
    for (auto* chain : { &reference, &bypassed })
    {
        chain->run (stretch / 2, chain == &reference);
        chain->effect (2).setParameter (AnalogueLpAudioProcessor::frequencyParam, 0.45f);
        chain->effect (3).setParameter (ReverbAudioProcessor::sizeParam, 0.8f);
        chain->effect (1).setParameter (DelayAudioProcessor::delayParam, 0.05f);
    }

    // While bypassed the chain passes its input on untouched.
    const auto passed = bypassed.run (stretch / 2, false, 1);
    juce::AudioBuffer<float> input (2, block);
    programme (input, bypassed.position - block);

    for (int i = 0; i < block; i += 97)
        EXPECT_EQ (passed.getSample (0, i), input.getSample (0, i)) << "sample " << i;

    reference.run (stretch / 2, true);

    bypassed.setBypassed (false);

    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_FALSE (bypassed.node (slot).isUnused()) << "slot " << slot;

    // The filter's controls glided to their new settings during the stretch in both.
    const auto& filter = dynamic_cast<AnalogueLpAudioProcessor&> (bypassed.effect (2)).getFilter();
    EXPECT_EQ (filter.cutoff.current, AnalogueLpAudioProcessor::frequencyToHz (0.45f));
    EXPECT_FALSE (filter.cutoff.isRamping());

    bypassed.position = reference.position;
    const auto expected = reference.run (after, false, after);
    const auto actual = bypassed.run (after, false, after);

    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.05f);

    EXPECT_LE (largestDifference (expected, actual), 1.0e-6f);
}

// Bypassed for a tenth of a second, while the delay's echoes and the reverb's tail still
// sound: each slot's tail goes on as if the slot had run on the silence it is handed, and is
// heard when the chain is back.
TEST (BypassedChain, ATailStillSoundingWhenTheChainComesBackIsHeard)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    kvtest::HostSandbox sandbox;

    Chain reference, bypassed;
    constexpr int before = 40, stretch = 10, after = 40;

    for (auto* chain : { &reference, &bypassed })
    {
        chain->run (before, false);
        chain->setBypassed (true);
    }

    // Reference: the unwired slots are run on their silence all along, as they used to be.
    for (int slot = 1; slot <= 3; ++slot)
        reference.node (slot).setUnused (false);

    for (auto* chain : { &reference, &bypassed })
    {
        chain->run (stretch, false);
        chain->setBypassed (false);
    }

    // Silence in, after the chain is back: what is heard is the tails alone.
    const auto expected = reference.run (after, true, after);
    const auto actual = bypassed.run (after, true, after);
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 1.0e-3f);

    EXPECT_LE (largestDifference (expected, actual), 1.0e-6f);
}

namespace
{
    /** A built-in effect that counts what the node asks of it. */
    struct CountingEffect : BuiltInEffect
    {
        CountingEffect()
            : BuiltInEffect (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                              .withOutput ("Out", juce::AudioChannelSet::stereo())) {}

        const juce::String getName() const override                      { return "Counting"; }
        void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
        void prepareToPlay (double, int) override                        {}
        void releaseResources() override                                 {}
        void getStateInformation (juce::MemoryBlock&) override           {}
        void setStateInformation (const void*, int) override             {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            ++processed;
            buffer.applyGain (0.5f);
        }

        bool skipBlock (int numSamples) override
        {
            skippedSamples += numSamples;
            return true;
        }

        void wakeFromSkip() override { ++wakes; }

        int processed = 0, wakes = 0;
        int64_t skippedSamples = 0;
    };
}

TEST (BypassedChain, AnUnusedNodeSkipsItsBuiltInEffectAndWakesItOnceWhenUsedAgain)
{
    auto owned = std::make_unique<CountingEffect>();
    auto& effect = *owned;
    MixerNodeProcessor node (std::move (owned), false);
    node.prepareToPlay (rate, block);

    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    const auto runBlock = [&] (float level)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), level, block);

        node.processBlock (audio, midi);
    };

    runBlock (1.0f);
    EXPECT_EQ (effect.processed, 1);

    // Unwired, the node is handed silence: the effect runs until its output has been silent
    // for a block (it keeps nothing inside), then it is skipped.
    node.setUnused (true);
    runBlock (0.0f);
    EXPECT_EQ (effect.processed, 2);
    runBlock (0.0f);
    runBlock (0.0f);
    EXPECT_EQ (effect.processed, 2);
    EXPECT_EQ (effect.skippedSamples, 2 * block);
    EXPECT_EQ (audio.getMagnitude (0, block), 0.0f);     // what an unwired node gives

    node.setUnused (false);
    runBlock (1.0f);
    runBlock (1.0f);
    EXPECT_EQ (effect.wakes, 1);
    EXPECT_EQ (effect.processed, 4);
    EXPECT_EQ (audio.getSample (1, 7), 0.5f);
}

} // namespace BypassedChainTestFile
