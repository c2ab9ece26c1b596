#include "platform/KVSafeValueTree.h"

#include "platform/KVUtf8.h"

#include <string>
#include <unordered_map>

namespace
{
    // The framework's marker bytes of a stored var.
    enum Marker { intMarker = 1, trueMarker = 2, falseMarker = 3, doubleMarker = 4, stringMarker = 5,
                  int64Marker = 6, binaryMarker = 8, undefinedMarker = 9 };

    struct Reader
    {
        Reader (const void* data, size_t numBytes, const KVSafeValueTree::Limits& l)
            : in (data, numBytes, false), limits (l) {}

        juce::MemoryInputStream in;
        const KVSafeValueTree::Limits& limits;
        bool failed = false;
        juce::String reason;

        // What the tree has cost so far, against the limits.
        juce::int64 nodes = 0, properties = 0;
        // The distinct names met so far, each as the framework's name: made once, so the
        // framework's pool is searched once a name and not once a use.
        std::unordered_map<std::string, juce::Identifier> names;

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

        /** Fails with the reason the tree is refused (the first one stays). */
        void refuse (const juce::String& why)
        {
            if (reason.isEmpty())
                reason = why;

            fail();
        }

        /** Zero-terminated UTF-8, as OutputStream::writeString writes it. */
        std::string bytes()
        {
            std::string text;

            for (;;)
            {
                if (left() < 1)
                    return fail(), std::string();

                const char c = in.readByte();

                if (c == 0)
                    return text;

                text += c;
            }
        }

        /** A type or property name (null when it is empty): it goes into the framework's
            pool of names, so a new one past the bound refuses the tree. */
        juce::Identifier name()
        {
            auto raw = bytes();

            if (failed || raw.empty())
                return {};

            if (const auto found = names.find (raw); found != names.end())
                return found->second;

            if ((int) names.size() >= limits.maxNames)
                return refuse ("it uses more than " + juce::String (limits.maxNames) + " distinct names"), juce::Identifier();

            const juce::Identifier id (KVUtf8::text (raw));
            names.emplace (std::move (raw), id);
            return id;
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
                    const auto* text = static_cast<const char*> (bytes.getData());
                    return KVUtf8::text (text, strnlen (text, (size_t) rest));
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
            if (depth > limits.maxDepth)
                return refuse ("its nodes are nested more than " + juce::String (limits.maxDepth) + " deep"), juce::ValueTree();

            if (++nodes > limits.maxNodes)
                return refuse ("it holds more than " + juce::String (limits.maxNodes) + " nodes"), juce::ValueTree();

            const auto type = name();

            if (failed || type.isNull())
                return fail(), juce::ValueTree();

            juce::ValueTree v (type);
            const int numProperties = count();

            if (numProperties > limits.maxPropertiesPerNode)
                return refuse ("a node holds more than " + juce::String (limits.maxPropertiesPerNode) + " properties"), juce::ValueTree();

            if ((properties += numProperties) > limits.maxProperties)
                return refuse ("it holds more than " + juce::String (limits.maxProperties) + " properties in all"), juce::ValueTree();

            for (int i = 0; i < numProperties && ! failed; ++i)
            {
                const auto propertyName = name();
                auto property = value();

                // The framework writes each property once; a second one of the same name
                // would be compared with the first (the framework's comparison of two empty
                // binary values hands the C library null buffers).
                if (failed || propertyName.isNull() || v.hasProperty (propertyName))
                    fail();
                else
                    v.setProperty (propertyName, property, nullptr);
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

juce::ValueTree KVSafeValueTree::readFromData (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
{
    if (data == nullptr || numBytes == 0)
    {
        error = "it is empty";
        return {};
    }

    if ((juce::uint64) numBytes > (juce::uint64) limits.maxBytes)
    {
        error = "it is larger than " + juce::String (limits.maxBytes) + " bytes";
        return {};
    }

    Reader reader (data, numBytes, limits);
    auto tree = reader.tree (0);

    if (reader.failed)
        error = reader.reason.isNotEmpty() ? reader.reason : "it is not a value tree";
    else
        error.clear();

    return tree;
}

juce::ValueTree KVSafeValueTree::readFromData (const void* data, size_t numBytes, const Limits& limits)
{
    juce::String error;
    return readFromData (data, numBytes, error, limits);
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
