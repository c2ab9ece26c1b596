// The JSON door's entry for bytes, with its default bounds, as replies, link records and
// database cells reach it. Bytes that are not UTF-8 are refused (an overlong quote or bracket
// would let the check and the framework's reader see different characters); a refusal gives
// no value; a value it gives keeps within the door's bounds, holds valid text, and written by
// the framework's writer (as the client sends and stores it) reads again to the same text.

#include "JsonChecks.h"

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
    require (kvfuzz::bytesOf (juce::JSON::toString (again, true)) == once, "a value the door gave, written and read again, is the same");
    return 0;
}
