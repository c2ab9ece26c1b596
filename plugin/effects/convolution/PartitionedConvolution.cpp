/*
 * Convolves one channel with an impulse response in blocks of N samples. The kernel's constructor
 * turns each partition into a spectrum once; the convolver then reads those and keeps its own
 * state. process cuts a call at block boundaries, and processChunk adds the head's share of the
 * current block to base, which was finished before the block began. When position reaches N,
 * completeBlock stores the block's spectrum in the history ring and prepares base and tailCarry
 * for the blocks ahead. Both ways through processChunk fill inputs and fftInput, since either may
 * take over in mid-block.
 */
#include "plugin/effects/convolution/PartitionedConvolution.h"

#include <algorithm>
#include <cstring>

namespace DSP
{
    namespace
    {
        // Four floats in an SSE register: the multiply-adds below are the engine's whole cost.
        typedef float Floats4 __attribute__ ((vector_size (16)));

        // Copying through memcpy allows any address: the direct head reads inputs from p + 1 +
        // from, which need not be a multiple of four floats.
        inline Floats4 load (const float* p) noexcept        { Floats4 v; std::memcpy (&v, p, sizeof v); return v; }
        inline void store (float* p, Floats4 v) noexcept      { std::memcpy (p, &v, sizeof v); }

        /** acc += x * h over n packed bins (n a multiple of 8). Bin 0 packs two real values,
            the DC in re and the highest bin in im, which multiply separately. */
        void multiplyAddSSE (float* __restrict accRe, float* __restrict accIm, const float* xRe, const float* xIm,
                             const float* hRe, const float* hIm, int n) noexcept
        {
            // Taken before the loop, because the loop treats bin 0 as a complex number and would
            // mix its two reals. With x = (2, 3) and h = (5, 7) bin 0 must add 10 and 21, where a
            // complex product would add -11 and 29; the lines after the loop put the right values
            // back.
            const float dc = accRe[0] + xRe[0] * hRe[0];
            const float nyquist = accIm[0] + xIm[0] * hIm[0];

            for (int k = 0; k < n; k += 4)
            {
                const auto a = load (xRe + k), b = load (xIm + k), c = load (hRe + k), d = load (hIm + k);
                store (accRe + k, load (accRe + k) + a * c - b * d);
                store (accIm + k, load (accIm + k) + a * d + b * c);
            }

            accRe[0] = dc;
            accIm[0] = nyquist;
        }

       #if defined (__x86_64__) || defined (__i386__)
        // The same eight bins at a time, for processors with AVX2 and FMA (chosen at run time:
        // the build targets every x86-64).
        typedef float Floats8 __attribute__ ((vector_size (32)));

        __attribute__ ((target ("avx2,fma")))
        void multiplyAddAVX (float* __restrict accRe, float* __restrict accIm, const float* xRe, const float* xIm,
                             const float* hRe, const float* hIm, int n) noexcept
        {
            const float dc = accRe[0] + xRe[0] * hRe[0];
            const float nyquist = accIm[0] + xIm[0] * hIm[0];

            for (int k = 0; k < n; k += 8)
            {
                Floats8 a, b, c, d, r, i;
                std::memcpy (&a, xRe + k, sizeof a);
                std::memcpy (&b, xIm + k, sizeof b);
                std::memcpy (&c, hRe + k, sizeof c);
                std::memcpy (&d, hIm + k, sizeof d);
                std::memcpy (&r, accRe + k, sizeof r);
                std::memcpy (&i, accIm + k, sizeof i);
                r += a * c - b * d;
                i += a * d + b * c;
                std::memcpy (accRe + k, &r, sizeof r);
                std::memcpy (accIm + k, &i, sizeof i);
            }

            accRe[0] = dc;
            accIm[0] = nyquist;
        }
       #endif

        using MultiplyAdd = void (*) (float*, float*, const float*, const float*, const float*, const float*, int) noexcept;

        const MultiplyAdd multiplyAdd = []
        {
           #if defined (__x86_64__) || defined (__i386__)
            __builtin_cpu_init();

            if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
                return (MultiplyAdd) multiplyAddAVX;
           #endif

            return (MultiplyAdd) multiplyAddSSE;
        }();

        // n must be a multiple of 8. Two sums run side by side so that an addition need not wait
        // for the previous one's result; they are joined at the end.
        float dot (const float* a, const float* b, int n) noexcept
        {
            Floats4 s0 {}, s1 {};

            for (int k = 0; k < n; k += 8)
            {
                s0 += load (a + k) * load (b + k);
                s1 += load (a + k + 4) * load (b + k + 4);
            }

            s0 += s1;
            return (s0[0] + s0[1]) + (s0[2] + s0[3]);
        }

