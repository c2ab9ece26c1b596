#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The one way in for value trees in the framework's binary form that come from outside the
    program (preset files of hosted plug-ins, which users also share; saved states of effects;
    the render request a Quietforge process is handed).

    The framework's reader trusts its input: a count of children is reserved before any child
    is read (a few bytes can ask for gigabytes), a binary value allocates the size it claims,
    and nesting recurses without a bound. This reader takes the same format with every count
    and size checked against the bytes left, nesting limited to maxDepth, and arrays refused
    (nothing of ours stores them). Anything else gives an invalid tree.
*/
namespace KVSafeValueTree
{
    constexpr int maxDepth = 64;

    /** No tree file of ours comes near this size; larger files are refused before reading. */
    constexpr juce::int64 maxFileBytes = (juce::int64) 256 << 20;

    juce::ValueTree readFromData (const void* data, size_t numBytes);

    /** Reads a file of at most maxBytes bytes (read no further, whatever size it reports) and
        its tree; an invalid tree when it is missing, larger or damaged. */
    juce::ValueTree readFromFile (const juce::File& file, juce::int64 maxBytes = maxFileBytes);
}
