#include "plugin/effects/convolution/FFTPlans.h"

#include <fftw3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace DSP
{
    AlignedFloats::AlignedFloats (size_t size)
        : values (static_cast<float*> (fftwf_malloc (sizeof (float) * (size > 0 ? size : 1)))), count (size)
    {
        if (values == nullptr)
            throw std::bad_alloc();

        clear();
    }

    void AlignedFloats::clear() noexcept
    {
        if (count > 0)
            std::memset (values.get(), 0, sizeof (float) * count);
    }

    void AlignedFloats::Free::operator() (float* p) const noexcept
    {
        fftwf_free (p);
    }

    namespace
    {
        std::mutex& plannerLock()
        {
            static std::mutex lock;
            return lock;
        }
    }

    RealFFT::RealFFT (int n) : size (n)
    {
        // Made under the planner's lock (forSize holds it).
        // Planned on scratch arrays with the alignment every AlignedFloats has; FFTW_MEASURE
        // writes into them while it times candidate algorithms.
        AlignedFloats time ((size_t) n), spectrum (2 * strideFor (n));
        auto* re = spectrum.data();
        auto* im = re + strideFor (n);

        fftwf_iodim dim { n, 1, 1 };
        forwardPlan = fftwf_plan_guru_split_dft_r2c (1, &dim, 0, nullptr, time.data(), re, im, FFTW_MEASURE);
        inversePlan = fftwf_plan_guru_split_dft_c2r (1, &dim, 0, nullptr, re, im, time.data(), FFTW_MEASURE);

        if (forwardPlan == nullptr || inversePlan == nullptr)
            throw std::bad_alloc();
    }

    RealFFT::~RealFFT()
    {
        std::lock_guard<std::mutex> guard (plannerLock());
        fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
        fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    }

    const RealFFT& RealFFT::forSize (int size)
    {
        // Plans live as long as the process: convolvers on any thread may be using them.
        static auto* plans = new std::map<int, std::unique_ptr<RealFFT>>();

        std::lock_guard<std::mutex> guard (plannerLock());
        auto& plan = (*plans)[size];

        if (plan == nullptr)
            plan = std::make_unique<RealFFT> (size);

        return *plan;
    }

    void RealFFT::forward (const float* time, float* re, float* im) const noexcept
    {
        fftwf_execute_split_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (time), re, im);
    }

    void RealFFT::inverse (const float* re, const float* im, float* time) const noexcept
    {
        // A complex-to-real transform may overwrite its input; the callers hand it scratch.
        fftwf_execute_split_dft_c2r (static_cast<fftwf_plan> (inversePlan), const_cast<float*> (re),
                                     const_cast<float*> (im), time);
    }
}
