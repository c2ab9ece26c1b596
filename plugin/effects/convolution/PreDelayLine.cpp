/*
 * Delays each channel by a gliding, fractional time, using a power-of-two ring per channel.
 * prepare must come before process, which writes a sample, then reads between two neighbours,
 * moving the time shared by the channels once per sample.
 */
#include "plugin/effects/convolution/PreDelayLine.h"

#include <cmath>

void PreDelayLine::prepare (double rate, int channels)
{
    sampleRate = (float) rate;
    coefficient = juce::jlimit (0.0f, 1.0f, 0.37f / (0.1f * sampleRate));
    numChannels = juce::jmax (0, channels);
    // The 2 leaves room for the second read, one sample past the whole delay: at 44100 Hz about
    // 119072 becomes 131072, and mask then wraps negative indices too.
    const int size = juce::nextPowerOfTwo ((int) std::ceil (maxTime_mS * 0.001f * sampleRate) + 2);
    mask = size - 1;
    rings.assign ((size_t) numChannels, std::vector<float> ((size_t) size, 0.0f));
    reset();
}

void PreDelayLine::reset() noexcept
{
    current = target;
    writePosition = 0;

    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
}

void PreDelayLine::process (float* const* channels, int channelsToProcess, int numSamples) noexcept
{
    channelsToProcess = juce::jmin (channelsToProcess, numChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        current += (target - current) * coefficient;
        const float d = current * 0.001f * sampleRate;
        const int n = (int) d;
        const float f = d - (float) n;
        const int p = writePosition;

        for (int c = 0; c < channelsToProcess; ++c)
        {
            auto* ring = rings[(size_t) c].data();
            ring[p] = channels[c][i];
            channels[c][i] = (1.0f - f) * ring[(p - n) & mask] + f * ring[(p - n - 1) & mask];
        }

        writePosition = (p + 1) & mask;
    }
}
