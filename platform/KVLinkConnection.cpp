#include "platform/KVLinkConnection.h"

#include "platform/KVSocketOwner.h"

#include <sys/socket.h>
#include <unistd.h>

std::atomic<bool> KVLinkConnection::ownerOverridden { false };
std::atomic<uid_t> KVLinkConnection::requiredOwner { 0 };
std::atomic<int> KVLinkConnection::stallTimeoutMs { KVLinkFrames::defaultStallTimeoutMs };

void KVLinkConnection::setRequiredListenerOwner (uid_t user) noexcept
{
    requiredOwner.store (user);
    ownerOverridden.store (true);
}

void KVLinkConnection::resetRequiredListenerOwner() noexcept
{
    ownerOverridden.store (false);
}

KVLinkConnection::~KVLinkConnection()
{
    disconnect();
}

bool KVLinkConnection::connectToSocket (const juce::String& host, int port, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> guard (lifeLock);
        closeSocket();

        auto candidate = std::make_unique<juce::StreamingSocket>();
        if (! candidate->connect (host, port, timeoutMs))
            return false;

        // Whatever listens on the link's port may be another user's program: it would get
        // the user's requests and could answer with anything. Only the user's own desktop
        // client is talked to.
        const auto owner = ownerOverridden.load() ? requiredOwner.load() : ::geteuid();
        if (! KVSocketOwner::listenerBelongsTo (candidate->getRawSocketHandle(), owner))
        {
            candidate->close();
            return false;
        }

        std::lock_guard<std::mutex> writing (writeLock);
        socket = std::move (candidate);
        handle = socket->getRawSocketHandle();
        stopping = false;
        connected = true;
    }

    // As the framework's connections do: made is reported before the first message.
    connectionMade();

    std::lock_guard<std::mutex> guard (lifeLock);
    if (socket != nullptr && ! stopping.load())
        reader = std::thread ([this] { readFrames(); });

    return true;
}

void KVLinkConnection::disconnect()
{
    std::lock_guard<std::mutex> guard (lifeLock);
    closeSocket();
}

void KVLinkConnection::closeSocket()
{
    stopping = true;
    connected = false;

    if (const int h = handle.load(); h >= 0)
        ::shutdown (h, SHUT_RDWR);   // wakes the reader and any sender

    if (reader.joinable())
    {
        if (reader.get_id() == std::this_thread::get_id())
            reader.detach();   // a callback hung up: the reader ends when it returns
        else
            reader.join();
    }

    std::lock_guard<std::mutex> writing (writeLock);
    if (socket != nullptr)
        socket->close();
    socket.reset();
    handle = -1;
}

bool KVLinkConnection::sendMessage (const juce::MemoryBlock& payload)
{
    std::lock_guard<std::mutex> guard (writeLock);

    const int h = handle.load();
    if (! connected.load() || h < 0)
        return false;

    if (KVLinkFrames::writeFrame (h, payload.getData(), payload.getSize(), stallTimeoutMs.load()))
        return true;

    // Part of the frame may be out: the stream can no longer be read in step.
    ::shutdown (h, SHUT_RDWR);
    return false;
}

void KVLinkConnection::readFrames()
{
    const int h = handle.load();
    juce::MemoryBlock payload;

    while (KVLinkFrames::readFrame (h, KVLinkFrames::Sender::desktop, payload, [this] { return stopping.load(); })
           == KVLinkFrames::ReadResult::frame)
        messageReceived (payload);

    if (stopping.load())
        return;

    // Closed by the desktop, or something that is not a frame of the link: hang up.
    connected = false;
    ::shutdown (h, SHUT_RDWR);
    connectionLost();
}
