#include "plugin/presets/IpcClient.h"

#include "plugin/presets/DesktopClientLauncher.h"
#include "plugin/presets/KVMediaLibFile.h"
#include "platform/KVNotificationCenter.h"
#include "platform/KVPathNames.h"

#include <cmath>
#include <condition_variable>
#include <mutex>

std::atomic<bool> IpcClient::openClient { false };
std::atomic<int> IpcClient::numOfPresets { 0 };
std::atomic<int> IpcClient::numOfTags { 0 };
std::atomic<int> IpcClient::numOfKits { 0 };
std::atomic<int> IpcClient::numOfContacts { 0 };
std::atomic<int> IpcClient::serverPort { IpcClient::defaultPort };

namespace
{
    /** Where the link files what arrives, registered and cleared by its owner on any thread.
        A call into it is counted from the moment the pointer is taken until the call returns,
        and clearing it waits until no other thread is inside: once cleared, the owner may
        delete it. No lock is held during a call, so a call may wait for other threads (the
        catalogue waits for its automatic download's thread) as long as none of them waits for
        the thread that clears. */
    template <typename Target>
    class Registered
    {
    public:
        void set (Target* newTarget)
        {
            std::unique_lock<std::mutex> guard (lock);
            target = newTarget;

            // A call into the target that clears it from inside waits only for the other threads.
            if (newTarget == nullptr)
                left.wait (guard, [this] { return inside == callsOnThisThread(); });
        }

        /** Calls fn with the target, if one is registered. */
        template <typename Fn>
        void use (Fn&& fn)
        {
            Target* t = nullptr;
            {
                const std::lock_guard<std::mutex> guard (lock);
                if ((t = target) == nullptr)
                    return;
                ++inside;
            }

            ++callsOnThisThread();
            const juce::ScopeGuard leave { [this]
            {
                --callsOnThisThread();
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    --inside;
                }
                left.notify_all();
            } };

            fn (*t);
        }

    private:
        static int& callsOnThisThread()
        {
            static thread_local int calls = 0;
            return calls;
        }

        std::mutex lock;
        std::condition_variable left;
        Target* target = nullptr;
        int inside = 0;
    };

    Registered<IpcClientCatalogue> catalogue;
    Registered<IpcClientContacts> contacts;

    std::atomic<int> launchTries { 15 }, launchConnectMs { 2000 }, launchPauseMs { 1000 };
    std::atomic<int> firstUserRecordWaitMs { 15000 }, libraryWaitMs { 15000 };

    constexpr size_t userIdOffset = 0, userNameOffset = 4, passwordOffset = 260, mainUserOffset = 516;
    constexpr size_t userTextFieldSize = 256;

    const char* const noticeTitle = "Korvanthell plugins";
    const char* const offlineText = "You are working in offline mode";

    /** The records of a bulk message: as many as announced, never more than it holds. */
    template <typename Record>
    std::pair<const Record*, size_t> bulkOf (const juce::MemoryBlock& message, int announced)
    {
        return { static_cast<const Record*> (message.getData()),
                 IpcCommon::recordsToRead<Record> (message.getSize(), announced) };
    }

    juce::MemoryBlock asMessage (const void* record, size_t size)   { return juce::MemoryBlock (record, size); }

    /** A bulk of the records the last header of their kind announced: handed on (never more
        records than the message holds) when the message has exactly that length. */
    template <typename Record, typename Handler>
    bool fileBulk (const juce::MemoryBlock& message, const std::atomic<int>& announced, Handler&& handle)
    {
        const int n = announced.load();
        if (n <= 0 || message.getSize() != (size_t) n * sizeof (Record))
            return false;

        const auto [records, count] = bulkOf<Record> (message, n);
        handle (records, count);
        return true;
    }
}

void IpcClient::setLaunchRetries (int tries, int connectMs, int pauseMs) noexcept
{
    launchTries = tries;
    launchConnectMs = connectMs;
    launchPauseMs = pauseMs;
}

void IpcClient::setFirstUserRecordWait (int ms) noexcept
{
    firstUserRecordWaitMs = ms;
}

void IpcClient::setLibraryWait (int ms) noexcept
{
    libraryWaitMs = ms;
}

void IpcClient::setCatalogue (IpcClientCatalogue* c)   { catalogue.set (c); }
void IpcClient::setContacts (IpcClientContacts* c)     { contacts.set (c); }

