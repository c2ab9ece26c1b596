#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The one way in for value trees in the framework's binary form that come from outside the
    program (preset files, saved states of effects).

    The framework's reader trusts its input: a count of children is reserved before any child
    is read (a few bytes can ask for gigabytes), a binary value allocates the size it claims,
    and nesting recurses without a bound. This reader takes the same format with every count
    and size checked against the bytes left, nesting limited to maxDepth, and arrays refused
    (nothing of ours stores them). Anything else gives an invalid tree.
*/
namespace KVSafeValueTree
{
    constexpr int maxDepth = 64;

    juce::ValueTree readFromData (const void* data, size_t numBytes);
}
