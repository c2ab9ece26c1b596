/*
 * Glides a pan value and remixes a stereo pair by treating each input as its own panned source.
 */
#include "plugin/dsp/Panner.h"

#include "plugin/dsp/PanLaw.h"

#include <algorithm>

namespace DSP
{
    // 48000 Hz gives 480 samples; a rate too low for one whole sample makes changes immediate.
    Panner::Panner (float sampleRate)
        : rampLength ((uint32_t) (sampleRate * 0.01f))
    {
    }

    void Panner::setPan (float value)
    {
        pan.setValue (value, rampLength);
    }

    void Panner::processStereo (float* left, float* right, int numSamples) noexcept
    {
        // At rest in the centre the law places left fully left and right fully right: the
        // identity.
        if (pan.current == 0.0f && ! pan.isRamping())
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            const float p = pan.advance();
            // At p = 0.5, c0 is 0 and c1 is 1: left becomes 0.75 inL, right 0.75 inL + inR.
            const float c0 = std::clamp (2.0f * p - 1.0f, -1.0f, 1.0f);
            const float c1 = std::clamp (2.0f * p + 1.0f, -1.0f, 1.0f);

            const auto fromLeft = panLaw (c0);
            const auto fromRight = panLaw (c1);

            // Both inputs are read first because the outputs overwrite them.
            const float inL = left[i];
            const float inR = right[i];
            left[i] = inL * fromLeft.left + inR * fromRight.left;
            right[i] = inL * fromLeft.right + inR * fromRight.right;
        }
    }
}