IpcClient::IpcClient (IpcClientListener& eventListener)
    : Thread ("IpcClient Thread"),
      listener (eventListener)
{
}

IpcClient::~IpcClient()
{
    // The connect procedure checks the exit flag between its tries: wait for it, never kill it.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    disconnect();
}

//==============================================================================
void IpcClient::run()
{
    const int run = ++runCount;

    if (online.load())
        return;

    // Something of the user's may already listen on the link's port before anyone asked: a
    // running desktop client, one that hangs or waits at its login window, or another program.
    bool connected = connectToSocket ("127.0.0.1", serverPort.load(), connectTimeoutMs);
    bool froze = false;

    if (! connected)
    {
        if (run != 1 && ! openClient.load())
            return;

        bool autoLogin = false;
        if (! openClient.load())
            catalogue.use ([&] (IpcClientCatalogue& c) { autoLogin = c.isAutoLogin(); });

        froze = (openClient.load() || autoLogin) && openClientApp (connected);
        openClient.store (false);
    }

    // A connection this procedure made is waited on, on whichever road it came; one lost at
    // once has been handled by connectionLost.
    if (connected)
    {
        awaitTheDesktop (froze);
        return;
    }

    if (! online.load())
    {
        // The desktop client did not answer (it crashed before listening, another program
        // stands where it should, or the port is someone else's): nothing else would lift the
        // freeze, so the windows take clicks again and the plug-in works offline. The top
        // bar's show button asks for the client again.
        if (froze)
            listener.linkUnfreezeWindows();

        postOfflineNotice();
        catalogue.use ([] (IpcClientCatalogue& c) { c.localOnly(); });
    }
}

void IpcClient::awaitTheDesktop (bool froze)
{
    // Whatever took the connection must say who is signed in, and then send the library the
    // plug-in asks for. A desktop client that hangs after accepting, one that sits at its login
    // window or has no library to give, or another program of this user on the link's port
    // may do neither: after each bound the windows take clicks again and the catalogue works
    // from the database. The connection stays, so a user record or a library that comes later
    // still signs the plug-in in and fills the catalogue.
    if (! waitForDesktop (userRecordCame, firstUserRecordWaitMs.load()))
    {
        if (froze)
            listener.linkUnfreezeWindows();
        goOfflineOnTheConnection (userRecordCame);
        return;
    }

    if (! waitForDesktop (libraryCame, libraryWaitMs.load()))
        goOfflineOnTheConnection (libraryCame);
}

bool IpcClient::openClientApp (bool& connected)
{
    juce::StringArray arguments { "-h", "true" };

    const auto centre = listener.linkCentreOfWindows();
    if (! online.load() && std::isfinite (centre.x) && std::isfinite (centre.y))
        arguments.addArray ({ "-p", juce::String (centre.x), juce::String (centre.y) });

    if (! DesktopClientLauncher::launch (arguments) || online.load())
        return false;

    listener.linkFreezeWindows ("Connecting to Korvanthell ZOR...");

    for (int i = 0; i < launchTries.load() && ! threadShouldExit(); ++i)
    {
        // The connection's own callbacks keep the connected flag: a peer that accepts and
        // hangs up at once has already been counted lost when this returns.
        if ((connected = connectToSocket ("127.0.0.1", serverPort.load(), launchConnectMs.load())))
            break;

        wait (launchPauseMs.load());
    }

    return true;
}

bool IpcClient::waitForDesktop (const std::atomic<bool>& came, int boundMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + boundMs;

    // What is waited for, the connection's loss and the thread's end each wake the wait.
    while (! came.load() && online.load() && ! threadShouldExit())
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
            return false;

        wait ((int) std::ceil (left));
    }

    return true;
}

void IpcClient::goOfflineOnTheConnection (const std::atomic<bool>& awaited)
{
    bool post = false;
    {
        // Against a record that comes just now: it either counts, or finds the bound run out
        // and signs the plug-in in after it.
        const std::lock_guard<std::mutex> guard (answerLock);
        if (awaited.load() || ! online.load())
            return;

        boundRanOut.store (true);
        post = ! offlineNoticePosted.exchange (true);
    }

    if (post)
        KVNotificationCenter::displayMessage (noticeTitle, offlineText, {}, 0);

    catalogue.use ([] (IpcClientCatalogue& c) { c.localOnly(); });
}

