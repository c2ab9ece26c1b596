/*
 * Finds the user and inode behind a TCP socket by asking the kernel over netlink, or through
 * KVSocketTable where the kernel does not answer. A DiagnosticsQuestion is filled in through
 * request, then asked once; each socket in the answer becomes an Entry. findConnection asks for
 * one exact pair of ends, findListeners lists a port and picks the listeners that fit the address.
 * The two checks at the end read both ends of a connected descriptor and judge the entries found.
 * One probe result is shared by the whole process.
 */
#include "platform/KVSocketOwner.h"

#include "platform/KVSocketTable.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

namespace
{
    /** One question to the kernel's socket diagnostics. */
    class DiagnosticsQuestion
    {
    public:
        // With dump set the kernel lists every socket that matches the filters; without it the
        // kernel looks up the one socket named by the two ends.
        DiagnosticsQuestion (int family, bool dump)
            : handle (::socket (AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)),
              wholeList (dump)
        {
            message.header.nlmsg_len = sizeof (message);
            message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
            message.header.nlmsg_flags = (__u16) (NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0));
            message.header.nlmsg_seq = 1;
            message.body.sdiag_family = (__u8) family;
            message.body.sdiag_protocol = IPPROTO_TCP;
            // All states match until a caller narrows the mask.
            message.body.idiag_states = ~0u;
            // Tells the kernel not to compare cookies. Left at zero, they would be taken for a
            // real cookie and an exact lookup would be refused.
            message.body.id.idiag_cookie[0] = message.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

