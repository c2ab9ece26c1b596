/*
 * Swaps convolvers under a running audio thread. A load builds the new one without holding the
 * lock, then checks its generation and publishes it in current; render picks it up at the start of
 * its next call and fades over from the old one. current is shared between threads and goes
 * through the atomic functions, while active, fading and fadePosition are touched by the rendering
 * side alone.
 */
#include "plugin/effects/convolution/ZeroDelayConvolution.h"

ZeroDelayConvolution::ZeroDelayConvolution (double rate, int outputs)
    : sampleRate (rate), numOutputs (juce::jmax (0, outputs)), fadeScratch (juce::jmax (1, numOutputs), 256)
{
    unloadConvolutionData();
}

ZeroDelayConvolution::~ZeroDelayConvolution()
{
    std::atomic_store (&current, std::shared_ptr<DSP::Convolver>());
}

bool ZeroDelayConvolution::loadConvolutionData (const juce::AudioBuffer<float>& ir, double, uint64_t generation)
{
    // Built completely before anyone can see it.
    auto convolver = std::make_shared<DSP::Convolver> (ir.getArrayOfReadPointers(), ir.getNumChannels(),
                                                       ir.getNumSamples(), numOutputs);

    std::lock_guard<std::mutex> guard (loadLock);

    // Equal generations pass: after 5, a load of 4 is dropped and a second 5 replaces the first.
    if (generation < loadedGeneration)
        return false;

    loadedGeneration = generation;
    // Added before the store, so the audio thread cannot pick up a convolver the pool does not
    // hold yet.
    releasePool.add (convolver);
    std::atomic_store (&current, convolver);
    return true;
}

bool ZeroDelayConvolution::unloadConvolutionData (uint64_t generation)
{
    juce::AudioBuffer<float> silence (1, 1024);
    silence.clear();
    return loadConvolutionData (silence, sampleRate, generation);
}

void ZeroDelayConvolution::render (float* const* channels, int numChannels, int numSamples) noexcept
{
    // The local reference keeps the convolver alive for this call even if it is replaced
    // meanwhile; the release pool holds another, so it is never freed here.
    auto convolver = std::atomic_load (&current);

    if (convolver != active)
    {
        // A silent convolver has no tail to fade, so the new one starts at full level.
        fading = (active != nullptr && ! active->isSilent()) ? active : nullptr;
        active = std::move (convolver);
        fadePosition = 0;
    }

    if (fading != nullptr)
        renderCrossfade (channels, numChannels, numSamples);
    else if (active != nullptr)
        active->render (channels, numChannels, numSamples);
}

void ZeroDelayConvolution::renderCrossfade (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int n = juce::jmin (numChannels, fadeScratch.getNumChannels());
    auto* const* old = fadeScratch.getArrayOfWritePointers();

    for (int start = 0; start < numSamples;)
    {
        // The fade can end inside a call: 1500 samples from fadePosition 0 take four pieces of
        // 256, then the remaining 476 go straight through the new convolver.
        if (fading == nullptr)
        {
            float* rest[8];

            for (int c = 0; c < juce::jmin (numChannels, 8); ++c)
                rest[c] = channels[c] + start;

            active->render (rest, juce::jmin (numChannels, 8), numSamples - start);
            return;
        }

        const int length = juce::jmin (numSamples - start, fadeScratch.getNumSamples(), crossfadeLength - fadePosition);
        float* piece[8];

        for (int c = 0; c < juce::jmin (n, 8); ++c)
        {
            piece[c] = channels[c] + start;
            // Both convolvers work in place, so the old one needs its own copy of the input before
            // the new one overwrites it.
            juce::FloatVectorOperations::copy (old[c], piece[c], length);
        }

        fading->render (old, juce::jmin (n, 8), length);
        active->render (piece, juce::jmin (n, 8), length);

        for (int c = 0; c < juce::jmin (n, 8); ++c)
        {
            for (int i = 0; i < length; ++i)
            {
                // Rises from 0 to 1023/1024; at 512 both count equally.
                const float g = (float) (fadePosition + i) / (float) crossfadeLength;
                piece[c][i] = g * piece[c][i] + (1.0f - g) * old[c][i];
            }
        }

        fadePosition += length;
        start += length;

        if (fadePosition >= crossfadeLength)
            fading = nullptr;
    }
}