void IpcClient::desktopAnswered (std::atomic<bool>& what)
{
    {
        // The plug-in is no longer without the desktop client: a later loss tells the user again.
        const std::lock_guard<std::mutex> guard (answerLock);
        what.store (true);
        offlineNoticePosted.store (false);
    }
    notify();
}

void IpcClient::postOfflineNotice()
{
    // One notice for each time the plug-in finds itself without the desktop client.
    if (! offlineNoticePosted.exchange (true))
        KVNotificationCenter::displayMessage (noticeTitle, offlineText, {}, 0);
}

void IpcClient::connectionMade()
{
    // Before the connection's reader starts: nothing of this connection has come yet.
    userRecordCame.store (false);
    libraryCame.store (false);
    signedIn.store (false);
    boundRanOut.store (false);
    online.store (true);
    offlineNoticePosted.store (false);

    catalogue.use ([] (IpcClientCatalogue& c) { c.setReady (false); });

    requestContacts();
    listener.linkConnectionMade();
}

void IpcClient::connectionLost()
{
    online.store (false);
    notify();

    catalogue.use ([] (IpcClientCatalogue& c)
    {
        c.setReady (false);
        c.localOnlyAsync();
    });

    listener.linkConnectionLost();
    listener.linkUnfreezeWindows();

    catalogue.use ([] (IpcClientCatalogue& c) { c.terminateAutoPullTask(); });

    postOfflineNotice();
}

//==============================================================================
void IpcClient::messageReceived (const juce::MemoryBlock& message)
{
    online.store (true);

    switch (message.getSize())
    {
        case IpcCommon::controlWordSize:
            return;

        case IpcCommon::progressSize:
            listener.linkProgressChanged (IpcCommon::readInt (message, 0), IpcCommon::readInt (message, 4) / 100.0);
            return;

        case IpcCommon::runningTasksSize:
            runningTasks.store (IpcCommon::readInt (message, 0));
            return;

        case IpcCommon::loginRecordSize:
            handleUserRecord (message);
            return;

        default:
            break;
    }

    fileCatalogueRecord (message);
}

bool IpcClient::fileCatalogueRecord (const juce::MemoryBlock& message)
{
    const auto size = message.getSize();
    const auto* data = message.getData();

    if (size == sizeof (IpcCommon::PresetData))
    {
        const auto& record = *static_cast<const IpcCommon::PresetData*> (data);
        if (record.isCountForm())
        {
            numOfPresets = record.rating;
            return true;
        }
        if (numOfPresets.load() != 1)
        {
            if (record.isWellFormed())
                catalogue.use ([&] (IpcClientCatalogue& c) { c.setPresets (record); });
            return true;
        }
    }

    if (size == sizeof (IpcCommon::TagData))
    {
        const auto& record = *static_cast<const IpcCommon::TagData*> (data);
        if (record.isCountForm())
            numOfTags = record.userId;
        else if (record.isWellFormed())
            catalogue.use ([&] (IpcClientCatalogue& c) { c.setTags (record); });
        return true;
    }

    if (size == IpcCommon::downloadSize)
    {
        listener.linkDownloadFinished (IpcCommon::readInt (message, 0));
        return true;
    }

    if (fileBulk<IpcCommon::PresetData> (message, numOfPresets, [] (auto* r, size_t n) { catalogue.use ([&] (IpcClientCatalogue& c) { c.setMultPresets (r, n); }); }))
    {
        desktopAnswered (libraryCame);
        return true;
    }

    if (fileBulk<IpcCommon::TagData> (message, numOfTags, [] (auto* r, size_t n) { catalogue.use ([&] (IpcClientCatalogue& c) { c.setMultTags (r, n); }); }))
        return true;

    if (size == sizeof (IpcCommon::KitData))
    {
        const auto& record = *static_cast<const IpcCommon::KitData*> (data);
        if (record.isCountForm())
        {
            numOfKits = record.rating;
            return true;
        }
        if (numOfKits.load() != 1)
            return true;
    }

    if (fileBulk<IpcCommon::KitData> (message, numOfKits, [] (auto* r, size_t n) { catalogue.use ([&] (IpcClientCatalogue& c) { c.setMultKits (r, n); }); }))
        return true;

    if (size == sizeof (IpcCommon::UserData))
    {
        const auto& record = *static_cast<const IpcCommon::UserData*> (data);
        if (record.isWellFormed() && record.isHeader())
            numOfContacts = record.id;
        else
            contacts.use ([&] (IpcClientContacts& c) { c.contactsReceived (&record, 1); });
        return true;
    }

    if (fileBulk<IpcCommon::UserData> (message, numOfContacts, [] (auto* r, size_t n) { contacts.use ([&] (IpcClientContacts& c) { c.contactsReceived (r, n); }); }))
        return true;

    if (size == IpcCommon::deleteSize)
    {
        const auto* bytes = static_cast<const char*> (data);
        if (IpcCommon::isTerminated (bytes, 1024) && IpcCommon::isTerminated (bytes + 1024, 50)
            && IpcCommon::readText (bytes + 1024, 50) == IpcCommon::deleteCommand)
        {
            const auto path = IpcCommon::readText (bytes, 1024);
            const auto id = IpcCommon::readInt (message, 1076);
            catalogue.use ([&] (IpcClientCatalogue& c) { c.deletePreset (path, id); });
        }
        return true;
    }

    return false;
}

