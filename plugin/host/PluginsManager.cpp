/*
 * Builds, hands out and ends the process's one manager object, and answers questions about
 * plug-ins, folders and the desktop link. The first getInstance() call builds it: the formats go
 * in first, then the link client, then the scan of the own bundles and the built-in list. Lookups
 * copy descriptions out of three lists; changes to the two scanned lists are saved once
 * setPropertiesFile() has attached a settings file. Events of the link come in from the client and
 * go out to listeners and windows by asynchronous calls. instanceLock guards the instance pointer
 * and the build mark, userLock the user record.
 */
#include "plugin/host/PluginsManager.h"
#include "common/db/DBConnector.h"
#include "plugin/ui/kit/KVUtilsManager.h"
#include "platform/KVUtf8.h"
#include "platform/KVNotificationCenter.h"

#include "platform/KVFolderWalk.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/presets/IpcClient.h"
#include "platform/KVSafeXml.h"

#include <cstdlib>
#include <limits>
#include <mutex>

PluginsManager* PluginsManager::instance = nullptr;
std::recursive_mutex PluginsManager::instanceLock;
// The _any kind is needed because std::condition_variable waits only on a std::mutex, and
// instanceLock is recursive.
std::condition_variable_any PluginsManager::instanceBuilt;
// Read and written under instanceLock only. The default id means that no build is running, which
// is what the waiters test for.
std::thread::id PluginsManager::constructingThread;

namespace
{
    const char* const pluginListKey = "pluginList";
    // Written with the external list but not read back by setPropertiesFile(): the own bundles are
    // scanned again in each construction.
    const char* const qbxPluginListKey = "qbxPluginList";
    const char* const sortMethodKey = "pluginSortMethod";
    const char* const forwardSortKey = "isForwardSort";
    const char* const autoParamsNumKey = "autoParamsNum";

    juce::File productFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Korvanthell");
    }

    /** Takes the manager (and the parts below) with the framework when it shuts down. In a plug-in that is when the
        host has released the last object of the library, before it unloads it: the manager's
        link threads must not run on in code that is about to go, and what it holds (the
        plug-in lists, the hosted formats' worlds) would otherwise be left behind unreachable
        each time a host loads and unloads the plug-in. */
    struct ManagerShutdown : private juce::DeletedAtShutdown
    {
        // Clears current() first, so a manager built after this shutdown gets a new object to end
        // it. The guard's block closes before the deletions, so lock() is not held while the
        // manager's threads end.
        ~ManagerShutdown() override
        {
            {
                const std::lock_guard<std::mutex> guard (lock());
                current() = nullptr;
            }

            PluginsManager::deleteInstance();

            // The plug-in's other shared parts that nothing else ends.
            KVUtilsManager::deleteInstance();
            DBConnector::deleteInstance();
        }

        // Keeps at most one object waiting for the shutdown. A manager that is deleted and built
        // again before then is covered by the object already there, because its destructor deletes
        // whichever instance exists at that time.
        static void arrange()
        {
            const std::lock_guard<std::mutex> guard (lock());
            if (current() == nullptr)
                current() = new ManagerShutdown();
        }

        static ManagerShutdown*& current()  { static ManagerShutdown* one = nullptr; return one; }
        static std::mutex& lock()           { static std::mutex m; return m; }
    };
}

//==============================================================================
PluginsManager* PluginsManager::getInstance()
{
    const auto self = std::this_thread::get_id();

    {
        std::unique_lock<std::recursive_mutex> sl (instanceLock);

        // The manager's own parts looking for it during its construction find none; any
        // other thread waits for the finished instance.
        if (constructingThread == self)
            return nullptr;

        // The wait gives up one level of the recursive lock, so a caller must not already hold
        // instanceLock, or the building thread could never publish. The predicate also covers
        // spurious wake-ups.
        instanceBuilt.wait (sl, [] { return constructingThread == std::thread::id(); });

        // Still null after a wait when the other thread's construction threw or the instance has
        // been deleted since. This thread then marks itself as the builder before it lets go of
        // the lock, so two threads never build at once.
        if (instance != nullptr)
            return instance;

        constructingThread = self;
    }

    // Built outside the lock, so the others wait on the condition rather than on the lock
    // and the construction may take the manager's other locks freely.
    PluginsManager* created = nullptr;

    try
    {
        created = new PluginsManager();
    }
    catch (...)
    {
        {
            // The mark must go even on failure: otherwise this thread would get null from each
            // later call and the other threads would wait for ever.
            const std::lock_guard<std::recursive_mutex> sl (instanceLock);
            constructingThread = {};
        }

        instanceBuilt.notify_all();
        throw;
    }

    {
        // Pointer and mark change under one lock, so a woken thread that finds no builder also
        // finds the finished instance and does not start a second build.
        const std::lock_guard<std::recursive_mutex> sl (instanceLock);
        instance = created;
        constructingThread = {};
    }

    instanceBuilt.notify_all();
    ManagerShutdown::arrange();
    return created;
}

