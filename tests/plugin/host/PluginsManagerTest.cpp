/*
 * Drives the shared plug-in manager and the client of the desktop link through their public calls,
 * with settings and user folders kept in temporary directories. The manager tests cover start
 * values, numbering and lookup of plug-ins, the settings file, own effect bundles and listener
 * delivery. The link tests first check the binary records on their own, then run a real loopback
 * connection against a small server that plays the desktop. Much of the work under test finishes
 * later on the message thread or a socket thread, so such tests pump messages until a condition
 * holds instead of checking at once. The manager and the link's port are process-wide state, so a
 * test that changes the port puts it back.
 */
#include "HostTestSupport.h"

#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/presets/IpcClient.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstring>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginsManagerTestFile
{

using namespace kvtest;

namespace
{
    // Records each callback for the tests to count. The thread flag is and-ed on every call, so
    // one call from a wrong thread leaves it false for good, whatever follows. The counters have
    // no lock: they rely on the calls coming on the message thread, where the tests read them.
    struct RecordingListener : public PluginsManager::Listener
    {
        void downloadFinished (int id) override           { onMessageThread &= isMessageThread(); finished.add (id); }
        void progressChanged (int id, double f) override  { onMessageThread &= isMessageThread(); progress.add ({ id, f }); }
        void connectionLost() override                    { onMessageThread &= isMessageThread(); ++lost; }
        void connectionMade() override                    { onMessageThread &= isMessageThread(); ++made; }

        // Tests for existence as well, so the check does not create a message manager as a side
        // effect.
        static bool isMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }

        juce::Array<int> finished;
        juce::Array<std::pair<int, double>> progress;
        int lost = 0, made = 0;
        bool onMessageThread = true;
    };
}

// Covers the state between the manager's creation and the first user record, when callers can
// already ask for folders.
TEST (PluginsManager, BeforeAnyUserRecordTheFoldersHaveTheirStartValues)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;
    const auto home = sandbox.folder.get().getFullPathName();

    EXPECT_FALSE (manager->isUserIdValid());
    // The id held before any user record arrives; isUserIdValid must reject it.
    EXPECT_EQ (manager->getUserId(), -33);
    EXPECT_EQ (manager->getUserFolder(), home + "/Korvanthell");
    EXPECT_EQ (manager->getLibraryMediaPath(), home + "/Korvanthell/Sound library");
    EXPECT_EQ (manager->getInstrumentsFolder(), home + "/Korvanthell/Sound library/Korvanthell/Instruments");
    // The instruments folder already has a value at this stage, but these three stay empty until a
    // user is known, so callers must expect an empty path here.
    EXPECT_TRUE (manager->getPluginPresetsFolder().isEmpty());
    EXPECT_TRUE (manager->getChannelPresetsFolder().isEmpty());
    EXPECT_TRUE (manager->getKitsFolder().isEmpty());
    EXPECT_EQ (PluginsManager::getMiscFolder().getFullPathName(), home + "/Korvanthell/.misc");
    EXPECT_FALSE (manager->isClientOnline());
    // The connection object exists while offline, so having one says nothing about being
    // connected.
    EXPECT_NE (manager->getInterProcessConnection(), nullptr);
}

TEST (PluginsManager, TheBuiltInFormatComesFirstAndListsTheBuiltInsByName)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;

    const auto formats = manager->getFormatManager().getFormats();
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_GE (formats.size(), 3);
    EXPECT_EQ (formats[0]->getName(), "BuiltIn");
    juce::StringArray names;
    for (auto* f : formats)
        names.add (f->getName());
    EXPECT_TRUE (names.contains ("VST3"));
    EXPECT_TRUE (names.contains ("LV2"));

    const auto& builtIns = manager->getBuiltInPlugins();
    juce::StringArray listed;
    for (auto* d : builtIns)
        listed.add (d->name);
    // The order is alphabetical, and the positions matter: the index lookups and menu numbers in
    // these tests count along this list.
    EXPECT_EQ (listed.joinIntoString (","), "Analogue Filter,Delay,Lumri Virorov,Parametric EQ,Reverb");

    EXPECT_EQ (manager->getNumPlugins(), builtIns.size() + manager->getExternalPluginList().getNumTypes());
    EXPECT_EQ (manager->getPluginNameAtIndex (1), "Delay");

    // Besides returning a description, this helper puts the plug-in in the manager's external
    // list, which is why the count grows by one.
    testPlugin ("Outside");
    EXPECT_EQ (manager->getNumPlugins(), builtIns.size() + 1);
    // Indices run through the built-ins first and the external list after them. With five
    // built-ins, index 5 is the first external plug-in and index 6 is past the end, which gives an
    // empty string rather than an error.
    EXPECT_EQ (manager->getPluginNameAtIndex (builtIns.size()), "Outside");
    EXPECT_EQ (manager->getPluginNameAtIndex (builtIns.size() + 1), juce::String());
}