        /** After a forward transform of size 2n: the highest bin's real part into im[0]. */
        void pack (float* re, float* im, int n) noexcept      { im[0] = re[n]; }

        /** Before an inverse transform: the packed spectrum back to n + 1 bins. */
        void unpack (float* re, float* im, int n) noexcept
        {
            re[n] = im[0];
            im[0] = 0.0f;
            im[n] = 0.0f;
        }

        // Doubles from 64 until the response fits or 1024 is reached: a length of 300 gives 512
        // and one partition, 5000 gives 1024 and five, the last holding 904 samples.
        int partitionSizeFor (int length) noexcept
        {
            int n = ConvolutionKernel::minPartitionSize;

            while (n < length && n < ConvolutionKernel::maxPartitionSize)
                n *= 2;

            return n;
        }

        size_t strideFor (int n) noexcept { return RealFFT::strideFor (2 * n); }
    }

    //==============================================================================
    ConvolutionKernel::ConvolutionKernel (const float* impulseResponse, int irLength)
        : length (std::max (1, irLength)),
          partitionSize (partitionSizeFor (length)),
          numPartitions ((length + partitionSize - 1) / partitionSize),
          stride (strideFor (partitionSize)),
          spectra ((size_t) numPartitions * 2 * stride),
          headReversed ((size_t) partitionSize),
          silent (true)
    {
        const int N = partitionSize;
        const auto& fft = RealFFT::forSize (2 * N);
        AlignedFloats time ((size_t) (2 * N));
        const float scale = 1.0f / (float) (2 * N);

        for (int j = 0; j < numPartitions; ++j)
        {
            // Cleared for each partition: the upper N samples must be zero so that the product of
            // two N-sample pieces fits in 2N without wrapping round, and a short last partition
            // must not keep samples of the one before.
            time.clear();
            const int start = j * N;
            const int count = impulseResponse != nullptr ? std::min (N, irLength - start) : 0;

            for (int i = 0; i < count; ++i)
            {
                time[(size_t) i] = impulseResponse[start + i];
                silent = silent && impulseResponse[start + i] == 0.0f;
            }

            if (j == 0)
                for (int m = 0; m < N; ++m)
                    headReversed[(size_t) m] = time[(size_t) (N - 1 - m)];

            auto* re = spectra.data() + (size_t) j * 2 * stride;
            auto* im = re + stride;
            fft.forward (time.data(), re, im);

            for (int k = 0; k <= N; ++k)
            {
                re[k] *= scale;
                im[k] *= scale;
            }

            pack (re, im, N);
        }
    }

    //==============================================================================
    PartitionedConvolution::PartitionedConvolution (std::shared_ptr<const ConvolutionKernel> k)
        : kernel (std::move (k)),
          N (kernel->getPartitionSize()),
          numPartitions (kernel->getNumPartitions()),
          stride (kernel->stride),
          inputs ((size_t) (2 * N)),
          fftInput ((size_t) (2 * N)),
          history ((size_t) numPartitions * 2 * stride),
          base ((size_t) N),
          tailCarry ((size_t) N),
          headTime ((size_t) (2 * N)),
          spectrum (2 * stride), accumulator (2 * stride),
          scratchTime ((size_t) (2 * N)),
          specRe (spectrum.data()), specIm (spectrum.data() + stride),
          accRe (accumulator.data()), accIm (accumulator.data() + stride)
    {
    }

    // The spectrum, accumulator and scratch buffers are left alone, as they are rewritten or
    // cleared before they are next read.
    void PartitionedConvolution::reset() noexcept
    {
        position = 0;
        newestSlot = 0;
        headIsFinal = false;

        for (auto* a : { &inputs, &fftInput, &history, &base, &tailCarry, &headTime })
            a->clear();
    }

    void PartitionedConvolution::process (float* samples, int numSamples) noexcept
    {
        if (kernel->isSilent())
        {
            if (numSamples > 0)
                std::memset (samples, 0, sizeof (float) * (size_t) numSamples);

            return;
        }

        while (numSamples > 0)
        {
            // A chunk never crosses a block boundary: with N = 1024 and position 1000, a call of
            // 100 samples becomes 24 and then 76.
            const int n = std::min (numSamples, N - position);
            processChunk (samples, n);
            samples += n;
            numSamples -= n;
        }
    }