// Does not wait for a running build: the pointer is set only after the constructor has returned,
// so callers get null until then.
PluginsManager* PluginsManager::getInstanceWithoutCreating()
{
    const std::lock_guard<std::recursive_mutex> sl (instanceLock);
    return instance;
}

// Once the pointer is swapped out, the static remove functions do nothing and
// getInstanceWithoutCreating() returns null, while the old object is still ending. Calling this
// with no instance is harmless, as deleting null does nothing.
void PluginsManager::deleteInstance()
{
    PluginsManager* old = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> sl (instanceLock);
        std::swap (old, instance);
    }

    // Deleted outside the lock: the link client's threads report to the manager while they
    // end, and must not wait for a lock that this thread holds.
    delete old;
}

PluginsManager::PluginsManager()
{
    KVNotificationCenter::setApplicationName ("Korvanthell plugins");

    // Order matters: the built-in format is asked first for every description.
    formatManager.addFormat (new KorvanthellPluginFormat (false));
    formatManager.addDefaultFormats();

    {
        const juce::ScopedLock sl (userLock);
        user.userFolder = productFolder().getFullPathName();
        user.libraryMediaFolder = productFolder().getChildFile ("Sound library").getFullPathName();
        user.instrumentsFolder = productFolder().getChildFile ("Sound library").getChildFile ("Korvanthell")
                                                .getChildFile ("Instruments").getFullPathName();
    }

    // The listener base is private, so the conversion has to be made here, inside the class;
    // std::make_unique could not make it.
    client = std::make_unique<IpcClient> (static_cast<IpcClientListener&> (*this));

    // Change messages are delivered later on the message thread, so the scan below does not save
    // anything from within the constructor. With no settings file attached by then, the callback
    // returns at once.
    externalList.addChangeListener (this);
    qbxList.addChangeListener (this);

    // Needs the formats added above, since it asks each of them whether it claims a bundle.
    scanForQBXPlugins();
    fillBuiltInList();
}

PluginsManager::~PluginsManager()
{
    externalList.removeChangeListener (this);
    qbxList.removeChangeListener (this);
    // Ended by hand while all members still exist: the client's threads may still report here as
    // they stop, and those reports use the listener lists and the user record.
    client.reset();
}

void PluginsManager::fillBuiltInList()
{
    // The instance is not published yet, so the format lists the built-in processors only.
    KorvanthellPluginFormat format (false);
    // The only place that fills builtInList. Its order stays fixed for the manager's life, so
    // positions in it can serve as menu results and plug-in indices.
    format.findAllTypesForFile (builtInList, {});
}

//==============================================================================
int PluginsManager::getNumPlugins() const
{
    return builtInList.size() + externalList.getNumTypes();
}

juce::String PluginsManager::getPluginNameAtIndex (int i) const
{
    if (juce::isPositiveAndBelow (i, builtInList.size()))
        return builtInList.getUnchecked (i)->name;

    // A copy, so the size test and the access see the same list even if a scan changes the
    // original. With 4 built-ins and 2 external plug-ins, i = 5 gives index 1, the second external
    // one; i = 6 gives 2 and i = -1 gives -5, both answered with an empty name.
    const auto external = externalList.getTypes();
    const int index = i - builtInList.size();
    return juce::isPositiveAndBelow (index, external.size()) ? external.getReference (index).name : juce::String();
}

std::unique_ptr<juce::PluginDescription> PluginsManager::descriptionForPluginForName (const juce::String& name) const
{
    // The comparison is exact, case included. When several plug-ins share a name the first one
    // found wins, so a built-in hides an external plug-in of the same name.
    for (auto* d : builtInList)
        if (d->name == name)
            return std::make_unique<juce::PluginDescription> (*d);

    for (const auto* list : { &externalList, &qbxList })
        for (const auto& d : list->getTypes())
            if (d.name == name)
                return std::make_unique<juce::PluginDescription> (d);

    return nullptr;
}

