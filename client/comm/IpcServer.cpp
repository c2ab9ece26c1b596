/*
 * Runs one plug-in's connection: a reader thread takes frames off the socket and messageReceived()
 * picks the action by payload length alone. Sends may come from several threads and share
 * writeLock, so frames never mix. When reading ends, for whatever reason but destruction,
 * connectionLost() broadcasts this connection's number, and actionListenerCallback() has the owner
 * remove the connection that recognises it. The destructor must stop the reader before it closes
 * the socket.
 */
#include "client/comm/IpcServer.h"

#include "common/link/IpcCommon.h"
#include "client/comm/IpcLibraryService.h"
#include "client/comm/KVIpcServer.h"
#include "client/comm/KVNotificationCenter.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVBroadcastBus.h"
#include "common/link/KVLinkFrames.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

#include <optional>

#include <sys/socket.h>

// Shared by all connections. Each send reads it once at its start, so a change applies from the
// next send on.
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
    // Leaving the bus comes first, so that no broadcast reaches an object that is being taken
    // down.
    KVBroadcastBus::getInstance().deregisterBroadcastListener (this);
    // Set before the shutdown wakes the reader: run() tests it on its way out and must already
    // find it true.
    destroying = true;
    signalThreadShouldExit();
    ::shutdown (socket->getRawSocketHandle(), SHUT_RDWR);   // wakes the reader and any sender
    // Waits without a time limit, since the reader uses this object's members until run() returns.
    // The shutdown above is what ends a blocked read.
    stopThread (-1);

    // A sender woken by the shutdown may still be inside writeFrame(); the lock lets it finish
    // before the handle is closed and can be given to another socket.
    const juce::ScopedLock guard (writeLock);
    socket->close();
}

juce::String IpcServer::getNumber() const
{
    return juce::String ((juce::int64) reinterpret_cast<intptr_t> (this));
}

void IpcServer::connectionMade()
{
    // Must be set before sendUserName (false), which does nothing on an unconnected link. The
    // reader starts last, so the login record goes out ahead of any answer to a request.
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
    // The bus reaches every connection, so each compares the number after the first space with its
    // own and only the one meant is removed.
    if (message.contains ("IPCCLOSED") && message.fromFirstOccurrenceOf (" ", false, false) == getNumber())
        owner.removeConnection (this);   // this object is gone afterwards
}

void IpcServer::sendUserName (bool force)
{
    if (! connected && ! force)
        return;

    // At the program's end the user-data manager may be gone already.
    auto* users = IUserDataManager::getManager();
    auto* user = users != nullptr ? users->GetSelf() : nullptr;
    if (user == nullptr)
        return;
    const auto nick = KVUtf8::text (user->GetUserNik());

    if (nick.isEmpty())
        return;

    // Set as soon as there is a login record to send, whether or not the send then succeeds.
    served = true;
    sendMessage (IpcCommon::makeLoginRecord (user->GetId(), nick, KVUtf8::text (Api::password()),
                                             users->isMainUser()));
}

bool IpcServer::sendMessage (const juce::MemoryBlock& payload)
{
    // Held for the whole frame, so a second sender waits instead of writing into the middle of it.
    const juce::ScopedLock guard (writeLock);

    if (broken || ! socket->isConnected())
        return false;

    // The raw handle is used directly, so the StreamingSocket does not learn of the shutdown
    // below; the broken flag is what refuses later sends.
    const int handle = socket->getRawSocketHandle();
    if (KVLinkFrames::writeFrame (handle, payload.getData(), payload.getSize(), stallTimeoutMs.load()))
        return true;

    // Part of the frame may be out: hang up, and the reader reports the connection lost.
    broken = true;
    ::shutdown (handle, SHUT_RDWR);
    return false;
}

