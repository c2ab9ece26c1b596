#pragma once

#include <cstddef>
#include <vector>

namespace DSP
{
    /**
        One-pole zero-delay-feedback filter (topology-preserving transform) with one state
        value per channel. The low-pass and high-pass outputs always sum to the input; the
        all-pass output (their difference) has unit gain at every frequency.
    */
    class VAFilter
    {
    public:
        enum FilterType
        {
            lowPass = 0,
            highPass = 1,
            allPass = 2
        };

        VAFilter (float sampleRate, int numChannels, FilterType type);

        /** Sets the cut-off; the analogue prototype's frequency is pre-warped so that the
            digital response is -3 dB exactly at fc. */
        void setFc_Hz (float fc);

        void resetDelayRegisters();
        void reset() { resetDelayRegisters(); }

        /** Filters one sample of one channel. A channel past those the filter was built for
            gets a state of its own on first use. Inline: the delay calls it per sample inside
            its feedback loop. */
        float tick (float x, int channel)
        {
            if (channel < 0 || (std::size_t) channel >= state.size())
                return tickOutside (x, channel);

            return tickWith (x, state[(std::size_t) channel]);
        }

        float getG() const noexcept           { return G; }
        int getNumChannels() const noexcept   { return numChannels; }
        FilterType getType() const noexcept   { return type; }

        /** The state of a channel (valid channels only), for a caller that keeps it in a
            local variable over a run of tickWith calls and writes it back afterwards. */
        float& stateOf (int channel) noexcept { return state[(std::size_t) channel]; }

        /** tick with the channel's state passed in. */
        float tickWith (float x, float& s) const noexcept
        {
            const float v = (x - s) * G;
            const float lp = v + s;
            s = lp + v;
            const float hp = x - lp;

            switch (type)
            {
                case lowPass:   return lp;
                case highPass:  return hp;
                case allPass:   return lp - hp;
                default:        return 0.0f;
            }
        }

    private:
        float tickOutside (float x, int channel);

        int numChannels;
        float sampleRate;
        float G = 0.0f;
        FilterType type;
        std::vector<float> state;
    };
}