TEST (PluginsManager, LookupsByNameIdentifierAndMenuResult)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;
    const auto outside = testPlugin ("Outside");

    const auto delay = manager->descriptionForPluginForName ("Delay");
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->fileOrIdentifier, "IntDl");
    EXPECT_EQ (manager->descriptionForPluginForName ("Outside")->fileOrIdentifier, outside.fileOrIdentifier);
    // Names are matched with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ (manager->descriptionForPluginForName ("delay"), nullptr);

    const auto byId = manager->getTypeForIdentifierString (delay->createIdentifierString());
    ASSERT_NE (byId, nullptr);
    EXPECT_EQ (byId->name, "Delay");
    EXPECT_EQ (manager->getTypeForIdentifierString (outside.createIdentifierString())->name, "Outside");
    // Format and name are right here but the two trailing parts are not: the whole identifier has
    // to match, not just its readable start.
    EXPECT_EQ (manager->getTypeForIdentifierString ("BuiltIn-Delay-0-0"), nullptr);
    EXPECT_EQ (manager->getTypeForIdentifierString ({}), nullptr);

    // A popup menu returns 0 when it is dismissed, so 0 means no choice. Built-ins are numbered
    // from 1: result 2 is index 1, "Delay". A number that belongs to no entry gives null as well.
    EXPECT_EQ (manager->getChosenType (0), nullptr);
    EXPECT_EQ (manager->getChosenType (2)->name, "Delay");
    EXPECT_EQ (manager->getChosenType (123456), nullptr);

    // The external list's menu numbering leads back to its entry.
    juce::PopupMenu menu;
    manager->add3rdPartyPluginsToMenu (menu);
    int itemId = 0;
    // The iterator is told to enter submenus, since the entry may sit in one. An id still at 0
    // afterwards means the entry was not found.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "Outside")
            itemId = it.getItem().itemID;
    ASSERT_NE (itemId, 0);
    EXPECT_EQ (manager->getChosenType (itemId)->name, "Outside");
}

TEST (PluginsManager, SettingsFileLivesUnderXdgConfigHome)
{
    kvtest::TempFolder folder;
    // Redirected for the whole test, so the fallback cases below resolve inside the temporary
    // folder and not in the real home.
    kvtest::ScopedEnv home ("HOME", folder.get().getFullPathName().toRawUTF8());

    {
        kvtest::ScopedEnv config ("XDG_CONFIG_HOME", (folder / "cfg").getFullPathName().toRawUTF8());
        EXPECT_EQ (PluginsManager::getHostSettingsFile(), folder / "cfg/Korvanthell/Korvanthell.pluginhost");
    }

    // Only an absolute path is taken from the variable; a null value, a relative path and an empty
    // string all fall back to ".config" under the home folder. The cast gives the list one element
    // type, as a bare nullptr would not deduce together with the strings.
    for (const char* value : { (const char*) nullptr, "relative/path", "" })
    {
        kvtest::ScopedEnv config ("XDG_CONFIG_HOME", value);
        EXPECT_EQ (PluginsManager::getHostSettingsFile(), folder / ".config/Korvanthell/Korvanthell.pluginhost");
    }
}

