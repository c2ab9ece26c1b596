#pragma once

// The plug-in code's one process-wide service: the plug-in formats (the built-in one first),
// the lists of known plug-ins with their sort order in the host settings file, the user's
// folders as the desktop link reports them, and the link client with its listeners.

#include "common/events/AsyncListenerList.h"
#include "plugin/presets/IpcClientListener.h"
#include "plugin/presets/UserInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class IpcClient;
class PluginUIWindowContent;

class PluginsManager : private juce::ChangeListener,
                       private IpcClientListener
{
public:
    /** Events of the desktop link. Calls always arrive on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadFinished (int /*id*/) {}
        virtual void progressChanged (int /*id*/, double /*fraction*/) {}
        virtual void connectionLost() {}
        virtual void connectionMade() {}
    };

    /** A plug-in window that the link and the automatic download can freeze: an overlay with
        a text and a progress bar (negative: indeterminate) over the window's content. Calls
        arrive on the message thread. */
    class UIWindow
    {
    public:
        virtual ~UIWindow() = default;
        virtual void freezeWindow (const juce::String& text, double progress) = 0;
        virtual void unfreezeWindow() = 0;
        /** The window's component, for its place on the screen. */
        virtual juce::Component* getWindowComponent() = 0;

        /** Notes this window's screen centre when it is showing (message thread). */
        void noteCentreIfShowing (juce::Point<float>& centre)
        {
            if (auto* component = getWindowComponent(); component != nullptr && component->isShowing())
                centre = component->getScreenBounds().getCentre().toFloat();
        }
    };

    /** The logged-in user and the folders derived from the user record of the desktop link. */
    using UserInfo = ::UserInfo;

    static constexpr int invalidUserId = UserInfo::invalidUserId;

    //==============================================================================
    /** The instance, created on first use. A caller on another thread that comes while the
        instance is being built waits for it and gets the same instance; a call made from the
        construction itself (the manager's own parts looking for it) returns null. */
    static PluginsManager* getInstance();

    /** The instance if it exists; never creates one. */
    static PluginsManager* getInstanceWithoutCreating();

    /** Deletes the instance; a later getInstance() builds a new one. */
    static void deleteInstance();

    ~PluginsManager() override;

    //==============================================================================
    juce::AudioPluginFormatManager& getFormatManager() noexcept     { return formatManager; }

    /** Built-in plus external plug-ins (own bundles are not counted). */
    int getNumPlugins() const;

    /** The name of plug-in i over the built-in list followed by the external list. */
    juce::String getPluginNameAtIndex (int i) const;

    // The lookups return copies: the framework's known-plug-in lists hand out no pointers
    // into themselves, and a copy stays valid while a scan changes a list.

    /** The first description with exactly this name: built-ins, external list, own bundles. */
    std::unique_ptr<juce::PluginDescription> descriptionForPluginForName (const juce::String& name) const;

    /** The description with this identifier string: built-ins, own bundles, external list. */
    std::unique_ptr<juce::PluginDescription> getTypeForIdentifierString (const juce::String& identifier) const;

    /** A popup-menu result: 1..N picks built-in N-1, other values go through the external
        list's menu numbering. Null when the result selects nothing. */
    std::unique_ptr<juce::PluginDescription> getChosenType (int menuResult) const;

    /** Adds the external plug-ins with the framework's menu layout for the sort method. */
    void add3rdPartyPluginsToMenu (juce::PopupMenu& menu) const;

    /** Appends a copy of every own-bundle description whose file has the extension ".qbx". */
    void addQBXPluginsToList (juce::OwnedArray<juce::PluginDescription>& out) const;

    /** Adds the own effect bundles found in the bundle folders to the own-bundle list. */
    void scanForQBXPlugins();

    /** The misc folder's "QBXPlugins", then "/Korvanthell/.misc/QBXPlugins". */
    static juce::FileSearchPath getQBXPluginsFolder();

    /** The bundle names the scan accepts (the suffix is the build's word size). */
    static juce::StringArray getQBXPluginNames();

    /** ~/Korvanthell/.misc (the folder need not exist). */
    static juce::File getMiscFolder();

    /** The preview render program: "Quietforge" in the misc folder, else beside the plug-in's
        own binary, else a file that does not exist. Never a path outside those two places. */
    static juce::File getQuietforge();

    /** The preview MIDI files: "Preview Rendering/Default Midi Files" in the misc folder, else
        under "/Korvanthell/.misc/", else a file that does not exist. */
    static juce::File getDefaultMidiFilesFolder();

    /** Plug-in file names (identifiers for AudioUnit) that scans never load; empty until the
        effects-chain host fills it. Message thread. */
    juce::StringArray& getSkipList() noexcept                       { return skipList; }

    /** Whether the skip list names the plug-in of that format and file or identifier. */
    bool isSkipped (const juce::String& formatName, const juce::String& fileOrIdentifier) const;

    /** $XDG_CONFIG_HOME/Korvanthell/Korvanthell.pluginhost (~/.config when the variable is
        unset or not absolute). The host processor opens it and attaches it here. */
    static juce::File getHostSettingsFile();

    juce::KnownPluginList& getExternalPluginList() noexcept        { return externalList; }
    juce::KnownPluginList& getQBXPluginList() noexcept             { return qbxList; }
    const juce::OwnedArray<juce::PluginDescription>& getBuiltInPlugins() const noexcept { return builtInList; }

    //==============================================================================
    /** Attaches the host settings file (not owned; null detaches) and reads the external list,
        the sort order and the automation slot count from it. */
    void setPropertiesFile (juce::PropertiesFile* file);
    juce::PropertiesFile* getPropertiesFile() const noexcept        { return propertiesFile; }

    /** "RecentlyCrashedPluginsList" beside the settings file; empty until one is attached. */
    juce::File getDeadMansPedalFile() const                         { return deadMansPedalFile; }

    int getSortMethod() const noexcept                              { return sortMethod; }
    void setSortMethod (int method) noexcept                        { sortMethod = method; }
    bool isForwardSort() const noexcept                             { return forwardSort; }
    void setForwardSort (bool forward) noexcept                     { forwardSort = forward; }
    int getAutoParamsNum() const noexcept                           { return autoParamsNum; }
    void setAutoParamsNum (int num) noexcept                        { autoParamsNum = num; }

    //==============================================================================
    // The user and the folders. Written by the link client's socket thread, read anywhere.

    UserInfo getUserInfo() const;
    void setUserInfo (const UserInfo& info);

    int getUserId() const;
    bool isUserIdValid() const                                      { return getUserId() != invalidUserId; }
    juce::String getUserNick() const;
    juce::String getUserFolder() const;
    juce::String getLibraryMediaPath() const;
    juce::String getInstrumentsFolder() const;
    juce::String getKitsFolder() const;
    juce::String getPluginPresetsFolder() const;
    juce::String getChannelPresetsFolder() const;

    //==============================================================================
    // The desktop link.

    IpcClient* getInterProcessConnection() const noexcept          { return client.get(); }
    bool isClientOnline() const;

    /** The link client of the process's manager while it is connected, else null: the
        library actions (favourite, share, rating, saving to the library) act only then. */
    static IpcClient* getOnlineClient();

    /** Starts the link client's connect thread when it is offline or when asked to start the
        desktop application. */
    void connectClientAsync (bool launchDesktopApp);

    void addListener (Listener* listener);

    //==============================================================================
    // The open plug-in windows (their contents), frozen and unfrozen together.

    // A content is one of the plug-in windows below (UIWindow).

    /** Registers an open window's content, once. */
    void addPluginUIWindowContent (UIWindow* content);

    /** Takes the content out of the list; nothing when no instance exists, so contents may
        close after the manager. */
    static void removePluginUIWindowContent (UIWindow* content);

    bool hasPluginUIWindowContent (UIWindow* content) const;

    /** Does nothing when no instance exists, so listeners may leave after the manager. */
    static void removeListener (Listener* listener);

    // Any thread: the calls reach the listeners on the message thread.
    void callDownloadFinishedListeners (int id);
    void callProgressChangedListeners (int id, double fraction);
    void callConnectionLostListeners();
    void callConnectionMadeListeners();

    //==============================================================================
    // The plug-in windows.

    void addUIWindow (UIWindow* window);
    /** Does nothing when no instance exists. */
    static void removeUIWindow (UIWindow* window);

    /** Any thread: every plug-in window shows the freeze overlay (posted to the message thread). */
    void freezeAllUIWindows (const juce::String& text, double progress);
    void removeFreezeFromAllUIWindows();

    /** The screen centre of the first plug-in window that is showing; both coordinates
        infinite when none shows. Any thread (a thread that is told to exit gets infinity). */
    juce::Point<float> getCenterOfUIWindow();

