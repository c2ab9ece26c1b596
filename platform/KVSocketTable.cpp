/*
 * Searches the text tables under /proc/net for TCP sockets. Addresses are first written in the
 * tables' own hexadecimal form, so that finding a socket is a plain comparison of strings. walk
 * opens a table afresh for each lookup and passes every line that parses to a visitor, which stops
 * the reading by answering true.
 */
#include "platform/KVSocketTable.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
    /** The 32-bit words of an address as the tables print them: each word as the machine
        reads it from memory. */
    std::string hexWords (const void* bytes, size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; i += 4)
        {
            uint32_t word = 0;
            std::memcpy (&word, static_cast<const char*> (bytes) + i, 4);
            char digits[9];
            std::snprintf (digits, sizeof (digits), "%08X", (unsigned) word);
            text += digits;
        }
        return text;
    }

    std::string hostPart (const sockaddr_storage& address, bool mapped)
    {
        if (address.ss_family == AF_INET)
        {
            const auto& v4 = reinterpret_cast<const sockaddr_in&> (address);
            if (! mapped)
                return hexWords (&v4.sin_addr, 4);

            // The mapped form ::ffff:a.b.c.d has ten zero bytes, two bytes 0xff, then the four
            // IPv4 bytes.
            in6_addr asV6 {};
            asV6.s6_addr[10] = asV6.s6_addr[11] = 0xff;
            std::memcpy (asV6.s6_addr + 12, &v4.sin_addr, 4);
            return hexWords (&asV6, 16);
        }

        return hexWords (&reinterpret_cast<const sockaddr_in6&> (address).sin6_addr, 16);
    }

    struct Line
    {
        std::string local, remote;
        KVSocketOwner::Entry entry;
    };

    bool parse (const std::string& text, Line& line)
    {
        // The fields are split at spaces. Pairs joined by a colon, such as address and port, stay
        // one field, so the uid is the eighth and the inode the tenth.
        std::istringstream fields (text);
        std::string slot, state, queues, timer, retransmits, timeouts;
        if (! (fields >> slot >> line.local >> line.remote >> state >> queues >> timer >> retransmits
                      >> line.entry.uid >> timeouts >> line.entry.inode))
            return false;

        // The state is hexadecimal: "0A" gives 10, which is TCP_LISTEN.
        line.entry.state = (int) std::strtol (state.c_str(), nullptr, 16);
        return true;
    }

    /** Calls visit for each line of the table until it answers true. */
    template <typename Visit>
    bool walk (const char* path, Visit&& visit)
    {
        // A table that cannot be opened yields no lines, so the result is the same as for no
        // match.
        std::ifstream table (path);
        std::string text;
        std::getline (table, text);   // the column titles

        Line line;
        while (std::getline (table, text))
            if (parse (text, line) && visit (line))
                return true;

        return false;
    }
}

namespace KVSocketTable
{
    int portOf (const sockaddr_storage& address)
    {
        // Any family but AF_INET is read as IPv6; the caller sees to it that the address is one of
        // the two.
        return address.ss_family == AF_INET ? ntohs (reinterpret_cast<const sockaddr_in&> (address).sin_port)
                                            : ntohs (reinterpret_cast<const sockaddr_in6&> (address).sin6_port);
    }

    std::string format (const sockaddr_storage& address, bool mapped)
    {
        char port[8];
        std::snprintf (port, sizeof (port), ":%04X", (unsigned) portOf (address));
        return hostPart (address, mapped) + port;
    }

    std::optional<KVSocketOwner::Entry> findConnection (const sockaddr_storage& local, const sockaddr_storage& remote)
    {
        std::optional<KVSocketOwner::Entry> found;
        const auto match = [&] (const std::string& l, const std::string& r)
        {
            // The visitor outlives the call that makes it, so it holds copies of the two strings;
            // found is reached by reference.
            return [&, l, r] (const Line& line)
            {
                if (line.local != l || line.remote != r)
                    return false;
                found = line.entry;
                return true;
            };
        };

        if (local.ss_family == AF_INET)
        {
            // An IPv6 socket that reached an IPv4 address is listed in tcp6, in mapped form.
            if (walk ("/proc/net/tcp", match (format (local), format (remote))))
                return found;
            walk ("/proc/net/tcp6", match (format (local, true), format (remote, true)));
            return found;
        }

        walk ("/proc/net/tcp6", match (format (local), format (remote)));
        return found;
    }

    std::vector<Listener> listenersOnPort (int port)
    {
        char suffix[8];
        // Port 1337 gives ":0539", four digits with leading zeros as in the tables.
        std::snprintf (suffix, sizeof (suffix), ":%04X", (unsigned) port);

        std::vector<Listener> listeners;
        for (const auto* path : { "/proc/net/tcp", "/proc/net/tcp6" })
            walk (path, [&] (const Line& line)
            {
                const auto colon = line.local.find (':');
                // Accepted connections share the listener's local port, so the state must be
                // tested as well.
                if (line.entry.state == TCP_LISTEN && colon != std::string::npos && line.local.substr (colon) == suffix)
                    listeners.push_back ({ line.local.substr (0, colon), line.entry });
                // Never ends the walk early: several sockets may listen on the port, in either
                // table.
                return false;
            });

        return listeners;
    }
}
