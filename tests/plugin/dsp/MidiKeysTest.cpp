#include <gtest/gtest.h>

#include "plugin/dsp/MidiKeys.h"

#include <climits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MidiKeysTestFile
{

TEST (MidiKeys, KeysOutsideTheKeyboardGoToTheNearestEnd)
{
    const std::pair<long long, long long> cases[] = {
        { 60, 60 }, { 0, 0 }, { 127, 127 },
        { -1, 0 }, { 128, 127 }, { -12, 0 }, { 139, 127 },
        { LLONG_MIN, 0 }, { LLONG_MAX, 127 },
        { 4294967296LL + 60, 127 },     // no wrap-around to a key inside the range
    };

    for (const auto& [key, expected] : cases)
    {
        EXPECT_EQ (DSP::limitToMidiKey (key), expected) << key;

        if (key >= INT_MIN && key <= INT_MAX)
            EXPECT_EQ (DSP::limitToMidiKey ((int) key), (int) expected) << key;
    }
}

} // namespace MidiKeysTestFile
