#pragma once

#include <algorithm>

namespace DSP
{
    /**
        A gain that follows its parameter with a one-pole glide. applyAsVolume walks a span in
        chunks: per chunk it takes a new target, steps once per sample of the chunk, and
        scales the chunk by the value reached, so the gain is constant within a chunk.
    */
    struct FilteredParam
    {
        float current = 0.0f;
        float target = 0.0f;
        float coefficient = 0.05f;

        /** Steps once per sample towards the target; the value reached. */
        float step (int numSamples) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
                current += (target - current) * coefficient;

            return current;
        }

        template <typename GetTarget>
        void applyAsVolume (float* const* channels, int numChannels, int numSamples, int startSample, int chunkLength,
                            GetTarget&& getTarget) noexcept
        {
            for (int start = 0; start < numSamples; start += chunkLength)
            {
                const int n = std::min (chunkLength, numSamples - start);
                target = getTarget();
                const float gain = step (n);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        channels[c][startSample + start + i] *= gain;
            }
        }
    };
}
