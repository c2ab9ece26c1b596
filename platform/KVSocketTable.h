#pragma once

#include "platform/KVSocketOwner.h"

#include <string>

/**
    The kernel's socket tables as /proc/net/tcp and /proc/net/tcp6 write them, read line by
    line up to the entry asked for. Used where the kernel answers no socket-diagnostics
    questions.
*/
namespace KVSocketTable
{
    /** An address and port as the tables write them ("0100007F:0539" for 127.0.0.1:1337,
        32 hexadecimal digits for an IPv6 address); IPv4 addresses in their IPv6-mapped form
        when mapped is set, as tcp6 lists IPv6 sockets that reach IPv4 addresses. */
    std::string format (const sockaddr_storage& address, bool mapped = false);

    /** The port of an IPv4 or IPv6 address. */
    int portOf (const sockaddr_storage& address);

    std::optional<KVSocketOwner::Entry> findConnection (const sockaddr_storage& local, const sockaddr_storage& remote);

    /** Every listening socket on the port of `address`, with the address it is bound to in the
        tables' form. */
    struct Listener
    {
        std::string address;   // without the port
        KVSocketOwner::Entry entry;
    };

    std::vector<Listener> listenersOnPort (int port);
}
