/*
 * Stores fuzz seeds as files and supplies the helpers that shape their bytes. Every stored seed
 * goes through the MemoryBlock form of write, which puts the prefix before the data and counts
 * successes. The helpers make single bytes, framed streams and fixed-size integer records.
 * runSeedProgram ties this together: it checks the arguments, starts JUCE, runs the caller's
 * function and turns the count into an exit code.
 */
#include "seeds/SeedWriter.h"

#include "common/link/KVLinkFrames.h"

#include <juce_events/juce_events.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kvfuzz
{
    void SeedWriter::write (const char* target, const juce::String& name, const juce::MemoryBlock& data,
                            const juce::MemoryBlock& prefix)
    {
        juce::MemoryBlock seed (prefix);
        seed.append (data.getData(), data.getSize());

        const auto file = root.getChildFile (target).getChildFile (name);
        file.getParentDirectory().createDirectory();

        // An existing file of that name is replaced. A failure is reported and not counted, and
        // the run continues.
        if (file.replaceWithData (seed.getData(), seed.getSize()))
            ++count;
        else
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
    }

    void SeedWriter::write (const char* target, const juce::String& name, const juce::String& text,
                            const juce::MemoryBlock& prefix)
    {
        write (target, name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), prefix);
    }

    void SeedWriter::copyWithoutFirstByte (const char* target, const juce::File& folder)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;

            // Files of one byte or none are skipped, as nothing would remain of them.
            if (file.loadFileAsData (bytes) && bytes.getSize() > 1)
                write (target, file.getFileName(),
                       juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1));
        }
    }

    juce::MemoryBlock byte (int value)
    {
        const auto b = (char) (juce::uint8) value;
        return { &b, 1 };
    }

    // Frames go through a real socket pair, because writeFrame writes to a descriptor, and are
    // read back with their headers. If a frame can't be written, the result holds those before it.
    juce::MemoryBlock framesOf (const juce::Array<juce::MemoryBlock>& payloads)
    {
        int ends[2];
        juce::MemoryBlock stream;

        if (::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            return stream;

        for (const auto& payload : payloads)
        {
            if (! KVLinkFrames::writeFrame (ends[0], payload.getData(), payload.getSize(), 1000))
                break;

            // Take the frame off the other end before the next, so the socket never fills.
            char buffer[65536];
            size_t expected = KVLinkFrames::headerSize + payload.getSize();

            while (expected > 0)
            {
                const auto got = ::recv (ends[1], buffer, std::min (sizeof (buffer), expected), 0);
                if (got <= 0)
                    break;
                stream.append (buffer, (size_t) got);
                expected -= (size_t) got;
            }
        }

        ::close (ends[0]);
        ::close (ends[1]);
        return stream;
    }

    // The size is fixed and unused space stays zero: size 8 with { 12, 50 } gives 0c 00 00 00 32
    // 00 00 00. Values that don't fit whole are dropped.
    juce::MemoryBlock intRecord (size_t size, std::initializer_list<int> values)
    {
        juce::MemoryBlock record (size, true);
        size_t offset = 0;

        for (const int value : values)
        {
            if (offset + 4 > size)
                break;

            const auto little = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
            record.copyFrom (&little, (int) offset, 4);
            offset += 4;
        }

        return record;
    }

    int runSeedProgram (int argc, char** argv, void (*writeSeeds) (SeedWriter&))
    {
        if (argc != 2)
        {
            std::fprintf (stderr, "usage: %s <folder>: writes the fuzz targets' seeds into <folder>/<target>/\n", argv[0]);
            return 2;
        }

        const juce::ScopedJuceInitialiser_GUI framework;
        // A relative folder is resolved against the working directory, and an absolute one is used
        // as it is.
        SeedWriter writer (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        writeSeeds (writer);
        std::printf ("%d seeds written to %s\n", writer.getCount(), argv[1]);
        return writer.getCount() > 0 ? 0 : 1;
    }
}
