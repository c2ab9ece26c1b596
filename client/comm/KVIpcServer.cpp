#include "client/comm/KVIpcServer.h"

#include "client/comm/IpcCommon.h"
#include "client/comm/IpcServer.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "platform/KVSocketOwner.h"

#include <unistd.h>

KVIpcServer* KVIpcServer::instance = nullptr;
std::recursive_mutex KVIpcServer::singletonLock;
bool KVIpcServer::constructing = false;
std::atomic<int> KVIpcServer::listeningPort { 1337 };

KVIpcServer* KVIpcServer::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);

    if (instance == nullptr && ! constructing)
    {
        constructing = true;
        instance = new KVIpcServer (listeningPort);
        constructing = false;
    }

    return instance;
}

void KVIpcServer::deleteInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    auto* doomed = instance;
    instance = nullptr;
    delete doomed;
}

void KVIpcServer::setListeningPort (int port)
{
    listeningPort = port;
}

KVIpcServer::KVIpcServer (int port)
    : juce::Thread ("KVIpcServer"),
      listener (std::make_unique<juce::StreamingSocket>())
{
    // The link serves this machine's plug-ins only: loopback, never the other interfaces.
    if (listener->createListener (port, "127.0.0.1"))
        startThread();
}

KVIpcServer::~KVIpcServer()
{
    signalThreadShouldExit();
    listener->close();
    stopThread (-1);

    juce::OwnedArray<IpcServer> closing;
    {
        const juce::ScopedLock guard (connectionsLock);
        closing.swapWith (connections);
    }

    // In reverse order of connection, outside the lock: a connection's own thread may be
    // waiting for it.
    for (int i = closing.size(); --i >= 0;)
        closing.remove (i);
}

int KVIpcServer::getBoundPort() const
{
    return listener->isConnected() ? listener->getBoundPort() : -1;
}

void KVIpcServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> accepted (listener->waitForNextConnection());

        if (accepted == nullptr)
        {
            if (threadShouldExit() || ! listener->isConnected())
                break;
            continue;
        }

        // Any user of the machine can reach the loopback port; the link serves only this
        // user's plug-ins. The kernel is asked about this one connection, so a flood of
        // connections does not slow the check of the next one.
        if (! KVSocketOwner::peerBelongsTo (accepted->getRawSocketHandle(), ::geteuid()))
        {
            accepted->close();
            continue;
        }

        auto* connection = new IpcServer (*this, std::move (accepted));
        {
            const juce::ScopedLock guard (connectionsLock);
            connections.add (connection);
        }

        connection->connectionMade();
    }
}

bool KVIpcServer::hasPeers()
{
    const juce::ScopedLock guard (connectionsLock);

    for (auto* connection : connections)
        if (! connection->wasServed())
            connection->sendUserName (false);

    return ! connections.isEmpty();
}

void KVIpcServer::broadcastContacts()
{
    const juce::ScopedLock guard (connectionsLock);

    if (connections.isEmpty())
        return;

    const auto contacts = IUserDataManager::getManager()->AccessContactList();

    IpcCommon::UserData header {};
    header.id = (int32_t) juce::ByteOrder::swapIfBigEndian ((juce::uint32) contacts.size());
    IpcCommon::writeText (header.nick, sizeof (header.nick), "NUMOFCONTACTS");
    const juce::MemoryBlock headerMessage (&header, sizeof (header));

    juce::MemoryBlock records (sizeof (IpcCommon::UserData) * contacts.size(), true);
    auto* slots = static_cast<IpcCommon::UserData*> (records.getData());
    for (size_t i = 0; i < contacts.size(); ++i)
        slots[i].generateFrom (*contacts[i]);

    for (auto* connection : connections)
    {
        connection->sendMessage (headerMessage);

        // An empty payload is never delivered; with no contacts the header says it all.
        if (records.getSize() > 0)
            connection->sendMessage (records);
    }
}

void KVIpcServer::sendToPeers (const juce::MemoryBlock& record) const
{
    const juce::ScopedLock guard (connectionsLock);

    for (auto* connection : connections)
        connection->sendMessage (record);
}

namespace
{
    /** A zero-filled record of the size whose first integers are the values. */
    juce::MemoryBlock numberRecord (size_t size, std::initializer_list<int> values)
    {
        juce::MemoryBlock record (size, true);
        size_t offset = 0;
        for (const int value : values)
        {
            const auto little = juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
            record.copyFrom (&little, (int) offset, sizeof (little));
            offset += sizeof (little);
        }
        return record;
    }
}

void KVIpcServer::sendLoadProgressMessage (int number, double progress) const
{
    sendToPeers (numberRecord (8, { number, (int) (progress * 100.0) }));
}

void KVIpcServer::sendLoadMessage (int number)
{
    sendToPeers (numberRecord (84, { number }));
}

void KVIpcServer::sendNumTasksMessage (int count)
{
    sendToPeers (numberRecord (24, { count }));
}

void KVIpcServer::removeConnection (IpcServer* connection)
{
    {
        const juce::ScopedLock guard (connectionsLock);
        if (! connections.contains (connection))
            return;
        connections.removeObject (connection, false);
    }

    delete connection;
}

int KVIpcServer::getNumConnections() const
{
    const juce::ScopedLock guard (connectionsLock);
    return connections.size();
}
