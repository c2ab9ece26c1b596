#pragma once

// Measurements of rendered audio for the sampler's tests: the pitch of a tone from its
// zero crossings, its level, and where sound starts and ends.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace tone
{
    /** A sine of the given frequency, amplitude and length, the same in every channel. */
    inline juce::AudioBuffer<float> sine (double hz, double sampleRate, int numFrames,
                                          int numChannels = 2, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> audio (numChannels, numFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate);

            for (int c = 0; c < numChannels; ++c)
                audio.setSample (c, i, v);
        }

        return audio;
    }

    /** The frequency of a tone from its rising zero crossings between frames from and to
        (linear interpolation between frames); 0 when fewer than two crossings are found. */
    inline double frequencyOf (const float* x, int from, int to, double sampleRate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = std::max (1, from); i < to; ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                const double t = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);

                if (first < 0.0)
                    first = t;

                last = t;
                ++crossings;
            }
        }

        if (crossings < 2 || last <= first)
            return 0.0;

        return (crossings - 1) * sampleRate / (last - first);
    }

    inline double frequencyOf (const juce::AudioBuffer<float>& audio, int channel, int from, int to, double sampleRate)
    {
        return frequencyOf (audio.getReadPointer (channel), from, std::min (to, audio.getNumSamples()), sampleRate);
    }

    /** Root-mean-square level of frames from..to of a channel. */
    inline double rms (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
    {
        to = std::min (to, audio.getNumSamples());
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);

        return to > from ? std::sqrt (sum / (to - from)) : 0.0;
    }

    /** The first frame whose magnitude exceeds the threshold, or -1. */
    inline int firstAbove (const juce::AudioBuffer<float>& audio, int channel, float threshold)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (channel, i)) > threshold)
                return i;

        return -1;
    }

    /** One past the last frame whose magnitude exceeds the threshold, or 0. */
    inline int endOfSound (const juce::AudioBuffer<float>& audio, int channel, float threshold)
    {
        for (int i = audio.getNumSamples(); --i >= 0;)
            if (std::abs (audio.getSample (channel, i)) > threshold)
                return i + 1;

        return 0;
    }

    /** Semitones between two frequencies. */
    inline double semitones (double measured, double expected)
    {
        return 12.0 * std::log2 (measured / expected);
    }
}
