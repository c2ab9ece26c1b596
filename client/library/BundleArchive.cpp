#include "client/library/BundleArchive.h"

#include "client/library/ZipDirectory.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
    const juce::String badName ("the backup holds a file name that is not valid UTF-8");
    const juce::String sharesData ("the backup's files share their data, which only a damaged or hostile archive does");
    const juce::String farTooLarge ("the backup declares far more data than an archive of its size can hold");
    const juce::String farTooManyFolders ("the backup makes far more folders than any plug-in holds");
    const juce::String tooLong ("the backup holds a path too deep or too long to be unpacked");
    const juce::String cancelled ("the restore was cancelled");
    const juce::String otherPacking ("the backup is packed by another method than deflate");

    // The methods the client's writer and every common archiver pack bundles with. libarchive
    // reads others too, but LZMA alone takes a dictionary of the size the archive asks for (4 GiB
    // from a 200-byte archive), and a bundle never needs them.
    constexpr juce::uint16 stored = 0, deflated = 8;

    // Bundles nest a few folders deep; a path far deeper only costs the unpacking and removal.
    constexpr int deepestPath = 32;

    // Deflate packs at most about 1032:1 and real bundles a few to one: a whole archive that
    // declares more than this is a bomb, not a bundle.
    constexpr juce::int64 largestRatio = 100;

    // Bundles hold a few hundred folders. Every folder takes a block and an inode however
    // little it holds, and one short entry makes up to deepestPath of them: a few hundred KiB
    // of names alone would fill a disk's inodes and take minutes to remove.
    constexpr int mostFolders = 4096;

    // Room left on the disk beyond what the files need: a sixteenth more, a block for each
    // file and each folder it makes (both take whole blocks) and 16 MiB, so that the disk
    // never fills.
    constexpr juce::int64 blockBytes = 4096;
    constexpr juce::int64 spareBytes = 16 * 1024 * 1024;

    // Files and folders the file system can still make, left beyond what the archive makes:
    // empty files take no block but one of these each, and a few KiB of names would use up a
    // small disk's last ones.
    constexpr juce::int64 spareInodes = 1024;

    constexpr size_t chunkBytes = 65536;

    juce::int64 systemFreeSpace (int folderFd)
    {
        struct statvfs info;
        if (::fstatvfs (folderFd, &info) != 0)
            return -1;
        return (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
    }

    juce::int64 systemFreeInodes (int folderFd)
    {
        struct statvfs info;
        if (::fstatvfs (folderFd, &info) != 0 || info.f_files == 0)
            return -1;   // no count: the file system makes them as it needs (btrfs)
        return (juce::int64) info.f_favail;
    }

    std::atomic<BundleArchive::FreeSpace> freeSpaceCall { systemFreeSpace };
    std::atomic<BundleArchive::FreeSpace> freeInodesCall { systemFreeInodes };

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

    /** libarchive's seekable zip reader over the archive open at fd, from its start. */
    struct Reader
    {
        explicit Reader (int fd)
        {
            if (archive == nullptr || ::lseek (fd, 0, SEEK_SET) != 0)
                return;
            archive_read_support_format_zip_seekable (archive);
            // Every entry as stored: macOS metadata entries are not folded into others.
            archive_read_set_format_option (archive, "zip", "mac-ext", nullptr);
            opened = archive_read_open_fd (archive, fd, chunkBytes) == ARCHIVE_OK;
        }

        ~Reader()
        {
            if (archive != nullptr)
                archive_read_free (archive);
        }

        struct archive* archive = archive_read_new();
        bool opened = false;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    bool shouldStop()
    {
        return juce::Thread::currentThreadShouldExit();
    }

    /** Whether the bytes are UTF-8 as the standard has it: no stray or missing continuation
        byte, no overlong form, no surrogate, nothing past U+10FFFF. */
    bool isValidUtf8 (const std::string& bytes)
    {
        const auto size = bytes.size();
        for (size_t i = 0; i < size;)
        {
            const auto lead = (unsigned char) bytes[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t more;
            juce::uint32 code, least;
            if ((lead & 0xe0) == 0xc0)      { more = 1; code = lead & 0x1f; least = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { more = 2; code = lead & 0x0f; least = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { more = 3; code = lead & 0x07; least = 0x10000; }
            else return false;

            if (size - i <= more)
                return false;
            for (size_t k = 1; k <= more; ++k)
            {
                const auto next = (unsigned char) bytes[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3f);
            }
            if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            i += more + 1;
        }
        return true;
    }

    /** An entry's place in the folder: its path's components and whether it is a folder. */
    struct Place
    {
        juce::StringArray parts;
        bool folder = false;
    };

    /** Where the entry goes, or the reason it is refused. The name is valid UTF-8, relative,
        each component a plain name; a link or special file of any kind is refused. */
    juce::Result placeOf (const ZipDirectory::Entry& entry, size_t folderPathBytes, Place& place)
    {
        // Before any text is made of it: the framework reads invalid UTF-8 as other characters.
        if (entry.name.find ('\0') != std::string::npos || ! isValidUtf8 (entry.name))
            return juce::Result::fail (badName);

        const auto type = entry.unixMode & S_IFMT;
        if (type == S_IFLNK || entry.linkField)
            return juce::Result::fail (holdsLink);
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return juce::Result::fail (holdsSpecial);
        if (entry.method != stored && entry.method != deflated)
            return juce::Result::fail (otherPacking);

        auto path = entry.name;
        std::replace (path.begin(), path.end(), '\\', '/');
        place.folder = type == S_IFDIR || (! path.empty() && path.back() == '/');
        if (! path.empty() && path.back() == '/')
            path.pop_back();
        if (path.empty() || path.front() == '/')
            return juce::Result::fail (cannotUnpack);

        // Whatever is unpacked can be named, and so removed, by path as well.
        if (folderPathBytes + 1 + path.size() >= PATH_MAX)
            return juce::Result::fail (tooLong);

        place.parts.clear();
        for (size_t start = 0;;)
        {
            if (place.parts.size() >= deepestPath)
                return juce::Result::fail (tooLong);

            const auto slash = path.find ('/', start);
            const auto part = path.substr (start, slash == std::string::npos ? std::string::npos : slash - start);
            // A name that is not UTF-8 could not be written back as the same bytes.
            const auto name = KVUtf8::strict (part);
            if (! name.has_value() || ! isSinglePathComponent (*name))
                return juce::Result::fail (cannotUnpack);
            place.parts.add (*name);

            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }

        return juce::Result::ok();
    }

    /** What libarchive says of the entry it read for the directory's entry: a plain file of the
        declared size or a folder, nothing encrypted. */
    juce::Result kindOf (struct archive_entry* header, const ZipDirectory::Entry& entry, Place& place)
    {
        const auto type = archive_entry_filetype (header);
        if (type == AE_IFLNK || archive_entry_hardlink (header) != nullptr)
            return juce::Result::fail (holdsLink);
        if (type != AE_IFREG && type != AE_IFDIR)
            return juce::Result::fail (holdsSpecial);
        if (entry.encrypted || archive_entry_is_encrypted (header))
            return juce::Result::fail (cannotUnpack);

        if (type == AE_IFDIR)
            place.folder = true;
        else if (place.folder || (archive_entry_size_is_set (header) && archive_entry_size (header) != entry.size))
            return juce::Result::fail (cannotUnpack);
        return juce::Result::ok();
    }

    /** The next header, matched to the directory's entry i (libarchive reads them in the
        order of their headers, as the directory's entries are sorted). A warning passes: it
        reports a name it could not convert to the program's locale, and names are taken from
        the directory. */
    juce::Result nextHeader (Reader& reader, const std::vector<ZipDirectory::Entry>& entries, size_t i, Place& place)
    {
        struct archive_entry* header = nullptr;
        const int read = archive_read_next_header (reader.archive, &header);
        if (read < ARCHIVE_WARN || i >= entries.size())
            return juce::Result::fail (cannotUnpack);
        return kindOf (header, entries[i], place);
    }

    bool atEnd (Reader& reader)
    {
        struct archive_entry* header = nullptr;
        return archive_read_next_header (reader.archive, &header) == ARCHIVE_EOF;
    }

    /** Every header read once before anything is written. */
    juce::Result checkKinds (int archiveFd, const std::vector<ZipDirectory::Entry>& entries, std::vector<Place>& places)
    {
        Reader reader (archiveFd);
        if (! reader.opened)
            return juce::Result::fail (cannotUnpack);

        for (size_t i = 0; i < entries.size(); ++i)
            if (const auto kind = nextHeader (reader, entries, i, places[i]); kind.failed())
                return kind;

        return atEnd (reader) ? juce::Result::ok() : juce::Result::fail (cannotUnpack);
    }

    /** What the places make, known before anything is written: a name is made once, as a file
        or as a folder (a folder named again is the same folder), read by its components as the
        writer opens them; and no more folders than mostFolders. Counts the files and the
        distinct folders into made. */
    juce::Result checkNames (const std::vector<Place>& places, juce::int64& made)
    {
        // Each name by its folder's number (0 the unpacking folder) and its component: a
        // folder's own number, or aFile.
        constexpr int aFile = -1;
        std::map<std::pair<int, juce::String>, int> names;
        int folders = 0;

        for (const auto& place : places)
        {
            int parent = 0;
            for (int p = 0; p < place.parts.size(); ++p)
            {
                const bool file = ! place.folder && p == place.parts.size() - 1;
                const auto [name, isNew] = names.try_emplace ({ parent, place.parts[p] }, file ? aFile : folders + 1);
                if (! isNew && (file || name->second == aFile))
                    return juce::Result::fail (holdsTwice);
                if (isNew && ! file && ++folders > mostFolders)
                    return juce::Result::fail (farTooManyFolders);
                parent = name->second;
            }
        }

        made = (juce::int64) (names.size());
        return juce::Result::ok();
    }

    /** Whether the declared total of the files and folders made, and the files and folders
        themselves, fit into the folder's file system with room to spare. */
    juce::Result checkRoom (int folderFd, juce::int64 total, juce::int64 made)
    {
        // Unknown figures pass: a write that does not fit fails by itself.
        const auto free = freeSpaceCall.load() (folderFd);
        const auto needed = total + total / 16 + (made + 1) * blockBytes + spareBytes;
        if (free >= 0 && needed > free)
            return juce::Result::fail ("the disk has too little free space for it (it needs "
                                       + juce::File::descriptionOfSizeInBytes (needed) + "; "
                                       + juce::File::descriptionOfSizeInBytes (free) + " is free)");

        const auto freeInodes = freeInodesCall.load() (folderFd);
        const auto neededInodes = made + spareInodes;
        if (freeInodes >= 0 && neededInodes > freeInodes)
            return juce::Result::fail ("the disk has room for too few more files and folders for it (it needs "
                                       + juce::String (neededInodes) + "; " + juce::String (freeInodes) + " more fit)");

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
    juce::Result writeFile (Reader& reader, juce::int64 expected, int at, const juce::String& name)
    {
        Descriptor out (::openat (at, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.fd < 0)
            return juce::Result::fail (errno == EEXIST || errno == ELOOP || errno == EISDIR ? holdsTwice : notWhole);

        // An entry is never written longer than it says it is.
        juce::HeapBlock<char> buffer (chunkBytes);
        juce::int64 total = 0;
        for (;;)
        {
            if (shouldStop())
                return juce::Result::fail (cancelled);

            const auto got = archive_read_data (reader.archive, buffer, chunkBytes);
            if (got < 0)
                return juce::Result::fail (cannotUnpack);
            if (got == 0)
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

    juce::Result writeEntries (int archiveFd, const std::vector<ZipDirectory::Entry>& entries,
                               std::vector<Place>& places, int folderFd)
    {
        Reader reader (archiveFd);
        if (! reader.opened)
            return juce::Result::fail (cannotUnpack);

        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (shouldStop())
                return juce::Result::fail (cancelled);

            auto& place = places[i];
            if (const auto kind = nextHeader (reader, entries, i, place); kind.failed())
                return kind;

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
                if (const auto result = writeFile (reader, entries[i].size, at, place.parts[folders]); result.failed())
                    return result;
        }

        return atEnd (reader) ? juce::Result::ok() : juce::Result::fail (cannotUnpack);
    }

    Descriptor openRoot (const juce::File& folder)
    {
        return Descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
}

namespace BundleArchive
{
    juce::Result unpack (const juce::File& archive, int folderFd, const juce::File& folder)
    {
        if (folderFd < 0)
            return juce::Result::fail (cannotUnpack);
        if (shouldStop())
            return juce::Result::fail (cancelled);

        // One descriptor for both readings, so both read the same file.
        const Descriptor in (::open (archive.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info;
        if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return juce::Result::fail (cannotUnpack);

        std::vector<ZipDirectory::Entry> entries;
        if (const auto read = ZipDirectory::read (in.fd, (juce::int64) info.st_size, cannotUnpack, sharesData, entries); read.failed())
            return read;
        if (entries.empty())
            return juce::Result::fail ("the backup holds no files");

        // Every entry is checked before anything is written: an archive refused here writes nothing.
        const auto folderPathBytes = folder.getFullPathName().getNumBytesAsUTF8();
        std::vector<Place> places (entries.size());
        juce::int64 total = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (const auto place = placeOf (entries[i], folderPathBytes, places[i]); place.failed())
                return place;
            total += entries[i].size;
        }

        if (total > largestRatio * (juce::int64) info.st_size)
            return juce::Result::fail (farTooLarge);
        if (const auto kinds = checkKinds (in.fd, entries, places); kinds.failed())
            return kinds;
        juce::int64 made = 0;
        if (const auto names = checkNames (places, made); names.failed())
            return names;
        if (const auto room = checkRoom (folderFd, total, made); room.failed())
            return room;

        return writeEntries (in.fd, entries, places, folderFd);
    }

    juce::Result unpack (const juce::File& archive, const juce::File& folder)
    {
        const auto root = openRoot (folder);
        return unpack (archive, root.fd, folder);
    }

    void setFreeSpace (FreeSpace freeSpace)
    {
        freeSpaceCall = freeSpace != nullptr ? freeSpace : systemFreeSpace;
    }

    void setFreeInodes (FreeSpace freeInodes)
    {
        freeInodesCall = freeInodes != nullptr ? freeInodes : systemFreeInodes;
    }
}
