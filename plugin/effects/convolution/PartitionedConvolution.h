#pragma once

// Uniformly partitioned FFT convolution without added latency, one channel.
//
// The impulse response is cut into partitions of N samples (a power of two, 64 to 1024), each
// kept as the spectrum of a 2N transform. Input is gathered into blocks of N. Whatever a call
// brings, its output samples are complete at once:
//  - the partitions after the first meet only whole earlier blocks: when a block completes,
//    their sum for the next block is made once in the frequency domain (one multiply-add per
//    partition and one inverse transform);
//  - the first partition (the head) meets the block being gathered: a call of a few samples
//    computes it directly in the time domain, a longer call through one transform of the
//    partial block (the samples still to come count as zeros, which leaves the samples already
//    there exact).
// Output sample t thus depends on input up to t and equals the direct convolution within
// float rounding, for any call length.

#include "plugin/effects/convolution/FFTPlans.h"

#include <memory>

namespace DSP
{
    /** The spectra of one impulse-response channel, shared by every convolver that uses it. */
    class ConvolutionKernel
    {
    public:
        /** Copies the impulse response; picks the partition size from its length. */
        ConvolutionKernel (const float* impulseResponse, int length);

        int getPartitionSize() const noexcept   { return partitionSize; }
        int getNumPartitions() const noexcept   { return numPartitions; }
        int getLength() const noexcept          { return length; }
        bool isSilent() const noexcept          { return silent; }

        /** Largest and smallest partition sizes. */
        static constexpr int maxPartitionSize = 1024;
        static constexpr int minPartitionSize = 64;

    private:
        friend class PartitionedConvolution;

        const float* re (int partition) const noexcept { return spectra.data() + (size_t) partition * 2 * stride; }
        const float* im (int partition) const noexcept { return re (partition) + stride; }

        int length, partitionSize, numPartitions;
        size_t stride;               // floats per spectrum half, a multiple of 16 (alignment)
        AlignedFloats spectra;       // per partition: re[stride], im[stride], scaled by 1 / 2N
        AlignedFloats headReversed;  // the first partition back to front, for the direct head
        bool silent;
    };

    /** One channel's convolution state over a shared kernel. Allocates at construction only;
        process() neither allocates nor locks. */
    class PartitionedConvolution
    {
    public:
        explicit PartitionedConvolution (std::shared_ptr<const ConvolutionKernel> kernel);

        /** Replaces the samples with their convolution, in place. */
        void process (float* samples, int numSamples) noexcept;

        /** Forgets all input heard so far. */
        void reset() noexcept;

        const ConvolutionKernel& getKernel() const noexcept { return *kernel; }

        /** A call of at most this many samples times N computes the head directly. */
        static constexpr int directHeadWork = 32 * 1024;

    private:
        void processChunk (float* samples, int numSamples) noexcept;
        void completeBlock() noexcept;
        float* spectrumRe (int slot) noexcept { return history.data() + (size_t) slot * 2 * stride; }
        float* spectrumIm (int slot) noexcept { return spectrumRe (slot) + stride; }

        std::shared_ptr<const ConvolutionKernel> kernel;
        int N, numPartitions;
        size_t stride;
        int position = 0;            // samples of the current block gathered
        int newestSlot = 0;          // slot of the newest whole block's spectrum in history
        bool headIsFinal = false;    // headTime holds the head of the whole current block

        AlignedFloats inputs;        // [zeros | current block], for the direct head
        AlignedFloats fftInput;      // [current block | zeros]
        AlignedFloats history;       // spectra of the last whole blocks, a ring of numPartitions
        AlignedFloats base;          // output of the current block from everything but its head
        AlignedFloats tailCarry;     // second half of the last tail sum, for the next block
        AlignedFloats headTime;      // inverse transform of the head
        AlignedFloats spectrum, accumulator, scratchTime;   // spectra: re, then im at +stride
        float* specRe;
        float* specIm;
        float* accRe;
        float* accIm;
    };
}