std::unique_ptr<juce::PluginDescription> PluginsManager::getTypeForIdentifierString (const juce::String& identifier) const
{
    if (identifier.isEmpty())
        return nullptr;

    for (auto* d : builtInList)
        if (d->matchesIdentifierString (identifier))
            return std::make_unique<juce::PluginDescription> (*d);

    // Built-ins that are not offered in the lists (the pitch shifter) are still made when a
    // saved chain names them.
    for (const auto& builtIn : KorvanthellPluginFormat::getBuiltIns())
        if (const auto d = builtIn.describe(); d.matchesIdentifierString (identifier))
            return std::make_unique<juce::PluginDescription> (d);

    // Own bundles come before the external list here, the reverse of the lookup by name, so the
    // two lookups can settle duplicates differently.
    for (const auto* list : { &qbxList, &externalList })
        if (auto found = list->getTypeForIdentifierString (identifier))
            return found;

    return nullptr;
}

std::unique_ptr<juce::PluginDescription> PluginsManager::getChosenType (int menuResult) const
{
    if (menuResult >= 1 && menuResult <= builtInList.size())
        return std::make_unique<juce::PluginDescription> (*builtInList.getUnchecked (menuResult - 1));

    // The framework numbers its items by their position in the list given to addToMenu(), so the
    // external list must not change between building the menu and this call. A dismissed menu
    // returns 0, which misses both ranges and gives null.
    const auto external = externalList.getTypes();
    const int index = juce::KnownPluginList::getIndexChosenByMenu (external, menuResult);

    if (juce::isPositiveAndBelow (index, external.size()))
        return std::make_unique<juce::PluginDescription> (external.getReference (index));

    return nullptr;
}

void PluginsManager::add3rdPartyPluginsToMenu (juce::PopupMenu& menu) const
{
    juce::KnownPluginList::addToMenu (menu, externalList.getTypes(),
                                      (juce::KnownPluginList::SortMethod) sortMethod);
}

void PluginsManager::addQBXPluginsToList (juce::OwnedArray<juce::PluginDescription>& out) const
{
    // An identifier need not be an absolute path, which the ordinary File constructor expects;
    // this factory takes the text as it is. The extension test is case-sensitive, and the copies
    // belong to the caller's array.
    for (const auto& d : qbxList.getTypes())
        if (juce::File::createFileWithoutCheckingPath (d.fileOrIdentifier).getFileExtension() == ".qbx")
            out.add (new juce::PluginDescription (d));
}

//==============================================================================
juce::StringArray PluginsManager::getQBXPluginNames()
{
    // A 64-bit build accepts "Compressor64.qbx" and passes over "Compressor32.qbx", which its
    // process could not load.
    const juce::String suffix = sizeof (void*) == 8 ? "64" : "32";
    return { "Compressor" + suffix + ".qbx", "Saturator" + suffix + ".qbx", "Flanger" + suffix + ".qbx" };
}

juce::FileSearchPath PluginsManager::getQBXPluginsFolder()
{
    juce::FileSearchPath path;
    path.add (getMiscFolder().getChildFile ("QBXPlugins"));
    path.add (juce::File ("/Korvanthell/.misc/QBXPlugins"));
    return path;
}

void PluginsManager::scanForQBXPlugins()
{
    const auto folders = getQBXPluginsFolder();
    const auto accepted = getQBXPluginNames();

    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        const auto folder = folders[i];

        if (! folder.isDirectory())
            continue;

        // Directories are included because a plug-in bundle may be a folder rather than a single
        // file.
        for (const auto& file : KVFolderWalk::childrenOf (folder, juce::File::findFilesAndDirectories, "*.qbx"))
        {
            if (! accepted.contains (file.getFileName()))
                continue;

            // The bundles are plug-ins of another format in our own folders: whichever standard
            // format claims the file scans it. A platform with no such format lists none.
            for (auto* format : formatManager.getFormats())
            {
                // The skip list is still empty during the scan made by the constructor, so it
                // takes effect only in later calls.
                if (format->getName() == KorvanthellPluginFormat::formatName
                    || ! format->fileMightContainThisPluginType (file.getFullPathName())
                    || isSkipped (format->getName(), file.getFullPathName()))
                    continue;

                juce::OwnedArray<juce::PluginDescription> found;
                // The true flag leaves out files that are already listed and unchanged, so
                // repeated scans add no duplicates. The found array is only required by the call;
                // qbxList keeps its own copies.
                qbxList.scanAndAddFile (file.getFullPathName(), true, found, *format);
            }
        }
    }
}

