/*
 * Turns raw bytes into framework strings along two paths that share one checker, sequenceAt(). The
 * lenient path, text(), repairs the bytes in cleaned() first; the strict path, strict() and
 * name(), gives no value when isValid() refuses them. Both end in fromValid(), which does no
 * checking itself, so bytes must pass one of the two before they reach it. No state is kept
 * between calls.
 */
#include "platform/KVUtf8.h"

#include <cstdint>
#include <cstring>

namespace KVUtf8
{
namespace
{
    /** The length of the valid sequence that starts at i (1 to 4), or 0 when the byte there
        starts none. A zero byte is a sequence of its own (length 1). */
    size_t sequenceAt (const unsigned char* p, size_t i, size_t n)
    {
        // The least code point for each count of following bytes: E0 80 AF decodes to 0x2F, below
        // 0x800, so it is refused as overlong.
        static const uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
        const unsigned char lead = p[i];
        // The lead's top bits give the number of bytes that follow; a stray continuation byte (80
        // to BF) or F8 and above gives -1.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
        // Tests the last byte's index before any is read: E2 82 with n = 2 needs index 2 and is
        // refused. The caller must keep i below n.
        if (extra < 0 || i + (size_t) extra >= n)
            return 0;

        // The lead's payload bits come first, then six from each following byte: E2 82 AC gives
        // 0x2, 0x82, then 0x20AC.
        uint32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1fu) : extra == 2 ? (lead & 0x0fu) : (lead & 0x07u);
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = p[i + (size_t) k];
            if ((next & 0xc0) != 0x80)
                return 0;
            cp = (cp << 6) | (next & 0x3fu);
        }

        if (extra > 0 && (cp < minimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)))
            return 0;
        return (size_t) extra + 1;
    }

    /** The bytes made valid: broken bytes become U+FFFD, zero bytes are dropped. */
    std::string cleaned (const char* bytes, size_t numBytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (bytes);
        std::string clean;
        // Only a starting size: a broken byte grows to three, so the result can be longer than the
        // input.
        clean.reserve (numBytes);

        for (size_t i = 0; i < numBytes;)
        {
            const auto length = sequenceAt (p, i, numBytes);
            if (length == 0)
            {
                clean += "\xef\xbf\xbd";
                // Only one byte is passed over, so a good character after a broken lead survives:
                // C3 41 becomes U+FFFD and "A".
                i += 1;
            }
            else
            {
                if (p[i] != 0)
                    clean.append (bytes + i, length);
                i += length;
            }
        }
        return clean;
    }

    /** Valid text's bytes as a string; the only place the framework decodes for this door. */
    juce::String fromValid (const char* bytes, size_t numBytes)
    {
        // strict() lets a null pointer through when the size is zero, so that case ends here
        // before the pointer is used.
        if (numBytes == 0)
            return {};
        return juce::String::fromUTF8 (bytes, (int) numBytes);
    }
}

    juce::String text (const char* bytes, size_t numBytes)
    {
        if (bytes == nullptr || numBytes == 0)
            return {};
        const auto clean = cleaned (bytes, numBytes);
        return fromValid (clean.data(), clean.size());
    }

    juce::String text (const std::string& bytes)
    {
        return text (bytes.data(), bytes.size());
    }

    juce::String text (const char* zeroTerminated)
    {
        return zeroTerminated != nullptr ? text (zeroTerminated, std::strlen (zeroTerminated)) : juce::String();
    }

    juce::String fileText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return {};

        const auto* start = static_cast<const char*> (bytes.getData());
        auto size = bytes.getSize();
        // The mark is valid UTF-8, so cleaned() would keep it and a key on the first line would no
        // longer match.
        if (size >= 3 && std::memcmp (start, "\xef\xbb\xbf", 3) == 0)
        {
            start += 3;
            size -= 3;
        }
        return text (start, size);
    }

    bool isValid (const char* bytes, size_t numBytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (bytes);
        for (size_t i = 0; i < numBytes;)
        {
            const auto length = sequenceAt (p, i, numBytes);
            // A zero length must end the loop, since i would not advance. A zero byte counts as a
            // sequence for sequenceAt(), so it is refused separately here.
            if (length == 0 || p[i] == 0)
                return false;
            i += length;
        }
        return true;
    }

    std::optional<juce::String> strict (const char* bytes, size_t numBytes)
    {
        // Empty input is valid and gives an empty string, not nullopt; a null pointer with a size
        // above zero is refused.
        if (numBytes > 0 && (bytes == nullptr || ! isValid (bytes, numBytes)))
            return std::nullopt;
        return fromValid (bytes, numBytes);
    }

    std::optional<juce::String> strict (const std::string& bytes)
    {
        return strict (bytes.data(), bytes.size());
    }

    std::optional<juce::String> name (const char* zeroTerminated)
    {
        if (zeroTerminated == nullptr)
            return std::nullopt;
        return strict (zeroTerminated, std::strlen (zeroTerminated));
    }

    juce::String shownName (const char* bytes, size_t numBytes)
    {
        return text (bytes, numBytes);
    }

    juce::String unreadableName (const juce::String& folder, const char* rawName)
    {
        const auto shown = rawName != nullptr ? shownName (rawName, std::strlen (rawName)) : juce::String();
        // Trailing slashes are cut before one is added, so "/music/" and "/music" read alike, and
        // "/" still gives "/<name>".
        return (folder.isNotEmpty() ? folder.trimCharactersAtEnd ("/") + "/" : juce::String()) + shown
               + " has a name this program cannot read";
    }

    juce::String unreadableName (const juce::String& folder, const std::string& rawName)
    {
        return unreadableName (folder, rawName.c_str());
    }
}

juce::String decodeUtf8WithReplacement (const char* bytes, size_t numBytes)
{
    return KVUtf8::text (bytes, numBytes);
}
