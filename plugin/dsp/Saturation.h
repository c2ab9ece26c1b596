#pragma once

namespace DSP
{
    /**
        The soft clip of the ladder filter's stages and the delay's saturation:
        v (v^2 + 27) / (9 v^2 + 27). Small signals pass almost unchanged, large ones bend over
        towards v / 9 instead of growing with the cube. Worked in double precision; the
        delay's output depends on that rounding.
    */
    inline float saturate (float v) noexcept
    {
        const double d = (double) v;
        return (float) (d * (d * d + 27.0) / (9.0 * d * d + 27.0));
    }

    /** The same curve in float arithmetic, for the ladder filter, which needs ten of them per
        channel sample: a float division costs a fraction of a double one, and the result
        differs from saturate() only by float rounding. */
    inline float saturateFloat (float v) noexcept
    {
        // Past 1e18 the square overflows a float; the curve is v / 9 there.
        if (! (v * v < 1.0e36f))
            return v * (1.0f / 9.0f);

        const float v2 = v * v;
        return v * (v2 + 27.0f) / (9.0f * v2 + 27.0f);
    }
}
