#pragma once

#include <juce_core/juce_core.h>

/**
    Decoding of the framework's base-64 texts (juce::MemoryBlock::toBase64Encoding: the byte
    count, a full stop, then the bytes in six-bit groups of the alphabet
    ".ABC...xyz0123456789+").

    The framework's own decoder allocates whatever count the text names before it looks at the
    characters ("-1." asks for 2^64 - 1 bytes), so texts from files, states and the link go
    through here: the count must be a plain decimal number no larger than maxBytes, and exactly
    the characters it needs, all from the alphabet, must follow. Only then is memory set
    aside.
*/
namespace KVBase64
{
    /** The bytes of a base-64 text, or a failure that says why (bytes is then empty). */
    juce::Result decode (juce::StringRef text, juce::MemoryBlock& bytes,
                         juce::int64 maxBytes = (juce::int64) 256 << 20);
}
