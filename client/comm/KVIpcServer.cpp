/*
 * Accepts plug-in connections on its own thread and sends records to them from whichever thread
 * calls. Each accepted socket becomes an IpcServer in one list, and connectionsLock guards that
 * list. A send holds the lock until its last message is out, which keeps a count record and its
 * bulk together. Connections leave the list under the lock but are destroyed after it is released.
 * The static part holds the single instance, plus the service pointer and commands, which do not
 * depend on an instance existing.
 */
#include "client/comm/KVIpcServer.h"

#include "common/link/IpcCommon.h"
#include "client/comm/IpcLibraryService.h"
#include "client/comm/IpcServer.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVShutdown.h"
#include "platform/KVSocketOwner.h"

#include <unistd.h>

KVIpcServer* KVIpcServer::instance = nullptr;
// Recursive, so code reached from the constructor on the same thread may call getInstance() again.
// The constructing flag then makes that inner call return null instead of building a second
// server.
std::recursive_mutex KVIpcServer::singletonLock;
bool KVIpcServer::constructing = false;
std::atomic<int> KVIpcServer::listeningPort { 1337 };
std::atomic<int> KVIpcServer::created { 0 };

namespace
{
    // Atomic, so a reader on another thread gets either the old pointer or the new one. Holding
    // the pointer does not keep the service alive.
    std::atomic<IpcLibraryService*> libraryService { nullptr };

    std::mutex commandsLock;
    std::function<void()> quitCommand, showLaunchWindowCommand;
}

void KVIpcServer::setLibraryService (IpcLibraryService* service)
{
    libraryService.store (service);
}

IpcLibraryService* KVIpcServer::getLibraryService()
{
    return libraryService.load();
}

void KVIpcServer::setApplicationCommands (std::function<void()> quit, std::function<void()> showLaunchWindow)
{
    std::lock_guard<std::mutex> guard (commandsLock);
    quitCommand = std::move (quit);
    showLaunchWindowCommand = std::move (showLaunchWindow);
}

void KVIpcServer::runApplicationCommand (const juce::String& command)
{
    // The command is copied under the lock and called after its release: commandsLock is not
    // recursive, and an action that called setApplicationCommands() would otherwise block on
    // itself. A word other than "close" or "open" leaves the action empty and does nothing.
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> guard (commandsLock);
        action = command == "close" ? quitCommand : (command == "open" ? showLaunchWindowCommand : nullptr);
    }

    if (action != nullptr)
        action();
    else if (command == "close")
        juce::JUCEApplicationBase::quit();
}

KVIpcServer* KVIpcServer::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);

    // Once the shutdown is underway no server is made any more, so callers must expect null. A
    // server that already exists is still returned.
    if (instance == nullptr && ! constructing && ! KVShutdown::isUnderway())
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
    // The pointer is cleared before the delete, so nothing the destructor reaches on this thread
    // can be handed the dying server.
    auto* doomed = instance;
    instance = nullptr;
    delete doomed;
}

void KVIpcServer::stopConnections()
{
    KVIpcServer* server = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard (singletonLock);
        server = instance;
    }

    // Outside the lock: a connection's thread may be waiting for it. Only this thread deletes
    // the server.
    if (server != nullptr)
        server->closeAll();
}

void KVIpcServer::setListeningPort (int port)
{
    listeningPort = port;
}

int KVIpcServer::getNumCreated()
{
    return created.load();
}

KVIpcServer::KVIpcServer (int port)
    : juce::Thread ("KVIpcServer"),
      listener (std::make_unique<juce::StreamingSocket>())
{
    // Counted even when listening then fails. In that case the thread never starts and the server
    // simply has no connections.
    ++created;

    // The link serves this machine's plug-ins only: loopback, never the other interfaces.
    if (listener->createListener (port, "127.0.0.1"))
        startThread();
}

KVIpcServer::~KVIpcServer()
{
    closeAll();
}

