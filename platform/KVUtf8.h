#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>

/**
    The one door through which a byte string from outside becomes text: file names from the
    file system (a walk, inotify, realpath), headers and bodies of replies, database cells, link
    records, request bodies of the local service, a chooser's answer, command-line arguments.

    The framework's own readers trust their input: String::fromUTF8 without a size sizes its
    block by decoding and then copies the raw bytes up to the zero, so a byte that is no UTF-8
    writes past the block; CharPointer_UTF8 steps past the end of a broken sequence. Nothing
    outside this door hands them outside bytes (scripts/check_text_door.py says so).

    Every sequence is checked strictly: no overlong forms (C0 A2 is no quote), no surrogates,
    nothing above U+10FFFF, no sequence cut short at the end.

    | what it bounds | how                                                | test row                         |
    |----------------|----------------------------------------------------|----------------------------------|
    | bytes          | a caller's size, or up to the zero; never past it  | Utf8Door, ReadsNoFurtherThanItsSize |
    | encoding       | strict: overlong, surrogate, > U+10FFFF refused    | Utf8Decoding, KeepsValidText...  |
    | zero bytes     | dropped from shown text; a name holding one is no name | Utf8Door, NamesAreStrict     |
    | time           | one linear pass, no allocation beyond the output   | fuzz_text (tests/fuzz)           |

    The rule for text that is not UTF-8:
    - Text that is only shown or stored (a database cell, a header, a name in a reply, a chat
      message) keeps its place: each byte that fits no sequence becomes U+FFFD, so no stored row
      or item is dropped for its spelling (text()).
    - A file or folder name is either read exactly or not at all (name()): a name that is not
      UTF-8 cannot be turned back into the same bytes, so a path made from it would name another
      file. A walk passes such a name over; where a person asked for that very file or folder
      (an add, an import, a push, a scan of a folder they chose) they are told
      "<folder>/<name> has a name this program cannot read" (unreadableName()), and a revision
      that would leave such a file out fails with that reason rather than describe a folder
      that is not whole. Nothing of the person's is renamed or removed.
*/
namespace KVUtf8
{
    /** Shown or stored text: broken sequences become U+FFFD, zero bytes are dropped. The
        result is always valid and never ends inside a character. */
    juce::String text (const char* bytes, size_t numBytes);
    juce::String text (const std::string& bytes);
    /** Text up to its zero; a null pointer gives empty text. */
    juce::String text (const char* zeroTerminated);
    /** A file's bytes as shown text (a byte-order mark at its start left out); empty when it
        cannot be read. For files other programs write (the desktop's settings and lists). */
    juce::String fileText (const juce::File& file);

    /** Whether the bytes are valid UTF-8 (strictly) and hold no zero byte. */
    bool isValid (const char* bytes, size_t numBytes);

    /** The bytes as text only when they are valid UTF-8 and hold no zero byte; for names and
        anything else that must turn back into the same bytes. */
    std::optional<juce::String> strict (const char* bytes, size_t numBytes);
    std::optional<juce::String> strict (const std::string& bytes);

    /** A file or folder name read from the file system: the name, or none when it is not
        UTF-8 (see the rule above). */
    std::optional<juce::String> name (const char* zeroTerminated);

    /** How an unreadable name is shown: its readable bytes, each other byte as U+FFFD. */
    juce::String shownName (const char* bytes, size_t numBytes);

    /** The sentence a person is told for a file or folder whose name is not UTF-8, where it
        lies in the folder named: "<folder>/<name> has a name this program cannot read". */
    juce::String unreadableName (const juce::String& folder, const char* rawName);
    juce::String unreadableName (const juce::String& folder, const std::string& rawName);
}

/** The older name of KVUtf8::text. */
juce::String decodeUtf8WithReplacement (const char* bytes, size_t numBytes);