juce::File PluginsManager::getMiscFolder()
{
    return productFolder().getChildFile (".misc");
}

juce::File PluginsManager::getQuietforge()
{
    const auto installed = getMiscFolder().getChildFile ("Quietforge");

    if (installed.existsAsFile())
        return installed;

    // In a plug-in this is the plug-in's own shared object, so the program can ship in the
    // bundle beside it.
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Quietforge");

    if (beside.existsAsFile())
        return beside;

    return {};
}

juce::File PluginsManager::getDefaultMidiFilesFolder()
{
    for (const auto& misc : { getMiscFolder(), juce::File ("/Korvanthell/.misc") })
    {
        const auto folder = misc.getChildFile ("Preview Rendering").getChildFile ("Default Midi Files");

        if (folder.isDirectory())
            return folder;
    }

    return {};
}

bool PluginsManager::isSkipped (const juce::String& formatName, const juce::String& fileOrIdentifier) const
{
    // AudioUnit identifiers are not paths and may contain slashes, so they are compared whole.
    // Other formats compare the file name alone: "/usr/lib/vst3/Echo.vst3" is looked up as
    // "Echo.vst3", whatever its folder. Text without a slash stays whole.
    const auto name = formatName == "AudioUnit" ? fileOrIdentifier
                                                : fileOrIdentifier.fromLastOccurrenceOf ("/", false, false);
    return skipList.contains (name);
}

juce::File PluginsManager::getHostSettingsFile()
{
    juce::File configHome;

    if (const auto xdg = KVUtf8::name (std::getenv ("XDG_CONFIG_HOME")); xdg.has_value() && juce::File::isAbsolutePath (*xdg))
        configHome = juce::File (*xdg);
    else
        configHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return configHome.getChildFile ("Korvanthell").getChildFile ("Korvanthell.pluginhost");
}

//==============================================================================
void PluginsManager::setPropertiesFile (juce::PropertiesFile* file)
{
    // The pointer is kept and used by later saves, so the file's owner must detach it with null
    // before deleting it. Detaching stops the saving but leaves the loaded lists and settings as
    // they are.
    propertiesFile = file;

    if (file == nullptr)
        return;

    juce::String error;

    // A missing or unreadable entry leaves the external list untouched. A successful load changes
    // the list and so triggers a later save of the same content.
    if (auto xml = KVSafeXml::parse (file->getValue (pluginListKey), error))
        externalList.recreateFromXml (*xml);

    // A missing sort entry resets the order to 3, whereas a missing slot count further down keeps
    // the current value.
    sortMethod = file->getIntValue (sortMethodKey, 3);
    forwardSort = file->getBoolValue (forwardSortKey, false);
    deadMansPedalFile = file->getFile().getSiblingFile ("RecentlyCrashedPluginsList");
    autoParamsNum = file->getIntValue (autoParamsNumKey, autoParamsNum);
}

void PluginsManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (propertiesFile == nullptr)
        return;

    // Both lists are written whichever of them changed, as the sender is not looked at. The sort
    // order and the slot count are not saved here.
    if (auto xml = externalList.createXml())
        propertiesFile->setValue (pluginListKey, xml.get());

    if (auto xml = qbxList.createXml())
        propertiesFile->setValue (qbxPluginListKey, xml.get());

    propertiesFile->saveIfNeeded();
}

//==============================================================================
PluginsManager::UserInfo PluginsManager::getUserInfo() const
{
    const juce::ScopedLock sl (userLock);
    return user;
}

void PluginsManager::setUserInfo (const UserInfo& info)
{
    const juce::ScopedLock sl (userLock);
    // Replaces the entire record, including the start folders set by the constructor, so the
    // caller must supply each folder that is to remain.
    user = info;
}

