// The local service's reader of request bodies on raw bytes, as an unauthenticated request
// hands them over (a media description, a member's role, a project's rate, a revision). A body
// that is not UTF-8 is refused; a value it gives keeps within the JSON door's bounds and holds
// valid text, whatever bytes came.

#include "JsonChecks.h"

#include "tools/kv-local-service/DemoJson.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string body (reinterpret_cast<const char*> (data), size);
    const auto value = demo::parse (body);

    if (! value.isVoid())
        kvfuzz::require (kvfuzz::isStrictUtf8 (data, size), "a body that is not UTF-8 is refused");

    kvfuzz::checkJsonValue (value);
    return 0;
}