TEST (PluginsManager, TheSettingsFileKeepsTheListsAndTheSortOrder)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;
    const auto settingsFile = PluginsManager::getHostSettingsFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

    // Shared by every object that opens the file, so that writer and readers agree on its format.
    juce::PropertiesFile::Options options;
    {
        // A file written by an earlier run.
        juce::PropertiesFile earlier (settingsFile, options);
        juce::KnownPluginList list;
        // The helper also adds this plug-in to the live manager. The clear() further down takes it
        // out again, so finding it later proves that it was read from the file.
        list.addType (testPlugin ("Remembered"));
        earlier.setValue ("pluginList", list.createXml().get());
        earlier.setValue ("pluginSortMethod", 4);
        earlier.setValue ("isForwardSort", true);
        earlier.setValue ("autoParamsNum", 64);
        // Saved explicitly before the next object is built on the same path, because a
        // PropertiesFile reads its file when it is constructed.
        ASSERT_TRUE (earlier.save());
    }
    manager->getExternalPluginList().clear();

    juce::PropertiesFile settings (settingsFile, options);
    // The manager is given the address of a local object and does not own it. The sandbox outlives
    // that object, so the manager has to be detached before the test ends.
    manager->setPropertiesFile (&settings);

    EXPECT_EQ (manager->getSortMethod(), 4);
    EXPECT_TRUE (manager->isForwardSort());
    EXPECT_EQ (manager->getAutoParamsNum(), 64);
    // The crash list has no setting of its own: its place follows from the folder of the settings
    // file.
    EXPECT_EQ (manager->getDeadMansPedalFile(), settingsFile.getSiblingFile ("RecentlyCrashedPluginsList"));
    ASSERT_EQ (manager->getExternalPluginList().getNumTypes(), 1);
    EXPECT_EQ (manager->getExternalPluginList().getTypes()[0].name, "Remembered");

    // A list change is written to the file.
    testPlugin ("Scanned later");
    // The list announces changes asynchronously, so the write happens only once messages are
    // pumped. Each try opens the file afresh, since an object already loaded would go on showing
    // its old values.
    ASSERT_TRUE (pumpUntil ([&]
    {
        juce::PropertiesFile reread (settingsFile, options);
        const auto xml = reread.getXmlValue ("pluginList");
        return xml != nullptr && xml->toString().contains ("Scanned later");
    }));
    // Saving the external list brings the own-bundle list along under its own key, even though
    // nothing was added to that one.
    EXPECT_TRUE (settings.containsKey ("qbxPluginList"));

    // Detached, changes stay in memory.
    manager->setPropertiesFile (nullptr);
    testPlugin ("Not written");
    // Gives a pending change message time to be handled; without the wait, the check below would
    // pass before any write could have happened.
    pumpFor (50);
    juce::PropertiesFile reread (settingsFile, options);
    EXPECT_FALSE (reread.getValue ("pluginList").contains ("Not written"));

    // Defaults from a file that has none of the keys.
    const auto other = sandbox.folder / "other.settings";
    juce::PropertiesFile blank (other, options);
    // Set just before a file without the key is attached, to tell "keeps the current value" from
    // "returns to a default".
    manager->setAutoParamsNum (12);
    manager->setPropertiesFile (&blank);
    // The sort order does not carry over from the previous file: method 4 forwards becomes 3
    // backwards. The parameter count differs, keeping the 12 set above.
    EXPECT_EQ (manager->getSortMethod(), 3);
    EXPECT_FALSE (manager->isForwardSort());
    EXPECT_EQ (manager->getAutoParamsNum(), 12);
    // Detaches before the local settings objects are destroyed, so the manager is not left with a
    // pointer to one of them.
    manager->setPropertiesFile (nullptr);
}

TEST (PluginsManager, OwnEffectBundlesAreLookedForByTheirExactNames)
{
    const auto names = PluginsManager::getQBXPluginNames();
    EXPECT_EQ (names.joinIntoString (","), "Compressor64.qbx,Saturator64.qbx,Flanger64.qbx");

    HostSandbox sandbox;
    const auto folders = PluginsManager::getQBXPluginsFolder();
    // The order is fixed: the folder under the user's home comes first, then the one at the root
    // of the file system.
    ASSERT_EQ (folders.getNumPaths(), 2);
    EXPECT_EQ (folders[0], PluginsManager::getMiscFolder().getChildFile ("QBXPlugins"));
    EXPECT_EQ (folders[1], juce::File ("/Korvanthell/.misc/QBXPlugins"));

    // No format on this platform loads the bundles: the scan finds folders and lists nothing.
    for (const auto* name : { "Compressor64.qbx", "compressor64.qbx", "Compressor32.qbx", "Flanger64.qbx" })
        ASSERT_TRUE (folders[0].getChildFile (name).createDirectory());
    sandbox.manager->scanForQBXPlugins();
    EXPECT_EQ (sandbox.manager->getQBXPluginList().getNumTypes(), 0);

    // What the own-bundle list holds is offered by the built-in format when its file is a ".qbx".
    auto bundle = testPlugin ("Compressor");
    bundle.fileOrIdentifier = folders[0].getChildFile ("Compressor64.qbx").getFullPathName();
    bundle.pluginFormatName = "BuiltIn";
    // Keeps the helper's own file identifier, which makes it the entry the built-in format has to
    // leave out.
    auto other = testPlugin ("Other");
    sandbox.manager->getQBXPluginList().addType (bundle);
    sandbox.manager->getQBXPluginList().addType (other);

    juce::OwnedArray<juce::PluginDescription> listed;
    // An empty identifier asks for everything the format offers, not for one plug-in.
    KorvanthellPluginFormat (true).findAllTypesForFile (listed, {});
    juce::StringArray listedNames;
    for (auto* d : listed)
        listedNames.add (d->name);
    // "Compressor" is sorted in among the built-ins instead of being appended, and "Other" is
    // filtered out. "Lumri Virorov", which the manager lists, is not part of what this format
    // object gives.
    EXPECT_EQ (listedNames.joinIntoString (","), "Analogue Filter,Compressor,Delay,Parametric EQ,Reverb");
}

