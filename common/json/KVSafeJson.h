#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

/**
    The one way in for JSON text that comes from outside a program: the service's replies, the
    link's records, requests made to the local service, cells of the shared database. Both
    programs read it here.

    The framework's reader trusts its text: it recurses once per nesting level (100 000 nested
    arrays overflow a pool thread's stack and take the whole process down), adds up a number's
    integer digits in 64 bits without a limit, interns every member name in one global pool and
    looks each member up one by one in its object (one object of 370 000 distinct names took
    77 s), and builds every value before it finds a fault. So one linear pass runs first, over
    the very characters the reader will see, and nothing is built unless it passes:

    | bound      | default                         | refused with                      | test row (OutsideJson.*)          |
    |------------|---------------------------------|-----------------------------------|-----------------------------------|
    | bytes      | defaultMaxBytes (64 MiB)        | "JSON text of N bytes is larger"  | TheDoorReadsUpToItsBounds...      |
    | nesting    | maxDepth (128)                  | "JSON nested more than 128"       | TheDoorReadsUpToItsBounds...      |
    | values     | defaultMaxValues (2 000 000)    | "JSON text of more than N values" | EveryCountIsBoundedBeforeReading  |
    | names      | defaultMaxNames (1024 distinct) | "more than N distinct ... names"  | EveryCountIsBoundedBeforeReading  |
    | members    | defaultMaxMembers (1024/object) | "more than N members"             | EveryCountIsBoundedBeforeReading  |
    | encoding   | strict UTF-8 (platform/KVUtf8)  | "JSON text that is not valid UTF-8" | OverlongFormsAreRefused         |
    | time       | Limits::shouldStop, every 64 KiB| "JSON reading stopped"            | AStopRefusesTheText               |
    | numbers    | past 64 bits: read as a double  | (read, not refused)               | OverlongFormsAreRefused           |
    | escapes    | surrogate escapes made whole    | (read, not refused)               | EscapedSurrogatesBecomeValidText  |

    - Bytes are counted as UTF-8 before anything is decoded.
    - Encoding: outside bytes are decoded strictly first (no overlong forms: C0 A2 is no quote,
      C1 9B no bracket, C0 B9 no digit), and a String handed in must hold valid UTF-8, so the
      check and the reader see the same characters.
    - Values: every array, object, text, number, true, false and null the reader would build.
    - Names: distinct member names in the whole text, counted as written.
    - Members: members of any one object, repeated names included.
    - A number whose integer digits go past the 64-bit range, or whose exponent has more than
      four digits, is read as the double the framework would make of it (its first 18
      significant digits), with the exponent held within what a double can take; a minus sign
      that no digit follows is refused (the reader would take the next character as a digit).
    - The reader writes each escape of a UTF-16 unit as a character of its own, so an escaped surrogate pair
      (an emoji as most servers send one) is handed to it as the character itself, and a lone
      half as U+FFFD: every text and name it builds is valid UTF-8.
    The worst text within the defaults (measured in a release build) costs about 2 s and
    300 MB. A refused or malformed text gives a void var and the reason.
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
        caller names bounds that fit what it carries. A whole library (tens of thousands of
        items of some twenty to thirty values each, with their tags and plug-ins) stays below
        the values, and two million values cost at most about 2 s and 250 MB; no reply is an
        object keyed by ids, so the records' own few dozen names and members stay far below
        the others. */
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

    /** Reads a JSON object or array from text already decoded, within the default limits
        but maxBytes; text that holds no valid UTF-8 is refused. Empty text gives a void var
        and success, as the framework's reader does. */
    juce::Result parse (const juce::String& text, juce::var& result, size_t maxBytes = defaultMaxBytes);

    /** The same, with a void var for anything that cannot be read. */
    juce::var parse (const juce::String& text, size_t maxBytes = defaultMaxBytes);

    /** Reads any one JSON value: also a bare text, number, true, false or null (a short reply
        that is no object). A void var for anything that cannot be read. */
    juce::var parseValue (const juce::String& text, size_t maxBytes = defaultMaxBytes);
}
