// The JSON door's entry for bytes, with its default bounds, as replies, link records and
// database cells reach it. Bytes that are not UTF-8 are refused (an overlong quote or bracket
// would let the check and the framework's reader see different characters); a refusal gives
// no value; a value it gives keeps within the door's bounds, holds valid text, and written by
// the framework's writer (as the client sends and stores it) reads again to the same text.

#include "JsonChecks.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** The same value, each number up to the last digits the framework's writer and reader
        keep (a subnormal number or one near the ends of a double's range does not come back
        bit for bit, which costs nothing). */
    bool sameValue (const juce::var& a, const juce::var& b)
    {
        if (a.isDouble() || b.isDouble())
        {
            const double x = a, y = b;
            return x == y || std::abs (x - y) <= 1.0e-9 * std::max (std::abs (x), std::abs (y))
                   || (std::abs (x) < 1.0e-300 && std::abs (y) < 1.0e-300);
        }
        if (a.isArray() != b.isArray() || a.isObject() != b.isObject())
            return false;
        if (const auto* list = a.getArray())
        {
            const auto* other = b.getArray();
            if (list->size() != other->size())
                return false;
            for (int i = 0; i < list->size(); ++i)
                if (! sameValue (list->getReference (i), other->getReference (i)))
                    return false;
            return true;
        }
        if (auto* object = a.getDynamicObject())
        {
            const auto& mine = object->getProperties();
            const auto& theirs = b.getDynamicObject()->getProperties();
            if (mine.size() != theirs.size())
                return false;
            for (int i = 0; i < mine.size(); ++i)
                if (! theirs.contains (mine.getName (i)) || ! sameValue (mine.getValueAt (i), theirs[mine.getName (i)]))
                    return false;
            return true;
        }
        return a == b;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using kvfuzz::require;

    const auto* bytes = reinterpret_cast<const char*> (data);
    juce::var value;
    const auto result = KVSafeJson::parseBytes (bytes, size, value);

    if (result.failed())
    {
        require (value.isVoid(), "a refused text gives no value");
        return 0;
    }

    require (kvfuzz::isStrictUtf8 (data, size), "bytes that are not UTF-8 are refused");
    kvfuzz::checkJsonValue (value);

    if (value.isVoid())
        return 0;

    const auto once = kvfuzz::bytesOf (juce::JSON::toString (value, true));
    juce::var again;
    require (KVSafeJson::parseBytes (once.data(), once.size(), again).wasOk(), "a value the door gave, written out, is read again");
    require (sameValue (value, again), "a value the door gave, written and read again, is the same");
    return 0;
}
