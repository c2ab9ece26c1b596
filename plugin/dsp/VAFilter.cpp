/*
 * Sets up the coefficient and the per-channel states that the header's inline tick works with; a
 * cut-off change touches only G, so the states carry on through it.
 */
#include "plugin/dsp/VAFilter.h"

#include <cmath>

namespace DSP
{
    VAFilter::VAFilter (float rate, int channels, FilterType filterType)
        : numChannels (channels), sampleRate (rate), type (filterType)
    {
        resetDelayRegisters();
        setFc_Hz (400.0f);
    }

    void VAFilter::setFc_Hz (float fc)
    {
        const float pi = 3.14159265358979323846f;
        const float T = 1.0f / sampleRate;
        const float wd = 2.0f * pi * fc;
        const float wa = (2.0f / T) * std::tan (wd * T / 2.0f);
        const float g = wa * T / 2.0f;
        // At a quarter of the sample rate the tangent is 1, so g is 1 and G is 0.5.
        G = g / (1.0f + g);
    }

    void VAFilter::resetDelayRegisters()
    {
        if ((int) state.size() < numChannels)
            state.resize ((size_t) numChannels, 0.0f);

        for (int i = 0; i < numChannels; ++i)
            state[(size_t) i] = 0.0f;
    }

    float VAFilter::tickOutside (float x, int channel)
    {
        float scratch = 0.0f;   // a channel below 0 has no state to keep

        if (channel < 0)
            return tickWith (x, scratch);

        const auto index = (size_t) channel;

        // Channel 5 on two states grows them to six, the new ones at 0; references taken from
        // stateOf may dangle afterwards.
        if (index >= state.size())
            state.resize (index + 1, 0.0f);

        return tickWith (x, state[index]);
    }
}
