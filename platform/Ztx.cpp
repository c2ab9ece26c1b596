#include "platform/Ztx.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
    using RubberBand::RubberBandStretcher;

    constexpr int maxChannels = (int) Ztx::ZtxMaxChannels;

    // Input is handed to the stretcher, and output taken from it, in blocks of at most this
    // many frames; the stretcher is told so at creation.
    constexpr long maxChunk = 512;

    // The stretch the stretcher itself is asked for (time factor x pitch factor) stays
    // within this range: two octaves either way at the source's length. Beyond it the pitch
    // is still right and the length gives way; a wider range costs every instance memory.
    constexpr double maxStretch = 4.0;

    double limitFactor (double value)
    {
        return std::clamp (value, 1.0 / Ztx::maxFactor, Ztx::maxFactor);
    }

    /*
        Rubber Band stretches the source by time x pitch, keeping its pitch; the instance then
        reads that stream at the pitch factor with linear interpolation, which gives back the
        asked length at the asked pitch. Rubber Band's pitch scale stays 1, so its resampler
        (which builds tables whenever the ratio changes) is never used on the audio thread.
    */
    /*  The faster engine with its short window and smooth transients: measured on steady
        tones a fifth up and a fourth down, its default (crisp transients, standard window)
        was about 29 cents off, this stays within a cent and 0.2 % of the length, for about
        15 % more work per voice. */
    constexpr auto fasterEngineOptions = RubberBandStretcher::OptionEngineFaster
                                       | RubberBandStretcher::OptionWindowShort
                                       | RubberBandStretcher::OptionTransientsSmooth;

    class Instance
    {
    public:
        Instance (int numChannelsToUse, Ztx::ReadCallback callbackToUse, void* userDataToUse,
                  double sampleRate, bool finer)
            : numChannels (numChannelsToUse),
              callback (callbackToUse),
              userData (userDataToUse),
              stretcher ((size_t) std::lround (sampleRate), (size_t) numChannelsToUse,
                         RubberBandStretcher::OptionProcessRealTime
                           | RubberBandStretcher::OptionThreadingNever
                           | (finer ? RubberBandStretcher::OptionEngineFiner
                                    : fasterEngineOptions),
                         1.0, 1.0)
        {
            stretcher.setMaxProcessSize ((size_t) maxChunk);

            for (int c = 0; c < numChannels; ++c)
            {
                input[(size_t) c].assign ((size_t) maxChunk, 0.0f);
                stretched[(size_t) c].assign ((size_t) maxChunk, 0.0f);
                inputPointers[c] = input[(size_t) c].data();
                stretchedPointers[c] = stretched[(size_t) c].data();
            }
        }

        /** Runs the stretcher once at each end of its range, so that it sizes its buffers
            now rather than on the audio thread, then starts anew. */
        void warmUp()
        {
            for (auto stretch : { 1.0 / maxStretch, maxStretch })
            {
                stretcher.setTimeRatio (stretch);

                for (int c = 0; c < numChannels; ++c)
                    std::fill (input[(size_t) c].begin(), input[(size_t) c].end(), 0.0f);

                for (int block = 0; block < 4; ++block)
                {
                    stretcher.process (inputPointers, (size_t) maxChunk, false);

                    while (stretcher.available() > 0)
                        stretcher.retrieve (stretchedPointers, (size_t) std::min ((long) stretcher.available(), maxChunk));
                }
            }

            stretcher.setTimeRatio (1.0);
            reset();
        }

        bool setProperty (long property, double value)
        {
            if (! (std::isfinite (value) && value > 0.0))
                return false;

            switch (property)
            {
                case Ztx::ZtxPropertyPitchFactor:   pitchFactor = limitFactor (value); return true;
                case Ztx::ZtxPropertyTimeFactor:    timeFactor = limitFactor (value); return true;
                default:                            return false;
            }
        }

        double getProperty (long property) const
        {
            switch (property)
            {
                case Ztx::ZtxPropertyPitchFactor:   return pitchFactor;
                case Ztx::ZtxPropertyTimeFactor:    return timeFactor;
                default:                            return 0.0;
            }
        }

        void reset()
        {
            stretcher.reset();
            primed = false;
            inputEnded = false;
            framesToDrop = 0;
            position = 0.0;
            numStretched = 0;
            std::fill (std::begin (history), std::end (history), 0.0f);
        }

        long process (float** output, long numFrames)
        {
            if (output == nullptr || numFrames <= 0)
                return 0;

            const auto stretch = std::clamp (timeFactor * pitchFactor, 1.0 / maxStretch, maxStretch);

            if (stretcher.getTimeRatio() != stretch)
                stretcher.setTimeRatio (stretch);

            if (! primed)
                prime();

            long produced = 0;

            while (produced < numFrames)
            {
                if (position >= (double) numStretched)
                {
                    if (! takeStretched())
                        break;      // everything the source gave has come out

                    continue;
                }

                const auto k = (int) position;
                const auto f = (float) (position - k);

                for (int c = 0; c < numChannels; ++c)
                {
                    const auto before = k > 0 ? stretched[(size_t) c][(size_t) (k - 1)] : history[c];
                    output[c][produced] = before + (stretched[(size_t) c][(size_t) k] - before) * f;
                }

                position += pitchFactor;
                ++produced;
            }

            return produced;
        }

    private:
        // The stretcher's lead-in of silence goes in first and its start delay is dropped
        // from the output, so the output begins with the source's first frame.
        void prime()
        {
            primed = true;

            for (int c = 0; c < numChannels; ++c)
                std::fill (input[(size_t) c].begin(), input[(size_t) c].end(), 0.0f);

            auto pad = (long) stretcher.getPreferredStartPad();

            while (pad > 0)
            {
                const auto n = std::min (pad, maxChunk);
                stretcher.process (inputPointers, (size_t) n, false);
                pad -= n;
            }

            framesToDrop = (long) stretcher.getStartDelay();
        }

        /** The next block of stretched output; false once there is none left. */
        bool takeStretched()
        {
            if (numStretched > 0)
                for (int c = 0; c < numChannels; ++c)
                    history[c] = stretched[(size_t) c][(size_t) (numStretched - 1)];

            position -= (double) numStretched;
            numStretched = 0;

            for (;;)
            {
                const int available = stretcher.available();

                if (available > 0)
                {
                    const auto n = std::min ((long) available, maxChunk);
                    const auto got = (long) stretcher.retrieve (stretchedPointers, (size_t) (framesToDrop > 0 ? std::min (n, framesToDrop) : n));

                    if (framesToDrop > 0)
                    {
                        framesToDrop -= got;
                        continue;
                    }

                    numStretched = (int) got;
                    return got > 0;
                }

                if (available < 0 || inputEnded)
                    return false;

                pullInput();
            }
        }

        void pullInput()
        {
            const auto required = (long) stretcher.getSamplesRequired();
            const auto wanted = std::clamp (required, 1L, maxChunk);
            const auto got = std::clamp (callback (inputPointers, wanted, userData), 0L, wanted);

            inputEnded = got < wanted;
            stretcher.process (inputPointers, (size_t) got, inputEnded);
        }

        const int numChannels;
        const Ztx::ReadCallback callback;
        void* const userData;
        RubberBandStretcher stretcher;

        std::vector<float> input[maxChannels], stretched[maxChannels];
        float* inputPointers[maxChannels] = {};
        float* stretchedPointers[maxChannels] = {};
        float history[maxChannels] = {};

        double pitchFactor = 1.0, timeFactor = 1.0;
        double position = 0.0;
        int numStretched = 0;
        bool primed = false, inputEnded = false;
        long framesToDrop = 0;
    };
}

