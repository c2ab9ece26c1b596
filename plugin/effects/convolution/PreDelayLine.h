#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The convolution reverb's pre-delay: a fractional delay per channel whose time glides to
    its target (one pole, as the delay effect's time does). Each input sample is written
    before the read, so a time of 0 passes the input through unchanged and times under one
    sample interpolate between this input and the one before (a line that reads first would
    give a whole ring's delay there). Allocates in prepare only.
*/
class PreDelayLine
{
public:
    static constexpr float maxTime_mS = 2700.0f;

    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    /** Any time from 0 to maxTime_mS; the line glides to it. */
    void setDelayTime_mS (float ms) noexcept           { target = juce::jlimit (0.0f, maxTime_mS, ms); }
    float getTargetDelayTime_mS() const noexcept       { return target; }
    float getCurrentDelayTime_mS() const noexcept      { return current; }

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    float sampleRate = 44100.0f;
    float current = 0.0f, target = 0.0f, coefficient = 1.0f;
    int mask = 0, writePosition = 0, numChannels = 0;
    std::vector<std::vector<float>> rings;
};
