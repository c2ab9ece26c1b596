// The link between the desktop client and the plug-ins, read as each end reads it: the frames
// (marker, length, payload) come off a connected socket, and the plug-in files each record the
// desktop sends. Byte 0 chooses the sender (even: the desktop, read by a plug-in; odd: a
// plug-in, read by the desktop's frame reader); the rest is the byte stream on the socket.

#include "FuzzSupport.h"

#include "common/link/KVLinkFrames.h"
#include "plugin/presets/IpcClient.h"

#include <sys/socket.h>
#include <unistd.h>

namespace
{
    struct IgnoringListener : public IpcClientListener
    {
        void linkConnectionMade() override {}
        void linkConnectionLost() override {}
        void linkProgressChanged (int, double) override {}
        void linkDownloadFinished (int) override {}
        void linkUserChanged (const UserInfo&) override {}
    };

    /** Streams longer than this might not fit the socket's buffer; the records are far
        shorter (bulks only repeat them). */
    constexpr size_t maxStream = 100 * 1024;

    /** Both ends of a connected socket pair, closed at the end. */
    struct SocketPair
    {
        SocketPair()    { ok = ::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) == 0; }
        ~SocketPair()   { if (ok) { ::close (ends[0]); ::close (ends[1]); } }

        int ends[2] = { -1, -1 };
        bool ok = false;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > maxStream)
        return 0;

    kvfuzz::initialiseFramework();
    static IgnoringListener listener;
    static IpcClient plugin (listener);

    const auto sender = (data[0] & 1) == 0 ? KVLinkFrames::Sender::desktop : KVLinkFrames::Sender::plugin;

    SocketPair socket;

    if (! socket.ok)
        return 0;

    int sndbuf = (int) (2 * maxStream);
    ::setsockopt (socket.ends[0], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof (sndbuf));

    // The whole stream, then the end of it: the reader never waits for more.
    for (size_t sent = 1; sent < size;)
    {
        const auto written = ::send (socket.ends[0], data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (written <= 0)
            return 0;   // the socket took less than the whole stream: not read at all

        sent += (size_t) written;
    }

    ::shutdown (socket.ends[0], SHUT_WR);

    juce::MemoryBlock payload;

    while (KVLinkFrames::readFrame (socket.ends[1], sender, payload, [] { return false; }) == KVLinkFrames::ReadResult::frame)
    {
        if (! KVLinkFrames::isLengthFrom (sender, payload.getSize()))
            __builtin_trap();   // the reader must refuse what the sender may not send

        if (sender == KVLinkFrames::Sender::desktop)
            plugin.messageReceived (payload);
    }

    kvfuzz::runPendingMessages();
    return 0;
}