TEST (PluginsManager, ListenerCallsArriveOnTheMessageThreadAndSkipRemovedListeners)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;
    RecordingListener kept, removed;
    manager->addListener (&kept);
    // Adding the same listener twice must not double its calls, and a null listener must be
    // ignored. The counts of exactly one below depend on both.
    manager->addListener (&kept);
    manager->addListener (nullptr);
    manager->addListener (&removed);

    // Stands in for the socket thread that reports link events. It is joined before any message is
    // pumped, so all four events are still waiting when the second listener is removed. That
    // listener must therefore be looked up at delivery, not when the event is posted.
    std::thread socket ([manager]
    {
        manager->callConnectionMadeListeners();
        manager->callProgressChangedListeners (7, 0.25);
        manager->callDownloadFinishedListeners (7);
        manager->callConnectionLostListeners();
    });
    socket.join();
    PluginsManager::removeListener (&removed);

    // The loss was sent last, so once it has arrived the three earlier events should be in too and
    // can be checked without further waiting.
    ASSERT_TRUE (pumpUntil ([&] { return kept.lost == 1; }));
    EXPECT_EQ (kept.made, 1);
    ASSERT_EQ (kept.progress.size(), 1);
    EXPECT_EQ (kept.progress[0].first, 7);
    EXPECT_EQ (kept.progress[0].second, 0.25);
    EXPECT_EQ (kept.finished, juce::Array<int> { 7 });
    EXPECT_TRUE (kept.onMessageThread);
    EXPECT_EQ (removed.made + removed.lost + removed.finished.size(), 0);
    PluginsManager::removeListener (&kept);
}

TEST (PluginsManager, RemovingAListenerAfterTheManagerIsGoneCreatesNothing)
{
    // Declared outside the block so that it outlives the sandbox, as a listener may when the
    // program shuts down.
    RecordingListener listener;
    {
        HostSandbox sandbox;
        sandbox.manager->addListener (&listener);
    }
    ASSERT_EQ (PluginsManager::getInstanceWithoutCreating(), nullptr);
    // The call is static and must work without an instance. Going through getInstance() here would
    // build a new manager during shutdown just to remove nothing from it.
    PluginsManager::removeListener (&listener);
    EXPECT_EQ (PluginsManager::getInstanceWithoutCreating(), nullptr);
}

//==============================================================================
namespace
{
    // Builds the record a desktop sends for a user: a little-endian id at 0, the name at 4, the
    // password at 260 and the main-user flag at 516. Both text fields are 256 bytes including the
    // terminator, so longer text is cut. The block starts zeroed, which leaves unused bytes at 0.
    juce::MemoryBlock userRecord (int id, const juce::String& nick, const juce::String& password, bool mainUser)
    {
        juce::MemoryBlock record (IpcClient::userRecordSize, true);
        auto* bytes = static_cast<char*> (record.getData());
        const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) id);
        std::memcpy (bytes, &le, 4);
        nick.copyToUTF8 (bytes + 4, 256);
        password.copyToUTF8 (bytes + 260, 256);
        bytes[516] = mainUser ? 1 : 0;
        return record;
    }

    // Builds a message of an exact size with little-endian integers at its start and zeros behind
    // them. The size is given separately because the receiver tells kinds of message apart by it.
    // The values must fit: four bytes each.
    juce::MemoryBlock intRecord (size_t size, std::initializer_list<int> values)
    {
        juce::MemoryBlock record (size, true);
        size_t offset = 0;
        for (int v : values)
        {
            const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) v);
            record.copyFrom (&le, (int) offset, 4);
            offset += 4;
        }
        return record;
    }
}

