#pragma once

// The plug-in side of the link to the desktop client Korvanthell ZOR: one per process, owned by
// the plug-in manager and shared by every plug-in instance. It connects to the desktop's link
// server on 127.0.0.1 (only when that server is the user's own: the connection checks who holds
// the listening socket), takes the logged-in user from the desktop's user record and reports the
// link's events to its listener (the manager, which hands them to its own listeners).
//
// Records are fixed-size and told apart by their length; integers are 32-bit little-endian,
// texts UTF-8 and zero-terminated inside their fields.

#include "plugin/presets/IpcClientListener.h"
#include "platform/KVLinkConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

class PresetFile;

class IpcClient : public KVLinkConnection,
                  private juce::Thread
{
public:
    static constexpr juce::uint32 magicNumber = KVLinkFrames::magicNumber;
    static constexpr int defaultPort = 1337;
    static constexpr int connectTimeoutMs = 1000;

    // Record sizes of the link.
    static constexpr size_t progressRecordSize = 8;
    static constexpr size_t runningTasksRecordSize = 24;
    static constexpr size_t userRecordSize = 520;
    static constexpr size_t downloadFinishedRecordSize = 84;
    static constexpr size_t addPresetRecordSize = 3274;
    static constexpr int maxPluginsPerAddRecord = 5;

    /** Builds the client without connecting; events go to the listener, which outlives it. */
    explicit IpcClient (IpcClientListener& listener);
    ~IpcClient() override;

    /** When set, the next connect run may start the desktop application even if automatic
        login is off; the run clears it after its first decision. */
    static std::atomic<bool> openClient;

    /** The port the client connects to; the link's port unless a test sets another. */
    static void setServerPort (int port) noexcept   { serverPort.store (port); }
    static int getServerPort() noexcept             { return serverPort.load(); }

    /** True from the moment the connection is made (and whenever a record arrives) until it
        is lost. */
    bool isOnline() const noexcept                  { return online.load(); }

    /** The desktop's number of running library tasks, as its last status record said. */
    int getRunningTasks() const noexcept            { return runningTasks.load(); }

    /** How many times the connect procedure has started. */
    int getRunCount() const noexcept                { return runCount.load(); }

    /** Starts "IpcClient Thread" (nothing when it is already running). */
    void startConnecting()                          { startThread(); }
    bool isConnecting() const                       { return isThreadRunning(); }

    /** Asks the desktop for the tags and the whole library ("a4pm"). */
    void askForPresets();

    /** Announces a file the plug-in has just written, with the first five plug-ins it needs,
        when connected. (Offline records are kept by the catalogue, which files them itself.) */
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

    IpcClientListener& listener;
    std::atomic<bool> online { false };
    std::atomic<int> runCount { 0 };
    std::atomic<int> runningTasks { 0 };

    static std::atomic<int> serverPort;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IpcClient)
};
