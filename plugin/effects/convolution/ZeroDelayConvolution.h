#pragma once

#include "plugin/effects/convolution/Convolver.h"
#include "plugin/effects/convolution/ReleasePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <mutex>

/**
    The convolution reverb's engine: the audio thread convolves with the current convolver
    while new ones are built on pool threads and swapped in by an atomic store. A replaced
    convolver stays in the release pool until the audio thread has let go of it and is freed
    on the message thread. The engine adds no latency.

    A swap does not cut the old response's tail dead (a click): for crossfadeLength samples
    the audio thread runs both convolvers and fades from the old one to the new, which starts
    with an empty history.

    Loads carry a generation number: a load older than the last one stored is dropped, so a
    slow job for an earlier impulse response never replaces a later one.
*/
class ZeroDelayConvolution
{
public:
    ZeroDelayConvolution (double sampleRate, int numOutputs);
    ~ZeroDelayConvolution();

    /** Builds a convolver over the buffer's channels (already at the engine's rate) and makes
        it current, unless a load of a later generation came first; false then. Not on the
        audio thread. */
    bool loadConvolutionData (const juce::AudioBuffer<float>& ir, double irSampleRate, uint64_t generation = 0);

    /** Makes silence current (a convolver over 1024 zeros). */
    bool unloadConvolutionData (uint64_t generation = 0);

    static constexpr int crossfadeLength = 1024;

    /** Convolves the channels in place with the current convolver. Audio thread. */
    void render (float* const* channels, int numChannels, int numSamples) noexcept;

    std::shared_ptr<DSP::Convolver> getCurrent() const    { return std::atomic_load (&current); }
    ReleasePool& getReleasePool() noexcept                { return releasePool; }
    double getSampleRate() const noexcept                 { return sampleRate; }
    int getNumOutputs() const noexcept                    { return numOutputs; }

private:
    void renderCrossfade (float* const* channels, int numChannels, int numSamples) noexcept;

    const double sampleRate;
    const int numOutputs;
    ReleasePool releasePool;
    std::shared_ptr<DSP::Convolver> current;
    std::mutex loadLock;
    uint64_t loadedGeneration = 0;

    // The audio thread's own: the convolver it plays, the one it fades out, and room for the
    // latter's output. The release pool holds both, so dropping them never frees here.
    std::shared_ptr<DSP::Convolver> active, fading;
    int fadePosition = 0;
    juce::AudioBuffer<float> fadeScratch;

    JUCE_DECLARE_NON_COPYABLE (ZeroDelayConvolution)
};