            // The accept thread asks: a kernel that does not answer must not hold it.
            const timeval wait { 1, 0 };
            // The limit holds for each recv, not for the whole answer: a list that comes in
            // several datagrams may take longer than a second in all.
            if (handle >= 0)
                ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof (wait));
        }

        ~DiagnosticsQuestion()
        {
            if (handle >= 0)
                ::close (handle);
        }

        // For filling in ports, addresses and states; changes count only before ask, which sends
        // the message as it stands.
        inet_diag_req_v2& request()   { return message.body; }

        /** Asks and hands every socket of the answer to each; false when no answer came
            (not "no such socket", which is an answer without sockets). */
        bool ask (const std::function<void (const inet_diag_msg&)>& each)
        {
            // The port id stays 0, which is the kernel's own netlink address.
            sockaddr_nl kernel {};
            kernel.nl_family = AF_NETLINK;

            if (handle < 0
                || ::sendto (handle, &message, sizeof (message), 0, reinterpret_cast<sockaddr*> (&kernel), sizeof (kernel))
                       != (ssize_t) sizeof (message))
                return false;

            alignas (nlmsghdr) char buffer[16384];

            for (;;)
            {
                // A timeout ends here as well. Sockets from earlier datagrams have then already
                // gone to each, so false does not mean that each was never called.
                const auto received = ::recv (handle, buffer, sizeof (buffer), 0);
                if (received <= 0)
                    return false;

                auto remaining = (int) received;
                // One datagram can hold several messages; NLMSG_NEXT moves to the next aligned
                // header and lowers remaining.
                for (auto* header = reinterpret_cast<nlmsghdr*> (buffer); NLMSG_OK (header, remaining);
                     header = NLMSG_NEXT (header, remaining))
                {
                    if (header->nlmsg_type == NLMSG_DONE)
                        return true;

                    if (header->nlmsg_type == NLMSG_ERROR)
                    {
                        const auto* error = static_cast<const nlmsgerr*> (NLMSG_DATA (header));
                        // For a single question ENOENT means that no such socket exists, which is
                        // a valid answer. For a list any error means that the question failed.
                        return ! wholeList && error->error == -ENOENT;
                    }

                    // The length is checked before the cast, so that a short message is skipped
                    // rather than read past its end.
                    if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY && header->nlmsg_len >= NLMSG_LENGTH (sizeof (inet_diag_msg)))
                        each (*static_cast<const inet_diag_msg*> (NLMSG_DATA (header)));
                }

                // A single question gets no NLMSG_DONE; waiting for one would run into the
                // timeout.
                if (! wholeList)
                    return true;
            }
        }

    private:
        // Sent as one block, so the body must follow the header directly. The braces zero whatever
        // the constructor and the callers leave unset.
        struct
        {
            nlmsghdr header;
            inet_diag_req_v2 body;
        } message {};

        int handle;
        bool wholeList;
    };

    KVSocketOwner::Entry entryOf (const inet_diag_msg& socket)
    {
        KVSocketOwner::Entry entry;
        entry.uid = (uid_t) socket.idiag_uid;
        entry.inode = socket.idiag_inode;
        entry.state = socket.idiag_state;
        return entry;
    }

    /** Puts an address and port into a question's fields (network order, as the kernel keeps them). */
    void putAddress (const sockaddr_storage& address, __be16& port, __be32 (&words)[4])
    {
        if (address.ss_family == AF_INET)
        {
            const auto& v4 = reinterpret_cast<const sockaddr_in&> (address);
            port = v4.sin_port;
            // An IPv4 address takes the first word only; the other three stay zero from the
            // message's initialisation.
            std::memcpy (&words[0], &v4.sin_addr, 4);
        }
        else
        {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&> (address);
            port = v6.sin6_port;
            std::memcpy (words, &v6.sin6_addr, 16);
        }
    }

    // Gives the socket's own end, not the end it is connected to.
    sockaddr_storage addressOf (const inet_diag_msg& socket)
    {
        sockaddr_storage address {};
        address.ss_family = socket.idiag_family;

        if (socket.idiag_family == AF_INET)
        {
            auto& v4 = reinterpret_cast<sockaddr_in&> (address);
            v4.sin_port = socket.id.idiag_sport;
            std::memcpy (&v4.sin_addr, &socket.id.idiag_src[0], 4);
        }
        else
        {
            auto& v6 = reinterpret_cast<sockaddr_in6&> (address);
            v6.sin6_port = socket.id.idiag_sport;
            std::memcpy (&v6.sin6_addr, socket.id.idiag_src, 16);
        }

        return address;
    }

    // The functions here that branch on the family treat everything but AF_INET as IPv6, so other
    // families must be turned away by this test first.
    bool isInternetAddress (const sockaddr_storage& address)
    {
        return address.ss_family == AF_INET || address.ss_family == AF_INET6;
    }

    std::vector<KVSocketTable::Listener> listenersOnPort (int port, KVSocketOwner::Source source)
    {
        if (source == KVSocketOwner::Source::procTables)
            return KVSocketTable::listenersOnPort (port);

        std::vector<KVSocketTable::Listener> listeners;
        // Both families are asked, because an IPv6 listener can take IPv4 connections too.
        for (const int family : { AF_INET, AF_INET6 })
        {
            DiagnosticsQuestion question (family, true);
            // The mask has one bit per state number: TCP_LISTEN is 10, so this is 0x400.
            question.request().idiag_states = 1u << TCP_LISTEN;
            question.request().id.idiag_sport = htons ((uint16_t) port);   // the kernel lists only this port

            question.ask ([&] (const inet_diag_msg& socket)
            {
                // Tested again, so that the result does not rest on the kernel's filter alone.
                if (ntohs (socket.id.idiag_sport) != port)
                    return;
                // The address is written in the tables' form, so that findListeners compares both
                // sources alike: "0100007F:0539" is kept as "0100007F".
                const auto text = KVSocketTable::format (addressOf (socket));
                listeners.push_back ({ text.substr (0, text.find (':')), entryOf (socket) });
            });
        }
        return listeners;
    }

    // False for a descriptor that is not connected, since getpeername then fails, and for sockets
    // that are not TCP/IP, such as Unix-domain ones.
    bool endsOf (int handle, sockaddr_storage& local, sockaddr_storage& remote)
    {
        socklen_t localLength = sizeof (local), remoteLength = sizeof (remote);
        return ::getsockname (handle, reinterpret_cast<sockaddr*> (&local), &localLength) == 0
            && ::getpeername (handle, reinterpret_cast<sockaddr*> (&remote), &remoteLength) == 0
            && isInternetAddress (local) && local.ss_family == remote.ss_family;
    }
}

