/*
 * Mixes each input sample with an echo read from a ring, and writes the input plus the scaled echo
 * back so that the echo repeats. The setters only set targets; processing then moves the ramps and
 * the gliding delay time one step per sample, with the same values for every channel of that
 * sample. A two-channel delay given two channels takes processStereo, whose arithmetic has to stay
 * in step with the general loop in processBuffer. When no audio is run, skip moves the controls on
 * and silence clears the memories.
 */
#include "plugin/dsp/Delay.h"

#include "plugin/dsp/Crossfade.h"
#include "plugin/dsp/Rounding.h"
#include "plugin/dsp/Saturation.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    namespace
    {
        // Because the size is a power of two, the mask also wraps indices below zero: 5 - 100 - 1
        // = -96 becomes 262048.
        constexpr int ringMask = Delay::ringSize - 1;
    }

    // At 48 kHz the ramps last 2400 samples and the glide coefficient is 0.37 / 4800, about
    // 0.000077 of the remaining distance per sample, so the delay time covers some 63 % of a
    // change in 0.27 s. The limit of 1 keeps a very low rate from making the glide overshoot its
    // target. A negative channel count is taken as 0.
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

    void Delay::skip (int numSamples) noexcept
    {
        // A negative count cast to uint32_t would become a huge ramp advance.
        if (numSamples < 1)
            return;

        mix.advanceBy ((uint32_t) numSamples);
        feedback.advanceBy ((uint32_t) numSamples);
        saturation.advanceBy ((uint32_t) numSamples);

        // The glide stops moving once a step no longer changes the time.
        for (int i = 0; i < numSamples; ++i)
        {
            const float next = delayTimeCurrent + (delayTimeTarget - delayTimeCurrent) * delayTimeCoefficient;

            if (next == delayTimeCurrent)
                break;

            delayTimeCurrent = next;
        }

        if (numChannels > 0)
        {
            const float d = delayTimeCurrent * 0.001f * sampleRate;
            // The same split into whole and fractional samples as in processBuffer, so the records
            // end up as a processed block would leave them. Rings and write positions stay
            // untouched.
            const int n = roundToNearestInt (d - 0.5f);

            for (int c = 0; c < numChannels; ++c)
            {
                channelRecords[(size_t) c].n = n;
                channelRecords[(size_t) c].f = d - (float) n;
            }
        }
    }

    void Delay::silence() noexcept
    {
        highPass.resetDelayRegisters();
        lowPass.resetDelayRegisters();

        for (int c = 0; c < numChannels; ++c)
        {
            // The write position can stay where it is, since in a ring full of zeros every
            // starting point is equivalent.
            auto& channel = channelRecords[(size_t) c];
            std::fill (channel.ring.get(), channel.ring.get() + ringSize, 0.0f);
        }
    }

    void Delay::tempoChanged (double)
    {
        if (noteValue <= 0.0f)
            noteValue = 1.0f;

        // Only the target moves, so a tempo change glides like any other change of time. It also
        // replaces a time given earlier through setDelayTime_mS.
        delayTimeTarget = (float) getPeriod_mS ((double) noteValue);
    }

    // The ramp length is held at 0 or more because a negative value would turn into a huge
    // unsigned length.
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

        // Both counts must be 2, because processStereo reads and writes the records and filter
        // states of channels 0 and 1 without checking.
        if (numChannelsToProcess == 2 && numChannels == 2)
        {
            processStereo (channels[0], channels[1], numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            // The ramps and the glide step here, outside the channel loop. Stepping them per
            // channel would make them run faster with more channels and give each channel
            // different values.
            const float m = mix.advance();
            const float fb = feedback.advance();
            const float s = saturation.advance();

            delayTimeCurrent += (delayTimeTarget - delayTimeCurrent) * delayTimeCoefficient;

            int n = 0;
            float f = 0.0f;

            if (numChannels > 0)
            {
                const float d = delayTimeCurrent * 0.001f * sampleRate;
                // Subtracting 0.5 before rounding makes n the whole part of d and f the rest: d =
                // 100.3 gives n = 100 and f = 0.3. For a whole d the rounding may fall either way,
                // but n = 100 with f = 0 and n = 99 with f = 1 read the same sample.
                n = roundToNearestInt (d - 0.5f);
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

                // Linear interpolation between two neighbouring samples, the older one weighted by
                // f. For d = 100.3 that is 0.3 of the sample 101 back and 0.7 of the one 100 back.
                // It must come before the write to ring[p] below.
                float w = f * ring[(p - n - 1) & ringMask] + (1.0f - f) * ring[(p - n) & ringMask];

                // The knob also raises the drive into the clipper: s = 0 leaves the echo
                // unchanged, s = 0.5 drives it by 1.8 and weights both signals 0.75, and s = 1
                // gives only the clipped echo at a drive of 2.6.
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

                // The echo goes back after saturation and filters, so each repeat is shaped once
                // more. The mix is left out of the ring and affects the output alone.
                ring[p] = w * fb + x;
                channel.writePosition = (p + 1) & ringMask;

                channels[j][i] = crossfade (x, w, m);
            }
        }
    }

    void Delay::processStereo (float* left, float* right, int numSamples) noexcept
    {
        // The arithmetic of processBuffer, sample for sample, with the two channels' rings,
        // positions and filter states held in locals for the whole block.
        auto& first = channelRecords[0];
        auto& second = channelRecords[1];
        float* const rings[2] = { first.ring.get(), second.ring.get() };
        // These are copies: whatever the loop changes in them has to be stored again after it, or
        // the next block would start from old positions and filter states.
        int positions[2] = { first.writePosition, second.writePosition };
        float highPassStates[2] = { highPass.stateOf (0), highPass.stateOf (1) };
        float lowPassStates[2] = { lowPass.stateOf (0), lowPass.stateOf (1) };
        float* const data[2] = { left, right };
        const bool saturating = useSaturation, filtering = useFilters;
        // Starting from the stored values lets a block of zero samples write back what was there.
        // Channel 0 can stand for both, since the records of all channels are given the same n and
        // f.
        int n = first.n;
        float f = first.f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = mix.advance();
            const float fb = feedback.advance();
            const float s = saturation.advance();

            delayTimeCurrent += (delayTimeTarget - delayTimeCurrent) * delayTimeCoefficient;

            const float d = delayTimeCurrent * 0.001f * sampleRate;
            // See processBuffer for the split; a change to the formula has to be made there and in
            // skip as well.
            n = roundToNearestInt (d - 0.5f);
            f = d - (float) n;

            for (int j = 0; j < 2; ++j)
            {
                float* ring = rings[j];
                const int p = positions[j];
                const float x = data[j][i];

                float w = f * ring[(p - n - 1) & ringMask] + (1.0f - f) * ring[(p - n) & ringMask];

                if (saturating)
                    w = crossfade (w, saturate (w * (1.0f + 1.5999999f * s)), s);

                if (filtering)
                {
                    // tickWith works on the local state passed to it, where processBuffer's tick
                    // uses the state the filter keeps for channel j.
                    w = highPass.tickWith (w, highPassStates[j]);
                    w = lowPass.tickWith (w, lowPassStates[j]);
                }

                ring[p] = w * fb + x;
                positions[j] = (p + 1) & ringMask;

                data[j][i] = crossfade (x, w, m);
            }
        }

        // Hands the locals back, so that a later call to processBuffer, skip or silence finds the
        // state the general loop would have left.
        for (int j = 0; j < 2; ++j)
        {
            auto& channel = channelRecords[(size_t) j];
            channel.writePosition = positions[j];
            channel.n = n;
            channel.f = f;
            highPass.stateOf (j) = highPassStates[j];
            lowPass.stateOf (j) = lowPassStates[j];
        }
    }
}
