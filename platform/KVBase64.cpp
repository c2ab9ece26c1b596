/*
 * Reads a decimal count, a full stop and six-bit characters in two passes. The first checks the
 * count against the limit and every character against the table, without allocating; the second
 * writes the bits. A failure therefore leaves the output empty.
 */
#include "platform/KVBase64.h"

#include <cstring>

namespace KVBase64
{
    namespace
    {
        /** The six-bit value of each ASCII character, -1 outside the alphabet. */
        struct Values
        {
            signed char table[128];

            Values()
            {
                const char* const alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
                // Filling each byte with 0xFF makes each entry -1; the loop then gives '.' 0, 'A'
                // 1 and '+' 63.
                std::memset (table, -1, sizeof (table));

                for (int i = 0; alphabet[i] != 0; ++i)
                    table[(int) alphabet[i]] = (signed char) i;
            }
        };

        int valueOf (juce::juce_wchar c)
        {
            static const Values values;
            return c > 0 && c < 128 ? values.table[c] : -1;
        }
    }

    juce::Result decode (juce::StringRef text, juce::MemoryBlock& bytes, juce::int64 maxBytes)
    {
        bytes.reset();
        auto p = text.text;

        juce::uint64 count = 0;
        int numDigits = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            // Nineteen digits stay below 2^64, so count cannot overflow; leading zeros use up
            // digits too.
            if (++numDigits > 19)
                return juce::Result::fail ("the base-64 byte count is too large");

            count = count * 10 + (juce::uint64) (*p - '0');
        }

        if (numDigits == 0 || *p != '.')
            return juce::Result::fail ("the base-64 text does not start with a byte count");

        if (count > (juce::uint64) maxBytes)
            return juce::Result::fail ("the base-64 text announces " + juce::String ((juce::int64) count)
                                       + " bytes, more than " + juce::String (maxBytes));

        // Bits divided by six, rounded up: 1 byte needs 2 characters, 3 need 4, and 0 need none,
        // so "0." decodes to an empty block.
        const auto expectedCharacters = (count * 8 + 5) / 6;
        juce::uint64 numCharacters = 0;
        const auto firstCharacter = ++p;

        for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
        {
            if (valueOf (c) < 0)
                return juce::Result::fail ("the base-64 text holds a character outside its alphabet");

            // One character too many settles the mismatch, so the rest of a long text is not read.
            if (++numCharacters > expectedCharacters)
                break;
        }

        if (numCharacters != expectedCharacters)
            return juce::Result::fail ("the base-64 text does not hold the " + juce::String ((juce::int64) count)
                                       + " bytes it announces");

        // Count and characters agree: exactly the announced bytes are written.
        bytes.setSize ((size_t) count, true);
        size_t bit = 0;

        // The last group may reach past the end: for 1 byte the second character supplies bits 6
        // and 7, and setBitRange drops its other four.
        for (auto q = firstCharacter; *q != 0; ++q, bit += 6)
            bytes.setBitRange (bit, 6, valueOf (*q));

        return juce::Result::ok();
    }
}
