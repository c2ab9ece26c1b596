#include "platform/KVSafeXml.h"

#include <cctype>
#include <cstring>

namespace KVSafeXml
{
    namespace
    {
        // What AudioProcessor::copyXmlToBinary writes before the text ("VC2!").
        constexpr juce::uint32 binaryStateMagic = 0x21324356;

        /** Length of the valid UTF-8 sequence at p (strict: no overlong forms, no surrogates,
            nothing above U+10FFFF), or 0. */
        size_t utf8SequenceLength (const unsigned char* p, size_t available)
        {
            const auto b0 = p[0];

            if (b0 < 0x80)
                return 1;

            size_t length = 0;
            unsigned char low = 0x80, high = 0xbf;

            if (b0 >= 0xc2 && b0 <= 0xdf)       length = 2;
            else if (b0 == 0xe0)                { length = 3; low = 0xa0; }
            else if (b0 == 0xed)                { length = 3; high = 0x9f; }
            else if (b0 >= 0xe1 && b0 <= 0xef)  length = 3;
            else if (b0 == 0xf0)                { length = 4; low = 0x90; }
            else if (b0 >= 0xf1 && b0 <= 0xf3)  length = 4;
            else if (b0 == 0xf4)                { length = 4; high = 0x8f; }
            else                                return 0;

            if (available < length || p[1] < low || p[1] > high)
                return 0;

            for (size_t i = 2; i < length; ++i)
                if (p[i] < 0x80 || p[i] > 0xbf)
                    return 0;

            return length;
        }

        bool startsWith (const char* p, const char* end, const char* prefix)
        {
            const auto n = std::strlen (prefix);
            return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
        }

        /** Position just after terminator, searching from p, or null. */
        const char* after (const char* p, const char* end, const char* terminator)
        {
            const auto n = std::strlen (terminator);

            for (; (size_t) (end - p) >= n; ++p)
                if (std::memcmp (p, terminator, n) == 0)
                    return p + n;

            return nullptr;
        }

        /** Position just after the '>' closing a tag or declaration that starts at p, skipping
            quoted values (they may hold '>') and, for declarations, bracketed internal
            subsets; null when the text ends first. */
        const char* afterTag (const char* p, const char* end)
        {
            char quote = 0;
            int brackets = 0;

            for (++p; p < end; ++p)
            {
                const auto c = *p;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')   quote = c;
                else if (c == '[')                ++brackets;
                else if (c == ']')                --brackets;
                else if (c == '>' && brackets <= 0)
                    return p + 1;
            }

            return nullptr;
        }

