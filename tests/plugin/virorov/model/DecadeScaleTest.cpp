// The logarithmic scale of the sampler's times and rates, between values and the host's 0..1.

#include <gtest/gtest.h>

#include "plugin/virorov/model/DecadeScale.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DecadeScaleTestFile
{

using KVVirorov::DecadeScale;

TEST (DecadeScale, SpreadsValuesEvenlyOverTheirDecades)
{
    const DecadeScale twoAroundOne { -1.0f, 2.0f, false };      // preset LFO rates
    const DecadeScale threeFromTenMs { -2.0f, 3.0f, false };    // decay and release times
    const DecadeScale fourWithZero { -3.0f, 4.0f, true };       // region attack times

    struct Case { const DecadeScale* scale; float value, normalised; };
    const Case cases[] = {
        { &twoAroundOne,   0.1f,   0.0f },
        { &twoAroundOne,   1.0f,   0.5f },
        { &twoAroundOne,   10.0f,  1.0f },
        { &threeFromTenMs, 0.01f,  0.0f },
        { &threeFromTenMs, 0.1f,   1.0f / 3.0f },
        { &threeFromTenMs, 10.0f,  1.0f },
        { &fourWithZero,   0.0f,   0.0f },      // off, exactly
        { &fourWithZero,   0.01f,  0.25f },
        { &fourWithZero,   10.0f,  1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.scale->toNorm (c.value), c.normalised, 1.0e-6f) << c.value;
        EXPECT_NEAR (c.scale->fromNorm (c.normalised), c.value, c.value * 1.0e-5f) << c.normalised;

        // The conversion functions a parameter is given are the same two directions.
        EXPECT_EQ (c.scale->toNormFunction() (c.value), c.scale->toNorm (c.value));
        EXPECT_EQ (c.scale->fromNormFunction() (c.normalised), c.scale->fromNorm (c.normalised));
    }

    // Without the exact zero, 0 reads as far below the bottom, as its logarithm does.
    EXPECT_TRUE (std::isinf (threeFromTenMs.toNorm (0.0f)));
    EXPECT_FLOAT_EQ (threeFromTenMs.fromNorm (0.0f), 0.01f);
}

} // namespace DecadeScaleTestFile
