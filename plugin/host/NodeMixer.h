#pragma once

// The small mixer behind a node of the effect-chain graph: a smoothed gain, a smoothed stereo
// pan and a peak meter per output channel. The message thread sets the targets; the audio
// thread moves towards them sample by sample, so level changes never click. Meter values are
// published in atomics that the views read on their timers; the audio thread never waits.

#include "plugin/dsp/PanLaw.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class NodeMixer
{
public:
    NodeMixer() = default;

    /** Sets the smoothing for the sample rate and jumps to the targets. Not on the audio thread
        while it runs process(). */
    void prepare (double sampleRate) noexcept;

    /** Moves gain and pan to their targets at once (a restored node starts at its saved
        levels). Not on the audio thread while it runs process(). */
    void jumpToTargets() noexcept                   { currentGain = targetGain.load(); currentPan = targetPan.load(); }

    /** Any thread. */
    void setTargetGain (float gain) noexcept        { targetGain.store (gain); }
    float getTargetGain() const noexcept            { return targetGain.load(); }
    void setTargetPan (float pan) noexcept          { targetPan.store (pan); }
    float getTargetPan() const noexcept             { return targetPan.load(); }

    /** Audio thread: applies gain to every channel, then pan when withPan is set and the buffer
        is stereo, and publishes the block's peak of channels 0 and 1. */
    void process (juce::AudioBuffer<float>& buffer, bool withPan) noexcept;

    /** Any thread: the peak magnitude of channel 0 or 1 over the last processed block. */
    float getMeterLevel (int channel) const noexcept;

    /** Audio-thread values, for the thread that runs process(). */
    float getCurrentGain() const noexcept           { return currentGain; }
    float getCurrentPan() const noexcept            { return currentPan; }
    float getSmoothingCoefficient() const noexcept  { return smoothingCoefficient; }

    /** The two sides of the shared pan law (DSP::panLaw) at pan p. */
    static float leftPanFactor (float p) noexcept   { return DSP::panLaw (p).left; }
    static float rightPanFactor (float p) noexcept  { return DSP::panLaw (p).right; }

private:
    std::atomic<float> targetGain { 1.0f }, targetPan { 0.0f };
    float currentGain = 1.0f, currentPan = 0.0f;
    float smoothingCoefficient = 0.0f;
    std::atomic<float> meters[2] { { 0.0f }, { 0.0f } };

    static_assert (std::atomic<float>::is_always_lock_free, "meters and targets must not lock");

    JUCE_DECLARE_NON_COPYABLE (NodeMixer)
};