//==============================================================================
std::optional<UserInfo> IpcClient::readUserRecord (const juce::MemoryBlock& record)
{
    if (record.getSize() != IpcCommon::loginRecordSize)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (record.getData());
    if (! IpcCommon::isTerminated (bytes + userNameOffset, userTextFieldSize)
        || ! IpcCommon::isTerminated (bytes + passwordOffset, userTextFieldSize))
        return std::nullopt;

    UserInfo info;
    info.nick = IpcCommon::readText (bytes + userNameOffset, userTextFieldSize);

    if (info.nick.isEmpty())
        return std::nullopt;

    info.id = IpcCommon::readInt (record, userIdOffset);
    info.password = IpcCommon::readText (bytes + passwordOffset, userTextFieldSize);
    info.mainUser = bytes[mainUserOffset] != 0;

    // Another user's folder is named by the nick: a nick that is not a plain name is refused.
    if (! info.mainUser && ! isSinglePathComponent (info.nick))
        return std::nullopt;

    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Korvanthell");
    const auto userFolder = info.mainUser ? base : childOf (base, info.nick);
    const auto library = userFolder.getChildFile ("Sound library").getChildFile ("Korvanthell");

    info.userFolder = userFolder.getFullPathName();
    info.libraryMediaFolder = library.getFullPathName();
    info.pluginPresetsFolder = library.getChildFile ("Plugin Presets").getFullPathName();
    info.channelPresetsFolder = library.getChildFile ("Channel Presets").getFullPathName();
    info.kitsFolder = library.getChildFile ("Kits").getFullPathName();
    info.instrumentsFolder = library.getChildFile ("Instruments").getFullPathName();
    return info;
}

void IpcClient::handleUserRecord (const juce::MemoryBlock& record)
{
    listener.linkUnfreezeWindows();

    const auto info = readUserRecord (record);
    if (! info)
    {
        // A record without a user ends the freeze, but signs nobody in and asks for nothing.
        userRecordCame.store (true);
        notify();
        return;
    }

    listener.linkUserChanged (*info);
    signedIn.store (true);
    desktopAnswered (userRecordCame);

    // After the bound the views hid what only the desktop could fetch; they show it again.
    if (boundRanOut.load())
        catalogue.use ([] (IpcClientCatalogue& c) { c.setReady (true); });

    askForPresets();
}

//==============================================================================
void IpcClient::askForPresets()
{
    send (IpcCommon::askForPresetsMessage());
}

void IpcClient::likePreset (int id, bool like)
{
    auto message = IpcCommon::makeIntRecord (IpcCommon::favouriteSize, { id });
    static_cast<char*> (message.getData())[4] = like ? 1 : 0;
    send (message);
}

void IpcClient::setNewRatring (int id, int rating)
{
    if (online.load())
        send (IpcCommon::makeIntRecord (IpcCommon::ratingSize, { id, rating, 0 }));
}

