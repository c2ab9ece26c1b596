#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The one way in for value trees in the framework's binary form that come from outside the
    program (preset files of hosted plug-ins, which users also share; saved states of effects;
    the render request a Quietforge process is handed).

    The framework's reader trusts its input: a count of children is reserved before any child
    is read (a few bytes can ask for gigabytes), a binary value allocates the size it claims,
    and nesting recurses without a bound. This reader takes the same format with every count
    and size checked against the bytes left, arrays refused (nothing of ours stores them), and
    every resource the bytes can cost bounded below. Anything else gives an invalid tree.

    What a tree may cost. Each bound is counted as the bytes are read, before the node or
    property it would make is built. The defaults fit what is stored this way with room to
    spare: a plug-in preset or an effect state holds some dozens of values (a plug-in's whole
    state as one binary value), a render request a graph of some hundreds of nodes.

    | bound                | default    | why it is bounded                           | test row (SafeValueTree.)    |
    |----------------------|------------|---------------------------------------------|------------------------------|
    | bytes (maxBytes)     | 256 MiB    | memory of the bytes                         | EachCountIsBounded: bytes    |
    | maxDepth             | 64         | the reader recurses once per level          | EachCountIsBounded: depth    |
    | maxNodes             | 1,048,576  | one framework tree each                     | EachCountIsBounded: nodes    |
    | maxProperties        | 1,048,576  | one framework value each                    | EachCountIsBounded:          |
    |                      |            |                                             |   properties in all          |
    | maxPropertiesPerNode | 256        | each new one is looked up among the node's  | EachCountIsBounded:          |
    |                      |            | others (square of the count)                |   properties of one node     |
    | maxNames             | 4,096      | distinct types and property names: each new | EachCountIsBounded: names    |
    |                      |            | one goes into the framework's global pool   |                              |
    |                      |            | of names, a sorted list (its cost grows     |                              |
    |                      |            | with the square of the count, and it        |                              |
    |                      |            | outlives the tree)                          |                              |
    | encoding             | UTF-8 text | texts and names made by KVUtf8 (broken      | fuzz_plugin_preset,          |
    |                      |            | sequences shown as U+FFFD)                  |   fuzz_effect_state          |
    | time                 | linear     | one pass; the work per node is bounded by   | fuzz_plugin_preset,          |
    |                      |            | the counts above                            |   fuzz_effect_state          |
*/
namespace KVSafeValueTree
{
    constexpr int maxDepth = 64;

    /** No tree file of ours comes near this size; larger files are refused before reading. */
    constexpr juce::int64 maxFileBytes = (juce::int64) 256 << 20;

    struct Limits
    {
        juce::int64 maxBytes = maxFileBytes;
        int maxDepth = KVSafeValueTree::maxDepth;
        int maxNodes = 1 << 20;
        juce::int64 maxProperties = (juce::int64) 1 << 20;
        int maxPropertiesPerNode = 256;
        int maxNames = 4096;
    };

    juce::ValueTree readFromData (const void* data, size_t numBytes, const Limits& limits = {});

    /** The same, with the reason a tree is refused in error (cleared when it is read). */
    juce::ValueTree readFromData (const void* data, size_t numBytes, juce::String& error, const Limits& limits = {});

    /** Reads a file of at most maxBytes bytes (read no further, whatever size it reports) and
        its tree; an invalid tree when it is missing, larger or damaged. */
    juce::ValueTree readFromFile (const juce::File& file, juce::int64 maxBytes = maxFileBytes);
}
