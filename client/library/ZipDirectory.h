#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    What a zip archive's own directory says of its entries beyond what libarchive reports: where
    each entry's header and data lie (libarchive drops entries that share a header and reads
    overlapping ones as they come, so a small archive could unpack to any size), the Unix type
    in its attributes (libarchive reports a pipe as a plain file) and a PKWARE Unix field naming
    what the entry links to (libarchive ignores it).

    The archive is read as libarchive's seekable reader finds it: the last end record, which
    ends the file; the directory right before it; the entries in the order of their headers.
    Anything this reading and libarchive's could disagree on is refused: zip64 records, split
    archives, anything after the end record, a directory that does not end right at it, an
    entry whose header or data reaches into the next entry or the directory, a local header
    whose name, method, encryption or non-zero sizes and checksum differ from the directory's.
    Bytes that no entry claims (before the first entry, between entries, before the directory)
    are accepted: neither reading reads them, and they count only towards the archive's size.
    Names are kept as the bytes stored; nothing here reads them as text.
*/
class ZipDirectory
{
public:
    struct Entry
    {
        std::string name;              // the stored bytes, unchecked
        juce::uint32 unixMode = 0;     // the high half of the external attributes
        bool linkField = false;        // a PKWARE Unix field that names a link's target
        bool encrypted = false;
        juce::int64 headerAt = 0;      // the local header's offset
        juce::int64 dataEnd = 0;       // just past the entry's packed data
        juce::int64 size = 0;          // what the entry says it unpacks to
        juce::int64 packedSize = 0;
        juce::uint32 crc = 0;
        juce::uint16 method = 0;       // how the data is packed (0 stored, 8 deflated, ...)
    };

    /** Reads the directory of the archive open at fd, which is length bytes long. Fails with
        sharedData when entries share their bytes, with notReadable for anything else. */
    static juce::Result read (int fd, juce::int64 length, const juce::String& notReadable,
                              const juce::String& sharedData, std::vector<Entry>& entries);
};
