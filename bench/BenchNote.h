#pragma once

// The recorded-note stand-in of the sampler benchmarks: a tone with a few partials and a slow
// swell, slightly quieter on the right.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace bench
{
    inline juce::AudioBuffer<float> makeNote (double hz, double sampleRate, double seconds = 3.0)
    {
        const int frames = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> audio (2, frames);

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / sampleRate;
            const double x = juce::MathConstants<double>::twoPi * hz * t;
            const double v = 0.4 * std::sin (x) + 0.15 * std::sin (2.0 * x + 0.3) + 0.08 * std::sin (3.0 * x + 0.7)
                           + 0.04 * std::sin (5.0 * x);
            const double swell = 0.8 + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);
            audio.setSample (0, i, (float) (v * swell));
            audio.setSample (1, i, (float) (v * swell * 0.97));
        }

        return audio;
    }
}
