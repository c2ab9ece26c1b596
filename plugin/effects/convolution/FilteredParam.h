#pragma once

#include <algorithm>

namespace DSP
{
    /**
        A gain that follows its parameter with a one-pole glide, walked in chunks of its own:
        a chunk takes a new target at its start, steps once per sample of it, and its samples
        are scaled by the value reached, so the gain is constant within a chunk. A span that
        ends inside a chunk leaves the rest of it, at the same value, to the next span: the
        chunks do not move with the host's blocks, and neither does the output.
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

        /** The next part of a span of at most maximum samples: its length (up to the end of
            the chunk it lies in) and its value, in value. */
        template <typename GetTarget>
        int nextPart (int maximum, int chunkLength, GetTarget&& getTarget, float& value) noexcept
        {
            if (chunkLeft <= 0)
            {
                target = getTarget();
                chunkValue = step (chunkLength);
                chunkLeft = chunkLength;
            }

            const int n = std::min (maximum, chunkLeft);
            chunkLeft -= n;
            value = chunkValue;
            return n;
        }

        template <typename GetTarget>
        void applyAsVolume (float* const* channels, int numChannels, int numSamples, int startSample, int chunkLength,
                            GetTarget&& getTarget) noexcept
        {
            for (int start = 0; start < numSamples;)
            {
                float gain = 0.0f;
                const int n = nextPart (numSamples - start, chunkLength, getTarget, gain);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        channels[c][startSample + start + i] *= gain;

                start += n;
            }
        }

        /** Settles on the target: the next span starts a chunk. */
        void jumpToTarget() noexcept
        {
            current = target;
            chunkLeft = 0;
        }

    private:
        int chunkLeft = 0;
        float chunkValue = 0.0f;
    };
}