void IpcClient::sendBindTagTask (KVMediaLibFile* file, KVMediaLibTag* tag, bool bind)
{
    if (file == nullptr || tag == nullptr)
        return;

    if (online.load())
    {
        auto message = IpcCommon::makeIntRecord (IpcCommon::tagBindingSize, { file->getID(), tag->getIdent() });
        static_cast<char*> (message.getData())[8] = bind ? 1 : 0;
        send (message);
        return;
    }

    // Offline only a binding can be kept (the desktop client sends it on later); an unbinding
    // takes the tag off the file here and removes the binding from the database.
    if (bind)
        file->addTag (tag);
    else
    {
        auto tags = file->getTags();
        tags.removeFirstMatchingValue (tag);
        file->setTags (tags);
    }

    catalogue.use ([&] (IpcClientCatalogue& c) { c.bindTagOffline (*file, *tag, bind); });
}

void IpcClient::terminateClient()
{
    send (IpcCommon::makeTextRecord (IpcCommon::commandSize, "close", IpcCommon::commandSize));
}

void IpcClient::setClientVisible()
{
    send (IpcCommon::makeTextRecord (IpcCommon::commandSize, "open", IpcCommon::commandSize));
}

bool IpcClient::downloadPreset (int id, bool report)
{
    auto message = IpcCommon::makeIntRecord (IpcCommon::downloadSize, { id });
    static_cast<char*> (message.getData())[4] = report ? 1 : 0;
    return send (message);
}

void IpcClient::downloadMultiPresets (int number, const juce::Array<int>& ids, bool report)
{
    auto message = IpcCommon::makeIntRecord (IpcCommon::multiDownloadSize, { number });
    auto* bytes = static_cast<char*> (message.getData());
    bytes[4] = report ? 1 : 0;

    for (int i = 0; i < juce::jmin (ids.size(), IpcCommon::maxMultiDownloadIds); ++i)
    {
        const int32_t value = ids.getUnchecked (i);
        std::memcpy (bytes + 8 + 4 * i, &value, 4);
    }

    send (message);
}

void IpcClient::deleteFileFromLib (const juce::String& path, int id)
{
    if (! online.load())
        return;

    auto message = IpcCommon::makeTextRecord (IpcCommon::deleteSize, path, 1024);
    const int32_t value = id;
    message.copyFrom (&value, 1076, 4);
    send (message);
}

void IpcClient::requestContacts()
{
    IpcCommon::UserData request;
    request.reqContactsMessage();
    send (asMessage (&request, sizeof (request)));
}

void IpcClient::sharePreset (int id, bool share, bool flag2, const juce::Array<int>& userIds)
{
    auto message = IpcCommon::makeIntRecord (IpcCommon::shareSize, { id });
    auto* bytes = static_cast<char*> (message.getData());
    bytes[4] = share ? 1 : 0;
    bytes[5] = flag2 ? 1 : 0;

    for (int i = 0; i < juce::jmin (userIds.size(), IpcCommon::maxShareUserIds); ++i)
    {
        const int32_t value = userIds.getUnchecked (i);
        std::memcpy (bytes + 8 + 4 * i, &value, 4);
    }

    send (message);
}

juce::MemoryBlock IpcClient::makeAddFileRecord (const juce::String& path,
                                                const juce::Array<const juce::PluginDescription*>& plugins)
{
    IpcCommon::AddPresetData record;
    IpcCommon::writeText (record.path, path);

    for (int i = 0; i < juce::jmin (plugins.size(), IpcCommon::AddPresetData::maxPlugins); ++i)
    {
        const auto* description = plugins.getUnchecked (i);
        if (description == nullptr)
            continue;

        auto& entry = record.plugins[i];
        IpcCommon::writeText (entry.os, "MAC");
        IpcCommon::writeText (entry.manufacturer, description->manufacturerName);
        IpcCommon::writeText (entry.format, description->pluginFormatName);
        IpcCommon::writeText (entry.type, description->category);
        IpcCommon::writeText (entry.version, description->version);
        IpcCommon::writeText (entry.name, description->name);
    }

    return asMessage (&record, sizeof (record));
}

void IpcClient::addFileToLib (const juce::String& path,
                              const juce::Array<const juce::PluginDescription*>& plugins,
                              PresetFile* record)
{
    if (online.load())
    {
        send (makeAddFileRecord (path, plugins));
        return;
    }

    if (record != nullptr)
        catalogue.use ([&] (IpcClientCatalogue& c) { c.addPresetOffline (*record); });
}
