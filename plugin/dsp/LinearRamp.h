#pragma once

#include <cmath>
#include <cstdint>

/**
    A value that moves in a straight line to a target over a set number of samples. The units
    that ramp their parameters keep one of these inline and advance it once per sample; it
    allocates nothing.
*/
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    uint32_t remaining = 0;

    LinearRamp() = default;
    explicit LinearRamp (float initialValue) noexcept : current (initialValue), target (initialValue) {}

    /** Starts a ramp to v over length samples; jumps there at once when the length is 0 or v
        is already the value in use. A ramp already running to v goes on as it was: setting
        the same value again (parameters read afresh without having changed) does not change
        its course, whenever that happens. */
    void setValue (float v, uint32_t length) noexcept
    {
        if (length != 0 && remaining != 0 && v == target)
            return;

        if (length != 0 && (v != current || std::isnan (v) || std::isnan (current)))
        {
            target = v;
            step = (v - current) / (float) length;
            remaining = length;
        }
        else
        {
            current = target = v;
            step = 0.0f;
            remaining = 0;
        }
    }

    /** Moves one sample on and answers the value in use; the last step lands on the target
        exactly. */
    float advance() noexcept
    {
        if (remaining != 0)
        {
            current += step;

            if (--remaining == 0)
                current = target;
        }

        return current;
    }

    /** Moves n samples on: what n calls of advance() leave behind, without the steps once
        the ramp has arrived (a ramp runs for at most its length). */
    void advanceBy (uint32_t n) noexcept
    {
        if (remaining == 0)
            return;

        if (n >= remaining)
        {
            current = target;
            remaining = 0;
            return;
        }

        for (uint32_t i = 0; i < n; ++i)
            current += step;

        remaining -= n;
    }

    /** Ends a running ramp at its target. */
    void jumpToTarget() noexcept
    {
        current = target;
        step = 0.0f;
        remaining = 0;
    }

    bool isRamping() const noexcept { return remaining != 0; }
};