    void PartitionedConvolution::processChunk (float* samples, int n) noexcept
    {
        // Saved first, because samples is also the output and is overwritten below.
        std::memcpy (inputs.data() + N + position, samples, sizeof (float) * (size_t) n);
        std::memcpy (fftInput.data() + position, samples, sizeof (float) * (size_t) n);

        // With N = 1024 the direct way serves up to 32 samples, with N = 256 up to 128; at N = 64
        // or 128 even a full block stays under the limit.
        if ((long long) n * N <= directHeadWork)
        {
            // The head's share from the block before is in base already: only this block's
            // samples count, the p + 1 taps that reach them (from a multiple of 8, over zeros).
            for (int i = 0; i < n; ++i)
            {
                const int p = position + i;
                // Rounding down keeps N - from a multiple of 8, as dot needs. For N = 64 and p =
                // 10, 53 becomes 48: 16 products, of which the first 5 fall on the zero half of
                // inputs and the other 11 are the real taps.
                const int from = (N - 1 - p) & ~7;
                samples[i] = base[(size_t) p] + dot (kernel->headReversed.data() + from, inputs.data() + p + 1 + from, N - from);
            }

            headIsFinal = false;
        }
        else
        {
            // Transforms the block from its start, not just the new samples, because the head's
            // taps reach back to the earlier ones; only the new positions are written out.
            const auto& fft = RealFFT::forSize (2 * N);
            fft.forward (fftInput.data(), specRe, specIm);
            pack (specRe, specIm, N);
            accumulator.clear();
            multiplyAdd (accRe, accIm, specRe, specIm, kernel->re (0), kernel->im (0), N);
            unpack (accRe, accIm, N);
            fft.inverse (accRe, accIm, headTime.data());

            for (int i = 0; i < n; ++i)
                samples[i] = base[(size_t) (position + i)] + headTime[(size_t) (position + i)];

            // If this chunk fills the block, specRe, specIm and headTime already cover it whole
            // and completeBlock can skip its own transforms.
            headIsFinal = position + n == N;
        }

        position += n;

        if (position == N)
            completeBlock();
    }

    void PartitionedConvolution::completeBlock() noexcept
    {
        const auto& fft = RealFFT::forSize (2 * N);

        // The whole block's spectrum, and its head's spill into the next block.
        if (! headIsFinal)
        {
            fft.forward (fftInput.data(), specRe, specIm);
            pack (specRe, specIm, N);
            accumulator.clear();
            multiplyAdd (accRe, accIm, specRe, specIm, kernel->re (0), kernel->im (0), N);
            unpack (accRe, accIm, N);
            fft.inverse (accRe, accIm, headTime.data());
        }

        newestSlot = (newestSlot + 1) % numPartitions;
        std::memcpy (spectrumRe (newestSlot), specRe, sizeof (float) * stride);
        std::memcpy (spectrumIm (newestSlot), specIm, sizeof (float) * stride);

        // Must come before the tail sum: here tailCarry still holds the second half of the
        // previous block's sum, which is replaced further down.
        for (int i = 0; i < N; ++i)
            base[(size_t) i] = tailCarry[(size_t) i] + headTime[(size_t) (N + i)];

        // Every later partition against the whole blocks heard so far: block c - j + 1 meets
        // partition j in the next block.
        if (numPartitions > 1)
        {
            accumulator.clear();

            for (int j = 1; j < numPartitions; ++j)
            {
                // Adding numPartitions keeps the remainder from going negative: with 5 partitions
                // and newestSlot 1, j = 1 to 4 read slots 1, 0, 4 and 3.
                const int slot = (newestSlot - (j - 1) + numPartitions) % numPartitions;
                multiplyAdd (accRe, accIm, spectrumRe (slot), spectrumIm (slot),
                             kernel->re (j), kernel->im (j), N);
            }

            unpack (accRe, accIm, N);
            fft.inverse (accRe, accIm, scratchTime.data());

            for (int i = 0; i < N; ++i)
            {
                base[(size_t) i] += scratchTime[(size_t) i];
                tailCarry[(size_t) i] = scratchTime[(size_t) (N + i)];
            }
        }

        std::memset (inputs.data() + N, 0, sizeof (float) * (size_t) N);
        // Needed by the transform path, which takes whatever lies past position as input: samples
        // left from the old block would sound in the next one.
        std::memset (fftInput.data(), 0, sizeof (float) * (size_t) N);
        position = 0;
        headIsFinal = false;
    }
}