namespace
{
    /** The item ids of a request from offset 8: up to the first entry not greater than 0,
        at most max of them. */
    juce::Array<int> requestedIds (const juce::MemoryBlock& message, int max)
    {
        // With the entries 5, 9, 0, 7 the result is 5, 9: the 0 ends the list and the 7 is not
        // looked at. Entry i lies at offset 8 + 4 * i, so the third is read at 16.
        juce::Array<int> ids;
        for (int i = 0; i < max; ++i)
        {
            const int id = IpcCommon::readInt (message, 8 + 4 * (size_t) i);
            if (id <= 0)
                break;
            ids.add (id);
        }
        return ids;
    }

    void showDownloadError()
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Sound File Error",
                                             "The sound file could not be downloaded.");
    }

    /** The items of the library with the ids, in the library's order, each once; stops as
        soon as as many items were found as ids were asked for. */
    juce::Array<KVMediaLibFile*> itemsWithIds (IpcLibraryService& library, const juce::Array<int>& ids)
    {
        // Asked for 12 and 5 in a library ordered 5, 8, 12, 20, this returns 5, 12 and stops
        // before 20. Unknown ids are left out without notice, and a repeated id makes the walk go
        // on to the end.
        juce::Array<KVMediaLibFile*> found;
        for (auto* item : library.getMediaLib (false, false))
        {
            if (found.size() >= ids.size())
                break;
            if (item != nullptr && ids.contains (item->getID()))
                found.add (item);
        }
        return found;
    }

    /** A path from a plug-in names something inside the library folder, or nothing. */
    std::optional<juce::File> libraryPath (IpcLibraryService& library, const juce::String& path)
    {
        // Checked before the File is made, because juce::File expects an absolute path.
        if (! juce::File::isAbsolutePath (path))
            return std::nullopt;

        const juce::File file (path);
        if (! isInside (library.getMediaLibLocation(), file))
            return std::nullopt;
        return file;
    }

    // The extension decides before the folder: a ".sound" file inside "Channel Presets" still goes
    // to the instruments. Whatever matches no test counts as a plug-in preset.
    IpcLibraryService::AddTarget addTargetFor (const juce::File& file)
    {
        if (file.getFileExtension() == ".tkit")
            return IpcLibraryService::AddTarget::kits;
        if (file.getFileExtension() == ".sound")
            return IpcLibraryService::AddTarget::instruments;
        if (file.getParentDirectory().getFileName() == "Channel Presets")
            return IpcLibraryService::AddTarget::channelPresets;
        return IpcLibraryService::AddTarget::pluginPresets;
    }
}

