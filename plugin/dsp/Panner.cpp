#include "plugin/dsp/Panner.h"

#include <algorithm>

namespace DSP
{
    Panner::Panner (float sampleRate)
        : rampLength ((uint32_t) (sampleRate * 0.01f))
    {
    }

    void Panner::setPan (float value)
    {
        pan.setValue (value, rampLength);
    }

    void Panner::getPlacementGains (float c, float& leftGain, float& rightGain) noexcept
    {
        leftGain = 0.75f - 0.5f * c - 0.25f * c * c;
        rightGain = 0.75f + 0.5f * c - 0.25f * c * c;
    }

    void Panner::processStereo (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float p = pan.advance();
            const float c0 = std::clamp (2.0f * p - 1.0f, -1.0f, 1.0f);
            const float c1 = std::clamp (2.0f * p + 1.0f, -1.0f, 1.0f);

            float l0, r0, l1, r1;
            getPlacementGains (c0, l0, r0);
            getPlacementGains (c1, l1, r1);

            const float inL = left[i];
            const float inR = right[i];
            left[i] = inL * l0 + inR * l1;
            right[i] = inL * r0 + inR * r1;
        }
    }
}
