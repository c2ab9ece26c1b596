#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <optional>
#include <vector>

/**
    Who holds a TCP socket of this machine, as the kernel lists it.

    The link between the desktop client and the plug-ins runs over loopback TCP, which any
    user of the machine can reach. Both ends therefore ask the kernel who holds the socket at
    the other end: the desktop serves only plug-ins of its own user, and a plug-in talks only to
    a desktop client of its own user.

    Lookups name the exact socket (the kernel's socket diagnostics, one answer per question),
    so their cost does not grow with the number of sockets on the machine. Where the kernel
    offers no socket diagnostics, the socket tables in /proc are read up to the entry asked for.
*/
namespace KVSocketOwner
{
    /** One socket as the kernel lists it. */
    struct Entry
    {
        uid_t uid = (uid_t) -1;
        unsigned long inode = 0;   // 0 once no process holds the socket any more
        int state = 0;             // TCP_ESTABLISHED, TCP_LISTEN, ...

        /** Held by a process (not a socket that is closing or closed). */
        bool isHeld() const noexcept   { return inode != 0; }
    };

    /** Where the lookups ask. */
    enum class Source { kernelDiagnostics, procTables };

    /** The socket whose own end is `local` and whose other end is `remote` (IPv4, IPv6, and
        IPv6 sockets that reach IPv4 addresses); nothing when the kernel lists none. */
    std::optional<Entry> findConnection (const sockaddr_storage& local, const sockaddr_storage& remote,
                                         Source source = Source::kernelDiagnostics);

    /** The listening sockets that take connections for `address`: bound to its address and
        port, or to the wildcard address of either family on its port. */
    std::vector<Entry> findListeners (const sockaddr_storage& address,
                                      Source source = Source::kernelDiagnostics);

    /** The desktop's check of an accepted connection: the other end is an established socket
        held by a process of `user`. */
    bool peerBelongsTo (int connectedSocket, uid_t user);

    /** The plug-in's check of a connection it made: the listener that took it is held by a
        process of `user` (and no listener of another user takes that address). */
    bool listenerBelongsTo (int connectedSocket, uid_t user);

    /** Whether the kernel answers socket-diagnostics questions here (else the /proc tables
        are read). */
    bool hasKernelDiagnostics();
}
