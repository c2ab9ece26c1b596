/*
 * Finds a rising near-zero crossing close to a given sample. The buffer overload chooses the span
 * and threshold, then hands over to the general search, which steps outwards from the position and
 * tests each candidate frame against its two neighbours. If the channels share no such frame, the
 * search runs again on the first channel alone.
 */
#include "plugin/dsp/FindNearestMin.h"

#include <cmath>

namespace DSP
{
    namespace
    {
        bool passes (const float* const* data, int numChannels, int numSamples, int k, float threshold)
        {
            // Both neighbours are read below, so the first and last frames can never pass.
            if (k < 1 || k > numSamples - 2)
                return false;

            for (int c = 0; c < numChannels; ++c)
            {
                const float* x = data[c];

                // The negated form also rejects NaN, since every comparison with it is false.
                if (! (std::abs (x[k]) <= threshold && x[k - 1] < x[k] && x[k] < x[k + 1]))
                    return false;
            }

            return true;
        }

        bool isNonZeroFrame (const float* const* data, int numChannels, int index)
        {
            for (int c = 0; c < numChannels; ++c)
                if (data[c][index] != 0.0f)     // true for a value that is not a number too
                    return true;

            return false;
        }
    }

    int findNearestMin (const float* const* data, int numChannels, int numSamples,
                        int rangeStart, int position, int rangeLength, float threshold)
    {
        // 64-bit sums keep a large start, length or position from overflowing; candidates are
        // narrowed to int only once bounded by numSamples.
        const auto rangeEnd = (juce::int64) rangeStart + rangeLength;
        auto b = (juce::int64) position;
        auto a = (juce::int64) position + 1;

        if (b < rangeStart && a >= rangeEnd)
            return -1;

        // From position 10 the order is 10, 11, 9, 12, 8.
        for (;;)
        {
            if (b >= 0 && b <= numSamples && passes (data, numChannels, numSamples, (int) b, threshold))
                return (int) b;

            if (a < rangeEnd && a <= numSamples && passes (data, numChannels, numSamples, (int) a, threshold))
                return (int) a;

            const bool canGoBack = b > rangeStart;
            --b;
            ++a;

            if (! canGoBack && a >= rangeEnd)
                return -1;
        }
    }

    int findFirstNonZeroSample (const float* const* data, int numChannels, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            if (isNonZeroFrame (data, numChannels, i))
                return i;

        return -1;
    }

    int findLastNonZeroSample (const float* const* data, int numChannels, int numSamples)
    {
        for (int i = numSamples - 1; i >= 0; --i)
            if (isNonZeroFrame (data, numChannels, i))
                return i;

        return -1;
    }

    int findNearestMin (const juce::AudioBuffer<float>& buffer, int position, bool skipSilentEdges)
    {
        const float threshold = 0.001f;
        const auto* const* data = buffer.getArrayOfReadPointers();
        const int numChannels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();

        int rangeStart = 0;
        int rangeLength = numSamples;

        if (skipSilentEdges)
        {
            const int first = findFirstNonZeroSample (data, numChannels, numSamples);
            const int last = findLastNonZeroSample (data, numChannels, numSamples);

            // An all-zero or empty buffer has no span to search.
            if (first < 0 || last < 0)
                return -1;

            rangeStart = first;
            // Both ends count: first 3 and last 9 give 7 samples, so the exclusive end is 10.
            rangeLength = last - first + 1;
        }

        const int found = findNearestMin (data, numChannels, numSamples, rangeStart, position, rangeLength, threshold);

        if (found >= 0 || numChannels < 2)
            return found;

        // Channels of opposite polarity never rise together, so a shared crossing may not exist.
        return findNearestMin (data, 1, numSamples, rangeStart, position, rangeLength, threshold);
    }
}
