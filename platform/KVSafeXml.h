#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The one way in for XML that comes from outside the program: documents, instrument and
    preset files, plug-in and effect states, anything from the link or the library.

    The framework's XML reader trusts its input (a processing instruction inside an element
    makes it loop for ever, a truncated UTF-8 sequence makes it read past its text, and it
    recurses once per nesting level), and a check in front of it would always lag behind what
    it accepts. So outside bytes never reach it: expat, a parser hardened and fuzzed by its own
    project, reads them, and the framework's element tree is built from expat's events, laid
    out as the framework's reader lays it out (a text element per run of text that holds more
    than blanks, one per CDATA section, comments dropped). Refused,
    each with its reason:
    - anything but valid UTF-8 (a leading byte-order mark is skipped; the text ends at a zero
      byte, as a framework string would);
    - a document type declaration (nothing this system writes has one, and it is where entity
      expansion starts), so only the five predefined entities and character references are
      read;
    - a processing instruction once the root element has started (the XML declaration and
      instructions before the root are fine);
    - anything expat finds not well-formed;
    - a document that would cost more than one of the bounds below.

    What a document may cost. Every bound is counted as expat's events come, before the
    framework object they would make is built, so a refused document costs one linear pass
    over at most maxBytes. The defaults fit what this system writes with room to spare: a big
    instrument holds thousands of regions of a few dozen attributes, a filter graph some
    hundreds of plug-in entries, presets and effect states a few dozen values, all from a
    vocabulary of some dozens of names.

    | bound              | default    | why it is bounded                             | test row (KVSafeXml...)      |
    |--------------------|------------|-----------------------------------------------|------------------------------|
    | maxBytes           | 256 MiB    | memory of the text                            | SizeAndDepthAreParameters    |
    | maxDepth           | 256        | our stack of open elements                    | DeathTest, HostileTexts...   |
    | maxElements        | 1,048,576  | one framework element each                    | EachCountIsBounded: elements |
    | maxAttributes      | 256        | per element: each new one is looked up among  | EachCountIsBounded:          |
    |                    |            | the element's others (square of the count)    |   attributes of one element  |
    | maxTotalAttributes | 1,048,576  | one framework attribute each                  | EachCountIsBounded:          |
    |                    |            |                                               |   attributes in all          |
    | maxElementNames    | 4,096      | distinct tag names: each new one goes into    | EachCountIsBounded:          |
    |                    |            | the framework's global pool of names, a       |   element names              |
    |                    |            | sorted list (its cost grows with the square   |                              |
    |                    |            | of the count, and it outlives the document)   |                              |
    | maxAttributeNames  | 4,096      | distinct attribute names, the same pool       | EachCountIsBounded:          |
    |                    |            |                                               |   attribute names            |
    | maxTextBytes       | 128 MiB    | text runs, CDATA and attribute values         | EachCountIsBounded: text     |
    |                    |            | together, each copied into a framework text   |                              |
    | encoding           | UTF-8 only | strict, before expat; texts made by KVUtf8    | DeathTest, HostileTexts...   |
    | time               | linear     | one UTF-8 pass and one expat pass; the work   | fuzz_sound_xml, fuzz_kgraph  |
    |                    |            | per element is bounded by the counts above    | (tests/fuzz)                 |

    Every function answers null with the reason in error, or the root element with error
    cleared.
*/
namespace KVSafeXml
{
    struct Limits
    {
        juce::int64 maxBytes = (juce::int64) 256 << 20;
        int maxDepth = 256;
        int maxElements = 1 << 20;
        /** Per element. */
        int maxAttributes = 256;
        juce::int64 maxTotalAttributes = (juce::int64) 1 << 20;
        int maxElementNames = 4096;
        int maxAttributeNames = 4096;
        juce::int64 maxTextBytes = (juce::int64) 128 << 20;
    };

    /** Parses UTF-8 bytes held in memory. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, juce::String& error,
                                             const Limits& limits = {});

    /** Parses a text (already decoded, so only size, nesting and structure are checked). */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error,
                                             const Limits& limits = {});

    /** Reads a file (refused before reading when it is larger than maxBytes) and parses it. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String& error,
                                                 const Limits& limits = {});

    /** Parses a plug-in state written by AudioProcessor::copyXmlToBinary (a magic number, the
        text's length, the text); anything else is refused. */
    std::unique_ptr<juce::XmlElement> parseBinaryState (const void* data, size_t numBytes, juce::String& error,
                                                        const Limits& limits = {});

    /** The checks alone (a whole parse whose tree is dropped), on UTF-8 bytes that end at
        numBytes. */
    juce::Result check (const char* utf8, size_t numBytes, const Limits& limits = {});

    /** The element as one line of text without a header, as the framework's single-line form
        writes it. The framework's own writer reaches a null line break (and crashes) on an
        element whose text is followed by an element with children of its own; this one
        writes every element itself and leaves the framework only elements without children. */
    juce::String toSingleLine (const juce::XmlElement& element);
}
