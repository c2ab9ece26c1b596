#include "client/comm/IpcServer.h"

#include "client/comm/IpcCommon.h"
#include "client/comm/KVIpcServer.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/Web.h"
#include "platform/KVBroadcastBus.h"

IpcServer::IpcServer (KVIpcServer& server, std::unique_ptr<juce::StreamingSocket> connectionSocket)
    : juce::Thread ("IpcServer Thread"),
      owner (server),
      socket (std::move (connectionSocket))
{
    KVBroadcastBus::getInstance().registerBroadcastListener (this);
}

IpcServer::~IpcServer()
{
    KVBroadcastBus::getInstance().deregisterBroadcastListener (this);
    destroying = true;
    signalThreadShouldExit();
    socket->close();
    stopThread (-1);
}

juce::String IpcServer::getNumber() const
{
    return juce::String ((juce::int64) reinterpret_cast<intptr_t> (this));
}

void IpcServer::connectionMade()
{
    connected = true;
    sendUserName (false);
    startThread();
}

void IpcServer::connectionLost()
{
    connected = false;
    KVBroadcastBus::getInstance().broadcastMessage ("IPCCLOSED " + getNumber());
}

void IpcServer::actionListenerCallback (const juce::String& message)
{
    if (message.contains ("IPCCLOSED") && message.fromFirstOccurrenceOf (" ", false, false) == getNumber())
        owner.removeConnection (this);   // this object is gone afterwards
}

void IpcServer::sendUserName (bool force)
{
    if (! connected && ! force)
        return;

    auto* users = IUserDataManager::getManager();
    auto* user = users->GetSelf();
    const auto nick = juce::String::fromUTF8 (user->GetUserNik().c_str());

    if (nick.isEmpty())
        return;

    served = true;
    sendMessage (IpcCommon::makeLoginRecord (user->GetId(), nick, juce::String::fromUTF8 (Api::password().c_str()),
                                             users->isMainUser()));
}

bool IpcServer::sendMessage (const juce::MemoryBlock& payload)
{
    juce::MemoryBlock frame (8 + payload.getSize());
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (IpcCommon::magicNumber),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    frame.copyFrom (header, 0, sizeof (header));
    frame.copyFrom (payload.getData(), 8, payload.getSize());

    const juce::ScopedLock guard (writeLock);
    return socket->write (frame.getData(), (int) frame.getSize()) == (int) frame.getSize();
}

void IpcServer::messageReceived (const juce::MemoryBlock& message)
{
    const auto* bytes = static_cast<const char*> (message.getData());

    switch (message.getSize())
    {
        case 7:
        {
            const juce::String word (bytes, 7);

            if (word == "_ipc_st")
            {
                sendUserName (true);
            }
            else if (word == "_ipc_k_")
            {
                // The plug-in asks to close: handled like a lost connection.
                connected = false;
                signalThreadShouldExit();
            }
            break;
        }

        case sizeof (IpcCommon::UserData):
        {
            if (IpcCommon::readText (bytes + 4, 256) == "REQCONTACTS")
                IUserDataManager::getManager()->contactsRequested();
            break;
        }

        default:
            // The library actions and commands are served by the media-library service and
            // the application; until they are here such a message changes nothing.
            break;
    }
}

bool IpcServer::readExactly (void* buffer, int size)
{
    auto* target = static_cast<char*> (buffer);
    int done = 0;

    while (done < size)
    {
        if (threadShouldExit())
            return false;

        const int ready = socket->waitUntilReady (true, 100);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;

        const int got = socket->read (target + done, size - done, false);
        if (got <= 0)
            return false;
        done += got;
    }

    return true;
}

void IpcServer::run()
{
    // Large enough for the largest record a plug-in sends.
    char payload[3274];

    while (! threadShouldExit())
    {
        juce::uint32 header[2];
        if (! readExactly (header, sizeof (header)))
            break;

        const auto magic = juce::ByteOrder::swapIfBigEndian (header[0]);
        const auto length = juce::ByteOrder::swapIfBigEndian (header[1]);

        if (magic != IpcCommon::magicNumber || ! IpcCommon::isIncomingLength (length) || length > sizeof (payload))
            break;

        if (! readExactly (payload, (int) length))
            break;

        messageReceived (juce::MemoryBlock (payload, length));
    }

    // A connection being destroyed announces nothing: its number may soon name another.
    if (! destroying)
        connectionLost();
}