// Called by run() on the reader thread. The payload length is the message type, so every record
// kind needs a length of its own; two equal case values would not compile. Requests that need the
// library are dropped while no service is registered, except that sizes not using it work
// regardless.
void IpcServer::messageReceived (const juce::MemoryBlock& message)
{
    const auto* bytes = static_cast<const char*> (message.getData());
    const auto size = message.getSize();
    auto* library = KVIpcServer::getLibraryService();

    const auto intAt = [&message] (size_t offset) { return IpcCommon::readInt (message, offset); };

    switch (size)
    {
        // The length alone is the request: the contents are not read, and both full feeds go to
        // every plug-in, not just to this one.
        case 5:
            if (library != nullptr)
            {
                library->broadcastTagsForPlugins (true, nullptr);
                library->broadcastPresetsForPlugins (true, nullptr);
            }
            break;

        case IpcCommon::controlWordSize:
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
                // Ends the loop in run() through the exit test given to readFrame(); run() then
                // calls connectionLost(), which leads to the removal.
                signalThreadShouldExit();
            }
            break;
        }

        case IpcCommon::favouriteSize:
            if (library != nullptr)
            {
                // The item id is at offset 0 and the flag byte at 4.
                if (bytes[4] != 0) library->markFileFavByID (intAt (0));
                else               library->unFavFileByID (intAt (0));
            }
            break;

        case IpcCommon::ratingSize:
            if (library != nullptr)
                library->rateItemByID (intAt (0), (double) intAt (4));
            break;

        case IpcCommon::tagBindingSize:
            if (library != nullptr)
            {
                // The item id is at offset 0, the tag id at 4 and the flag byte at 8.
                if (bytes[8] != 0) library->bindTagToItemByIDs (intAt (0), intAt (4));
                else               library->unBindTagFromItemByIDs (intAt (0), intAt (4));
            }
            break;

        case IpcCommon::commandSize:
            if (IpcCommon::isTerminated (bytes, size))
            {
                // Only these two words are passed on. The command is captured by value because the
                // call runs later on the message thread, when the payload may have been
                // overwritten.
                const auto command = IpcCommon::readText (bytes, size);
                if (command == "close" || command == "open")
                    juce::MessageManager::callAsync ([command] { KVIpcServer::runApplicationCommand (command); });
            }
            break;

        case IpcCommon::downloadSize:
        case IpcCommon::multiDownloadSize:
        {
            if (library == nullptr)
                break;

            // Both records have the notify flag at byte 4. The first integer is the item id in the
            // single form; in the multiple form it is the request's number, and the ids start at
            // offset 8.
            const bool several = size == IpcCommon::multiDownloadSize;
            const auto ids = several ? requestedIds (message, IpcCommon::maxMultiDownloadIds) : juce::Array<int> { intAt (0) };
            const auto items = itemsWithIds (*library, ids);

            // Reached only when none of the ids was found; with some found, the download starts
            // for those.
            if (items.isEmpty())
            {
                showDownloadError();
                // The plug-in's row waits for the download's end: it hears what a failed
                // download tells, progress 0 under the request's number.
                sendMessage (IpcCommon::makeIntRecord (IpcCommon::progressSize, { intAt (0), 0 }));
            }
            else
                library->startDownloadTask (items, bytes[4] != 0, several ? intAt (0) : 0);
            break;
        }

        case IpcCommon::notificationSize:
            if (IpcCommon::isTerminated (bytes, 512) && IpcCommon::isTerminated (bytes + 512, 512))
                KVNotificationCenter::displayMessage (IpcCommon::readText (bytes, 512),
                                                      IpcCommon::readText (bytes + 512, 512), {}, 0);
            break;

        case IpcCommon::deleteSize:
            if (library != nullptr && IpcCommon::isTerminated (bytes, 1024))
                if (const auto file = libraryPath (*library, IpcCommon::readText (bytes, 1024)))
                    library->deleteMediaContentItem (file->getFullPathName(), intAt (1076));
            break;

        case sizeof (IpcCommon::UserData):
        {
            // Contacts header, contact and request share this size, so the record must also prove
            // to be a request before anything is done.
            const auto& request = *static_cast<const IpcCommon::UserData*> (message.getData());
            if (auto* users = IUserDataManager::getManager(); users != nullptr && request.isWellFormed() && request.isRequest())
                users->contactsRequested();
            break;
        }

        case IpcCommon::shareSize:
            // A flag byte of 0 means unshare. A list whose first entry is 0 comes out empty, which
            // the service takes as everyone.
            if (library != nullptr)
                library->shareByID (intAt (0), requestedIds (message, IpcCommon::maxShareUserIds), bytes[4] == 0);
            break;

        case sizeof (IpcCommon::AddPresetData):
        {
            // Copied into a real record, so its fields are read from properly aligned memory, not
            // through the raw payload.
            IpcCommon::AddPresetData record;
            std::memcpy (&record, message.getData(), sizeof (record));

            if (library != nullptr && record.isWellFormed())
                if (const auto file = libraryPath (*library, IpcCommon::readText (record.path)))
                    library->addFileFromPlugin (*file, addTargetFor (*file), record);
            break;
        }

        default:
            break;
    }
}

void IpcServer::run()
{
    const int handle = socket->getRawSocketHandle();
    // Kept outside the loop and refilled by each frame, so messageReceived() must finish with it,
    // or copy from it, before it returns.
    juce::MemoryBlock payload;

    while (KVLinkFrames::readFrame (handle, KVLinkFrames::Sender::plugin, payload, [this] { return threadShouldExit(); })
           == KVLinkFrames::ReadResult::frame)
        messageReceived (payload);

    // A connection being destroyed announces nothing: its number may soon name another.
    if (! destroying)
        connectionLost();
}
