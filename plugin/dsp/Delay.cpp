#include "plugin/dsp/Delay.h"

#include "plugin/dsp/Crossfade.h"
#include "plugin/dsp/Saturation.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    namespace
    {
        constexpr int ringMask = Delay::ringSize - 1;
    }

    Delay::Delay (float rate, int channels, bool filters, bool saturate)
        : sampleRate (rate),
          useFilters (filters),
          useSaturation (saturate),
          numChannels (std::max (0, channels)),
          rampLength ((int) (0.05f * rate)),
          delayTimeCoefficient ((float) juce::jlimit (0.0, 1.0, (double) 0.37f / (0.1 * (double) rate))),
          channelRecords (new Channel[(size_t) std::max (0, channels)]),
          highPass (rate, std::max (0, channels), VAFilter::highPass),
          lowPass (rate, std::max (0, channels), VAFilter::lowPass)
    {
        for (int c = 0; c < numChannels; ++c)
            channelRecords[(size_t) c].ring.reset (new float[(size_t) ringSize]());

        reset();
    }

    Delay::~Delay() = default;

    void Delay::reset()
    {
        delayTimeCurrent = delayTimeTarget;
        mix.jumpToTarget();
        feedback.jumpToTarget();
        saturation.jumpToTarget();
        highPass.reset();
        lowPass.reset();

        for (int c = 0; c < numChannels; ++c)
        {
            auto& channel = channelRecords[(size_t) c];
            std::fill (channel.ring.get(), channel.ring.get() + ringSize, 0.0f);
            channel.writePosition = 0;
        }
    }

    void Delay::tempoChanged (double)
    {
        if (noteValue <= 0.0f)
            noteValue = 1.0f;

        delayTimeTarget = (float) getPeriod_mS ((double) noteValue);
    }

    void Delay::setMix (float value)          { mix.setValue (value, (uint32_t) std::max (0, rampLength)); }
    void Delay::setDelayTime_mS (float ms)    { delayTimeTarget = ms; }
    void Delay::setFeedback (float gain)      { feedback.setValue (gain, (uint32_t) std::max (0, rampLength)); }
    void Delay::setSaturation (float amount)  { saturation.setValue (amount, (uint32_t) std::max (0, rampLength)); }
    void Delay::setLowCut_Hz (float fc)       { highPass.setFc_Hz (fc); }
    void Delay::setHighCut_Hz (float fc)      { lowPass.setFc_Hz (fc); }

    void Delay::setNoteValue (float beats)
    {
        noteValue = beats > 0.0f ? beats : 1.0f;
        delayTimeTarget = (float) getPeriod_mS ((double) noteValue);
    }

    void Delay::processBuffer (float** channels, int numChannelsToProcess, int numSamples)
    {
        jassert (numChannelsToProcess <= numChannels);
        numChannelsToProcess = std::min (numChannelsToProcess, numChannels);

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = mix.advance();
            const float fb = feedback.advance();
            const float s = saturation.advance();

            delayTimeCurrent += (delayTimeTarget - delayTimeCurrent) * delayTimeCoefficient;

            int n = 0;
            float f = 0.0f;

            if (numChannels > 0)
            {
                const float d = delayTimeCurrent * 0.001f * sampleRate;
                n = (int) std::lrint (d - 0.5f);
                f = d - (float) n;

                for (int c = 0; c < numChannels; ++c)
                {
                    channelRecords[(size_t) c].n = n;
                    channelRecords[(size_t) c].f = f;
                }
            }

            for (int j = 0; j < numChannelsToProcess; ++j)
            {
                auto& channel = channelRecords[(size_t) j];
                float* ring = channel.ring.get();
                const int p = channel.writePosition;
                const float x = channels[j][i];

                float w = f * ring[(p - n - 1) & ringMask] + (1.0f - f) * ring[(p - n) & ringMask];

                if (useSaturation)
                {
                    // The saturation knob fades from the clean echo to the clipped one.
                    w = crossfade (w, saturate (w * (1.0f + 1.5999999f * s)), s);
                }

                if (useFilters)
                {
                    w = highPass.tick (w, j);
                    w = lowPass.tick (w, j);
                }

                ring[p] = w * fb + x;
                channel.writePosition = (p + 1) & ringMask;

                channels[j][i] = crossfade (x, w, m);
            }
        }
    }
}
