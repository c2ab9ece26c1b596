#include "plugin/effects/ShelvingFilter.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    namespace
    {
        /** tan(pi f / fs) of a corner kept below half the sample rate: past it the tangent turns
            negative and the filter's pole leaves the unit circle (the reverb's 14 kHz shelf at
            22.05 kHz, say). */
        float tanOfCornerFor (float sampleRate, float frequency)
        {
            const double corner = std::min ((double) frequency, 0.45 * (double) sampleRate);
            return (float) std::tan (3.14159265358979323846 * corner / (double) sampleRate);
        }
    }

    ShelvingFilter::ShelvingFilter (float sampleRate, float frequency, Shape filterShape)
        : shape (filterShape),
          tanOfCorner (tanOfCornerFor (sampleRate, frequency))
    {
        setGain (1.0f);
    }

    void ShelvingFilter::setGain (float A) noexcept
    {
        gain = A;

        // Moving the corner with the gain keeps the shelf's midpoint where it was designed.
        const float u = shape == lowShelf ? 4.0f / (A + 1.0f) : (A + 1.0f) / 4.0f;
        const float t = u * tanOfCorner;
        c = (1.0f - t) / (1.0f + t);

        if (shape == lowShelf)
        {
            b0 = b1 = (1.0f - c) * 0.5f;
        }
        else
        {
            b0 = (1.0f + c) * 0.5f;
            b1 = -(1.0f + c) * 0.5f;
        }

        H0 = A - 1.0f;
    }

    void ShelvingFilter::reset() noexcept
    {
        state[0] = state[1] = 0.0f;
        setGain (gain);
    }
}
