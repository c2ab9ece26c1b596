/*
 * Takes each piece of a reply whole or drops it whole, marking the reply as too long.
 */
#include "common/net/KVReplyBuffer.h"

size_t KVReplyBuffer::append (void* data, size_t size, size_t count, void* target)
{
    auto& reply = *static_cast<KVReplyBuffer*> (target);
    const auto length = size * count;
    // Compared by subtraction, because adding the length to the stored size could wrap round.
    if (length > reply.limit - reply.bytes.size())
    {
        reply.tooLong = true;
        return 0;
    }
    reply.bytes.append (static_cast<const char*> (data), length);
    return length;
}
