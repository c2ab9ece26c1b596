#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class IpcLibraryService;
class IpcServer;
class KVMediaLibFile;
class KVMediaLibTag;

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

    /** Stops listening, then stops and joins every connection's thread and closes it: the
        quit's first steps, before the services the plug-ins' requests use go. The server
        itself stays (with no connection) until deleteInstance(). Message thread. */
    static void stopConnections();

    /** The port the next server listens on; 0 picks a free one (tests). */
    static void setListeningPort (int port);

    /** How many servers this process has made so far. */
    static int getNumCreated();

    ~KVIpcServer() override;

    /** The port actually listened on, or -1 when listening failed. */
    int getBoundPort() const;

    /** Sends the login record to every connection that has not had one; whether at least one
        plug-in is connected. */
    bool hasPeers();

    /** Sends the login record of the user now logged in to every connection, served before
        or not: after a new login every plug-in works for the new user. */
    void sendLoginToPeers();

    /** Sends every connection the contacts header and then the contact records, when at
        least one plug-in is connected. */
    void broadcastContacts();

    //==============================================================================
    // The library feeds. A count form and its bulk go out under one lock, so the messages
    // of two feeds running on different threads never interleave.

    /** One preset record of the item to every connection; nothing for null. */
    void sendPresetToPeers (KVMediaLibFile* item);
    /** The preset count form, then one message of the items' records. */
    void sendPresetsWithCountToPeers (const juce::Array<KVMediaLibFile*>& items);
    /** The kit count form, then one message of the kits' records. */
    void sendKitsWithCountToPeers (const juce::Array<KVMediaLibFile*>& kits);
    /** The tag count form, then one message of the tags' records; a connection that has not
        had its login record gets it first. */
    void sendTagsWithCountToPeers (const juce::Array<KVMediaLibTag*>& tags);
    /** One tag record to every connection; nothing for null. */
    void sendTagToPeers (KVMediaLibTag* tag);
    /** The 1080-byte deletion notice. */
    void sendDeletePresetMessage (int id, const juce::String& path);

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

    //==============================================================================
    /** The library service the plug-ins' requests go to (not owned; null: requests that
        need it are ignored). The service registers itself and unregisters before it goes. */
    static void setLibraryService (IpcLibraryService* service);
    static IpcLibraryService* getLibraryService();

    /** What the plug-ins' application commands do: "close" quits, "open" shows the launch
        window. The application sets them; until then "close" asks the framework's
        application to quit and "open" does nothing. Run on the message thread. */
    static void setApplicationCommands (std::function<void()> quit, std::function<void()> showLaunchWindow);
    static void runApplicationCommand (const juce::String& command);

private:
    /** Sends each message in order to every connection, under the connections' lock; a
        connection that has not had its login record gets it first when loginFirst is set. */
    void sendSequenceToPeers (std::initializer_list<const juce::MemoryBlock*> messages, bool loginFirst) const;

    explicit KVIpcServer (int port);

    void closeAll();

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
    static std::atomic<int> created;
};