// Each getter copies under the lock, so the result stays valid when the socket thread replaces the
// record. Two separate calls may see different records; getUserInfo() gives values that belong
// together.
int PluginsManager::getUserId() const                    { const juce::ScopedLock sl (userLock); return user.id; }
juce::String PluginsManager::getUserNick() const         { const juce::ScopedLock sl (userLock); return user.nick; }
juce::String PluginsManager::getUserFolder() const       { const juce::ScopedLock sl (userLock); return user.userFolder; }
juce::String PluginsManager::getLibraryMediaPath() const { const juce::ScopedLock sl (userLock); return user.libraryMediaFolder; }
juce::String PluginsManager::getInstrumentsFolder() const { const juce::ScopedLock sl (userLock); return user.instrumentsFolder; }
juce::String PluginsManager::getKitsFolder() const       { const juce::ScopedLock sl (userLock); return user.kitsFolder; }
juce::String PluginsManager::getPluginPresetsFolder() const { const juce::ScopedLock sl (userLock); return user.pluginPresetsFolder; }
juce::String PluginsManager::getChannelPresetsFolder() const { const juce::ScopedLock sl (userLock); return user.channelPresetsFolder; }

//==============================================================================
bool PluginsManager::isClientOnline() const
{
    return client != nullptr && client->isOnline();
}

IpcClient* PluginsManager::getOnlineClient()
{
    // Never builds a manager just to ask. The client belongs to the manager, and the link may drop
    // right after the test, so the result should be used at once and not kept.
    auto* manager = getInstanceWithoutCreating();
    return manager != nullptr && manager->isClientOnline() ? manager->getInterProcessConnection() : nullptr;
}

void PluginsManager::connectClientAsync (bool launchDesktopApp)
{
    if (client == nullptr)
        return;

    if (! client->isOnline() || launchDesktopApp)
    {
        // Stored before the start, so that the connect attempt finds the new value. An online link
        // with false does nothing; an online link with true still goes through here to start the
        // application.
        IpcClient::openClient.store (launchDesktopApp);
        client->startConnecting();
    }
}

void PluginsManager::addListener (Listener* listener)
{
    listeners.add (listener);
}

void PluginsManager::removeListener (Listener* listener)
{
    // Held during the removal, because deleteInstance() needs the same lock to take the pointer:
    // the instance cannot be deleted halfway through.
    const std::lock_guard<std::recursive_mutex> sl (instanceLock);

    if (instance != nullptr)
        instance->listeners.remove (listener);
}

void PluginsManager::addPluginUIWindowContent (UIWindow* content)
{
    addUIWindow (content);
}

void PluginsManager::removePluginUIWindowContent (UIWindow* content)
{
    removeUIWindow (content);
}

bool PluginsManager::hasPluginUIWindowContent (UIWindow* content) const
{
    return windows.contains (content);
}

void PluginsManager::callDownloadFinishedListeners (int id)
{
    listeners.callAsync (&Listener::downloadFinished, id);
}

void PluginsManager::callProgressChangedListeners (int id, double fraction)
{
    listeners.callAsync (&Listener::progressChanged, id, fraction);
}

void PluginsManager::callConnectionLostListeners()
{
    listeners.callAsync (&Listener::connectionLost);
}

void PluginsManager::addUIWindow (UIWindow* window)
{
    windows.add (window);
}

void PluginsManager::removeUIWindow (UIWindow* window)
{
    // Keeps the instance alive until the window is out of the list, in the same way as
    // removeListener().
    const std::lock_guard<std::recursive_mutex> sl (instanceLock);

    if (instance != nullptr)
        instance->windows.remove (window);
}

void PluginsManager::freezeAllUIWindows (const juce::String& text, double progress)
{
    windows.callAsync (&UIWindow::freezeWindow, text, progress);
}

void PluginsManager::removeFreezeFromAllUIWindows()
{
    windows.callAsync (&UIWindow::unfreezeWindow);
}

juce::Point<float> PluginsManager::getCenterOfUIWindow()
{
    // Infinity marks the absence of a window because 0, 0 is a real place on the screen. Callers
    // must test for it before using the point as a position.
    const auto none = juce::Point<float> (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());

    // Off the message thread the windows are looked at under the message manager's lock; a
    // thread that is told to exit meanwhile gives up rather than wait.
    const juce::MessageManagerLock mml (juce::Thread::getCurrentThread());
    if (! mml.lockWasGained())
        return none;

    // Visited from the last registered to the first: the first showing window is noted last.
    juce::Point<float> centre = none;
    // Each showing window overwrites the point. With A, B and C registered in that order and B
    // hidden, C writes first and A last, so A's centre is returned.
    windows.call (&UIWindow::noteCentreIfShowing, centre);
    return centre;
}

void PluginsManager::callConnectionMadeListeners()
{
    listeners.callAsync (&Listener::connectionMade);
}
