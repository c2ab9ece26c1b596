/*
 * Hands JSON text to the shared bounded reader and turns numbers from replies into 64-bit integers
 * and times. Doubles, digit strings and seconds outside the range stop at the nearest limit
 * instead of wrapping.
 */
#include "client/model/KVJson.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
    constexpr auto int64Min = std::numeric_limits<juce::int64>::min();
}

namespace KVJson
{
    juce::Result parse (const juce::String& text, juce::var& result)
    {
        return KVSafeJson::parse (text, result);
    }

    juce::var parse (const juce::String& text)
    {
        return KVSafeJson::parse (text);
    }

    juce::int64 toInt64Clamped (double value)
    {
        if (std::isnan (value))
            return 0;
        // The bound is 2^63, one above int64Max, which a double cannot hold exactly; casting a
        // value this large would be undefined.
        if (value >= 9223372036854775808.0)
            return int64Max;
        if (value < -9223372036854775808.0)
            return int64Min;
        return (juce::int64) value;
    }

    juce::int64 parseInt64Clamped (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;

        const juce::uint64 limit = negative ? (juce::uint64) int64Max + 1 : (juce::uint64) int64Max;
        juce::uint64 value = 0;

        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        {
            const auto digit = (juce::uint64) (c - '0');
            // After 922337203685477580 a digit 8 exceeds (limit - 8) / 10 = 922337203685477579, so
            // value becomes limit and stays there.
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }

        // 2^63 has no positive int64 form to negate, so int64Min is returned directly.
        if (negative)
            return value == limit ? int64Min : -(juce::int64) value;
        return (juce::int64) value;
    }

    juce::Time secondsToTime (juce::int64 seconds)
    {
        constexpr auto most = int64Max / 1000;
        return juce::Time (juce::jlimit (-most, most, seconds) * 1000);
    }
}
