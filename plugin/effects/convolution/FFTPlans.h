#pragma once

// Real FFTs of the convolution engine on FFTW3 (single precision), spectra kept as separate
// real and imaginary arrays. FFTW's planner is not thread-safe, so plans are made once per
// size under one process-wide lock and shared; running a plan on other arrays (the new-array
// execute functions) is safe from any thread, the audio thread included, provided the
// arrays are aligned like the ones the plan was made with: every array passed in comes from
// AlignedFloats.

#include <cstddef>
#include <memory>

namespace DSP
{
    /** A zeroed float array aligned for FFTW's SIMD code. */
    class AlignedFloats
    {
    public:
        AlignedFloats() = default;
        explicit AlignedFloats (size_t size);

        float* data() noexcept              { return values.get(); }
        const float* data() const noexcept  { return values.get(); }
        size_t size() const noexcept        { return count; }
        float& operator[] (size_t i) noexcept        { return values[i]; }
        float operator[] (size_t i) const noexcept   { return values[i]; }

        void clear() noexcept;

    private:
        struct Free { void operator() (float*) const noexcept; };
        std::unique_ptr<float[], Free> values;
        size_t count = 0;
    };

    /** Forward and inverse real FFT of one power-of-two size (at least 4). The spectrum of
        a transform of size n has n / 2 + 1 bins in re[] and im[], and im must always lie
        getStride() floats after re (FFTW runs a split-array plan only on arrays laid out
        like the ones it was made with). The inverse is not scaled (a round trip multiplies
        by n) and may overwrite the spectrum it is given. */
    class RealFFT
    {
    public:
        /** The shared transform of that size, planned on first use. */
        static const RealFFT& forSize (int size);

        int getSize() const noexcept { return size; }

        /** Floats from re to im: n / 2 + 1 rounded up to a multiple of 16. */
        static size_t strideFor (int size) noexcept { return ((size_t) size / 2 + 1 + 15) & ~(size_t) 15; }
        size_t getStride() const noexcept           { return strideFor (size); }

        void forward (const float* time, float* re, float* im) const noexcept;
        void inverse (const float* re, const float* im, float* time) const noexcept;

        RealFFT (int size);
        ~RealFFT();

    private:
        int size;
        void* forwardPlan = nullptr;
        void* inversePlan = nullptr;
    };
}
