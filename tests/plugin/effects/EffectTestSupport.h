#pragma once

// Helpers of the built-in effect tests: a play head a test can set, preparing an effect the
// way the built-in format does, and running buffers through it in host-sized blocks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

namespace kvtest
{
    /** A host play head reporting a tempo and a time signature (or neither). */
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        TestPlayHead (double beatsPerMinute = 120.0, int beatsPerBar = 4) : bpm (beatsPerMinute), numerator (beatsPerBar) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;

            if (bpm.load() > 0.0)
                info.setBpm (bpm.load());

            if (numerator.load() > 0)
                info.setTimeSignature (TimeSignature { numerator.load(), 4 });

            info.setIsPlaying (true);
            return info;
        }

        std::atomic<double> bpm;         // 0: the host reports no tempo
        std::atomic<int> numerator;      // 0: no time signature
    };

    /** Configures and prepares an effect as the built-in format does. */
    inline void prepareEffect (juce::AudioProcessor& effect, double sampleRate = 48000.0, int blockSize = 512,
                               int numIns = 2, int numOuts = 2)
    {
        effect.setPlayConfigDetails (numIns, numOuts, sampleRate, blockSize);
        effect.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs the whole buffer through the effect in blocks of blockSize. */
    inline void processInBlocks (juce::AudioProcessor& effect, juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            effect.processBlock (block, midi);
        }
    }

    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed, float level = 0.5f)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);

        return buffer;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;

        return true;
    }

    /** The effect's saved state as the framework's XML, or null. */
    inline std::unique_ptr<juce::XmlElement> savedState (juce::AudioProcessor& effect)
    {
        juce::MemoryBlock block;
        effect.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    inline void loadState (juce::AudioProcessor& effect, const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        effect.setStateInformation (block.getData(), (int) block.getSize());
    }
}