private:
    PluginsManager();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void fillBuiltInList();

    // IpcClientListener: the link's events go on to this manager's listeners.
    void linkConnectionMade() override                              { callConnectionMadeListeners(); }
    void linkConnectionLost() override                              { callConnectionLostListeners(); }
    void linkProgressChanged (int id, double fraction) override     { callProgressChangedListeners (id, fraction); }
    void linkDownloadFinished (int id) override                     { callDownloadFinishedListeners (id); }
    void linkUserChanged (const UserInfo& info) override            { setUserInfo (info); }
    void linkFreezeWindows (const juce::String& text) override      { freezeAllUIWindows (text, -1.0); }
    void linkUnfreezeWindows() override                             { removeFreezeFromAllUIWindows(); }
    juce::Point<float> linkCentreOfWindows() override               { return getCenterOfUIWindow(); }

    juce::CriticalSection userLock;
    UserInfo user;

    AsyncListenerList<Listener> listeners;
    AsyncListenerList<UIWindow> windows;
    std::unique_ptr<IpcClient> client;

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList externalList, qbxList;
    juce::OwnedArray<juce::PluginDescription> builtInList;

    int sortMethod = 3;
    bool forwardSort = false;
    int autoParamsNum = 1000;
    juce::PropertiesFile* propertiesFile = nullptr;
    juce::File deadMansPedalFile;
    juce::StringArray skipList;

    static PluginsManager* instance;
    static std::recursive_mutex instanceLock;
    static std::condition_variable_any instanceBuilt;
    static std::thread::id constructingThread;   // none while nobody builds the instance

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginsManager)
};
