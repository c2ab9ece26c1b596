#include "client/library/BundleArchive.h"

#include "platform/KVPathNames.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
    const juce::String cannotUnpack ("the backup cannot be unpacked");
    const juce::String holdsLink ("the backup holds a link, which no plug-in is installed with");
    const juce::String holdsSpecial ("the backup holds a device, pipe or socket, which no plug-in is installed with");
    const juce::String holdsTwice ("the backup holds two files of the same name");
    const juce::String notWhole ("not all of its files could be written");

    constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
    constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
    constexpr juce::uint16 unixExtraField = 0x000d;
    constexpr int unixExtraFixedBytes = 12;   // times, user and group; a link's name follows

    // Bundles nest a few folders deep; a path far deeper only costs the unpacking and removal.
    constexpr int deepestPath = 32;

    juce::uint16 le16 (const juce::uint8* p) { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) le16 (p) | ((juce::uint32) le16 (p + 2) << 16); }

    /** An open descriptor, closed when it goes. */
    struct Descriptor
    {
        explicit Descriptor (int d = -1) : fd (d) {}
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        Descriptor& operator= (Descriptor&& other) noexcept
        {
            std::swap (fd, other.fd);
            return *this;
        }
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        int fd;
    };

    /** What the archive's central directory says of an entry beyond what the framework reads. */
    struct Record
    {
        std::string name;
        juce::uint32 attributes = 0;
        bool linkField = false;   // a Unix extra field naming what the entry links to
    };

    /** Reads the archive's central directory the way the framework finds it; nothing when it
        cannot be read whole. */
    std::optional<std::vector<Record>> readDirectory (const juce::File& archive)
    {
        juce::FileInputStream in (archive);
        if (in.failedToOpen())
            return {};

        // The end record lies within the last 64 KiB and a bit; the framework looks 1 MiB back.
        const auto length = in.getTotalLength();
        const auto tail = std::min<juce::int64> (length, 1048576 + 22);
        juce::MemoryBlock end;
        if (! in.setPosition (length - tail) || in.readIntoMemoryBlock (end, (ssize_t) tail) != (size_t) tail)
            return {};

        const auto* endBytes = static_cast<const juce::uint8*> (end.getData());
        juce::int64 at = tail - 22;
        while (at >= 0 && le32 (endBytes + at) != endOfDirectorySignature)
            --at;
        if (at < 0)
            return {};

        const int count = le16 (endBytes + at + 10);
        juce::int64 offset = le32 (endBytes + at + 16);

        // Some writers store the offset just past the first entry's signature.
        juce::uint8 signature[4] {};
        auto signatureAt = [&] (juce::int64 position)
        {
            return position >= 0 && in.setPosition (position) && in.read (signature, 4) == 4 && le32 (signature) == directoryEntrySignature;
        };
        if (offset >= 4 && ! signatureAt (offset) && signatureAt (offset - 4))
            offset -= 4;
        if (offset >= length)
            return {};

        juce::MemoryBlock directory;
        const auto size = (size_t) (length - offset);
        if (! in.setPosition (offset) || in.readIntoMemoryBlock (directory, (ssize_t) size) != size)
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (directory.getData());
        std::vector<Record> records;
        size_t pos = 0;

        for (int i = 0; i < count; ++i)
        {
            if (pos + 46 > size || le32 (bytes + pos) != directoryEntrySignature)
                return {};

            const size_t nameBytes = le16 (bytes + pos + 28);
            const size_t extraBytes = le16 (bytes + pos + 30);
            const size_t commentBytes = le16 (bytes + pos + 32);
            if (pos + 46 + nameBytes + extraBytes + commentBytes > size)
                return {};

            Record record;
            record.attributes = le32 (bytes + pos + 38);
            record.name.assign ((const char*) bytes + pos + 46, nameBytes);

            const auto* extra = bytes + pos + 46 + nameBytes;
            for (size_t q = 0; q + 4 <= extraBytes;)
            {
                const auto id = le16 (extra + q);
                const size_t fieldBytes = le16 (extra + q + 2);
                if (q + 4 + fieldBytes > extraBytes)
                    return {};
                if (id == unixExtraField && fieldBytes > (size_t) unixExtraFixedBytes)
                    record.linkField = true;
                q += 4 + fieldBytes;
            }

            records.push_back (std::move (record));
            pos += 46 + nameBytes + extraBytes + commentBytes;
        }

        return records;
    }

    /** An entry's place in the folder: its path's components and whether it is a folder. */
    struct Place
    {
        juce::StringArray parts;
        bool folder = false;
    };

    /** Where the entry goes, or the reason it is refused. The name is relative, each component
        a plain name; a link or special file of any kind is refused. */
    juce::Result placeOf (const juce::ZipFile::ZipEntry& entry, const Record& record, Place& place)
    {
        const auto mode = entry.externalFileAttributes >> 16;
        const auto type = mode & S_IFMT;

        if (entry.isSymbolicLink || type == S_IFLNK || record.linkField)
            return juce::Result::fail (holdsLink);
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return juce::Result::fail (holdsSpecial);

        auto path = entry.filename.replaceCharacter ('\\', '/');
        if (path.startsWithChar ('/') || path.contains ("//"))
            return juce::Result::fail (cannotUnpack);
        place.folder = type == S_IFDIR || path.endsWithChar ('/');
        if (path.endsWithChar ('/'))
            path = path.dropLastCharacters (1);

        place.parts.clear();
        place.parts.addTokens (path, "/", {});
        if (place.parts.isEmpty() || place.parts.size() > deepestPath)
            return juce::Result::fail (cannotUnpack);
        for (const auto& part : place.parts)
            if (! isSinglePathComponent (part))
                return juce::Result::fail (cannotUnpack);

        return juce::Result::ok();
    }

    /** The folder name inside the open folder at, made when it is missing; never a link. */
    Descriptor openFolder (int at, const juce::String& name)
    {
        const auto* raw = name.toRawUTF8();
        if (::mkdirat (at, raw, 0777) != 0 && errno != EEXIST)
            return Descriptor();
        return Descriptor (::openat (at, raw, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= (size_t) written;
        }
        return true;
    }

    /** Creates the file new in the open folder at and fills it with the entry's bytes. */
    juce::Result writeFile (juce::ZipFile& zip, int index, int at, const juce::String& name)
    {
        const auto expected = zip.getEntry (index)->uncompressedSize;
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        if (in == nullptr)
            return juce::Result::fail (cannotUnpack);

        Descriptor out (::openat (at, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.fd < 0)
            return juce::Result::fail (errno == EEXIST || errno == ELOOP || errno == EISDIR ? holdsTwice : notWhole);

        // An entry is never written longer than it says it is.
        juce::HeapBlock<char> buffer (65536);
        juce::int64 total = 0;
        for (;;)
        {
            const auto got = in->read (buffer, 65536);
            if (got <= 0)
                break;
            total += got;
            if (total > expected)
                return juce::Result::fail (cannotUnpack);
            if (! writeAll (out.fd, buffer, (size_t) got))
                return juce::Result::fail (notWhole);
        }

        if (total != expected)
            return juce::Result::fail (cannotUnpack);
        if (::close (std::exchange (out.fd, -1)) != 0)
            return juce::Result::fail (notWhole);
        return juce::Result::ok();
    }

    juce::Result unpackEntries (juce::ZipFile& zip, const std::vector<Record>& records, int folderFd)
    {
        const int count = zip.getNumEntries();
        if (count <= 0)
            return juce::Result::fail ("the backup holds no files");
        if (folderFd < 0)
            return juce::Result::fail (cannotUnpack);

        // The directory read here is the one the framework read.
        if (records.size() != (size_t) count)
            return juce::Result::fail (cannotUnpack);
        for (int i = 0; i < count; ++i)
        {
            const auto& record = records[(size_t) i];
            const auto* entry = zip.getEntry (i);
            if (record.name.find ('\0') != std::string::npos || record.attributes != entry->externalFileAttributes
                || juce::String::fromUTF8 (record.name.data(), (int) record.name.size()) != entry->filename)
                return juce::Result::fail (cannotUnpack);
        }

        // Every entry is checked before anything is written: a refused archive writes nothing.
        std::vector<Place> places ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            const auto result = placeOf (*zip.getEntry (i), records[(size_t) i], places[(size_t) i]);
            if (result.failed())
                return result;
        }

        for (int i = 0; i < count; ++i)
        {
            const auto& place = places[(size_t) i];
            const int folders = place.parts.size() - (place.folder ? 0 : 1);

            Descriptor current;
            int at = folderFd;
            for (int p = 0; p < folders; ++p)
            {
                auto next = openFolder (at, place.parts[p]);
                if (next.fd < 0)
                    return juce::Result::fail (errno == ENOTDIR || errno == ELOOP ? holdsTwice : notWhole);
                current = std::move (next);
                at = current.fd;
            }

            if (! place.folder)
                if (const auto result = writeFile (zip, i, at, place.parts[folders]); result.failed())
                    return result;
        }

        return juce::Result::ok();
    }

    Descriptor openRoot (const juce::File& folder)
    {
        return Descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
}

namespace BundleArchive
{
    juce::Result unpack (const juce::File& archive, int folderFd)
    {
        const auto records = readDirectory (archive);
        if (! records.has_value())
            return juce::Result::fail (cannotUnpack);

        juce::ZipFile zip (archive);
        return unpackEntries (zip, *records, folderFd);
    }

    juce::Result unpack (const juce::File& archive, const juce::File& folder)
    {
        const auto root = openRoot (folder);
        return unpack (archive, root.fd);
    }
}
