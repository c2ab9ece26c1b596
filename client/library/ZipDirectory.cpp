// Hand-written only for what libarchive cannot tell (shared data, pipes, PKWARE link fields): keep it to that.

#include "client/library/ZipDirectory.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace
{
    constexpr juce::uint32 endSignature = 0x06054b50;
    constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
    constexpr juce::uint32 directorySignature = 0x02014b50;
    constexpr juce::uint32 localSignature = 0x04034b50;
    constexpr int endBytes = 22;
    constexpr int directoryEntryBytes = 46;
    constexpr int localHeaderBytes = 30;
    constexpr juce::uint16 unixField = 0x000d;
    constexpr size_t unixFieldFixedBytes = 12;   // times, user and group; a link's name follows
    constexpr juce::uint32 saturated = 0xffffffff;

    // libarchive looks for the end record in the last 16 KiB only; a comment reaching further
    // back would have it read another directory than this one.
    constexpr juce::int64 endSearchBytes = 16384;

    // A directory entry takes 46 bytes and more: a bundle's directory is a few hundred KiB.
    constexpr juce::int64 largestDirectory = 64 * 1024 * 1024;

    juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) le16 (p) | ((juce::uint32) le16 (p + 2) << 16); }

    bool readAt (int fd, juce::int64 at, void* into, size_t size)
    {
        auto* bytes = static_cast<char*> (into);
        while (size > 0)
        {
            const auto got = ::pread (fd, bytes, size, (off_t) at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            bytes += got;
            at += got;
            size -= (size_t) got;
        }
        return true;
    }
}

juce::Result ZipDirectory::read (int fd, juce::int64 length, const juce::String& notReadable,
                                 const juce::String& sharedData, std::vector<Entry>& entries)
{
    entries.clear();
    const auto refused = juce::Result::fail (notReadable);
    if (length < endBytes)
        return refused;

    // The end record: the last signature in the tail, and it ends the file exactly.
    const auto tailBytes = std::min (length, endSearchBytes);
    std::vector<juce::uint8> tail ((size_t) tailBytes);
    if (! readAt (fd, length - tailBytes, tail.data(), tail.size()))
        return refused;

    juce::int64 at = tailBytes - endBytes;
    while (at >= 0 && le32 (tail.data() + at) != endSignature)
        --at;
    if (at < 0)
        return refused;

    const auto* end = tail.data() + at;
    const auto endAt = length - tailBytes + at;
    const int count = le16 (end + 10);
    const juce::int64 directoryBytes = le32 (end + 12);
    const juce::int64 directoryAt = le32 (end + 16);

    if (endAt + endBytes + le16 (end + 20) != length)
        return refused;
    if (le16 (end + 4) != 0 || le16 (end + 6) != 0 || le16 (end + 8) != count)
        return refused;
    if (at >= 20 && le32 (end - 20) == zip64LocatorSignature)
        return refused;
    if (count == 0xffff || directoryBytes == saturated || directoryAt == saturated)
        return refused;
    if (directoryAt + directoryBytes != endAt || directoryBytes > largestDirectory)
        return refused;

    std::vector<juce::uint8> directory ((size_t) directoryBytes);
    if (! readAt (fd, directoryAt, directory.data(), directory.size()))
        return refused;

    size_t pos = 0;
    for (int i = 0; i < count; ++i)
    {
        if (pos + directoryEntryBytes > directory.size() || le32 (directory.data() + pos) != directorySignature)
            return refused;

        const auto* record = directory.data() + pos;
        const size_t nameBytes = le16 (record + 28);
        const size_t extraBytes = le16 (record + 30);
        const size_t commentBytes = le16 (record + 32);
        if (pos + directoryEntryBytes + nameBytes + extraBytes + commentBytes > directory.size())
            return refused;

        const auto packed = le32 (record + 20);
        const auto size = le32 (record + 24);
        const auto headerAt = le32 (record + 42);
        if (packed == saturated || size == saturated || headerAt == saturated || le16 (record + 34) != 0)
            return refused;

        Entry entry;
        entry.name.assign ((const char*) record + directoryEntryBytes, nameBytes);
        entry.unixMode = le32 (record + 38) >> 16;
        entry.encrypted = (le16 (record + 8) & 1) != 0;
        entry.headerAt = headerAt;
        entry.size = size;
        entry.packedSize = packed;
        entry.crc = le32 (record + 16);
        entry.method = le16 (record + 10);

        const auto* extra = record + directoryEntryBytes + nameBytes;
        for (size_t q = 0; q < extraBytes;)
        {
            if (q + 4 > extraBytes)
                return refused;
            const auto id = le16 (extra + q);
            const size_t fieldBytes = le16 (extra + q + 2);
            if (q + 4 + fieldBytes > extraBytes)
                return refused;
            if (id == unixField && fieldBytes > unixFieldFixedBytes)
                entry.linkField = true;
            q += 4 + fieldBytes;
        }

        // The local header: its name and the fields libarchive compares with the directory's.
        juce::uint8 local[localHeaderBytes];
        if (headerAt + localHeaderBytes > directoryAt || ! readAt (fd, headerAt, local, sizeof (local))
            || le32 (local) != localSignature)
            return refused;

        const size_t localNameBytes = le16 (local + 26);
        const size_t localExtraBytes = le16 (local + 28);
        entry.dataEnd = headerAt + localHeaderBytes + (juce::int64) localNameBytes + (juce::int64) localExtraBytes + packed;
        if (entry.dataEnd > directoryAt)
            return refused;

        // What the header says beyond the name is checked once the entries are known to lie
        // apart: entries that share their bytes say so first.
        entries.push_back (std::move (entry));
        pos += directoryEntryBytes + nameBytes + extraBytes + commentBytes;
    }

    if (pos != directory.size())
        return refused;

    // libarchive reads the entries in the order of their headers.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.headerAt < b.headerAt; });

    // No entry's header or data reaches into the next one's, as unzip has refused since 2019.
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].headerAt < entries[i - 1].dataEnd)
            return juce::Result::fail (sharedData);

    for (const auto& entry : entries)
    {
        juce::uint8 local[localHeaderBytes];
        if (! readAt (fd, entry.headerAt, local, sizeof (local)))
            return refused;

        const size_t localNameBytes = le16 (local + 26);
        std::string localName (localNameBytes, '\0');
        if (localNameBytes != entry.name.size() || ! readAt (fd, entry.headerAt + localHeaderBytes, localName.data(), localNameBytes)
            || localName != entry.name)
            return refused;
        if ((le16 (local + 6) & 1) != 0 || le16 (local + 8) != entry.method)
            return refused;

        // libarchive takes a local size or checksum that differs from the directory's (and
        // only warns): its data would then lie elsewhere than checked above.
        const auto agrees = [] (juce::uint32 local, juce::int64 central) { return local == 0 || local == central; };
        if (! agrees (le32 (local + 14), entry.crc) || ! agrees (le32 (local + 18), entry.packedSize)
            || ! agrees (le32 (local + 22), entry.size))
            return refused;
    }

    return juce::Result::ok();
}
