// Runs a five-slot chain of the built-in effects over ten minutes of stereo audio at 48 kHz,
// block by block as a host would, and prints how many times faster than real time it ran.
//
//     bench_effect_chain [minutes] [block size]

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr double sampleRate = 48000.0;

    // Builds the tree the graph is constructed on: unity output gain and numSlots empty slots,
    // which main then fills by index.
    juce::ValueTree makeChain (int numSlots)
    {
        juce::ValueTree chain (FX::Ids::fxChain);
        chain.setProperty (FX::Ids::outputGain, 1.0, nullptr);
        FX::appendEmptySlots (chain, numSlots);
        return chain;
    }

    /** Program material: a few detuned partials with a slow tremolo and a little noise. */
    void fillSignal (juce::AudioBuffer<float>& buffer)
    {
        // The fixed seed gives the same noise on each run, so figures from different runs compare
        // the same input.
        juce::Random random (1234);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            // The second channel's two lower partials sit 0.3 % higher (220 Hz becomes 220.66 Hz),
            // so the channels are not copies of each other.
            const double detune = 1.0 + 0.003 * ch;

            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                const double t = s / sampleRate;
                const double tone = std::sin (juce::MathConstants<double>::twoPi * 220.0 * detune * t)
                                  + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * detune * t)
                                  + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 1763.0 * t);
                // Swings between 0.2 and 1.0 once every two seconds.
                const double tremolo = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * t);
                // The partials sum to at most 1.75, so a sample stays within 0.2 * 1.75 + 0.005 =
                // 0.355, well below full scale.
                data[s] = (float) (0.2 * tone * tremolo) + 0.01f * (random.nextFloat() - 0.5f);
            }
        }
    }
}

int main (int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof (argv[1]) : 10.0;
    const int blockSize = argc > 2 ? std::atoi (argv[2]) : 512;

    // atof and atoi give 0 for text that is no number, so such arguments end here too.
    if (minutes <= 0.0 || blockSize <= 0)
    {
        std::fprintf (stderr, "usage: bench_effect_chain [minutes > 0] [block size > 0]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    auto* manager = PluginsManager::getInstance();

    // Five slots, filled from the built-in effects in turn.
    const juce::StringArray effects { "Delay", "Analogue Filter", "Reverb" };
    auto chain = makeChain (5);
    juce::StringArray used;

    {
        // The inner scope destroys the graph before the plugin manager is deleted at the end of
        // main.
        FilterGraph graph (chain, true);

        for (int i = 0; i < 5; ++i)
        {
            // With three names for five slots, the order is Delay, Analogue Filter, Reverb, Delay,
            // Analogue Filter.
            const auto description = manager->descriptionForPluginForName (effects[i % effects.size()]);

            if (description == nullptr)
            {
                std::fprintf (stderr, "built-in effect \"%s\" is not available\n", effects[i % effects.size()].toRawUTF8());
                return 1;
            }

            FX::addFxToChain (chain, *description->createXml(), i, false, false);
            used.add (description->name);
        }

        graph.configureChannelsAndPrepareToPlay (2, 2, sampleRate, blockSize, nullptr);

        // The wiring is built by the graph's queued rebuild; run it now.
        graph.rebuildAllConnections();

        // Ten minutes make 28,800,000 samples per channel, about 230 MB for both as floats.
        const int numSamples = (int) (minutes * 60.0 * sampleRate);
        juce::AudioBuffer<float> audio (2, numSamples);
        // The whole signal is made before the clock starts, so its cost is not counted.
        fillSignal (audio);

        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();

        for (int offset = 0; offset < numSamples; offset += blockSize)
        {
            // Refers to the samples in audio without copying, so the chain's output replaces its
            // input. The last block may be shorter: half a minute is 1,440,000 samples, which
            // leaves 256 after 2812 blocks of 512.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, offset,
                                            juce::jmin (blockSize, numSamples - offset));
            // Keeps events left in the buffer by one block from entering the next.
            midi.clear();
            graph.processBlockThreadSafe (block, midi, false);
        }

        // This is elapsed time, not CPU time, so other load on the machine lowers the factor.
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double audioSeconds = numSamples / sampleRate;

        std::printf ("chain: %s\n", used.joinIntoString (" -> ").toRawUTF8());
        std::printf ("audio: %.1f s stereo at %.0f Hz, blocks of %d samples\n", audioSeconds, sampleRate, blockSize);
        std::printf ("processing: %.3f s\n", seconds);
        std::printf ("real-time factor: %.1f\n", audioSeconds / seconds);
        // Measured on the processed samples; a peak of zero would mean that the chain passed no
        // sound.
        std::printf ("output peak: %.3f\n", (double) audio.getMagnitude (0, numSamples));
    }

    PluginsManager::deleteInstance();
    return 0;
}
