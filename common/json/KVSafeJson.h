#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

/**
    The one way in for JSON text that comes from outside a program: the service's replies, the
    link's records, requests made to the local service. Both programs read it here.

    The framework's reader recurses once per nesting level (100 000 nested arrays overflow a
    pool thread's stack and take the whole process down) and adds up a number's integer digits
    in 64 bits without a limit, so a linear check runs before it:
    - text of more than maxBytes bytes (counted as UTF-8) is refused before anything is read;
    - more than maxDepth nested arrays or objects are refused;
    - a number whose integer digits go past the 64-bit range, or whose exponent has more than
      four digits, is read as the double the framework would make of it (its first 18
      significant digits), with the exponent held within what a double can take;
    - a minus sign that no digit follows is refused: the framework would take whatever
      character comes next as the number's first digit.
    A refused or malformed text gives a void var and the reason.
*/
namespace KVSafeJson
{
    /** Nesting levels a text may use; the service's deepest replies (project lists with
        branches and revisions, attachments inside messages) use fewer than ten. */
    constexpr int maxDepth = 128;

    /** What the callers read unless they name a bound that fits what they carry: the service's
        longest lists (a whole library, a project's revisions) stay far below it. */
    constexpr size_t defaultMaxBytes = (size_t) 64 << 20;

    /** Values, distinct member names and members of one object a text may hold unless the
        caller names bounds that fit what it carries. */
    constexpr size_t defaultMaxValues = 2000000;
    constexpr size_t defaultMaxNames = 1024;
    constexpr size_t defaultMaxMembers = 1024;

    /** Everything a text may cost. A stop asked for while the text is read refuses it. */
    struct Limits
    {
        size_t maxBytes = defaultMaxBytes;
        size_t maxValues = defaultMaxValues;
        size_t maxNames = defaultMaxNames;
        size_t maxMembers = defaultMaxMembers;
        std::function<bool()> shouldStop;
    };

    /** Reads a JSON object or array from outside bytes: they are decoded strictly first, and
        bytes that are not valid UTF-8 are refused, so the check and the framework's reader see
        the same characters. Empty text gives a void var and success. */
    juce::Result parseBytes (const char* bytes, size_t numBytes, juce::var& result, const Limits& limits = {});

    /** The same, with a void var for anything that cannot be read. */
    juce::var parseBytes (const char* bytes, size_t numBytes, const Limits& limits = {});

    /** Reads a JSON object or array. Empty text gives a void var and success, as the
        framework's reader does. */
    juce::Result parse (const juce::String& text, juce::var& result, size_t maxBytes = defaultMaxBytes);

    /** The same, with a void var for anything that cannot be read. */
    juce::var parse (const juce::String& text, size_t maxBytes = defaultMaxBytes);

    /** Reads any one JSON value: also a bare text, number, true, false or null (a short reply
        that is no object). A void var for anything that cannot be read. */
    juce::var parseValue (const juce::String& text, size_t maxBytes = defaultMaxBytes);
}