void KVIpcServer::closeAll()
{
    // The order matters: the exit flag is set first, then closing the listener wakes the thread
    // waiting for a connection, and -1 waits without limit for it to end. After that nothing can
    // add a connection, so the swap below takes the complete list. A second call finds an empty
    // list, which lets the destructor follow stopConnections().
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
            // Null from a listener that is still connected is one failed accept, and the loop
            // tries again. A closed listener ends the thread.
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

        // Runs only once the connection is listed, because removeConnection() ignores a connection
        // it does not find in the list.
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

void KVIpcServer::sendLoginToPeers()
{
    const juce::ScopedLock guard (connectionsLock);

    for (auto* connection : connections)
        connection->sendUserName (false);
}

void KVIpcServer::broadcastContacts()
{
    const juce::ScopedLock guard (connectionsLock);

    if (connections.isEmpty())
        return;

    auto* users = IUserDataManager::getManager();
    if (users == nullptr)
        return;

    const auto contacts = users->AccessContactList();

    // The header is an ordinary contact record: id carries the count and nick the fixed word that
    // marks it. With three contacts each peer gets one record with id 3, then one message of three
    // records.
    IpcCommon::UserData header {};
    header.id = (int32_t) contacts.size();
    IpcCommon::writeText (header.nick, "NUMOFCONTACTS");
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
    sendSequenceToPeers ({ &record }, false);
}

void KVIpcServer::sendSequenceToPeers (std::initializer_list<const juce::MemoryBlock*> messages, bool loginFirst) const
{
    const juce::ScopedLock guard (connectionsLock);

    for (auto* connection : connections)
    {
        if (loginFirst && ! connection->wasServed())
            connection->sendUserName (false);

        // An empty bulk is never delivered: its count form says it all.
        for (const auto* message : messages)
            if (message->getSize() > 0)
                connection->sendMessage (*message);
    }
}

namespace
{
    /** n zero-filled records of a kind in one message, each filled by fill (record, index). */
    template <typename Record, typename Fill>
    juce::MemoryBlock bulkOf (int count, Fill&& fill)
    {
        // A negative count is taken as 0 and gives an empty block, which sendSequenceToPeers()
        // skips. Fields that fill leaves alone go out as zeros.
        juce::MemoryBlock bulk (sizeof (Record) * (size_t) juce::jmax (0, count), true);
        auto* records = static_cast<Record*> (bulk.getData());
        for (int i = 0; i < count; ++i)
            fill (records[i], i);
        return bulk;
    }
}

void KVIpcServer::sendPresetToPeers (KVMediaLibFile* item)
{
    if (item == nullptr)
        return;

    sendToPeers (bulkOf<IpcCommon::PresetData> (1, [item] (auto& r, int) { r.genPresetData (item); }));
}

void KVIpcServer::sendPresetsWithCountToPeers (const juce::Array<KVMediaLibFile*>& items)
{
    // The count form is a preset record with the marker as its id and the count in rating. For 12
    // items the peers get one record with rating 12, then one message of 12 records; for an empty
    // list, the count form alone.
    const auto count = bulkOf<IpcCommon::PresetData> (1, [&] (auto& r, int)
    {
        r.id = IpcCommon::presetCountMarker;
        r.rating = items.size();
    });
    const auto bulk = bulkOf<IpcCommon::PresetData> (items.size(), [&] (auto& r, int i) { r.genPresetData (items[i]); });
    sendSequenceToPeers ({ &count, &bulk }, false);
}

void KVIpcServer::sendKitsWithCountToPeers (const juce::Array<KVMediaLibFile*>& kits)
{
    const auto count = bulkOf<IpcCommon::KitData> (1, [&] (auto& r, int)
    {
        r.id = IpcCommon::kitCountMarker;
        r.rating = kits.size();
    });
    const auto bulk = bulkOf<IpcCommon::KitData> (kits.size(), [&] (auto& r, int i) { r.genKitsData (kits[i]); });
    sendSequenceToPeers ({ &count, &bulk }, false);
}

namespace
{
    void fillTag (IpcCommon::TagData& record, const KVMediaLibTag* tag)
    {
        // A null entry keeps its slot as an all-zero record, so the bulk still holds as many
        // records as the count form announces.
        if (tag == nullptr)
            return;

        record.id = tag->getIdent();
        IpcCommon::writeText (record.type, tag->getType());
        IpcCommon::writeText (record.value, tag->getValue());
        record.userId = tag->getUserID();
    }
}

void KVIpcServer::sendTagsWithCountToPeers (const juce::Array<KVMediaLibTag*>& tags)
{
    // Tags carry their count in userId, where presets and kits use rating.
    const auto count = bulkOf<IpcCommon::TagData> (1, [&] (auto& r, int)
    {
        r.id = IpcCommon::tagCountMarker;
        r.userId = tags.size();
    });
    const auto bulk = bulkOf<IpcCommon::TagData> (tags.size(), [&] (auto& r, int i) { fillTag (r, tags[i]); });
    sendSequenceToPeers ({ &count, &bulk }, true);
}

void KVIpcServer::sendTagToPeers (KVMediaLibTag* tag)
{
    if (tag == nullptr)
        return;

    sendToPeers (bulkOf<IpcCommon::TagData> (1, [tag] (auto& r, int) { fillTag (r, tag); }));
}

void KVIpcServer::sendDeletePresetMessage (int id, const juce::String& path)
{
    // The path takes bytes 0 to 1023 and the command 1024 to 1073. The id starts at 1076, a
    // multiple of four, and fills the last four bytes of the record; bytes 1074 and 1075 are not
    // written here.
    auto notice = IpcCommon::makeIntRecord (IpcCommon::deleteSize, {});
    auto* bytes = static_cast<char*> (notice.getData());
    IpcCommon::writeText (bytes, 1024, path);
    IpcCommon::writeText (bytes + 1024, 50, IpcCommon::deleteCommand);
    const int32_t little = id;
    std::memcpy (bytes + 1076, &little, 4);
    sendToPeers (notice);
}

void KVIpcServer::sendLoadProgressMessage (int number, double progress) const
{
    // The progress is a fraction: 0.5 goes out as 50, and 0.999 as 99 because the cast drops the
    // remainder.
    sendToPeers (IpcCommon::makeIntRecord (IpcCommon::progressSize, { number, (int) (progress * 100.0) }));
}

void KVIpcServer::sendLoadMessage (int number)
{
    sendToPeers (IpcCommon::makeIntRecord (IpcCommon::downloadSize, { number }));
}

void KVIpcServer::sendNumTasksMessage (int count)
{
    sendToPeers (IpcCommon::makeIntRecord (IpcCommon::runningTasksSize, { count }));
}

void KVIpcServer::removeConnection (IpcServer* connection)
{
    {
        const juce::ScopedLock guard (connectionsLock);
        // Compares the pointer only. A second removal, or one that comes after closeAll() has
        // taken the list, ends here instead of deleting the connection twice.
        if (! connections.contains (connection))
            return;
        // With false the list gives the object up without deleting it, which leaves the delete for
        // after the lock is released.
        connections.removeObject (connection, false);
    }

    delete connection;
}

int KVIpcServer::getNumConnections() const
{
    const juce::ScopedLock guard (connectionsLock);
    return connections.size();
}
