#include "platform/KVSafeValueTree.h"

namespace
{
    // The framework's marker bytes of a stored var.
    enum Marker { intMarker = 1, trueMarker = 2, falseMarker = 3, doubleMarker = 4, stringMarker = 5,
                  int64Marker = 6, binaryMarker = 8, undefinedMarker = 9 };

    struct Reader
    {
        juce::MemoryInputStream in;
        bool failed = false;

        juce::int64 left() { return in.getNumBytesRemaining(); }

        /** A count or size that must fit in what is left. */
        int count()
        {
            if (left() < 1)
                return fail();

            const int n = in.readCompressedInt();
            return n < 0 || n > left() ? fail() : n;
        }

        int fail() { failed = true; return 0; }

        juce::String string()
        {
            // Zero-terminated UTF-8, as OutputStream::writeString writes it.
            juce::MemoryOutputStream text;

            for (;;)
            {
                if (left() < 1)
                    return fail(), juce::String();

                const char c = in.readByte();

                if (c == 0)
                    return text.toUTF8();

                text.writeByte (c);
            }
        }

        juce::var value()
        {
            const int size = count();

            if (failed || size == 0)
                return {};

            const int marker = in.readByte();
            const int rest = size - 1;

            switch (marker)
            {
                case intMarker:       return rest >= 4 ? juce::var (in.readInt()) : (fail(), juce::var());
                case int64Marker:     return rest >= 8 ? juce::var (in.readInt64()) : (fail(), juce::var());
                case doubleMarker:    return rest >= 8 ? juce::var (in.readDouble()) : (fail(), juce::var());
                case trueMarker:      return true;
                case falseMarker:     return false;
                case undefinedMarker: return juce::var::undefined();

                case stringMarker:
                {
                    if (rest == 0)
                        return juce::String();   // no bytes at all, not even the terminating zero

                    juce::MemoryBlock bytes ((size_t) rest);
                    in.read (bytes.getData(), rest);
                    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                                   (int) strnlen (static_cast<const char*> (bytes.getData()), (size_t) rest));
                }

                case binaryMarker:
                {
                    if (rest == 0)
                        return juce::MemoryBlock();

                    juce::MemoryBlock bytes ((size_t) rest);
                    in.read (bytes.getData(), rest);
                    return bytes;
                }

                default:
                    fail();
                    return {};
            }
        }

        juce::ValueTree tree (int depth)
        {
            const auto type = string();

            if (failed || type.isEmpty() || depth > KVSafeValueTree::maxDepth)
                return fail(), juce::ValueTree();

            juce::ValueTree v (type);

            for (int i = 0, n = count(); i < n && ! failed; ++i)
            {
                const auto name = string();
                auto property = value();

                // The framework writes each property once; a second one of the same name
                // would be compared with the first (the framework's comparison of two empty
                // binary values hands the C library null buffers).
                if (name.isEmpty() || v.hasProperty (name))
                    fail();
                else if (! failed)
                    v.setProperty (name, property, nullptr);
            }

            for (int i = 0, n = count(); i < n && ! failed; ++i)
            {
                auto child = tree (depth + 1);

                if (! failed)
                    v.appendChild (child, nullptr);
            }

            return failed ? juce::ValueTree() : v;
        }
    };
}

juce::ValueTree KVSafeValueTree::readFromData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    Reader reader { juce::MemoryInputStream (data, numBytes, false) };
    return reader.tree (0);
}

juce::ValueTree KVSafeValueTree::readFromFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    // One byte more than allowed tells a file that grew (or a device) from one that fits.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytes.getSize() > maxBytes)
        return {};

    return readFromData (bytes.getData(), bytes.getSize());
}
