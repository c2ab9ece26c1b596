// Plays the sampler offline at 48 kHz through its processor (voices and the preset's effect
// chain), block by block as a host would, once with plain resampling and once with
// "preserveSampleLength" (the time-stretcher in every voice), and prints:
//   - the real-time factor of a 60-second MIDI sequence of 16-note chords on a multi-sample
//     instrument (how many times faster than real time it rendered);
//   - the highest number of sounding voices one core renders in real time at 512-sample blocks:
//     the largest measured count whose mean block time stays within the block's duration, and
//     the estimate from the cost of one voice.
//
//     bench_virorov [seconds of sequence] [block size]

#include "bench/BenchNote.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
    // The framework's own one-message step of its Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace KVVirorov;
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int numSamples = 12;          // one sample every four semitones
    constexpr int lowestRoot = 36;
    constexpr int maxLayers = 10;           // regions a note can start at once

    /** Twelve samples over the keyboard, each region looping its last two seconds; every key
        range holds the given number of layered regions (slightly detuned copies). */
    std::unique_ptr<Sound> makeInstrument (int layers, bool preserveSampleLength)
    {
        auto sound = std::make_unique<Sound>();
        std::vector<const Sample*> samples;

        for (int s = 0; s < numSamples; ++s)
        {
            const int root = lowestRoot + 4 * s;
            auto sample = std::make_unique<Sample>();
            sample->setSampleRate (sampleRate);
            sample->setBitsPerSample (24);
            sample->setPath ("note" + juce::String (root));
            sample->setData (bench::makeNote (440.0 * std::pow (2.0, (root - 69) / 12.0), sampleRate));
            samples.push_back (sample.get());
            sound->addSample (std::move (sample));
        }

        auto preset = std::make_unique<Preset> (*sound);
        preset->setName ("Bench");
        preset->getParams().setParamValue<bool> (Preset::preserveSampleLength, preserveSampleLength);

        for (int s = 0; s < numSamples; ++s)
        {
            const int root = lowestRoot + 4 * s;

            for (int layer = 0; layer < layers; ++layer)
            {
                auto region = std::make_unique<Preset::Region>();
                region->setSample (samples[(size_t) s]);
                auto& p = region->getParams();
                const auto frames = (unsigned int) samples[(size_t) s]->getNumFrames();
                p.setParamValue<unsigned char> (Preset::Region::rootKey, (unsigned char) root);
                p.setParamValue<unsigned char> (Preset::Region::keyLow, (unsigned char) (s == 0 ? 0 : root - 1));
                p.setParamValue<unsigned char> (Preset::Region::keyHigh, (unsigned char) (s == numSamples - 1 ? 127 : root + 2));
                p.setParamValue<float> (Preset::Region::fineTune, 0.02f * (float) layer);
                p.setParamValue<float> (Preset::Region::gain, 1.0f / (float) layers);
                p.setParamValue<unsigned int> (Preset::Region::end, frames - 1);
                p.setParamValue<unsigned int> (Preset::Region::loopStart, frames / 3);
                p.setParamValue<unsigned int> (Preset::Region::loopEnd, frames - 1);
                region->setLoopMode (Preset::Region::Continuous);
                preset->addRegion (std::move (region));
            }
        }

        sound->addPreset (std::move (preset));
        sound->setActivePreset (0);
        return sound;
    }

    void waitForGraph (VirorovAudioProcessor& processor)
    {
        const auto until = juce::Time::getMillisecondCounter() + 5000;

        // The effect chain is built by queued messages: deliver them.
        while (! processor.fxGraphIsReadyForProcessing() && juce::Time::getMillisecondCounter() < until)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    std::unique_ptr<VirorovAudioProcessor> makeProcessor (int layers, bool preserveSampleLength, int blockSize)
    {
        auto processor = std::make_unique<VirorovAudioProcessor> (false);
        processor->setCurrentSound (makeInstrument (layers, preserveSampleLength), juce::File());
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        waitForGraph (*processor);
        return processor;
    }

    /** The 16 keys of a chord: two notes per sample region, spread over the keyboard. */
    int chordKey (int chord, int voice)
    {
        return lowestRoot + 3 * voice + (chord % 3);
    }

    /** A sequence of 16-note chords: a new chord every two seconds, held for 1.8 s. */
    std::vector<juce::MidiBuffer> makeSequence (double seconds, int blockSize)
    {
        const int totalFrames = (int) (seconds * sampleRate);
        std::vector<juce::MidiBuffer> blocks ((size_t) ((totalFrames + blockSize - 1) / blockSize));
        const auto add = [&] (const juce::MidiMessage& m, int frame)
        {
            if (frame < totalFrames)
                blocks[(size_t) (frame / blockSize)].addEvent (m, frame % blockSize);
        };

        const int period = (int) (2.0 * sampleRate), held = (int) (1.8 * sampleRate);

        for (int chord = 0; chord * period < totalFrames; ++chord)
        {
            for (int v = 0; v < 16; ++v)
            {
                add (juce::MidiMessage::noteOn (1, chordKey (chord, v), (juce::uint8) (70 + v * 3)), chord * period + v * 12);
                add (juce::MidiMessage::noteOff (1, chordKey (chord, v)), chord * period + held);
            }
        }

        for (auto& block : blocks)
            block.ensureSize (2048);

        return blocks;
    }

    double renderSequence (VirorovAudioProcessor& processor, std::vector<juce::MidiBuffer> blocks, int blockSize,
                           float& peak)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        peak = 0.0f;
        const auto start = Clock::now();

        for (auto& midi : blocks)
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
        }

        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** The mean time of one block while the given number of keys is held (each starting
        one voice per layer), after the attacks have passed. */
    double meanBlockTime (VirorovAudioProcessor& processor, int numKeys, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);

        const auto process = [&]
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            midi.clear();
        };

        for (int k = 0; k < numKeys; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, chordKey (0, k), (juce::uint8) 100), k);

        for (int i = 0; i < 40; ++i)
            process();

        constexpr int measuredBlocks = 300;
        const auto start = Clock::now();

        for (int i = 0; i < measuredBlocks; ++i)
            process();

        const double seconds = std::chrono::duration<double> (Clock::now() - start).count() / measuredBlocks;

        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        for (int i = 0; i < 100; ++i)
            process();

        return seconds;
    }

    void runMode (bool preserveSampleLength, double sequenceSeconds, int blockSize)
    {
        std::printf ("\n== preserveSampleLength %s ==\n", preserveSampleLength ? "on" : "off");

        {
            auto processor = makeProcessor (1, preserveSampleLength, blockSize);
            float peak = 0.0f;
            const auto seconds = renderSequence (*processor, makeSequence (sequenceSeconds, blockSize), blockSize, peak);
            std::printf ("sequence: %.0f s of 16-note chords, %d samples, blocks of %d at %.0f Hz\n",
                         sequenceSeconds, numSamples, blockSize, sampleRate);
            std::printf ("rendering took %.3f s: real-time factor %.1f (output peak %.2f)\n",
                         seconds, sequenceSeconds / seconds, (double) peak);
        }

        // Voice counts: up to 16 keys with one region each, then 16 keys with layered regions.
        const double budget = blockSize / sampleRate;
        const std::vector<std::pair<int, int>> counts { { 1, 1 }, { 4, 1 }, { 8, 1 }, { 16, 1 }, { 16, 2 }, { 16, 4 },
                                                        { 16, 6 }, { 16, 8 }, { 16, 10 } };
        double silentBlock = 0.0, perVoice = 0.0;
        int highestRealTime = 0;
        std::unique_ptr<VirorovAudioProcessor> processor;
        int processorLayers = 0;

        for (const auto& [keys, layers] : counts)
        {
            if (layers != processorLayers)
            {
                processor = makeProcessor (layers, preserveSampleLength, blockSize);
                processorLayers = layers;

                if (layers == 1)
                    silentBlock = meanBlockTime (*processor, 0, blockSize);
            }

            const int voices = keys * layers;
            const double t = meanBlockTime (*processor, keys, blockSize);
            const bool realTime = t <= budget;

            if (realTime)
                highestRealTime = std::max (highestRealTime, voices);

            perVoice = (t - silentBlock) / voices;
            std::printf ("%4d voices: %7.3f ms per block (budget %.3f ms) %s\n", voices, t * 1000.0, budget * 1000.0,
                         realTime ? "real time" : "too slow");

            if (! realTime)
                break;
        }

        std::printf ("empty block: %.3f ms; one voice: %.4f ms per block\n", silentBlock * 1000.0, perVoice * 1000.0);
        std::printf ("highest voice count measured in real time on one core: %d%s\n", highestRealTime,
                     highestRealTime >= 16 * maxLayers ? " (every count tried)" : "");
        std::printf ("estimate from the cost of one voice: %d voices\n",
                     perVoice > 0.0 ? (int) ((budget - silentBlock) / perVoice) : 0);
    }
}

int main (int argc, char** argv)
{
    const double sequenceSeconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const int blockSize = argc > 2 ? std::atoi (argv[2]) : 512;

    if (sequenceSeconds <= 0.0 || blockSize <= 0)
    {
        std::fprintf (stderr, "usage: bench_virorov [seconds > 0] [block size > 0]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    PluginsManager::getInstance();

    runMode (false, sequenceSeconds, blockSize);
    runMode (true, sequenceSeconds, blockSize);

    PluginsManager::deleteInstance();
    return 0;
}
