#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

class IpcServer;

/**
    The desktop side of the plug-in link: a TCP server that every plug-in process connects to.

    It listens on 127.0.0.1 only (port 1337 unless set otherwise before the first use) and
    serves only processes of the same Unix user. It owns one IpcServer per connected plug-in
    process and sends the records of the link to all of them.
*/
class KVIpcServer : private juce::Thread
{
public:
    /** The server, created and listening from the first call. */
    static KVIpcServer* getInstance();
    static void deleteInstance();

    /** The port the next server listens on; 0 picks a free one (tests). */
    static void setListeningPort (int port);

    ~KVIpcServer() override;

    /** The port actually listened on, or -1 when listening failed. */
    int getBoundPort() const;

    /** Sends the login record to every connection that has not had one; whether at least one
        plug-in is connected. */
    bool hasPeers();

    /** Sends every connection the contacts header and then the contact records, when at
        least one plug-in is connected. */
    void broadcastContacts();

    /** The progress of a download the plug-ins know by the number: the 8-byte record of the
        number and the percentage done. */
    void sendLoadProgressMessage (int number, double progress) const;
    /** The 84-byte record telling the plug-ins that the download of the number has ended. */
    void sendLoadMessage (int number);
    /** The 24-byte record with the number of running media-library transfer tasks. */
    void sendNumTasksMessage (int count);

    /** Removes a closed connection and destroys it (on the message thread). */
    void removeConnection (IpcServer* connection);

    int getNumConnections() const;

private:
    explicit KVIpcServer (int port);

    void run() override;
    /** Sends the same bytes to every connection, in connection order. */
    void sendToPeers (const juce::MemoryBlock& record) const;

    std::unique_ptr<juce::StreamingSocket> listener;
    mutable juce::CriticalSection connectionsLock;
    juce::OwnedArray<IpcServer> connections;

    static KVIpcServer* instance;
    static std::recursive_mutex singletonLock;
    static bool constructing;
    static std::atomic<int> listeningPort;
};
