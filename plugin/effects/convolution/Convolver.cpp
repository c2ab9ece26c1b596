/*
 * Turns each impulse-response channel into one shared kernel, gives every output its own
 * convolution over one of them, and then filters audio in place. Construction allocates; rendering
 * walks the finished list.
 */
#include "plugin/effects/convolution/Convolver.h"

#include <algorithm>

namespace DSP
{
    Convolver::Convolver (const float* const* irChannels, int numIRChannels, int irLength, int numOutputs)
        : length (std::max (0, irLength))
    {
        std::vector<std::shared_ptr<const ConvolutionKernel>> kernels;

        // Without a response, one kernel is still built from a null pointer, so the index below
        // cannot become -1.
        for (int c = 0; c < std::max (1, numIRChannels); ++c)
        {
            const float* samples = (irChannels != nullptr && numIRChannels > 0) ? irChannels[c] : nullptr;
            kernels.push_back (std::make_shared<const ConvolutionKernel> (samples, length));
        }

        for (int i = 0; i < numOutputs; ++i)
        {
            // With two kernels and four outputs, the outputs take kernels 0, 1, 1, 1.
            kernelOf.push_back (kernels[(size_t) std::min (i, (int) kernels.size() - 1)]);
            outputs.push_back (std::make_unique<PartitionedConvolution> (kernelOf.back()));
        }
    }

    bool Convolver::isSilent() const noexcept
    {
        for (const auto& output : outputs)
            if (! output->getKernel().isSilent())
                return false;

        return true;
    }

    void Convolver::render (float* const* channels, int numChannels, int numSamples) noexcept
    {
        // Channels beyond the output count are left as they are.
        const int n = std::min (numChannels, (int) outputs.size());

        for (int i = 0; i < n; ++i)
            outputs[(size_t) i]->process (channels[i], numSamples);
    }
}
