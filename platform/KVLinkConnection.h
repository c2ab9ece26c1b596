#pragma once

#include "common/link/KVLinkFrames.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

/**
    A plug-in process's connection to the desktop client's link server.

    It talks only to a desktop client of its own Unix user: after connecting it asks the
    kernel who holds the listening socket it reached, and hangs up before sending anything
    when that is another user. Frames are read on the connection's own thread and checked
    against the desktop's record sizes before any memory is set aside for them; messages are
    sent as whole frames.

    Derived classes call disconnect() in their destructor, before their own members go.
*/
class KVLinkConnection
{
public:
    KVLinkConnection() = default;
    virtual ~KVLinkConnection();

    /** Connects to the link server; false when nothing listens there, the listener belongs
        to another user, or the time ran out. connectionMade() is called on this thread
        before it returns true. */
    bool connectToSocket (const juce::String& host, int port, int timeoutMs);

    /** Closes the connection without calling connectionLost(). */
    void disconnect();

    bool isConnected() const noexcept   { return connected.load(); }

    /** Sends one message as a whole frame; false when not connected or the desktop took
        nothing for the stall time-out (the connection is then closed). */
    bool sendMessage (const juce::MemoryBlock& payload);

    /** The user the desktop's listening socket must belong to; this process's user unless a
        test says otherwise. */
    static void setRequiredListenerOwner (uid_t user) noexcept;
    static void resetRequiredListenerOwner() noexcept;

    /** How long a send waits for a desktop that reads nothing (tests shorten it). */
    static void setStallTimeout (int milliseconds) noexcept   { stallTimeoutMs.store (milliseconds); }

protected:
    virtual void connectionMade() = 0;
    /** Called on the connection's thread when the desktop closed the link or sent something
        that is not a frame of the link. */
    virtual void connectionLost() = 0;
    /** Called on the connection's thread with each frame's payload. */
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

private:
    void readFrames();
    void closeSocket();

    std::mutex lifeLock;    // connect, disconnect
    std::mutex writeLock;   // one frame at a time
    std::unique_ptr<juce::StreamingSocket> socket;
    std::atomic<int> handle { -1 };
    std::thread reader;
    std::atomic<bool> connected { false };
    std::atomic<bool> stopping { false };

    static std::atomic<bool> ownerOverridden;
    static std::atomic<uid_t> requiredOwner;
    static std::atomic<int> stallTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE (KVLinkConnection)
};