void* ZtxCreate (long, long quality, long numChannels, Ztx::ReadCallback readCallback,
                 void* userData, float sampleRate)
{
    if (readCallback == nullptr || numChannels < Ztx::ZtxMinChannels || numChannels > Ztx::ZtxMaxChannels
        || ! (sampleRate >= Ztx::ZtxMinSampleRate && sampleRate <= Ztx::ZtxMaxSampleRate))
        return nullptr;

    try
    {
        auto instance = std::make_unique<Instance> ((int) numChannels, readCallback, userData, (double) sampleRate,
                                                    quality > Ztx::ZtxQualityGood);
        instance->warmUp();
        return instance.release();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

long ZtxSetProperty (long property, void* instance, long double value)
{
    if (instance == nullptr)
        return -1;

    return static_cast<Instance*> (instance)->setProperty (property, (double) value) ? 0 : -1;
}

long double ZtxGetProperty (long property, void* instance)
{
    if (instance == nullptr)
        return 0;

    return (long double) static_cast<Instance*> (instance)->getProperty (property);
}

long ZtxProcess (float** output, long numFrames, void* instance)
{
    if (instance == nullptr)
        return 0;

    return static_cast<Instance*> (instance)->process (output, numFrames);
}

void ZtxReset (long, void* instance)
{
    if (instance != nullptr)
        static_cast<Instance*> (instance)->reset();
}

void ZtxDestroy (void* instance)
{
    delete static_cast<Instance*> (instance);
}
