#include "common/json/KVSafeJson.h"

#include "platform/KVUtf8.h"

#include <cstring>
#include <string>

// The helpers keep to the door's own namespace: the library is compiled in batches.
namespace KVSafeJson
{
namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // The white space the framework's reader skips between a minus sign and its digits.
    bool isBlank (char c) { return c == ' ' || (c >= 9 && c <= 13); }

    const char* skipZeros (const char* begin, const char* end)
    {
        while (begin < end && *begin == '0')
            ++begin;
        return begin;
    }

    /** True when the decimal digits would not fit a signed 64-bit number: the framework's
        reader adds them up in 64 bits before it looks for a fraction or an exponent. */
    bool beyondInt64 (const char* begin, const char* end)
    {
        begin = skipZeros (begin, end);
        const auto count = (size_t) (end - begin);
        return count > 19 || (count == 19 && std::strncmp (begin, "9223372036854775807", 19) > 0);
    }

    /** The exponent's digits as a number, held at a value far past any double's range. */
    juce::int64 exponentOf (const char* begin, const char* end)
    {
        juce::int64 value = 0;
        for (; begin < end; ++begin)
            if ((value = value * 10 + (*begin - '0')) > 100000)
                return 100000;
        return value;
    }

    /** Walks one number from its first digit. When the framework could not read it safely,
        appends its replacement to out; returns where the number ends. */
    const char* number (const char* p, std::string& out, bool& replaced)
    {
        const auto* integerBegin = p;
        while (isDigit (*p))
            ++p;
        const auto* integerEnd = p;

        if (*p == '.')
            for (++p; isDigit (*p);)
                ++p;
        const auto* mantissaEnd = p;

        juce::int64 exponent = 0;
        bool longExponent = false;

        if (*p == 'e' || *p == 'E')
        {
            const bool negative = p[1] == '-';
            p += (p[1] == '-' || p[1] == '+') ? 2 : 1;
            const auto* digits = p;
            while (isDigit (*p))
                ++p;
            longExponent = p - skipZeros (digits, p) > 4;
            exponent = (negative ? -1 : 1) * exponentOf (digits, p);
        }

        const bool longInteger = beyondInt64 (integerBegin, integerEnd);

        if (! longInteger && ! longExponent)
        {
            out.append (integerBegin, (size_t) (p - integerBegin));
            return p;
        }

        // The framework keeps 18 significant digits of a number; the ones after them only
        // move the exponent.
        if (longInteger)
        {
            const auto* first = skipZeros (integerBegin, integerEnd);
            out.append (first, 18);
            exponent += (integerEnd - first) - 18;
        }
        else
        {
            out.append (integerBegin, (size_t) (mantissaEnd - integerBegin));
        }

        out += "e" + std::to_string (juce::jlimit<juce::int64> (-9999, 9999, exponent));
        replaced = true;
        return p;
    }

    /** The linear check before the framework's reader; see the header. */
    juce::Result check (const char* p, std::string& out, bool& replaced)
    {
        int depth = 0;

        while (*p != 0)
        {
            const char c = *p;

            if (c == '"' || c == '\'')
            {
                const auto* begin = p++;
                while (*p != 0 && *p != c)
                    p += (p[0] == '\\' && p[1] != 0) ? 2 : 1;
                if (*p != 0)
                    ++p;
                out.append (begin, (size_t) (p - begin));
                continue;
            }

            if (isDigit (c))
            {
                p = number (p, out, replaced);
                continue;
            }

            if (c == '[' || c == '{')
            {
                if (++depth > KVSafeJson::maxDepth)
                    return juce::Result::fail ("JSON nested more than " + juce::String (KVSafeJson::maxDepth) + " levels deep");
            }
            else if ((c == ']' || c == '}') && depth > 0)
            {
                --depth;
            }
            else if (c == '-')
            {
                // The framework takes whatever follows the sign as the first digit.
                const auto* q = p + 1;
                while (isBlank (*q))
                    ++q;
                if (! isDigit (*q))
                    return juce::Result::fail ("JSON minus sign without a number");
            }

            out += c;
            ++p;
        }

        return juce::Result::ok();
    }

    /** The text the framework's reader may take, or the reason it may not. */
    juce::Result checked (const juce::String& text, size_t maxBytes, juce::String& readable)
    {
        const auto bytes = text.getNumBytesAsUTF8();
        if (bytes > maxBytes)
            return juce::Result::fail ("JSON text of " + juce::String ((juce::uint64) bytes) + " bytes is larger than "
                                       + juce::String ((juce::uint64) maxBytes) + " bytes");

        std::string out;
        bool replaced = false;
        const auto verdict = check (text.toRawUTF8(), out, replaced);
        if (verdict.wasOk())
            readable = replaced ? juce::String::fromUTF8 (out.data(), (int) out.size()) : text;
        return verdict;
    }
}

    juce::Result parse (const juce::String& text, juce::var& result, size_t maxBytes)
    {
        result = juce::var();

        juce::String readable;
        const auto verdict = checked (text, maxBytes, readable);
        if (verdict.failed())
            return verdict;

        return juce::JSON::parse (readable, result);
    }

    juce::var parse (const juce::String& text, size_t maxBytes)
    {
        juce::var result;
        if (parse (text, result, maxBytes).failed())
            return {};
        return result;
    }

    juce::var parseValue (const juce::String& text, size_t maxBytes)
    {
        juce::String readable;
        if (checked (text, maxBytes, readable).failed())
            return {};
        return juce::JSON::fromString (readable);
    }

    juce::Result parseBytes (const char* bytes, size_t numBytes, juce::var& result, const Limits& limits)
    {
        result = juce::var();
        if (numBytes > limits.maxBytes)
            return juce::Result::fail ("JSON text of " + juce::String ((juce::uint64) numBytes) + " bytes is larger than "
                                       + juce::String ((juce::uint64) limits.maxBytes) + " bytes");

        const auto text = KVUtf8::strict (bytes, numBytes);
        if (! text.has_value())
            return juce::Result::fail ("JSON text that is not valid UTF-8");
        if (limits.shouldStop && limits.shouldStop())
            return juce::Result::fail ("JSON reading stopped");

        return parse (*text, result, limits.maxBytes);
    }

    juce::var parseBytes (const char* bytes, size_t numBytes, const Limits& limits)
    {
        juce::var result;
        if (parseBytes (bytes, numBytes, result, limits).failed())
            return {};
        return result;
    }
}
