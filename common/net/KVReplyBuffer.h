#pragma once

#include <cstddef>
#include <string>

/**
    A reply from the network kept in memory up to a bound that fits what it carries. It is
    libcurl's write target in both programs: append() takes the bytes as they come and refuses
    the piece that would pass the bound, which ends the transfer there (libcurl fails it as a
    write error), so a reply never grows past its bound, whatever it declared or left out.
*/
struct KVReplyBuffer
{
    explicit KVReplyBuffer (size_t maxBytes) : limit (maxBytes) {}

    /** libcurl's write callback, with a KVReplyBuffer behind target. */
    static size_t append (void* data, size_t size, size_t count, void* target);

    std::string bytes;
    const size_t limit;
    /** Whether the reply came to more than the bound. */
    bool tooLong = false;
};
