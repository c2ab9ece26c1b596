#pragma once

#include "plugin/effects/convolution/PartitionedConvolution.h"

#include <memory>
#include <vector>

namespace DSP
{
    /**
        One zero-latency convolution per output channel over an impulse response of one or
        more channels: output i convolves with channel min(i, channels - 1), so a mono
        response serves every output and a stereo one gives left to output 0 and right to
        output 1. Built whole (copies, transforms) away from the audio thread.
    */
    class Convolver
    {
    public:
        Convolver (const float* const* irChannels, int numIRChannels, int irLength, int numOutputs);

        /** Convolves channel i in place, for each i below numChannels and the output count. */
        void render (float* const* channels, int numChannels, int numSamples) noexcept;

        int getNumOutputs() const noexcept { return (int) outputs.size(); }
        int getLength() const noexcept     { return length; }

        /** The response output i plays. */
        std::shared_ptr<const ConvolutionKernel> getKernel (int output) const { return kernelOf[(size_t) output]; }

        /** An all-zero response: it has no tail worth fading out. */
        bool isSilent() const noexcept;

    private:
        int length;
        std::vector<std::shared_ptr<const ConvolutionKernel>> kernelOf;
        std::vector<std::unique_ptr<PartitionedConvolution>> outputs;
    };
}
