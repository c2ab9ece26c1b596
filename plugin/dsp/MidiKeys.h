#pragma once

#include <type_traits>

namespace DSP
{
    constexpr int lowestMidiKey = 0;
    constexpr int highestMidiKey = 127;

    /** The nearest MIDI key (0..127) to a key number that may lie outside the keyboard: a root
        read from a file or a detector, a key an octave away, a number from an instrument file.
        Keys and the other 7-bit values stored beside them (velocities) share the range. */
    template <typename Integer>
    constexpr Integer limitToMidiKey (Integer key) noexcept
    {
        static_assert (std::is_integral_v<Integer> && std::is_signed_v<Integer>, "a signed key number");

        return key < (Integer) lowestMidiKey ? (Integer) lowestMidiKey
                                             : (key > (Integer) highestMidiKey ? (Integer) highestMidiKey : key);
    }
}
