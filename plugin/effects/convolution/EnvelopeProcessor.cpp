/*
 * Multiplies every channel of a buffer by a gain curve made of quadratic segments, with positions
 * given as fractions of the buffer's length. Two points or fewer leave the buffer unchanged.
 */
#include "plugin/effects/convolution/EnvelopeProcessor.h"

#include <cmath>

void EnvelopeProcessor::applyEnvelopeToBuffer (juce::AudioBuffer<float>& buffer,
                                               const juce::Array<juce::Point<float>>& points) const
{
    const int numPoints = points.size();
    const int N = buffer.getNumSamples();

    if (curveType != quadraticBezier || numPoints <= 2 || N <= 0)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float d = 0.0f;

        // Neighbouring segments share a point, so five points give (5 - 1) / 2 = 2 segments. With
        // ends at 0.5 and 1.0 and N = 1000, they cover samples 0 to 499 and 500 to 999.
        for (int k = 0; k < (numPoints - 1) / 2; ++k)
        {
            const float f = points[2 * k].y, g = points[2 * k + 1].y, h = points[2 * k + 2].y;
            const float e = points[2 * k + 2].x;
            const int m = (int) std::lround ((double) (e - d) * N);
            const int from = (int) ((double) d * N);
            // Advanced before the skip below, so the next segment starts here even when this one
            // is dropped.
            d = e;

            // Points from outside may be out of order: a segment never reaches past the buffer.
            if (m <= 0 || from < 0 || from >= N)
                continue;

            // In double, so a flat envelope multiplies by exactly 1.
            for (int j = 0; j < m && from + j < N; ++j)
            {
                const double t = (double) j / (double) m, u = 1.0 - t;
                samples[from + j] *= (float) (u * u * f + 2.0 * u * t * g + t * t * h);
            }
        }
    }
}
