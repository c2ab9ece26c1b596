#pragma once

// Reference results of the convolution tests, computed the slow and obvious way.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <utility>
#include <vector>

namespace convtest
{
    inline std::vector<float> randomSignal (int length, int seed, float level = 1.0f)
    {
        juce::Random random (seed);
        std::vector<float> v ((size_t) length);

        for (auto& x : v)
            x = (random.nextFloat() * 2.0f - 1.0f) * level;

        return v;
    }

    /** Time-domain convolution of x with h, as long as x, in double precision. */
    inline std::vector<float> direct (const std::vector<float>& x, const std::vector<float>& h)
    {
        std::vector<float> y (x.size());

        for (size_t t = 0; t < x.size(); ++t)
        {
            double sum = 0.0;

            for (size_t k = 0; k < h.size() && k <= t; ++k)
                sum += (double) h[k] * x[t - k];

            y[t] = (float) sum;
        }

        return y;
    }

    /** The convolution of a train of impulses (position, height) with h: cheap for long h. */
    inline std::vector<float> ofImpulses (const std::vector<std::pair<int, float>>& impulses,
                                          const std::vector<float>& h, int length)
    {
        std::vector<double> y ((size_t) length, 0.0);

        for (const auto& [at, height] : impulses)
            for (size_t k = 0; k < h.size() && at + (int) k < length; ++k)
                y[(size_t) at + k] += (double) height * h[k];

        return std::vector<float> (y.begin(), y.end());
    }

    /** Largest difference between a and b over the first n samples, relative to b's peak. */
    inline double relativeError (const float* a, const std::vector<float>& b, size_t n)
    {
        double peak = 1.0e-12, worst = 0.0;

        for (size_t i = 0; i < n; ++i)
        {
            peak = std::max (peak, (double) std::abs (b[i]));
            worst = std::max (worst, (double) std::abs (a[i] - b[i]));
        }

        return worst / peak;
    }
}
