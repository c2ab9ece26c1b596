#include "client/comm/IpcServer.h"

#include "client/comm/IpcCommon.h"
#include "client/comm/KVIpcServer.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/Web.h"
#include "platform/KVBroadcastBus.h"
#include "platform/KVLinkFrames.h"

#include <sys/socket.h>

std::atomic<int> IpcServer::stallTimeoutMs { KVLinkFrames::defaultStallTimeoutMs };

void IpcServer::setStallTimeout (int milliseconds) noexcept
{
    stallTimeoutMs.store (milliseconds);
}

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
    ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);   // wakes the reader and any sender
    stopThread (-1);

    const juce::ScopedLock guard (writeLock);
    socket->close();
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
    const juce::ScopedLock guard (writeLock);

    if (broken || ! socket->isConnected())
        return false;

    const int handle = socket->getRawSocketHandle();
    if (KVLinkFrames::writeFrame (handle, payload.getData(), payload.getSize(), stallTimeoutMs.load()))
        return true;

    // Part of the frame may be out: hang up, and the reader reports the connection lost.
    broken = true;
    ::shutdown (handle, SHUT_RDWR);
    return false;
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

void IpcServer::run()
{
    const int handle = socket->getRawSocketHandle();
    juce::MemoryBlock payload;

    while (KVLinkFrames::readFrame (handle, KVLinkFrames::Sender::plugin, payload, [this] { return threadShouldExit(); })
           == KVLinkFrames::ReadResult::frame)
        messageReceived (payload);

    // A connection being destroyed announces nothing: its number may soon name another.
    if (! destroying)
        connectionLost();
}
