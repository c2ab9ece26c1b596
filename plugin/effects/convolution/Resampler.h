#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Sample-rate conversion of an impulse response on libsamplerate (best sinc quality), one
    channel after the other. A subclass can stop a long conversion between channels.
*/
class Resampler
{
public:
    virtual ~Resampler() = default;

    /** Converts every channel of the source from sourceRate to targetRate into destination.
        Equal rates copy. False when a rate is 0, the conversion fails, or shouldStop() turned
        true before a channel (the channels converted so far stay in the destination). */
    bool resample (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source,
                   unsigned long sourceRate, unsigned long targetRate);

    virtual bool shouldStop() const { return false; }
};
