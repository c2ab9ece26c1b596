#include "common/json/KVSafeJson.h"

#include "platform/KVUtf8.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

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
        puts its replacement in replacement; returns where the number ends. */
    const char* number (const char* p, std::string& replacement)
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
            return p;

        // The framework keeps 18 significant digits of a number; the ones after them only
        // move the exponent.
        if (longInteger)
        {
            const auto* first = skipZeros (integerBegin, integerEnd);
            replacement.assign (first, 18);
            exponent += (integerEnd - first) - 18;
        }
        else
        {
            replacement.assign (integerBegin, (size_t) (mantissaEnd - integerBegin));
        }

        replacement += "e" + std::to_string (juce::jlimit<juce::int64> (-9999, 9999, exponent));
        return p;
    }

    juce::String count (size_t n)
    {
        return juce::String ((juce::uint64) n);
    }

    /** The one linear pass before the framework's reader (see the header): it walks the
        decoded characters as the reader will, counts what the reader would build and keeps
        the text's replacements for numbers the reader cannot take. */
    class Check
    {
    public:
        explicit Check (const Limits& l) : limits (l) {}

        /** text must be valid UTF-8 and end with a zero. Fills out only when a number had to
            be replaced; an empty out with success means the text is read as it is. */
        juce::Result run (const char* text, std::string& out)
        {
            const auto* p = text;
            const auto* copied = text;   // what of the text out already holds
            const auto* nextPoll = text;
            std::string replacement;

            while (*p != 0)
            {
                if (p >= nextPoll)
                {
                    if (limits.shouldStop && limits.shouldStop())
                        return juce::Result::fail ("JSON reading stopped");
                    nextPoll = p + pollBytes;
                }

                const char c = *p;

                if (c == '"' || c == '\'')
                {
                    const auto* begin = p++;
                    while (*p != 0 && *p != c)
                    {
                        if (p[0] == '\\' && p[1] == 'u')
                            if (const auto* end = surrogateEscape (p, replacement); end != nullptr)
                            {
                                out.append (copied, (size_t) (p - copied));
                                out += replacement;
                                copied = p = end;
                                continue;
                            }
                        p += (p[0] == '\\' && p[1] != 0) ? 2 : 1;
                    }
                    if (*p != 0)
                        ++p;

                    const auto verdict = inKeyPlace() ? name (std::string_view (begin, (size_t) (p - begin))) : value();
                    if (verdict.failed())
                        return verdict;
                    continue;
                }

                if (isDigit (c))
                {
                    if (const auto verdict = value(); verdict.failed())
                        return verdict;

                    replacement.clear();
                    const auto* end = number (p, replacement);
                    if (! replacement.empty())
                    {
                        out.append (copied, (size_t) (p - copied));
                        out += replacement;
                        copied = end;
                    }
                    p = end;
                    continue;
                }

                juce::Result verdict = juce::Result::ok();

                if (c == '[' || c == '{')
                    verdict = open (c == '{');
                else if ((c == ']' || c == '}') && depth > 0)
                    --depth;
                else if (c == ',' && depth > 0 && objects[depth])
                    expectingName[depth] = true;
                else if (c == 't' || c == 'f' || c == 'n')
                    verdict = value();   // true, false, null: each holds one of these letters
                else if (c == '-')
                    verdict = minus (p);

                if (verdict.failed())
                    return verdict;
                ++p;
            }

            if (! out.empty())
                out.append (copied, (size_t) (p - copied));
            return juce::Result::ok();
        }

    private:
        static constexpr size_t pollBytes = 64 * 1024;

        const Limits& limits;
        size_t values = 0;
        int depth = 0;
        // Per open level: whether it is an object, whether a member's name comes next, and
        // how many members it has.
        bool objects[maxDepth + 1] = {};
        bool expectingName[maxDepth + 1] = {};
        size_t members[maxDepth + 1] = {};
        // The distinct names seen, as written in the text (which outlives the pass).
        std::unordered_set<std::string_view> names;

        bool inKeyPlace() const { return depth > 0 && objects[depth] && expectingName[depth]; }

        juce::Result value()
        {
            if (++values > limits.maxValues)
                return juce::Result::fail ("JSON text of more than " + count (limits.maxValues) + " values");
            return juce::Result::ok();
        }

        juce::Result open (bool object)
        {
            if (auto verdict = value(); verdict.failed())
                return verdict;
            if (++depth > maxDepth)
                return juce::Result::fail ("JSON nested more than " + juce::String (maxDepth) + " levels deep");
            objects[depth] = object;
            expectingName[depth] = object;
            members[depth] = 0;
            return juce::Result::ok();
        }

        juce::Result name (std::string_view written)
        {
            expectingName[depth] = false;

            if (++members[depth] > limits.maxMembers)
                return juce::Result::fail ("JSON object of more than " + count (limits.maxMembers) + " members");

            // The set stops growing at its bound: a name past it is either known or refused.
            if (names.size() < limits.maxNames)
                names.insert (written);
            else if (names.find (written) == names.end())
                return juce::Result::fail ("JSON text of more than " + count (limits.maxNames) + " distinct member names");
            return juce::Result::ok();
        }

        /** The framework's reader writes each escape of a UTF-16 unit as a character of its own, so the two
            halves of an escaped surrogate pair (an emoji as most servers send it) or a lone half
            would become text that is not UTF-8. At an escape of a surrogate, puts what the reader
            may take in its place into replacement (the pair's character as UTF-8, a lone half as
            U+FFFD) and returns where the escapes end; null for any other escape. */
        static const char* surrogateEscape (const char* p, std::string& replacement)
        {
            const auto high = escapedUnit (p);
            if (high < 0xd800 || high > 0xdfff)
                return nullptr;

            replacement.clear();
            if (const auto low = high < 0xdc00 ? escapedUnit (p + 6) : -1; low >= 0xdc00 && low <= 0xdfff)
            {
                const auto cp = (juce::juce_wchar) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
                replacement += (char) (0xf0 | (cp >> 18));
                replacement += (char) (0x80 | ((cp >> 12) & 0x3f));
                replacement += (char) (0x80 | ((cp >> 6) & 0x3f));
                replacement += (char) (0x80 | (cp & 0x3f));
                return p + 12;
            }

            replacement = "\xef\xbf\xbd";
            return p + 6;
        }

        /** The code unit of an escape of a UTF-16 unit (backslash, u, four hex digits) at p, or -1 when none stands there. */
        static int escapedUnit (const char* p)
        {
            if (p[0] != '\\' || p[1] != 'u')
                return -1;
            int unit = 0;
            for (int i = 2; i < 6; ++i)
            {
                const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[i]);
                if (digit < 0)
                    return -1;
                unit = (unit << 4) | digit;
            }
            return unit;
        }

        static juce::Result minus (const char* p)
        {
            // The framework takes whatever follows the sign as the first digit.
            const auto* q = p + 1;
            while (isBlank (*q))
                ++q;
            if (! isDigit (*q))
                return juce::Result::fail ("JSON minus sign without a number");
            return juce::Result::ok();
        }
    };

    juce::Result tooLarge (size_t bytes, size_t maxBytes)
    {
        return juce::Result::fail ("JSON text of " + count (bytes) + " bytes is larger than " + count (maxBytes) + " bytes");
    }

    /** The text the framework's reader may take, or the reason it may not. text is decoded
        already and holds valid UTF-8. */
    juce::Result checkedDecoded (const juce::String& text, const Limits& limits, juce::String& readable)
    {
        if (limits.shouldStop && limits.shouldStop())
            return juce::Result::fail ("JSON reading stopped");

        std::string out;
        const auto verdict = Check (limits).run (text.toRawUTF8(), out);
        if (verdict.wasOk())
            readable = out.empty() ? text : KVUtf8::text (out);
        return verdict;
    }

    /** The same for a String handed in: its bytes must be valid UTF-8, since the reader
        decodes whatever it holds (a String made from raw bytes keeps them as they came). */
    juce::Result checked (const juce::String& text, size_t maxBytes, juce::String& readable)
    {
        const auto bytes = text.getNumBytesAsUTF8();
        if (bytes > maxBytes)
            return tooLarge (bytes, maxBytes);
        if (! KVUtf8::isValid (text.toRawUTF8(), bytes))
            return juce::Result::fail ("JSON text that is not valid UTF-8");

        Limits limits;
        limits.maxBytes = maxBytes;
        return checkedDecoded (text, limits, readable);
    }

    juce::Result read (const juce::Result& verdict, const juce::String& readable, juce::var& result)
    {
        if (verdict.failed())
            return verdict;
        return juce::JSON::parse (readable, result);
    }
}

    juce::Result parse (const juce::String& text, juce::var& result, size_t maxBytes)
    {
        result = juce::var();
        juce::String readable;
        return read (checked (text, maxBytes, readable), readable, result);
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
            return tooLarge (numBytes, limits.maxBytes);

        juce::String readable;
        auto verdict = juce::Result::ok();
        {
            // The decoded text goes before the reader starts: readable shares it, or holds
            // the text with its numbers replaced.
            const auto text = KVUtf8::strict (bytes, numBytes);
            if (! text.has_value())
                return juce::Result::fail ("JSON text that is not valid UTF-8");
            verdict = checkedDecoded (*text, limits, readable);
        }
        return read (verdict, readable, result);
    }

    juce::var parseBytes (const char* bytes, size_t numBytes, const Limits& limits)
    {
        juce::var result;
        if (parseBytes (bytes, numBytes, result, limits).failed())
            return {};
        return result;
    }
}
