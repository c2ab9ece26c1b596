#pragma once

// A zip archive written byte by byte, so that a test can hold entries the framework's writer
// never writes: symbolic links (a Unix mode in an entry's external attributes), hard links (a
// Unix extra field naming what the entry links to), devices and pipes, two entries of one name,
// thousands of folders from a few KiB.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kvtest
{
    class HandMadeZip
    {
    public:
        // Unix modes as an archiver on Linux stores them.
        static constexpr juce::uint32 regularMode = 0100644;
        static constexpr juce::uint32 folderMode = 040755;
        static constexpr juce::uint32 linkMode = 0120777;
        static constexpr juce::uint32 pipeMode = 010644;

        /** A file with its bytes; mode 0 stores no Unix mode, as the framework's writer does. */
        HandMadeZip& file (const std::string& name, const std::string& data, juce::uint32 mode = regularMode)
        {
            entries.push_back ({ name, data, {}, mode });
            return *this;
        }

        HandMadeZip& folder (const std::string& name) { return file (name, {}, folderMode); }

        /** count folder entries, each the last of depth folders of its own ("chain7/f1/f2/"
            for depth 3): few bytes that make count * depth folders. */
        HandMadeZip& folderChains (int count, int depth)
        {
            for (int k = 0; k < count; ++k)
            {
                auto name = "chain" + std::to_string (k) + "/";
                for (int d = 1; d < depth; ++d)
                    name += "f" + std::to_string (d) + "/";
                folder (name);
            }
            return *this;
        }

        /** A symbolic link to target, stored as the target's text. */
        HandMadeZip& link (const std::string& name, const std::string& target) { return file (name, target, linkMode); }

        /** A hard link to target: a regular entry without bytes whose Unix extra field (0x000d)
            names the file it links to. */
        HandMadeZip& hardLink (const std::string& name, const std::string& target)
        {
            std::string field;
            append16 (field, 0x000d);
            append16 (field, (juce::uint16) (12 + target.size()));
            field.append (12, '\0');   // times, user and group
            field += target;
            entries.push_back ({ name, {}, field, regularMode });
            return *this;
        }

        juce::MemoryBlock bytes() const
        {
            std::string out, directory;
            for (const auto& e : entries)
            {
                const auto offset = (juce::uint32) out.size();
                const auto crc = crc32 (e.data);

                append32 (out, 0x04034b50);
                append16 (out, 10);   // version needed
                append16 (out, 0);    // flags
                append16 (out, 0);    // stored
                append16 (out, 0);    // time
                append16 (out, 0x21); // 1 January 1980
                append32 (out, crc);
                append32 (out, (juce::uint32) e.data.size());
                append32 (out, (juce::uint32) e.data.size());
                append16 (out, (juce::uint16) e.name.size());
                append16 (out, (juce::uint16) e.extra.size());
                out += e.name + e.extra + e.data;

                append32 (directory, 0x02014b50);
                append16 (directory, 0x031e);   // made on Unix
                append16 (directory, 10);
                append16 (directory, 0);
                append16 (directory, 0);
                append16 (directory, 0);
                append16 (directory, 0x21);
                append32 (directory, crc);
                append32 (directory, (juce::uint32) e.data.size());
                append32 (directory, (juce::uint32) e.data.size());
                append16 (directory, (juce::uint16) e.name.size());
                append16 (directory, (juce::uint16) e.extra.size());
                append16 (directory, 0);   // comment
                append16 (directory, 0);   // disk
                append16 (directory, 0);   // internal attributes
                append32 (directory, e.mode << 16);
                append32 (directory, offset);
                directory += e.name + e.extra;
            }

            const auto directoryAt = (juce::uint32) out.size();
            out += directory;
            append32 (out, 0x06054b50);
            append16 (out, 0);
            append16 (out, 0);
            append16 (out, (juce::uint16) entries.size());
            append16 (out, (juce::uint16) entries.size());
            append32 (out, (juce::uint32) directory.size());
            append32 (out, directoryAt);
            append16 (out, 0);
            return juce::MemoryBlock (out.data(), out.size());
        }

        bool writeTo (const juce::File& archive) const
        {
            const auto block = bytes();
            return archive.replaceWithData (block.getData(), block.getSize());
        }

    private:
        struct Entry
        {
            std::string name, data, extra;
            juce::uint32 mode;
        };

        static void append16 (std::string& s, juce::uint16 v)
        {
            s += (char) (v & 0xff);
            s += (char) (v >> 8);
        }

        static void append32 (std::string& s, juce::uint32 v)
        {
            append16 (s, (juce::uint16) (v & 0xffff));
            append16 (s, (juce::uint16) (v >> 16));
        }

        static juce::uint32 crc32 (const std::string& data)
        {
            juce::uint32 crc = 0xffffffffu;
            for (const auto c : data)
            {
                crc ^= (juce::uint8) c;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
            return ~crc;
        }

        std::vector<Entry> entries;
    };
}
