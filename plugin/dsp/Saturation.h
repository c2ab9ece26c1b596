#pragma once

namespace DSP
{
    /**
        The soft clip of the ladder filter's stages and the delay's saturation:
        v (v^2 + 27) / (9 v^2 + 27). Small signals pass almost unchanged, large ones bend over
        towards v / 9 instead of growing with the cube. Worked in double precision; both
        users' output depends on that rounding.
    */
    inline float saturate (float v) noexcept
    {
        const double d = (double) v;
        return (float) (d * (d * d + 27.0) / (9.0 * d * d + 27.0));
    }
}