TEST (IpcClient, TheUserRecordGivesTheUserAndTheFolders)
{
    kvtest::TempFolder home;
    kvtest::ScopedEnv env ("HOME", home.get().getFullPathName().toRawUTF8());
    const auto base = home.get().getFullPathName() + "/Korvanthell";

    const auto main = IpcClient::readUserRecord (userRecord (12, "maria", "pw", true));
    ASSERT_TRUE (main.has_value());
    EXPECT_EQ (main->id, 12);
    EXPECT_EQ (main->nick, "maria");
    EXPECT_EQ (main->password, "pw");
    EXPECT_TRUE (main->mainUser);
    // The main user works directly in the base folder and the name is not part of any path. Other
    // users get a subfolder named after them, as "ana" does below.
    EXPECT_EQ (main->userFolder, base);
    EXPECT_EQ (main->libraryMediaFolder, base + "/Sound library/Korvanthell");
    EXPECT_EQ (main->pluginPresetsFolder, base + "/Sound library/Korvanthell/Plugin Presets");
    EXPECT_EQ (main->channelPresetsFolder, base + "/Sound library/Korvanthell/Channel Presets");
    EXPECT_EQ (main->kitsFolder, base + "/Sound library/Korvanthell/Kits");
    EXPECT_EQ (main->instrumentsFolder, base + "/Sound library/Korvanthell/Instruments");

    const auto guest = IpcClient::readUserRecord (userRecord (13, "ana", "x", false));
    ASSERT_TRUE (guest.has_value());
    EXPECT_EQ (guest->userFolder, base + "/ana");
    EXPECT_EQ (guest->channelPresetsFolder, base + "/ana/Sound library/Korvanthell/Channel Presets");

    // No name, or a name that is not a folder name, gives no user.
    EXPECT_FALSE (IpcClient::readUserRecord (userRecord (14, "", "x", true)).has_value());
    // The name becomes a path component, so these would lead to the base folder itself, above it
    // or into a nested one.
    for (const auto* bad : { "..", ".", "a/b", "../../etc" })
        EXPECT_FALSE (IpcClient::readUserRecord (userRecord (15, bad, "x", false)).has_value()) << bad;
    // A block of the wrong size is refused as a whole, not read as far as it goes.
    EXPECT_FALSE (IpcClient::readUserRecord (juce::MemoryBlock (519, true)).has_value());

    // A name that fills its field without a terminator was not written by the link's rules:
    // the record is refused, and nothing past the field is read.
    auto full = userRecord (16, "", "x", true);
    // Fills bytes 4 to 259, so the first zero after the name lies in the password field: reading
    // up to a terminator would return 256 letters followed by "x".
    std::memset (static_cast<char*> (full.getData()) + 4, 'n', 256);
    EXPECT_FALSE (IpcClient::readUserRecord (full).has_value());
}

TEST (IpcClient, AddToLibraryRecordCarriesThePathAndTheFirstFivePlugins)
{
    juce::OwnedArray<juce::PluginDescription> owned;
    // Holds plain pointers; the other array owns the descriptions and has to live as long as this
    // one is used.
    juce::Array<const juce::PluginDescription*> plugins;
    for (int i = 0; i < 7; ++i)
    {
        auto* d = owned.add (new juce::PluginDescription());
        d->name = "Plug" + juce::String (i);
        d->manufacturerName = "Maker";
        d->pluginFormatName = "VST3";
        d->category = "Fx";
        d->version = "1.2";
        plugins.add (d);
    }
    // A null in the middle must leave its slot empty without moving later plug-ins forward: the
    // third one still starts at 1024 + 2 * 450 = 1924.
    plugins.set (1, nullptr);

    const auto record = IpcClient::makeAddFileRecord ("/tmp/x.kgraph", plugins);
    // A path field of 1024 bytes and five entries of 450: 1024 + 2250 = 3274. Plug-ins six and
    // seven are dropped, and a shorter list would still give the same size.
    ASSERT_EQ (record.getSize(), 3274u);
    const auto* bytes = static_cast<const char*> (record.getData());

    EXPECT_STREQ (bytes, "/tmp/x.kgraph");
    for (int i = 0; i < 5; ++i)
    {
        const char* entry = bytes + 1024 + 450 * i;
        if (i == 1)
        {
            EXPECT_EQ (entry[0], 0);
            continue;
        }
        // Within an entry the fields start at fixed offsets, whatever the length of their text: 0,
        // 4, 260, 280, 300 and 400.
        EXPECT_STREQ (entry, "MAC");
        EXPECT_STREQ (entry + 4, "Maker");
        EXPECT_STREQ (entry + 260, "VST3");
        EXPECT_STREQ (entry + 280, "Fx");
        EXPECT_STREQ (entry + 300, "1.2");
        EXPECT_STREQ (entry + 400, ("Plug" + juce::String (i)).toRawUTF8());
    }

    // A path longer than its field is cut, keeping the terminator and whole characters.
    const auto longPath = juce::String::repeatedString ("\xc3\xa9", 600);   // 1200 bytes of 'é'
    const auto cut = IpcClient::makeAddFileRecord (juce::CharPointer_UTF8 (longPath.toRawUTF8()), {});
    const auto* text = static_cast<const char*> (cut.getData());
    // The field has room for 1023 bytes and a terminator. Each character takes two bytes, so 511
    // of them fill 1022; one more would need 1024, and half a character must not be written.
    EXPECT_EQ (std::strlen (text), 1022u);
    EXPECT_EQ (juce::String::fromUTF8 (text).length(), 511);
}

