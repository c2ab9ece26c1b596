#pragma once

// The plug-in side of the link to the desktop client Korvanthell ZOR: one per process, owned by
// the plug-in manager and shared by every plug-in instance. It connects to the desktop's link
// server on 127.0.0.1 (only when that server is the user's own: the connection checks who holds
// the listening socket), starts the desktop client when allowed, takes the logged-in user from
// the desktop's user record, files the library's records into the catalogue and the contacts,
// and sends the user's library actions.
//
// Records are fixed-size and told apart by their length (common/link/IpcCommon.h); a record
// whose texts lack their terminator is refused, and a bulk is never read past its message.

#include "plugin/presets/IpcClientCatalogue.h"
#include "plugin/presets/IpcClientListener.h"
#include "platform/KVLinkConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <optional>

class KVMediaLibFile;
class KVMediaLibTag;
class PresetFile;

class IpcClient : public KVLinkConnection,
                  private juce::Thread
{
public:
    static constexpr juce::uint32 magicNumber = KVLinkFrames::magicNumber;
    static constexpr int defaultPort = 1337;
    static constexpr int connectTimeoutMs = 1000;

    // Record sizes of the link (common/link/IpcCommon.h has them all).
    static constexpr size_t progressRecordSize = IpcCommon::progressSize;
    static constexpr size_t runningTasksRecordSize = IpcCommon::runningTasksSize;
    static constexpr size_t userRecordSize = IpcCommon::loginRecordSize;
    static constexpr size_t downloadFinishedRecordSize = IpcCommon::downloadSize;
    static constexpr size_t addPresetRecordSize = sizeof (IpcCommon::AddPresetData);

    /** Builds the client without connecting; events go to the listener, which outlives it. */
    explicit IpcClient (IpcClientListener& listener);
    ~IpcClient() override;

    /** When set, the next connect run starts the desktop application even if automatic login
        is off; the run clears it after its first decision. */
    static std::atomic<bool> openClient;

    /** The record counts the last header of each kind announced. */
    static std::atomic<int> numOfPresets, numOfTags, numOfKits, numOfContacts;

    /** The port the client connects to; the link's port unless a test sets another. */
    static void setServerPort (int port) noexcept   { serverPort.store (port); }
    static int getServerPort() noexcept             { return serverPort.load(); }

    /** How the desktop client is waited for after starting it: the number of connect tries,
        each try's time-out and the pause between tries (15, 2000 ms and 1000 ms; tests
        shorten them). */
    static void setLaunchRetries (int tries, int connectTimeoutMs, int pauseMs) noexcept;

    /** How long a connection this client made waits for its first user record (15 s, the
        tries' budget; tests shorten it); the windows stay frozen meanwhile only when the
        plug-in started the desktop client for it. After it the plug-in works offline and
        keeps the connection: a record that comes later still signs it in. */
    static void setFirstUserRecordWait (int ms) noexcept;

    /** How long a connection that has signed the plug-in in is given to send the library the
        plug-in asks for (15 s; tests shorten it). After it the catalogue comes from the
        database; a library that comes later still fills it. */
    static void setLibraryWait (int ms) noexcept;

    /** Where the catalogue's records and the contacts go; the catalogue and the contacts list
        register themselves when they are made (null: such records are dropped). Clearing one
        waits until no other thread is inside a call into it, and none enters after: its owner
        may delete it then, but must not clear it while holding anything such a call waits for. */
    static void setCatalogue (IpcClientCatalogue* catalogue);
    static void setContacts (IpcClientContacts* contacts);

    /** True from the moment the connection is made (and whenever a record arrives) until it
        is lost. */
    bool isOnline() const noexcept                  { return online.load(); }

    /** Connected, and the desktop has either signed the plug-in in or is still within its
        bound to do so. A connection that has said nothing for the bound is treated as no
        link by what asks the desktop for files, until a user record comes. */
    bool isAnswering() const noexcept               { return online.load() && (signedIn.load() || ! boundRanOut.load()); }

    /** The desktop's number of running library tasks, as its last status record said. */
    int getRunningTasks() const noexcept            { return runningTasks.load(); }

    /** How many times the connect procedure has started. */
    int getRunCount() const noexcept                { return runCount.load(); }

    /** Starts "IpcClient Thread" (nothing when it is already running). */
    void startConnecting()                          { startThread(); }
    bool isConnecting() const                       { return isThreadRunning(); }
    /** Waits until the connect procedure has ended; false when it did not within the time. */
    bool waitForConnecting (int timeoutMs)          { return waitForThreadToExit (timeoutMs); }

    //==============================================================================
    // The user's library actions. The ones marked "connected" send nothing offline.

    /** Asks the desktop for the tags and the whole library ("a4pm"). */
    void askForPresets();
    void likePreset (int id, bool like);
    void setNewRatring (int id, int rating);                             // connected
    /** Connected: the binding goes to the desktop; offline: the tag joins the file's tags and
        the binding is written to the user's database. */
    void sendBindTagTask (KVMediaLibFile* file, KVMediaLibTag* tag, bool bind);
    void terminateClient();
    void setClientVisible();
    bool downloadPreset (int id, bool report);
    void downloadMultiPresets (int number, const juce::Array<int>& ids, bool report);
    void deleteFileFromLib (const juce::String& path, int id);          // connected
    void requestContacts();
    void sharePreset (int id, bool share, bool flag2, const juce::Array<int>& userIds);

    /** Connected: announces a file the plug-in has just written, with the first five plug-ins
        it needs; offline: the record is kept in the user's database. */
    void addFileToLib (const juce::String& path,
                       const juce::Array<const juce::PluginDescription*>& plugins,
                       PresetFile* record);

    /** The 3274-byte add-to-library record. */
    static juce::MemoryBlock makeAddFileRecord (const juce::String& path,
                                                const juce::Array<const juce::PluginDescription*>& plugins);

    /** The user and folders a 520-byte user record gives, or nothing when the record has no
        user name or a name that cannot be a folder name. */
    static std::optional<UserInfo> readUserRecord (const juce::MemoryBlock& record);

    //==============================================================================
    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    void run() override;
    void handleUserRecord (const juce::MemoryBlock& record);
    bool fileCatalogueRecord (const juce::MemoryBlock& message);
    /** Starts the desktop client and, while the link is down, freezes the windows and waits
        for the client to listen; true when it froze them. connected tells whether one of its
        tries made the connection. */
    bool openClientApp (bool& connected);
    /** After a connection this thread made: waits for the user record and then for the
        library, each within its bound; lifts the freeze it made when the first runs out. */
    void awaitTheDesktop (bool froze);
    /** Waits until came is set, the connection is lost or the thread is told to end; false
        when the time ran out with the connection still there and nothing come. */
    bool waitForDesktop (const std::atomic<bool>& came, int boundMs);
    /** A bound ran out on a live connection: the offline notice and the database's catalogue,
        unless what was awaited came meanwhile. */
    void goOfflineOnTheConnection (const std::atomic<bool>& awaited);
    /** A user record or the library came: sets the flag and wakes the wait. */
    void desktopAnswered (std::atomic<bool>& what);
    void postOfflineNotice();
    bool send (const juce::MemoryBlock& message)     { return sendMessage (message); }

    IpcClientListener& listener;
    std::atomic<bool> online { false };
    std::atomic<bool> offlineNoticePosted { false };
    std::atomic<bool> userRecordCame { false }, libraryCame { false };
    std::atomic<bool> signedIn { false }, boundRanOut { false };
    std::mutex answerLock;   // a bound running out against a record coming
    std::atomic<int> runCount { 0 };
    std::atomic<int> runningTasks { 0 };

    static std::atomic<int> serverPort;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IpcClient)
};
