#pragma once

// A door's bounds as a table: each row names a bound, its value and an input that costs n of
// it. The input at the bound is read; one more is refused with a reason that names the bound.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>

namespace kvtest
{
    template <typename Limits, typename Input>
    struct BoundRow
    {
        const char* what;
        std::function<void (Limits&, int)> setLimit;   // for the rows too costly at the default
        int limit;
        std::function<Input (int)> input;              // an input that costs n
        const char* reason;
    };

    /** read (input, limits, error) answers whether the door read the input. */
    template <typename Limits, typename Input, typename Read>
    void expectEachBound (std::initializer_list<BoundRow<Limits, Input>> rows, Read&& read)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            Limits limits;
            if (row.setLimit)
                row.setLimit (limits, row.limit);

            for (const int n : { row.limit, row.limit + 1 })
            {
                juce::String error;
                const bool wasRead = read (row.input (n), limits, error);

                if (n == row.limit)
                {
                    EXPECT_TRUE (wasRead) << error;
                }
                else
                {
                    EXPECT_FALSE (wasRead);
                    EXPECT_TRUE (error.contains (row.reason)) << error;
                }
            }
        }
    }
}
