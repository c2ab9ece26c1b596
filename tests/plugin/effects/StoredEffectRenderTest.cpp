// The five-slot effect chain's output is pinned down by stored renders: delays, analogue
// filters and the reverb, each in a slot node with its mixer, once with every control settled
// and once with controls and node levels moving mid-render. Work on the effects' speed must
// leave both as they were, within float rounding.

#include <gtest/gtest.h>

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "support/plugin/StoredRender.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StoredEffectRenderTestFile
{

namespace
{
    // Stored renders depend on these three values. 8192 frames make 16 whole blocks of 512, about
    // 0.19 s at 44.1 kHz.
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int frames = 8192;

    // Builds the same stereo input on each call, since nothing in it depends on time or outside
    // state. The components add up to about 0.735 at most, so the input itself stays below full
    // scale.
    juce::AudioBuffer<float> programme()
    {
        juce::AudioBuffer<float> audio (2, frames);
        // The fixed seed makes the noise repeat from run to run. One generator serves both
        // channels in turn, so swapping the loops or drawing an extra number would change the
        // input and no longer fit the stored renders.
        juce::Random random (99);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < frames; ++i)
            {
                const double t = i / rate;
                const double x = juce::MathConstants<double>::twoPi * t;
                // Channel 1 has its first sine at 220.88 Hz instead of 220, so left and right
                // differ. The last term adds a 60-sample step of 0.2 every 2205 samples (50 ms),
                // starting at 0, 2205, 4410 and 6615, which gives the delays and reverb sharp
                // onsets.
                const double v = 0.3 * std::sin (x * 220.0 * (1.0 + 0.004 * c)) + 0.15 * std::sin (x * 331.0)
                               + 0.08 * std::sin (x * 1763.0) + 0.2 * (i % 2205 < 60 ? 1.0 : 0.0);
                audio.setSample (c, i, (float) v + 0.01f * (random.nextFloat() - 0.5f));
            }
        }

        return audio;
    }

    // Owns the five nodes in playing order. The slot numbers used below are indices into this
    // vector and are not range-checked, so reordering the nodes means renumbering the settings
    // too.
    struct Chain
    {
        std::vector<std::unique_ptr<MixerNodeProcessor>> nodes;

        juce::AudioProcessor& effect (int slot) { return nodes[(size_t) slot]->getWrappedProcessor(); }
        NodeMixer& mixer (int slot)             { return nodes[(size_t) slot]->getMixer(); }

        Chain()
        {
            nodes.push_back (std::make_unique<MixerNodeProcessor> (std::make_unique<DelayAudioProcessor>(), true));
            nodes.push_back (std::make_unique<MixerNodeProcessor> (std::make_unique<AnalogueLpAudioProcessor> (2), true));
            nodes.push_back (std::make_unique<MixerNodeProcessor> (std::make_unique<ReverbAudioProcessor>(), true));
            nodes.push_back (std::make_unique<MixerNodeProcessor> (std::make_unique<DelayAudioProcessor>(), true));
            nodes.push_back (std::make_unique<MixerNodeProcessor> (std::make_unique<AnalogueLpAudioProcessor> (2), true));

            // Settings go in before any node is prepared. Slot 3, the second delay, and the reverb
            // in slot 2 keep their own defaults here.
            auto& delay = effect (0);
            delay.setParameter (DelayAudioProcessor::tempoSyncParam, 0.0f);
            delay.setParameter (DelayAudioProcessor::delayParam, 0.05f);
            delay.setParameter (DelayAudioProcessor::mixParam, 0.4f);
            delay.setParameter (DelayAudioProcessor::feedbackParam, 0.45f);
            delay.setParameter (DelayAudioProcessor::saturationParam, 0.5f);
            delay.setParameter (DelayAudioProcessor::lowCutParam, 0.2f);
            delay.setParameter (DelayAudioProcessor::highCutParam, 0.7f);

            auto& lowPass = effect (1);
            lowPass.setParameter (AnalogueLpAudioProcessor::frequencyParam, 0.6f);
            lowPass.setParameter (AnalogueLpAudioProcessor::resonanceParam, 0.55f);
            lowPass.setParameter (AnalogueLpAudioProcessor::saturationParam, 0.4f);
            // Values are not all within 0 to 1: this gain is -2 and the mode in slot 4 is 2.
            lowPass.setParameter (AnalogueLpAudioProcessor::gainParam, -2.0f);

            auto& highPass = effect (4);
            highPass.setParameter (AnalogueLpAudioProcessor::frequencyParam, 0.25f);
            highPass.setParameter (AnalogueLpAudioProcessor::resonanceParam, 0.3f);
            highPass.setParameter (AnalogueLpAudioProcessor::modeParam, 2.0f);

            mixer (1).setTargetGain (0.8f);
            mixer (1).setTargetPan (-0.3f);
            mixer (2).setTargetGain (1.2f);

            for (auto& node : nodes)
            {
                // In JUCE, prepareToPlay does not itself store the rate and block size that
                // getSampleRate and getBlockSize report, so they are set first.
                node->setRateAndBufferSizeDetails (rate, blockSize);
                node->prepareToPlay (rate, blockSize);
            }
        }

        // Changes three effects and the level and pan of slot 0 in one go. It runs between two
        // blocks on the rendering thread, so the change falls at the same sample in each run.
        void moveControls()
        {
            auto& reverb = effect (2);
            reverb.setParameter (ReverbAudioProcessor::sizeParam, 0.8f);
            reverb.setParameter (ReverbAudioProcessor::widthParam, 0.3f);
            reverb.setParameter (ReverbAudioProcessor::highDecayParam, 0.5f);
            reverb.setParameter (ReverbAudioProcessor::lowDecayParam, 0.6f);
            reverb.setParameter (ReverbAudioProcessor::mixParam, 0.7f);
            reverb.setParameter (ReverbAudioProcessor::preDelayParam, 0.2f);
            effect (1).setParameter (AnalogueLpAudioProcessor::frequencyParam, 0.3f);
            effect (0).setParameter (DelayAudioProcessor::feedbackParam, 0.7f);
            mixer (0).setTargetGain (1.3f);
            mixer (0).setTargetPan (0.4f);
        }
    };
}

// The parameter says whether the controls move during the render.
class StoredEffectRender : public ::testing::TestWithParam<bool> {};

TEST_P (StoredEffectRender, TheFiveSlotChainMatchesTheStoredRender)
{
    const bool moving = GetParam();
    // Declared before the chain, so JUCE is still initialised when the processors are destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    Chain chain;
    auto audio = programme();
    juce::MidiBuffer midi;

    for (int start = 0, index = 0; start < frames; start += blockSize, ++index)
    {
        // Block 5 starts at sample 2560, after the second step of the input. Five blocks play with
        // the first settings and eleven with the moved ones.
        if (moving && index == 5)
            chain.moveControls();

        // Refers to the samples of audio without copying them, so each node works in place and
        // hands its output to the next.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (blockSize, frames - start));

        for (auto& node : chain.nodes)
            node->processBlock (block, midi);
    }

    // Silence would make the comparison worthless, so the output must first show a real level.
    EXPECT_GT (audio.getMagnitude (0, frames), 0.01f);
    stored::check (moving ? "fx_chain_moving" : "fx_chain_settled", audio, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Controls, StoredEffectRender, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("Moving") : std::string ("Settled"); });

} // namespace StoredEffectRenderTestFile