        bool isNameChar (char c)
        {
            const auto u = (unsigned char) c;
            return u >= 0x80 || std::isalnum (u) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool isBlank (char c)   { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        /** Whether the '&' at p starts a whole reference ("&name;", "&#digits;", "&#xhex;").
            The framework's reader takes any other '&' to run to the next ';', wherever that
            is, and would then read on from inside a tag or a value. */
        bool isReference (const char* p, const char* end)
        {
            ++p;
            const char* start = p;

            if (p < end && *p == '#')
            {
                ++p;
                const bool hex = p < end && (*p == 'x' || *p == 'X');
                start = hex ? ++p : p;

                while (p < end && (hex ? std::isxdigit ((unsigned char) *p) : std::isdigit ((unsigned char) *p)))
                    ++p;
            }
            else
            {
                while (p < end && isNameChar (*p))
                    ++p;

                // Only the five predefined names: any other is an entity of a document type
                // declaration, which the framework's reader would expand (nested, without a
                // size limit, and with whatever markup the declaration holds).
                const juce::String name (start, (size_t) (p - start));
                if (! (name.equalsIgnoreCase ("amp") || name.equalsIgnoreCase ("lt") || name.equalsIgnoreCase ("gt")
                        || name.equalsIgnoreCase ("quot") || name.equalsIgnoreCase ("apos")))
                    return false;
            }

            return p > start && p < end && *p == ';';
        }

        /** Position just after the start tag at p: its name, then attributes (name, '=', a
            quoted value) separated by blanks, then '>' or "/>". The framework's reader leaves
            a tag it cannot read half-way and reads the rest as the element's content, so any
            other tag is refused here (error set), as is one the text ends in (null, no error). */
        const char* afterStartTag (const char* p, const char* end, juce::String& error)
        {
            const auto malformed = [&error]
            {
                error = "it holds a malformed tag";
                return nullptr;
            };

            const auto* name = ++p;

            while (p < end && isNameChar (*p))
                ++p;

            if (p == name)
                return p < end ? malformed() : nullptr;

            for (;;)
            {
                const bool separated = p < end && isBlank (*p);

                while (p < end && isBlank (*p))
                    ++p;

                if (p >= end)
                    return nullptr;

                if (*p == '>')
                    return p + 1;

                if (*p == '/')
                    return p + 1 < end ? (p[1] == '>' ? p + 2 : malformed()) : nullptr;

                if (! separated || ! isNameChar (*p))
                    return malformed();

                while (p < end && isNameChar (*p))
                    ++p;
                while (p < end && isBlank (*p))
                    ++p;

                if (p >= end)
                    return nullptr;
                if (*p != '=')
                    return malformed();

                ++p;

                while (p < end && isBlank (*p))
                    ++p;

                if (p >= end)
                    return nullptr;

                const auto quote = *p;

                if (quote != '"' && quote != '\'')
                    return malformed();

                for (++p; p < end && *p != quote; ++p)
                    if (*p == '&' && ! isReference (p, end))
                        return malformed();

                if (p >= end)
                    return nullptr;

                ++p;
            }
        }

        juce::Result checkStructure (const char* p, const char* end, int maxDepth)
        {
            int depth = 0;
            bool rootStarted = false;

            while (p < end)
            {
                if (*p != '<')
                {
                    if (*p == '&' && rootStarted && ! isReference (p, end))
                        return juce::Result::fail ("it holds a '&' that starts no reference");

                    ++p;
                    continue;
                }

                const char* next = nullptr;

                if (startsWith (p, end, "<!--"))
                {
                    if ((next = after (p + 4, end, "-->")) == nullptr)
                        return juce::Result::fail ("the text ends inside a comment");
                }
                else if (startsWith (p, end, "<![CDATA["))
                {
                    if ((next = after (p + 9, end, "]]>")) == nullptr)
                        return juce::Result::fail ("the text ends inside a CDATA section");
                }
                else if (startsWith (p, end, "<?"))
                {
                    if (rootStarted)
                        return juce::Result::fail ("it holds a processing instruction inside an element");

                    if ((next = after (p + 2, end, "?>")) == nullptr)
                        return juce::Result::fail ("the text ends inside a processing instruction");
                }
                else if (startsWith (p, end, "<!"))
                {
                    if ((next = afterTag (p, end)) == nullptr)
                        return juce::Result::fail ("the text ends inside a declaration");
                }
                else if (startsWith (p, end, "</"))
                {
                    // The framework's reader ends a closing tag at its first '>', quotes or not.
                    if ((next = after (p + 2, end, ">")) == nullptr)
                        return juce::Result::fail ("the text ends inside a closing tag");

                    if (depth > 0)
                        --depth;
                }
                else
                {
                    juce::String malformed;

                    if ((next = afterStartTag (p, end, malformed)) == nullptr)
                        return juce::Result::fail (malformed.isNotEmpty() ? malformed : "the text ends inside a tag");

                    rootStarted = true;

                    // An empty element is a level too: the reader recurses into it as well.
                    if (depth + 1 > maxDepth)
                        return juce::Result::fail ("its elements are nested more than " + juce::String (maxDepth)
                                                   + " deep");

                    if (next[-2] != '/')
                        ++depth;
                }

                p = next;
            }

            return juce::Result::ok();
        }

        std::unique_ptr<juce::XmlElement> parseChecked (const juce::String& text, juce::String& error)
        {
            juce::XmlDocument document (text);
            auto root = document.getDocumentElement();

            if (root == nullptr)
            {
                error = document.getLastParseError();

                if (error.isEmpty())
                    error = "it holds no element";
            }
            else
            {
                error.clear();
            }

            return root;
        }
    }

    //==============================================================================
    namespace
    {
        /** The checked text of the bytes, or false with the reason in error. */
        bool checkedText (const void* data, size_t numBytes, juce::String& text, juce::String& error, const Limits& limits)
        {
            if (data == nullptr)
                numBytes = 0;

            auto* bytes = static_cast<const char*> (data);

            if (numBytes >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
            {
                bytes += 3;
                numBytes -= 3;
            }

            // A framework string ends at its first zero byte, and so does the text.
            if (const auto* zero = numBytes > 0 ? static_cast<const char*> (std::memchr (bytes, 0, numBytes)) : nullptr)
                numBytes = (size_t) (zero - bytes);

            const auto checked = check (bytes, numBytes, limits);

            if (checked.failed())
            {
                error = checked.getErrorMessage();
                return false;
            }

            text = juce::String::fromUTF8 (bytes, (int) numBytes);
            return true;
        }
    }

    juce::Result check (const char* utf8, size_t numBytes, const Limits& limits)
    {
        if ((juce::uint64) numBytes > (juce::uint64) limits.maxBytes)
            return juce::Result::fail ("it is larger than " + juce::String (limits.maxBytes) + " bytes");

        const auto* bytes = reinterpret_cast<const unsigned char*> (utf8);

        for (size_t i = 0; i < numBytes;)
        {
            const auto length = utf8SequenceLength (bytes + i, numBytes - i);

            if (length == 0)
                return juce::Result::fail ("it is not valid UTF-8 text (at byte " + juce::String ((juce::int64) i) + ")");

            i += length;
        }

        return checkStructure (utf8, utf8 + numBytes, limits.maxDepth);
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
    {
        juce::String text;
        return checkedText (data, numBytes, text, error, limits) ? parseChecked (text, error) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error, const Limits& limits)
    {
        const auto utf8 = text.toRawUTF8();
        return parse (utf8, std::strlen (utf8), error, limits);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String& error, const Limits& limits)
    {
        if (! file.existsAsFile())
        {
            error = "the file does not exist";
            return nullptr;
        }

        if (file.getSize() > limits.maxBytes)
        {
            error = "it is larger than " + juce::String (limits.maxBytes) + " bytes";
            return nullptr;
        }

        // Read at most one byte more than allowed, whatever size the file reported (a device
        // or pipe reports none).
        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            error = "the file cannot be read";
            return nullptr;
        }

        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);

        // Instrument files can be large: the bytes go before the tree is built.
        juce::String text;
        const bool checked = checkedText (bytes.getData(), bytes.getSize(), text, error, limits);
        bytes.reset();
        return checked ? parseChecked (text, error) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> parseBinaryState (const void* data, size_t numBytes, juce::String& error,
                                                        const Limits& limits)
    {
        if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryStateMagic)
        {
            error = "it is not an XML state";
            return nullptr;
        }

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);

        if (length == 0)
        {
            error = "its text is empty";
            return nullptr;
        }

        return parse (static_cast<const char*> (data) + 8, std::min (numBytes - 8, length), error, limits);
    }
}
