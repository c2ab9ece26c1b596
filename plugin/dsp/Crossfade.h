#pragma once

namespace DSP
{
    /** The share of the wet and of the dry signal for one mix value. */
    struct CrossfadeGains
    {
        float wet, dry;
    };

    /**
        The dry/wet crossfade of the delay and the reverb (and of the delay's saturation):
        wet (2 - m) m and dry (1 + m) (1 - m) for a mix m of 0 (dry only) .. 1 (wet only). Both
        are 0.75 at m = 0.5, so the middle of the knob does not dip in level as a linear fade
        would.
    */
    constexpr CrossfadeGains crossfadeGains (float mix) noexcept
    {
        return { (2.0f - mix) * mix, (1.0f + mix) * (1.0f - mix) };
    }

    /** One sample of the crossfade. */
    constexpr float crossfade (float dry, float wet, float mix) noexcept
    {
        const auto gains = crossfadeGains (mix);
        return gains.wet * wet + gains.dry * dry;
    }
}
