#pragma once

// One end of the plug-in link as a bare socket: the tests decide every byte that goes out and
// how fast the other end is read, which the framework's connections do not let them do.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kvtest
{
    /** An address text ("127.0.0.1", "::1", "::ffff:127.0.0.1", ...) and port as a socket
        address; an IPv6 text gives an IPv6 address. */
    inline bool makeAddress (const std::string& text, int port, sockaddr_storage& address, socklen_t& length)
    {
        address = {};
        if (text.find (':') != std::string::npos)
        {
            auto& a = reinterpret_cast<sockaddr_in6&> (address);
            a.sin6_family = AF_INET6;
            a.sin6_port = htons ((uint16_t) port);
            length = sizeof (a);
            return ::inet_pton (AF_INET6, text.c_str(), &a.sin6_addr) == 1;
        }

        auto& a = reinterpret_cast<sockaddr_in&> (address);
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        length = sizeof (a);
        return ::inet_pton (AF_INET, text.c_str(), &a.sin_addr) == 1;
    }

    class RawLinkSocket
    {
    public:
        RawLinkSocket() = default;
        explicit RawLinkSocket (int acceptedHandle) : handle (acceptedHandle) {}
        ~RawLinkSocket()   { close(); }

        RawLinkSocket (const RawLinkSocket&) = delete;
        RawLinkSocket& operator= (const RawLinkSocket&) = delete;

        /** Connects to address:port ("127.0.0.1", "::1", "::ffff:127.0.0.1", ...); an IPv6
            text makes an IPv6 socket. A receive buffer of n bytes keeps the kernel from
            holding much for a slow reader. */
        bool connect (const std::string& address, int port, int receiveBuffer = 0)
        {
            sockaddr_storage target {};
            socklen_t length = 0;
            if (! makeAddress (address, port, target, length))
                return false;

            handle = ::socket (target.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (handle < 0)
                return false;

            if (receiveBuffer > 0)
                ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof (receiveBuffer));

            return ::connect (handle, reinterpret_cast<sockaddr*> (&target), length) == 0;
        }

        void close()
        {
            if (handle >= 0)
                ::close (handle);
            handle = -1;
        }

        int get() const   { return handle; }

        bool sendAll (const void* data, size_t size)
        {
            const auto* bytes = static_cast<const char*> (data);
            while (size > 0)
            {
                const auto sent = ::send (handle, bytes, size, MSG_NOSIGNAL);
                if (sent <= 0)
                    return false;
                bytes += sent;
                size -= (size_t) sent;
            }
            return true;
        }

        /** A frame of the link with the given marker and length word around the payload. */
        bool sendFrame (const std::vector<char>& payload, uint32_t length, uint32_t marker = 0xFFAD)
        {
            const uint32_t header[2] = { marker, length };   // little-endian machines only
            return sendAll (header, sizeof (header)) && sendAll (payload.data(), payload.size());
        }

        bool sendFrame (const std::vector<char>& payload)   { return sendFrame (payload, (uint32_t) payload.size()); }

        /** Reads up to size bytes, chunk bytes per call (1: one byte at a time); fewer when
            the other end closes or nothing comes for timeoutMs. */
        std::vector<char> read (size_t size, size_t chunk, int timeoutMs = 5000)
        {
            std::vector<char> data;
            char buffer[65536];
            while (data.size() < size)
            {
                pollfd entry { handle, POLLIN, 0 };
                if (::poll (&entry, 1, timeoutMs) <= 0)
                    break;
                const auto got = ::recv (handle, buffer, std::min ({ chunk, size - data.size(), sizeof (buffer) }), 0);
                if (got <= 0)
                    break;
                data.insert (data.end(), buffer, buffer + got);
            }
            return data;
        }

        /** The next frame's payload, read chunk bytes per call; nothing when the stream ends,
            stalls or is out of step (a header without the marker). */
        std::optional<std::vector<char>> readFrame (size_t chunk = 65536, int timeoutMs = 5000)
        {
            const auto header = read (8, chunk, timeoutMs);
            if (header.size() != 8)
                return std::nullopt;

            uint32_t words[2];
            std::memcpy (words, header.data(), 8);
            if (words[0] != 0xFFAD)
                return std::nullopt;

            auto payload = read (words[1], chunk, timeoutMs);
            if (payload.size() != words[1])
                return std::nullopt;
            return payload;
        }

        /** Whether the other end has closed the connection (reads and drops what is left). */
        bool closedByPeer (int timeoutMs = 5000)
        {
            char buffer[65536];
            for (;;)
            {
                pollfd entry { handle, POLLIN, 0 };
                if (::poll (&entry, 1, timeoutMs) <= 0)
                    return false;
                const auto got = ::recv (handle, buffer, sizeof (buffer), 0);
                if (got <= 0)
                    return true;
            }
        }

    private:
        int handle = -1;
    };

    /** A listening socket on a free loopback port. One made not listening keeps its port
        (nobody else takes it) and refuses connections until listen() is called. */
    class RawLinkListener
    {
    public:
        explicit RawLinkListener (const char* address = "127.0.0.1", bool listening = true)
        {
            sockaddr_storage local {};
            socklen_t length = 0;
            if (! makeAddress (address, 0, local, length))
                return;

            handle = ::socket (local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (handle < 0 || ::bind (handle, reinterpret_cast<sockaddr*> (&local), length) != 0
                || (listening && ! listen()) || ::getsockname (handle, reinterpret_cast<sockaddr*> (&local), &length) != 0)
                return;

            port = ntohs (local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&> (local).sin6_port
                                                      : reinterpret_cast<sockaddr_in&> (local).sin_port);
        }

        ~RawLinkListener()   { if (handle >= 0) ::close (handle); }

        /** Starts listening (a listener made listening is already). */
        bool listen()              { return ::listen (handle, 4096) == 0; }

        /** Whether the port is held (listened on unless made not listening). */
        bool isListening() const   { return port > 0; }
        int getPort() const        { return port; }
        int get() const            { return handle; }

        /** The next connection, or an invalid handle when none comes within timeoutMs. */
        int accept (int timeoutMs = 5000)
        {
            pollfd entry { handle, POLLIN, 0 };
            if (::poll (&entry, 1, timeoutMs) <= 0)
                return -1;
            return ::accept4 (handle, nullptr, nullptr, SOCK_CLOEXEC);
        }

    private:
        int handle = -1;
        int port = 0;
    };
}
