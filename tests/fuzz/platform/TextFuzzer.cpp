// The text door on raw bytes, as file names, headers, database cells and bodies reach it: each
// of its entries on the whole input, and the name entry on the input up to its first zero, as
// a file system hands a name over. Its promises, judged by a UTF-8 check of the target's own:
// shown text is always valid UTF-8 and gives valid input back unchanged, the strict entry
// takes exactly the valid input without zero bytes and gives back the very bytes it took, and
// a name is read exactly or not at all.

#include "FuzzSupport.h"

#include "platform/KVUtf8.h"

#include <algorithm>
#include <string>

namespace
{
    using kvfuzz::bytesOf;
    using kvfuzz::require;

    std::string withoutZeros (std::string bytes)
    {
        bytes.erase (std::remove (bytes.begin(), bytes.end(), '\0'), bytes.end());
        return bytes;
    }

    void checkShownText (const std::string& input, bool valid)
    {
        const auto shown = bytesOf (KVUtf8::text (input.data(), input.size()));
        require (kvfuzz::isStrictUtf8 (shown), "text() gives valid UTF-8");
        require (shown.find ('\0') == std::string::npos, "text() drops zero bytes");
        // Each byte that fits no sequence becomes one U+FFFD (three bytes), nothing more.
        require (shown.size() <= 3 * input.size(), "text() costs at most a replacement per byte");

        if (valid)
            require (shown == withoutZeros (input), "text() of valid input is the input");

        require (KVUtf8::text (input) == KVUtf8::text (input.data(), input.size()),
                 "text() reads a std::string as its bytes");
    }

    void checkStrictText (const std::string& input, bool valid)
    {
        const bool takes = valid && input.find ('\0') == std::string::npos;
        const auto strict = KVUtf8::strict (input.data(), input.size());

        require (strict.has_value() == takes, "strict() takes exactly valid UTF-8 without zero bytes");
        require (KVUtf8::isValid (input.data(), input.size()) == takes, "isValid() agrees with strict()");

        if (strict.has_value())
            require (bytesOf (*strict) == input, "strict() gives back exactly the bytes it took");
    }

    void checkName (const std::string& input)
    {
        // A name as the file system gives it: the bytes up to the first zero.
        const std::string raw (input.c_str());
        const auto name = KVUtf8::name (raw.c_str());

        require (name.has_value() == kvfuzz::isStrictUtf8 (raw), "name() reads exactly the valid names");

        if (name.has_value())
        {
            require (bytesOf (*name) == raw, "name() gives back the name's own bytes");
            return;
        }

        const auto told = KVUtf8::unreadableName ("/home/someone/Music", raw.c_str());
        require (kvfuzz::isCleanText (told), "the sentence for an unreadable name is valid text");
        require (told.startsWith ("/home/someone/Music/") && told.endsWith (" has a name this program cannot read"),
                 "the sentence for an unreadable name says where it is and what is wrong");
        require (kvfuzz::isCleanText (KVUtf8::shownName (raw.data(), raw.size())), "shownName() is valid text");
        require (KVUtf8::text (raw.c_str()) == KVUtf8::text (raw.data(), raw.size()), "text() of a zero-ended name reads to its zero");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    const bool valid = kvfuzz::isStrictUtf8 (data, size);

    checkShownText (input, valid);
    checkStrictText (input, valid);
    checkName (input);
    return 0;
}
