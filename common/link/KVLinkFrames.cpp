/*
 * Moves frames over a connected socket with non-blocking calls, and polls only when the socket has
 * nothing to give or no room to take. The writer sends header and payload together and resumes
 * wherever a partial send stopped. The reader takes the eight header bytes, checks marker and
 * length against the sending end's table, and only then fills the payload. No state is kept
 * between calls, so a read that ends without a frame may leave the stream in the middle of one,
 * and the next read would take payload bytes for a header.
 */
#include "common/link/KVLinkFrames.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace
{
    // The desktop's records of which it sends whole bulks: tags, contacts, presets, kits.
    constexpr size_t bulkRecordSizes[] = { 272, 1644, 8280, 110696 };

    /** Waits until the socket is ready; 1 ready, 0 not within the time, -1 failed. */
    int waitFor (int socket, short events, int timeoutMs)
    {
        pollfd entry { socket, events, 0 };
        const int result = ::poll (&entry, 1, timeoutMs);

        // An interrupted wait counts as a timeout: both callers loop and simply try the socket
        // again.
        if (result < 0)
            return errno == EINTR ? 0 : -1;
        if (result == 0)
            return 0;
        // Tested before any hang-up flag, because a peer that sent its last bytes and closed can
        // raise both at once, and those bytes must still be read.
        if ((entry.revents & events) != 0)
            return 1;
        return -1;   // hung up or failed, with nothing left to read or room to write
    }

    using Clock = std::chrono::steady_clock;

    KVLinkFrames::ReadResult readExactly (int socket, char* target, size_t size,
                                          const std::function<bool()>& shouldStop)
    {
        size_t done = 0;

        while (done < size)
        {
            // Asked before every receive, so a peer that keeps the bytes flowing cannot hold off a
            // stop.
            if (shouldStop && shouldStop())
                return KVLinkFrames::ReadResult::stopped;

            const auto got = ::recv (socket, target + done, size - done, MSG_DONTWAIT);

            if (got > 0)
            {
                done += (size_t) got;
                continue;
            }

            // At least one byte is always asked for here, so zero can only mean that the peer
            // closed its end, even in the middle of a frame.
            if (got == 0)
                return KVLinkFrames::ReadResult::closed;

            if (errno == EINTR)
                continue;

            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return KVLinkFrames::ReadResult::closed;

            // A timeout is no error: the loop goes round and asks shouldStop again.
            if (waitFor (socket, POLLIN, 100) < 0)
                return KVLinkFrames::ReadResult::closed;
        }

        return KVLinkFrames::ReadResult::frame;
    }
}

namespace KVLinkFrames
{
    bool isPluginLength (size_t length)
    {
        switch (length)
        {
            case 5: case 7: case 8: case 12: case 16: case 17: case 84: case 92:
            case 1024: case 1080: case 1644: case 2056: case 3274:
                return true;
            default:
                return false;
        }
    }

    bool isDesktopLength (size_t length)
    {
        switch (length)
        {
            case 7: case 8: case 24: case 84: case 520: case 1080:
                return true;
            default:
                break;
        }

        // Zero has to be turned away here, since it is a multiple of every record size and would
        // pass the test below.
        if (length == 0 || length > maxBulkLength)
            return false;

        // One match is enough: 544 passes as two records of 272, while 545 divides by none of the
        // sizes.
        return std::any_of (std::begin (bulkRecordSizes), std::end (bulkRecordSizes),
                            [length] (size_t record) { return length % record == 0; });
    }

    bool isLengthFrom (Sender sender, size_t length)
    {
        return sender == Sender::plugin ? isPluginLength (length) : isDesktopLength (length);
    }

    bool writeFrame (int socket, const void* payload, size_t size, int stallTimeoutMs)
    {
        // The header's length field has 32 bits; a larger size would be cut and announce the wrong
        // length.
        if (size > 0xffffffffu)
            return false;

        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magicNumber),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) size) };
        const auto* headerBytes = reinterpret_cast<const char*> (header);
        const auto* payloadBytes = static_cast<const char*> (payload);
        const size_t total = headerSize + size;

        size_t sent = 0;
        auto lastProgress = Clock::now();

        while (sent < total)
        {
            iovec parts[2];
            int count = 0;

            // With 5 bytes sent, the parts are the last 3 header bytes and the whole payload; with
            // 20 sent, the header is left out and the payload goes on from byte 12.
            if (sent < headerSize)
                parts[count++] = { const_cast<char*> (headerBytes + sent), headerSize - sent };
            if (size > 0)
            {
                const size_t from = sent > headerSize ? sent - headerSize : 0;
                parts[count++] = { const_cast<char*> (payloadBytes + from), size - from };
            }

            msghdr message {};
            message.msg_iov = parts;
            message.msg_iovlen = (size_t) count;

            // Never SIGPIPE: a plug-in that went away is a lost connection, not the end of the process.
            const auto written = ::sendmsg (socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);

            if (written > 0)
            {
                sent += (size_t) written;
                // Any progress restarts the clock, so the limit applies to a silent stretch and
                // not to the whole frame.
                lastProgress = Clock::now();
                continue;
            }

            if (written < 0 && errno == EINTR)
                continue;

            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;

            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - lastProgress).count();
            if (waited >= stallTimeoutMs)
                return false;

            // Waits no longer than what is left of the limit: with 10000 ms allowed and 9950 gone,
            // 50 ms.
            if (waitFor (socket, POLLOUT, (int) std::min<long long> (stallTimeoutMs - waited, 100)) < 0)
                return false;
        }

        return true;
    }

    ReadResult readFrame (int socket, Sender sender, juce::MemoryBlock& payload,
                          const std::function<bool()>& shouldStop)
    {
        juce::uint32 header[2];
        const auto headerResult = readExactly (socket, reinterpret_cast<char*> (header), sizeof (header), shouldStop);
        if (headerResult != ReadResult::frame)
            return headerResult;

        const auto magic = juce::ByteOrder::swapIfBigEndian (header[0]);
        const auto length = (size_t) juce::ByteOrder::swapIfBigEndian (header[1]);

        // Refusing here leaves the caller's payload as it was, with only the header taken from the
        // stream.
        if (magic != magicNumber || ! isLengthFrom (sender, length))
            return ReadResult::refused;

        // A header may promise more than the peer sends: set aside memory only as bytes arrive.
        constexpr size_t firstStep = 64 * 1024;
        payload.setSize (0);
        size_t done = 0;

        while (done < length)
        {
            // The size doubles once the previous step is full: a payload of 1106960 bytes grows
            // through 65536, 131072, 262144, 524288 and 1048576 to its full length. Resizing keeps
            // the bytes already read.
            const size_t capacity = std::min (length, std::max (firstStep, done * 2));
            payload.setSize (capacity);

            const auto result = readExactly (socket, static_cast<char*> (payload.getData()) + done, capacity - done, shouldStop);
            // The payload is then only partly filled and must not be used.
            if (result != ReadResult::frame)
                return result;

            done = capacity;
        }

        return ReadResult::frame;
    }
}