namespace KVSocketOwner
{
    bool hasKernelDiagnostics()
    {
        static std::once_flag probed;
        static bool answers = false;

        // Asked once per process and kept; threads that come meanwhile wait for the result. An
        // empty list counts as an answer.
        std::call_once (probed, []
        {
            DiagnosticsQuestion question (AF_INET, true);
            question.request().idiag_states = 1u << TCP_LISTEN;
            answers = question.ask ([] (const inet_diag_msg&) {});
        });

        return answers;
    }

    std::optional<Entry> findConnection (const sockaddr_storage& local, const sockaddr_storage& remote, Source source)
    {
        if (! isInternetAddress (local) || local.ss_family != remote.ss_family)
            return std::nullopt;

        if (source == Source::procTables || ! hasKernelDiagnostics())
            return KVSocketTable::findConnection (local, remote);

        DiagnosticsQuestion question (local.ss_family, false);
        putAddress (local, question.request().id.idiag_sport, question.request().id.idiag_src);
        putAddress (remote, question.request().id.idiag_dport, question.request().id.idiag_dst);

        // Stays empty both when the socket does not exist and when the kernel did not answer;
        // callers cannot tell the two apart.
        std::optional<Entry> found;
        question.ask ([&] (const inet_diag_msg& socket) { found = entryOf (socket); });
        return found;
    }

    std::vector<Entry> findListeners (const sockaddr_storage& address, Source source)
    {
        if (! isInternetAddress (address))
            return {};

        if (source == Source::kernelDiagnostics && ! hasKernelDiagnostics())
            source = Source::procTables;

        const auto all = listenersOnPort (KVSocketTable::portOf (address), source);

        // The kernel hands a connection to a listener bound to its address before one bound
        // to the wildcard address.
        const auto plain = KVSocketTable::format (address);
        const auto exact = plain.substr (0, plain.find (':'));
        const auto mappedText = address.ss_family == AF_INET ? KVSocketTable::format (address, true) : std::string();
        const auto mapped = mappedText.substr (0, mappedText.find (':'));

        std::vector<Entry> bound, wildcard;
        for (const auto& listener : all)
        {
            if (listener.address == exact || (! mapped.empty() && listener.address == mapped))
                bound.push_back (listener.entry);
            else if (listener.address.find_first_not_of ('0') == std::string::npos
                     && (address.ss_family == AF_INET || listener.address.size() == exact.size()))
                wildcard.push_back (listener.entry);
        }

        return bound.empty() ? wildcard : bound;
    }

    bool peerBelongsTo (int connectedSocket, uid_t user)
    {
        sockaddr_storage local {}, remote {};
        if (! endsOf (connectedSocket, local, remote))
            return false;

        // The peer's socket is the one whose own end is our remote end.
        const auto peer = findConnection (remote, local);
        // The question covers all states, so a socket that is closing can come back too. The uid
        // alone would not do: isHeld and the state ensure that a process still has the connection
        // open.
        return peer.has_value() && peer->uid == user && peer->isHeld() && peer->state == TCP_ESTABLISHED;
    }

    bool listenerBelongsTo (int connectedSocket, uid_t user)
    {
        sockaddr_storage local {}, remote {};
        if (! endsOf (connectedSocket, local, remote))
            return false;

        // Our remote end is the address at which the listener took the connection.
        const auto listeners = findListeners (remote);
        if (listeners.empty())
            return false;

        // Several sockets can listen on one address and port, and the list does not say which of
        // them took this connection. With listeners of users 1000 and 1001 the answer for 1000 is
        // therefore false.
        for (const auto& listener : listeners)
            if (listener.uid != user || ! listener.isHeld())
                return false;

        return true;
    }
}
