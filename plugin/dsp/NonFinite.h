#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace DSP
{
    /** Sets every value of the buffer that is no number (infinite or NaN) to 0, so that it
        never reaches a host, a file or a filter's memory; answers how many there were. Real
        time safe. */
    inline juce::int64 silenceNonFinite (juce::AudioBuffer<float>& audio) noexcept
    {
        juce::int64 count = 0;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            auto* values = audio.getWritePointer (channel);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                if (! std::isfinite (values[i]))
                {
                    values[i] = 0.0f;
                    ++count;
                }
            }
        }

        return count;
    }
}
