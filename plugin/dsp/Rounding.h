#pragma once

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace DSP
{
    /** std::lrint for values well inside the int range, in the default rounding mode (to the
        nearest, ties to even): one conversion instruction where the library would be called
        (it may set errno, so the compiler keeps the call). The same result, bit for bit. */
    inline int roundToNearestInt (float x) noexcept
    {
       #if defined (__SSE2__) || defined (_M_X64)
        return _mm_cvtss_si32 (_mm_set_ss (x));
       #else
        return (int) std::lrint (x);
       #endif
    }
}