namespace
{
    /** The desktop side of the link, reduced to what the client test needs. */
    struct FakeDesktop : public juce::InterprocessConnectionServer
    {
        struct Peer : public juce::InterprocessConnection
        {
            // False makes the callbacks run on the connection's own thread instead of the message
            // thread. The magic number has to equal the client's, or neither side accepts the
            // other's messages.
            explicit Peer (FakeDesktop& d) : InterprocessConnection (false, IpcClient::magicNumber), desktop (d) {}
            // Has to happen in this destructor: the connection thread calls the virtual callbacks,
            // and they must not run once this part of the object is gone.
            ~Peer() override { disconnect(); }

            void connectionMade() override { made = true; }
            void connectionLost() override {}
            void messageReceived (const juce::MemoryBlock& m) override
            {
                const juce::ScopedLock sl (desktop.lock);
                desktop.received.add (m);
            }

            FakeDesktop& desktop;
            // Messages sent before the peer's own connection thread runs could go nowhere.
            std::atomic<bool> made { false };
        };

        ~FakeDesktop() override
        {
            // Ends the server thread first, so no new peer can appear while the array is cleared.
            // The lock is taken only afterwards, since that thread may be waiting for it in
            // createConnectionObject().
            stop();
            const juce::ScopedLock sl (lock);
            peers.clear();
        }

        juce::InterprocessConnection* createConnectionObject() override
        {
            const juce::ScopedLock sl (lock);
            // The array keeps ownership; the server only uses the returned pointer.
            return peers.add (new Peer (*this));
        }

        Peer* peer()
        {
            const juce::ScopedLock sl (lock);
            // Null until a client has connected. Peers are removed only in the destructor, so the
            // pointer stays valid after the lock is released.
            return peers.getFirst();
        }

        bool receivedOfSize (size_t size)
        {
            const juce::ScopedLock sl (lock);
            for (const auto& m : received)
                if (m.getSize() == size)
                    return true;
            return false;
        }

        juce::CriticalSection lock;
        juce::OwnedArray<Peer> peers;
        juce::Array<juce::MemoryBlock> received;
    };
}

