#pragma once

// A storage that answers every request with bytes the test wrote out whole: a status line and
// headers no HTTP library would send (a transfer coding nobody asked for, a header that is no
// UTF-8), then the body, then the end of the connection. Plain sockets on 127.0.0.1.

#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace kvtest
{
    /** The bytes compressed in the gzip format (what "gzip" names as a transfer or content
        coding). */
    inline std::string gzipped (const std::string& bytes)
    {
        juce::MemoryOutputStream packed;
        {
            juce::GZIPCompressorOutputStream zipper (packed, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
            zipper.write (bytes.data(), bytes.size());
        }
        return std::string (static_cast<const char*> (packed.getData()), packed.getDataSize());
    }

    /** A body in the chunked framing, in chunks of at most 16 KB. */
    inline std::string chunked (const std::string& bytes)
    {
        std::string framed;
        for (size_t at = 0; at < bytes.size(); at += 16384)
        {
            const auto piece = bytes.substr (at, 16384);
            framed += juce::String::toHexString ((juce::int64) piece.size()).toStdString() + "\r\n" + piece + "\r\n";
        }
        return framed + "0\r\n\r\n";
    }

    class RawHttpReply
    {
    public:
        /** Listens on 127.0.0.1 (a free port) and sends head, a blank line and body to every
            connection once its request has arrived. */
        RawHttpReply (std::string head, std::string body)
            : reply (std::move (head) + "\r\n\r\n" + std::move (body))
        {
            listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof (address);

            if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), length) != 0
                || ::listen (listener, 8) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                return;

            port = ntohs (address.sin_port);
            server = std::thread ([this] { serve(); });
        }

        ~RawHttpReply()
        {
            stopping = true;
            if (server.joinable())
                server.join();
            if (listener >= 0)
                ::close (listener);
        }

        std::string url (const std::string& path = "/file") const
        {
            return "http://127.0.0.1:" + std::to_string (port) + path;
        }

        /** How many requests have been answered. */
        int answered() const { return replies.load(); }

    private:
        static bool readable (int handle)
        {
            pollfd waiting { handle, POLLIN, 0 };
            return ::poll (&waiting, 1, 50) > 0;
        }

        void serve()
        {
            while (! stopping)
            {
                if (! readable (listener))
                    continue;

                const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    continue;

                // The request is read to its blank line; the client may hang up at any point of
                // the reply, which then ends.
                std::string request;
                char buffer[4096];
                while (! stopping && request.find ("\r\n\r\n") == std::string::npos)
                {
                    if (! readable (connection))
                        continue;
                    const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
                    if (got <= 0)
                        break;
                    request.append (buffer, (size_t) got);
                }

                for (size_t sent = 0; ! stopping && sent < reply.size();)
                {
                    const auto put = ::send (connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (put <= 0)
                        break;
                    sent += (size_t) put;
                }

                ++replies;
                ::shutdown (connection, SHUT_RDWR);
                ::close (connection);
            }
        }

        std::string reply;
        int listener = -1;
        int port = 0;
        std::atomic<bool> stopping { false };
        std::atomic<int> replies { 0 };
        std::thread server;
    };
}
