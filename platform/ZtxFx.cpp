#include "platform/ZtxFx.h"

#include "platform/Ztx.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
    constexpr int maxFxChannels = (int) Ztx::ZtxMaxChannels;

    // Blocks are handed through in pieces of at most this many frames.
    constexpr long chunkFrames = 256;

    // The pitch factors the effect takes: a little over an octave either way (the shifter's
    // widest setting is 2^1.1). Lower factors make the stream read further ahead than the
    // latency covers.
    constexpr double lowestPitch = 0.45, highestPitch = 2.25;

    // The queue's room beyond the latency and a piece, for the stream's uneven appetite.
    constexpr long spareFrames = 8192;

    bool usable (long numChannels, float sampleRate)
    {
        return numChannels >= Ztx::ZtxMinChannels && numChannels <= Ztx::ZtxMaxChannels
            && sampleRate >= Ztx::ZtxMinSampleRate && sampleRate <= Ztx::ZtxMaxSampleRate;
    }

    /*
        The stream (Rubber Band's finer engine) reads its analysis window ahead of what it
        gives out, furthest at the lowest pitch factor; the silence the queue starts with covers
        that. The window doubles at 32, 64 and 128 kHz. Measured with blocks of 64 to 4096
        frames and the factor jumping between its ends, the reading ran at most 3600, 6900,
        13950 and 27700 frames ahead in those four ranges; the latency leaves a third of that
        again to spare.
    */
    long latencyFor (float sampleRate)
    {
        const long scale = sampleRate <= 32000.0f ? 1 : sampleRate <= 64000.0f ? 2 : sampleRate <= 128000.0f ? 4 : 8;
        return 4608 * scale;
    }

    class PitchShifter
    {
    public:
        PitchShifter (int channels, float sampleRate)
            : numChannels (channels),
              latency (latencyFor (sampleRate)),
              capacity (latency + chunkFrames + spareFrames)
        {
            for (int c = 0; c < numChannels; ++c)
                queue[c].assign ((size_t) capacity, 0.0f);

            queued = latency;       // the silence the output starts with
            stream = ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityBest, numChannels, read, this, sampleRate);
        }

        ~PitchShifter()
        {
            ZtxDestroy (stream);
        }

        bool isValid() const noexcept       { return stream != nullptr; }

        void setPitch (double factor)
        {
            if (std::isfinite (factor) && factor > 0.0)
            {
                factor = std::clamp (factor, lowestPitch, highestPitch);

                if (factor != pitch)
                {
                    pitch = factor;
                    ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, stream, (long double) pitch);
                }
            }
        }

        void process (const float* const* input, float* const* output, long numFrames)
        {
            for (long done = 0; done < numFrames;)
            {
                const long n = std::min (chunkFrames, numFrames - done);

                for (int c = 0; c < numChannels; ++c)
                    push (c, input[c] + done, n);

                queued += n;

                if (queued > capacity)      // never expected: the oldest frames give way
                {
                    readPosition = (readPosition + (queued - capacity)) % capacity;
                    queued = capacity;
                }

                float* out[maxFxChannels] = {};

                for (int c = 0; c < numChannels; ++c)
                    out[c] = output[c] + done;

                const long got = ZtxProcess (out, n, stream);

                for (int c = 0; c < numChannels; ++c)
                    std::fill (out[c] + std::max (0L, got), out[c] + n, 0.0f);

                done += n;
            }
        }

    private:
        void push (int channel, const float* data, long n)
        {
            auto& q = queue[channel];
            long position = (readPosition + queued) % capacity;

            for (long i = 0; i < n; ++i)
            {
                q[(size_t) position] = data[i];

                if (++position == capacity)
                    position = 0;
            }
        }

        /** The stream's source: the queue, and silence should it ever run dry (never the end:
            the stream would stop for good). */
        static long read (float** channels, long numFrames, void* userData)
        {
            auto& self = *static_cast<PitchShifter*> (userData);
            const long n = std::min (numFrames, self.queued);

            for (int c = 0; c < self.numChannels; ++c)
            {
                const auto& q = self.queue[c];
                long position = self.readPosition;

                for (long i = 0; i < n; ++i)
                {
                    channels[c][i] = q[(size_t) position];

                    if (++position == self.capacity)
                        position = 0;
                }

                std::fill (channels[c] + n, channels[c] + numFrames, 0.0f);
            }

            self.readPosition = (self.readPosition + n) % self.capacity;
            self.queued -= n;
            return numFrames;
        }

        const int numChannels;
        const long latency, capacity;
        std::vector<float> queue[maxFxChannels];
        long readPosition = 0, queued = 0;
        double pitch = 1.0;
        void* stream = nullptr;
    };
}

void* ZtxFxCreate (long kind, long numChannels, float sampleRate)
{
    if (kind != Ztx::ZtxFxPitchShifter || ! usable (numChannels, sampleRate))
        return nullptr;

    try
    {
        auto effect = std::make_unique<PitchShifter> ((int) numChannels, sampleRate);
        return effect->isValid() ? effect.release() : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

long ZtxFxLatencyFrames (float sampleRate)
{
    return usable (1, sampleRate) ? latencyFor (sampleRate) : 0;
}

long ZtxFxProcessFloat (const float* const* input, float* const* output, long numFrames, void* effect,
                        long double, long double pitchFactor)
{
    if (effect == nullptr || input == nullptr || output == nullptr || numFrames <= 0)
        return 0;

    auto& shifter = *static_cast<PitchShifter*> (effect);
    shifter.setPitch ((double) pitchFactor);
    shifter.process (input, output, numFrames);
    return numFrames;
}

void ZtxFxDestroy (void* effect)
{
    delete static_cast<PitchShifter*> (effect);
}