TEST (IpcClient, ConnectsOnLoopbackTakesTheUserAndReportsLinkEvents)
{
    HostSandbox sandbox;
    auto* manager = sandbox.manager;
    RecordingListener listener;
    manager->addListener (&listener);

    FakeDesktop desktop;
    // Port 0 lets the system pick a free one, which avoids clashes with a running desktop or a
    // parallel test. The client must be told the real number before it is asked to connect.
    ASSERT_TRUE (desktop.beginWaitingForSocket (0, "127.0.0.1"));
    IpcClient::setServerPort (desktop.getBoundPort());

    manager->connectClientAsync (false);
    // Both ends have to be ready: the client may count as online before the server has created its
    // peer, and the peer exists before its thread has started.
    ASSERT_TRUE (pumpUntil ([&] { return manager->isClientOnline() && desktop.peer() != nullptr && desktop.peer()->made; }));
    ASSERT_TRUE (pumpUntil ([&] { return listener.made == 1; }));
    EXPECT_EQ (manager->getInterProcessConnection()->getRunCount(), 1);

    // Online: another request does not start another attempt.
    manager->connectClientAsync (false);
    // Gives a wrongly started second attempt time to show up in the run count.
    pumpFor (20);
    EXPECT_EQ (manager->getInterProcessConnection()->getRunCount(), 1);

    desktop.peer()->sendMessage (userRecord (21, "pia", "secret", false));
    ASSERT_TRUE (pumpUntil ([&] { return manager->isUserIdValid(); }));
    EXPECT_EQ (manager->getUserNick(), "pia");
    EXPECT_EQ (manager->getUserInfo().password, "secret");
    EXPECT_TRUE (manager->getChannelPresetsFolder().endsWith ("/Korvanthell/pia/Sound library/Korvanthell/Channel Presets"));
    // The client answers a user record with a message of its own: four characters and a
    // terminator, 5 bytes.
    ASSERT_TRUE (pumpUntil ([&] { return desktop.receivedOfSize (5); }));   // "a4pm"

    // The size decides the meaning: 8 bytes carry a download id and a percentage, so 40 reaches
    // the listener as 0.4; 84 bytes name a finished download; 24 bytes give the number of running
    // tasks.
    desktop.peer()->sendMessage (intRecord (8, { 33, 40 }));
    desktop.peer()->sendMessage (intRecord (84, { 33 }));
    desktop.peer()->sendMessage (intRecord (24, { 2 }));
    desktop.peer()->sendMessage (intRecord (7, { 1 }));
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished.size() == 1; }));
    EXPECT_EQ (listener.finished[0], 33);
    ASSERT_EQ (listener.progress.size(), 1);
    EXPECT_DOUBLE_EQ (listener.progress[0].second, 0.4);
    // Waits separately, because this message was sent after the one that the finished count
    // confirms.
    EXPECT_TRUE (pumpUntil ([&] { return manager->getInterProcessConnection()->getRunningTasks() == 2; }));

    // A channel preset written while online is announced to the desktop.
    auto info = manager->getUserInfo();
    info.channelPresetsFolder = (sandbox.folder / "Channel Presets").getFullPathName();
    // Replaces the user's preset folder for the save below, so the file lands in a known place
    // inside the sandbox.
    manager->setUserInfo (info);
    auto chain = makeChain (5);
    {
        FilterGraph graph (chain, true);
        putPlugin (chain, 0, *manager->descriptionForPluginForName ("Delay"));
        graph.savePreset ("Announced");
    }
    // Recognised by its size alone: 3274 bytes is the add-to-library record.
    ASSERT_TRUE (pumpUntil ([&] { return desktop.receivedOfSize (3274); }));

    // The desktop side closes the link, so the client has to notice the loss by itself.
    desktop.peer()->disconnect();
    ASSERT_TRUE (pumpUntil ([&] { return listener.lost == 1 && ! manager->isClientOnline(); }));
    EXPECT_TRUE (listener.onMessageThread);
    // The listener is a local that is destroyed before the sandbox, so the manager must forget it
    // first.
    PluginsManager::removeListener (&listener);
    // The port is static and would otherwise stay set for later tests in the same process.
    IpcClient::setServerPort (IpcClient::defaultPort);
}

TEST (IpcClient, WithoutADesktopTheAttemptEndsOffline)
{
    HostSandbox sandbox;

    // A port nothing listens on: take one and let it go.
    int freePort = 0;
    {
        // The inner scope closes the socket, so the port is free again but its number is known.
        // Connecting to it should then be refused quickly instead of timing out.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        freePort = probe.getBoundPort();
    }
    IpcClient::setServerPort (freePort);

    // Raised beforehand so that finding it false at the end shows that the attempt cleared it,
    // even though it failed.
    IpcClient::openClient = true;
    sandbox.manager->connectClientAsync (true);
    auto* client = sandbox.manager->getInterProcessConnection();
    // Both conditions are needed: "not connecting" is also true before the attempt has begun, and
    // the run count alone does not show that it is over.
    ASSERT_TRUE (pumpUntil ([&] { return client->getRunCount() == 1 && ! client->isConnecting(); }, 5000));
    EXPECT_FALSE (sandbox.manager->isClientOnline());
    EXPECT_FALSE (IpcClient::openClient.load());
    IpcClient::setServerPort (IpcClient::defaultPort);
}

} // namespace PluginsManagerTestFile
