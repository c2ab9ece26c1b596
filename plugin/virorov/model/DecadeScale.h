#pragma once

#include <cmath>
#include <functional>

namespace KVVirorov
{
    /**
        The host's 0..1 for a parameter spread evenly over powers of ten (times, rates): 0 is
        10^lowestPower and 1 is 10^(lowestPower + decades). With exactZero a value of 0 (a time
        that is switched off) and a normalised 0 map to each other, as 0 has no logarithm.
    */
    struct DecadeScale
    {
        float lowestPower;
        float decades;
        bool exactZero;

        float toNorm (float x) const noexcept
        {
            if (exactZero && x == 0.0f)
                return 0.0f;

            return (std::log10 (x) - lowestPower) / decades;
        }

        float fromNorm (float n) const noexcept
        {
            if (exactZero && n == 0.0f)
                return 0.0f;

            return std::pow (10.0f, decades * n + lowestPower);
        }

        /** The two directions as the conversion functions a parameter takes. */
        std::function<float (float)> toNormFunction() const   { return [s = *this] (float x) { return s.toNorm (x); }; }
        std::function<float (float)> fromNormFunction() const { return [s = *this] (float n) { return s.fromNorm (n); }; }
    };
}
