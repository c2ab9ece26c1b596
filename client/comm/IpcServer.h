#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class KVIpcServer;

/**
    One connected plug-in process. Messages arrive on the connection's own thread; a payload
    whose length is not one of the link's record sizes (or a frame without the link's marker)
    closes the connection before anything is allocated for it.

    Messages go out as whole frames: a plug-in that reads slowly is waited for, and one that
    takes nothing for the stall time-out is hung up on (it is then reported lost like any
    closed connection), since a frame cut short would put the rest of the stream out of step.
*/
class IpcServer : public juce::ActionListener,
                  private juce::Thread
{
public:
    IpcServer (KVIpcServer& owner, std::unique_ptr<juce::StreamingSocket> socket);
    ~IpcServer() override;

    /** Marks the connection as made, sends the login record and starts reading. */
    void connectionMade();
    void connectionLost();
    void messageReceived (const juce::MemoryBlock& message);
    void actionListenerCallback (const juce::String& message) override;

    /** Sends the login record of the current user; without force only on a connection that
        is connected. Nothing goes out while no user has a nick. */
    void sendUserName (bool force);

    /** Sends one framed message; false when the connection could not take it. */
    bool sendMessage (const juce::MemoryBlock& payload);

    /** How long a send waits for a plug-in that reads nothing (tests shorten it). */
    static void setStallTimeout (int milliseconds) noexcept;

    bool isConnected() const  { return connected; }
    bool wasServed() const    { return served; }

    /** The number this connection is known by in "IPCCLOSED" messages (its address). */
    juce::String getNumber() const;

private:
    void run() override;

    KVIpcServer& owner;
    std::unique_ptr<juce::StreamingSocket> socket;
    juce::CriticalSection writeLock;
    std::atomic<bool> connected { false };
    std::atomic<bool> served { false };
    std::atomic<bool> destroying { false };
    bool broken = false;   // a send failed part-way: nothing more goes out (guarded by writeLock)

    static std::atomic<int> stallTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE (IpcServer)
};
