#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace DSP
{
    /**
        The sample nearest to position (trying position, position + 1, position - 1,
        position + 2, position - 2, ... so of two equally near ones the later is tried first,
        the forward candidate being one step ahead) where every channel
        rises through a value within 0.001 of zero. Loop markers placed there join without a
        click. With skipSilentEdges the search keeps to the span between the first and the
        last non-zero sample. When a buffer of two or more channels has no such point common
        to all channels, the first channel alone decides. Answers -1 when nothing is found.
    */
    int findNearestMin (const juce::AudioBuffer<float>& buffer, int position, bool skipSilentEdges);

    /** The general search over the range [rangeStart, rangeStart + rangeLength) with the
        given threshold; -1 when nothing passes. */
    int findNearestMin (const float* const* data, int numChannels, int numSamples,
                        int rangeStart, int position, int rangeLength, float threshold);

    /** The first index at which any channel holds a value other than 0 (one that is not a
        number counts as non-zero); -1 when every sample is 0. */
    int findFirstNonZeroSample (const float* const* data, int numChannels, int numSamples);

    /** The last such index, scanning downwards; -1 when every sample is 0. */
    int findLastNonZeroSample (const float* const* data, int numChannels, int numSamples);
}
