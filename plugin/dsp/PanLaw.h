#pragma once

namespace DSP
{
    /** The gains of one side each for a signal placed at p (-1 left .. 1 right). */
    struct PanGains
    {
        float left, right;
    };

    /**
        The pan law of the voices' stereo spread and the effect chain's mixer nodes:
        0.75 - 0.5p - 0.25p^2 and 0.75 + 0.5p - 0.25p^2. At the centre both sides get 0.75
        (about -2.5 dB, so a centred signal sounds about as loud as one at a side); at a side
        that side gets 1 and the other nothing. Values beyond -1..1 are the caller's to limit.
    */
    constexpr PanGains panLaw (float p) noexcept
    {
        return { 0.75f - 0.5f * p - 0.25f * p * p,
                 0.75f + 0.5f * p - 0.25f * p * p };
    }
}
