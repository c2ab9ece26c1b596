// The plug-in's editor in a host's window when the desktop client it starts does not answer:
// a stand-in client that starts and never listens, or a connection that never answers. After
// the connect tries (or the wait for the user) the editor takes clicks again (pointer clicks through the X server, as a hand makes them), the catalogue
// comes from the database the desktop client wrote, and the top bar's show button tries again.

#include "plugin/presets/DesktopClientLauncher.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/PresetList.h"
#include "plugin/presets/ui/widgets/KVViewForEmptyScreenComponent.h"
#include "plugin/presets/db/DatabasePaths.h"
#include "plugin/ui/editor/VirorovMainEditor.h"
#include "plugin/ui/kit/EditorBars.h"
#include "common/db/DBSchema.h"
#include "common/link/IpcCommon.h"
#include "support/HandClick.h"
#include "support/RawLinkSocket.h"
#include "support/RecordedNotices.h"
#include "ShellSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ShellOfflineLinkTestFile
{

using namespace proc;
using kvtest::pumpUntil;
using Editor = LumriVirorovProcessor::Editor;

namespace
{
    const juce::String connecting = "Connecting to Korvanthell ZOR...";
    const juce::String offlineNotice = "Korvanthell plugins|You are working in offline mode";

    /** Where the plug-in starts the desktop client: a program that notes each start and then
        runs on without ever listening, as a client that hangs before its link is up does. */
    class StandInClient
    {
    public:
        explicit StandInClient (const juce::File& folder)
            : program (folder.getChildFile ("bin/korvanthell-zor")), starts (folder.getChildFile ("starts.txt"))
        {
            EXPECT_TRUE (program.create());
            EXPECT_TRUE (program.replaceWithText ("#!/bin/sh\necho $$ >> \"" + starts.getFullPathName() + "\"\nexec sleep 600\n",
                                                  false, false, "\n"));
            EXPECT_TRUE (program.setExecutePermission (true));
            DesktopClientLauncher::setConfiguredExecutable (program);
        }

        ~StandInClient()
        {
            DesktopClientLauncher::setConfiguredExecutable ({});
            for (const auto& pid : startedProcesses())
                ::kill ((pid_t) pid.getIntValue(), SIGTERM);
        }

        int timesStarted() const   { return startedProcesses().size(); }

    private:
        juce::StringArray startedProcesses() const
        {
            juce::StringArray pids;
            pids.addLines (starts.loadFileAsString().trim());
            pids.removeEmptyStrings();
            return pids;
        }

        juce::File program, starts;
    };

    /** Another open plug-in window: it notes what every window is told. */
    struct NotedWindow : public PluginsManager::UIWindow
    {
        void freezeWindow (const juce::String& text, double) override   { events.add ("freeze " + text); }
        void unfreezeWindow() override                                   { events.add ("unfreeze"); }
        juce::Component* getWindowComponent() override                   { return &component; }

        juce::Component component;
        juce::StringArray events;
    };

    /** The window a host puts the editor in. */
    struct HostWindow : juce::DocumentWindow
    {
        explicit HostWindow (juce::Component& editor) : juce::DocumentWindow ("Host", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&editor, true);
            setTopLeftPosition (120, 80);
        }

        ~HostWindow() override { clearContentComponent(); }
    };

    /** A click on the middle of a component, as a hand makes it. */
    bool clickOn (juce::Component& component)
    {
        return kvtest::handClickAt (component.getScreenBounds().getCentre());
    }

    /** The cloud in the editor's top bar: a click on it opens the link menu. */
    CloudImageAnimation* cloudOf (KVVirorov::VirorovMainEditor& editor)
    {
        for (auto* child : editor.getTopBar().getChildren())
            if (auto* cloud = dynamic_cast<CloudImageAnimation*> (child))
                return cloud;
        return nullptr;
    }

    class OfflineAfterTheTries : public testing::Test
    {
    protected:
        OfflineAfterTheTries()
        {
            writeDesktopDatabase();
            IpcClient::setServerPort (desktop.getPort());
            IpcClient::setLaunchRetries (15, 200, 20);
            PluginsManager::getInstance()->addUIWindow (&otherWindow);
        }

        ~OfflineAfterTheTries() override
        {
            // A link menu a click left open goes first: it is a window of its own.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            kvtest::pumpFor (50);

            if (editor != nullptr)
            {
                window.reset();
                plugin->editorBeingDeleted (editor.get());
                editor.reset();
            }

            if (auto* client = PluginsManager::getInstance()->getInterProcessConnection())
                pumpUntil ([client] { return ! client->isConnecting(); }, 60000);

            PluginsManager::removeUIWindow (&otherWindow);
            IpcClient::setLaunchRetries (15, 2000, 1000);
            IpcClient::setFirstUserRecordWait (15000);
            IpcClient::setLibraryWait (15000);
            IpcClient::setServerPort (IpcClient::defaultPort);
        }

        /** The main product folder's database as the desktop client leaves it: its tables, its
            settings (automatic login on), one instrument with a tag and one whose file only
            the desktop client could fetch. */
        void writeDesktopDatabase()
        {
            const juce::File file (DatabasePaths::mainDatabase());
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (instrument.replaceWithText ("<x/>"));

            sqlite3* db = nullptr;
            ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
            DBSchema::prepare (db);
            const auto sql = "INSERT INTO TAGS VALUES (3, 'Strings', 'instrument', 7);"
                             "INSERT INTO MEDIA VALUES (11, '" + instrument.getFullPathName().replace ("'", "''")
                             + "', 'Cellos', 'file', 7, 4, '[]', 1, 0);"
                             "INSERT INTO MEDIA VALUES (12, '" + missing.getFullPathName().replace ("'", "''")
                             + "', 'Violins', 'file', 7, 3, '[]', 0, 0);"
                             "INSERT INTO MEDIATAGS VALUES (3, 11);";
            EXPECT_EQ (sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close (db);
        }

        /** Shows the editor in a host window; half a second later it starts the link, which
            starts the stand-in client and waits for it. */
        void showEditor()
        {
            editor.reset (dynamic_cast<Editor*> (plugin->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            window = std::make_unique<HostWindow> (*editor);
            window->setVisible (true);
            ASSERT_TRUE (pumpUntil ([this] { return editor->isShowing(); }));
        }

        /** Waits until the connect procedure has given up on the client: the offline notice. */
        void waitForTheTriesToEnd()
        {
            ASSERT_TRUE (pumpUntil ([this] { return notices.all().contains (offlineNotice); }, 60000));
            auto* client = PluginsManager::getInstance()->getInterProcessConnection();
            ASSERT_TRUE (pumpUntil ([client] { return ! client->isConnecting(); }, 60000));
        }

        KVVirorov::VirorovMainEditor& samplerEditor()
        {
            return *dynamic_cast<KVVirorov::VirorovMainEditor*> (editor->getContent().getEditor());
        }

        /** The editor's instrument browser showing the user's own instruments, as the person
            picks "My presets" in its mode box. */
        PresetList& myInstruments()
        {
            auto& browser = samplerEditor().getSidePanel();
            browser.getModeComboBox().setSelectedId (PresetsTracker::own);
            return browser;
        }

        /** The names the browser lists, in order. */
        static juce::StringArray listed (PresetList& browser)
        {
            juce::StringArray names;
            for (const auto& record : browser.getTree().getFilesToShow())
                names.add (record->getName (false));
            return names;
        }

        /** The stand-in desktop's end of the connection the plug-in made; the contacts request
            the plug-in sends first is read. */
        static std::unique_ptr<kvtest::RawLinkSocket> takeConnection (kvtest::RawLinkListener& listener)
        {
            auto peer = std::make_unique<kvtest::RawLinkSocket> (listener.accept (10000));
            const auto contactsRequest = peer->get() >= 0 ? peer->readFrame() : std::nullopt;
            EXPECT_TRUE (contactsRequest && contactsRequest->size() == 1644);
            return peer;
        }

        static bool send (kvtest::RawLinkSocket& peer, const juce::MemoryBlock& record)
        {
            const auto* bytes = static_cast<const char*> (record.getData());
            return peer.sendFrame (std::vector<char> (bytes, bytes + record.getSize()));
        }

        static bool signIn (kvtest::RawLinkSocket& peer)
        {
            return send (peer, IpcCommon::makeLoginRecord (7, "jdoe", "secret", true));
        }

        kvtest::RecordedNotices notices;
        Sandbox sandbox;
        juce::File instrument { sandbox.instruments.getChildFile ("Cellos.sound") };
        juce::File missing { sandbox.instruments.getChildFile ("Violins.sound") };
        // The desktop end's port: kept, but refusing connections until the test listens.
        kvtest::RawLinkListener desktop { "127.0.0.1", false };
        StandInClient standIn { sandbox.folder.get() };
        NotedWindow otherWindow;
        std::unique_ptr<LumriVirorovProcessor> plugin { shell::makeShell() };
        std::unique_ptr<Editor> editor;
        std::unique_ptr<HostWindow> window;
    };
}

TEST_F (OfflineAfterTheTries, TheFreezeGoesTheEditorTakesClicksAndTheCatalogueComesFromTheDatabase)
{
    ASSERT_GT (desktop.getPort(), 0);
    showEditor();
    waitForTheTriesToEnd();
    EXPECT_EQ (standIn.timesStarted(), 1);

    // Frozen while the client was waited for, and no longer once the tries ended.
    ASSERT_TRUE (pumpUntil ([this] { return otherWindow.events.size() == 2; }));
    EXPECT_EQ (otherWindow.events.joinIntoString ("|"), "freeze " + connecting + "|unfreeze");
    EXPECT_TRUE (pumpUntil ([this] { return ! editor->getContent().isFrozen(); }));
    EXPECT_EQ (notices.all(), juce::StringArray (offlineNotice));
    EXPECT_FALSE (PluginsManager::getInstance()->isClientOnline());

    // The catalogue holds what the desktop client wrote.
    auto* tracker = PresetsTracker::getInstance();
    EXPECT_TRUE (tracker->isReady());
    const auto cellos = tracker->getInstrumentAtPath (instrument);
    ASSERT_NE (cellos, nullptr);
    EXPECT_EQ (cellos->getID(), 11);
    EXPECT_EQ (cellos->getRating(), 4.0f);
    EXPECT_EQ (cellos->getTags().size(), 1);

    // A click on the cloud reaches the top bar, which opens the link menu.
    auto* cloud = cloudOf (samplerEditor());
    ASSERT_NE (cloud, nullptr);
    ASSERT_TRUE (clickOn (*cloud));
    EXPECT_TRUE (pumpUntil ([this] { return samplerEditor().getTopBar().isMenuOpen(); }));
}

TEST_F (OfflineAfterTheTries, TheShowButtonStartsTheClientAgainAndConnectsWhenItListens)
{
    showEditor();
    waitForTheTriesToEnd();
    ASSERT_EQ (standIn.timesStarted(), 1);

    // Meanwhile the client has come to listen a while after it is started (the tries of the
    // second round leave it time to).
    IpcClient::setLaunchRetries (15, 2000, 1000);
    auto& bar = samplerEditor().getTopBar();
    auto* cloud = cloudOf (samplerEditor());
    ASSERT_NE (cloud, nullptr);
    ASSERT_TRUE (clickOn (*cloud));
    ASSERT_TRUE (pumpUntil ([&] { return bar.isMenuOpen(); }));

    auto* show = bar.getMenuItemComponent (2);
    ASSERT_EQ (bar.getMenuItemText (2), "Open ZOR");
    ASSERT_TRUE (pumpUntil ([&] { return show->isShowing(); }));
    ASSERT_TRUE (clickOn (*show));

    ASSERT_TRUE (pumpUntil ([this] { return standIn.timesStarted() == 2; }, 10000));
    ASSERT_TRUE (desktop.listen());
    kvtest::RawLinkSocket peer (desktop.accept (10000));
    ASSERT_GE (peer.get(), 0);
    const auto contactsRequest = peer.readFrame();
    ASSERT_TRUE (contactsRequest && contactsRequest->size() == 1644);

    // The desktop's user record lifts the freeze of the second round.
    ASSERT_TRUE (pumpUntil ([this] { return otherWindow.events.size() == 3; }));
    EXPECT_EQ (otherWindow.events[2], "freeze " + connecting);
    const auto login = IpcCommon::makeLoginRecord (7, "jdoe", "secret", true);
    ASSERT_TRUE (peer.sendFrame (std::vector<char> (static_cast<const char*> (login.getData()),
                                                    static_cast<const char*> (login.getData()) + login.getSize())));
    ASSERT_TRUE (pumpUntil ([this] { return otherWindow.events.size() == 4; }));
    EXPECT_EQ (otherWindow.events[3], "unfreeze");
    EXPECT_TRUE (pumpUntil ([this] { return ! editor->getContent().isFrozen(); }));
    EXPECT_TRUE (PluginsManager::getInstance()->isClientOnline());
    EXPECT_TRUE (pumpUntil ([cloud] { return cloud->isOnline(); }));
    EXPECT_EQ (notices.all(), juce::StringArray (offlineNotice));
}

// Something takes the connection once the client is started and never says who is signed in (a
// client that hangs after accepting, or another program of the user's on the link's port): the
// freeze ends after its bound, the plug-in works offline on the same connection, and a user
// record that comes later still signs it in.
TEST_F (OfflineAfterTheTries, ASilentConnectionEndsTheFreezeAfterItsBoundAndALateUserStillSignsIn)
{
    // Tries far longer than the bound, so only the bound can end the freeze.
    IpcClient::setLaunchRetries (15, 2000, 1000);
    IpcClient::setFirstUserRecordWait (800);
    showEditor();

    // The port starts to take connections once the client is started; nothing is accepted.
    ASSERT_TRUE (pumpUntil ([this] { return standIn.timesStarted() == 1; }, 10000));
    ASSERT_TRUE (desktop.listen());
    ASSERT_TRUE (pumpUntil ([] { return PluginsManager::getInstance()->isClientOnline(); }, 10000));

    ASSERT_TRUE (pumpUntil ([this] { return notices.all().contains (offlineNotice); }, 10000));
    ASSERT_TRUE (pumpUntil ([this] { return otherWindow.events.size() == 2; }));
    EXPECT_EQ (otherWindow.events.joinIntoString ("|"), "freeze " + connecting + "|unfreeze");
    EXPECT_TRUE (pumpUntil ([this] { return ! editor->getContent().isFrozen(); }));
    EXPECT_TRUE (PluginsManager::getInstance()->isClientOnline());

    // The catalogue works from the database the desktop client wrote.
    auto* tracker = PresetsTracker::getInstance();
    ASSERT_TRUE (pumpUntil ([tracker] { return tracker->isReady(); }));
    const auto cellos = tracker->getInstrumentAtPath (instrument);
    ASSERT_NE (cellos, nullptr);
    EXPECT_EQ (cellos->getID(), 11);

    // The editor takes a hand's click: the cloud opens the link menu.
    auto* cloud = cloudOf (samplerEditor());
    ASSERT_NE (cloud, nullptr);
    ASSERT_TRUE (clickOn (*cloud));
    EXPECT_TRUE (pumpUntil ([this] { return samplerEditor().getTopBar().isMenuOpen(); }));

    // The same connection, answered at last, signs the plug-in in.
    kvtest::RawLinkSocket peer (desktop.accept (10000));
    ASSERT_GE (peer.get(), 0);
    const auto contactsRequest = peer.readFrame();
    ASSERT_TRUE (contactsRequest && contactsRequest->size() == 1644);
    const auto login = IpcCommon::makeLoginRecord (7, "jdoe", "secret", true);
    ASSERT_TRUE (peer.sendFrame (std::vector<char> (static_cast<const char*> (login.getData()),
                                                    static_cast<const char*> (login.getData()) + login.getSize())));
    EXPECT_TRUE (pumpUntil ([] { return PluginsManager::getInstance()->getUserNick() == "jdoe"; }));
    EXPECT_EQ (standIn.timesStarted(), 1);
    EXPECT_EQ (notices.all(), juce::StringArray (offlineNotice));
}


// Something of the user's already listens on the link's port when the editor shows (a client
// that hangs or sits at its login window, another program) and never says who is signed in:
// the same bound holds as on the road where the plug-in starts the client, without a freeze.
// The catalogue comes from the database and the browser offers only what is on disk; a late
// user record signs the plug-in in, and a loss after it is told again.
TEST_F (OfflineAfterTheTries, SomethingListeningBeforeTheEditorShowsIsWaitedForWithinTheBound)
{
    IpcClient::setFirstUserRecordWait (800);
    ASSERT_TRUE (desktop.listen());
    showEditor();

    ASSERT_TRUE (pumpUntil ([this] { return notices.all().contains (offlineNotice); }, 20000));
    EXPECT_TRUE (PluginsManager::getInstance()->isClientOnline());
    EXPECT_EQ (standIn.timesStarted(), 0);
    EXPECT_TRUE (otherWindow.events.isEmpty()) << otherWindow.events.joinIntoString ("|");

    // The browser no longer reads "Loading Sound library": it lists the instrument on disk, not
    // the one only the silent desktop could fetch.
    auto& browser = myInstruments();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.getPlaceholder().isVisible(); }));
    ASSERT_TRUE (pumpUntil ([&] { return listed (browser) == juce::StringArray ("Cellos"); }))
        << listed (browser).joinIntoString (", ");

    // The same connection, answered at last, signs the plug-in in; the rows it can fetch return.
    auto peer = takeConnection (desktop);
    ASSERT_TRUE (signIn (*peer));
    EXPECT_TRUE (pumpUntil ([] { return PluginsManager::getInstance()->getUserNick() == "jdoe"; }));
    EXPECT_TRUE (pumpUntil ([&] { return listed (browser) == juce::StringArray ("Cellos", "Violins"); }))
        << listed (browser).joinIntoString (", ");

    // Losing the link now is a new time without the desktop client: the person is told again.
    peer->close();
    ASSERT_TRUE (pumpUntil ([this] { return notices.all().size() == 2; }));
    EXPECT_EQ (notices.all(), juce::StringArray (offlineNotice, offlineNotice));
    EXPECT_FALSE (PluginsManager::getInstance()->isClientOnline());
}

// A desktop client that signs the plug-in in but never sends the library it is asked for: the
// browser stops reading "Loading Sound library" after the bound and lists the database's
// instruments; the library that comes at last still fills the catalogue.
TEST_F (OfflineAfterTheTries, AClientThatSignsInButNeverSendsTheLibraryEndsTheLoadingAfterItsBound)
{
    IpcClient::setLibraryWait (800);
    ASSERT_TRUE (desktop.listen());
    showEditor();
    ASSERT_TRUE (pumpUntil ([] { return PluginsManager::getInstance()->isClientOnline(); }, 10000));

    auto peer = takeConnection (desktop);
    ASSERT_TRUE (signIn (*peer));

    // The plug-in asks for the library ("a4pm") and gets nothing.
    std::optional<std::vector<char>> request;
    for (int i = 0; i < 4 && ! (request && request->size() == 5); ++i)
        request = peer->readFrame();
    ASSERT_TRUE (request && request->size() == 5);

    auto& browser = myInstruments();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.getPlaceholder().isVisible(); }, 20000));
    EXPECT_TRUE (pumpUntil ([&] { return listed (browser) == juce::StringArray ("Cellos", "Violins"); }))
        << listed (browser).joinIntoString (", ");
    EXPECT_TRUE (pumpUntil ([this] { return notices.all().contains (offlineNotice); }));
    EXPECT_TRUE (PluginsManager::getInstance()->isClientOnline());
    EXPECT_EQ (PluginsManager::getInstance()->getUserNick(), "jdoe");
    EXPECT_FALSE (otherWindow.events.contains ("freeze " + connecting)) << otherWindow.events.joinIntoString ("|");

    // The library comes at last: its count, then its one instrument.
    IpcCommon::PresetData records[2] {};
    records[0].id = IpcCommon::presetCountMarker;
    records[0].rating = 1;
    records[1].id = 31;
    records[1].ownerId = 7;
    records[1].previewId = -1;
    IpcCommon::writeText (records[1].path, sandbox.instruments.getChildFile ("Basses.sound").getFullPathName());
    IpcCommon::writeText (records[1].name, "Basses");
    IpcCommon::writeText (records[1].pluginData, "null");
    for (const auto& record : records)
        ASSERT_TRUE (send (*peer, juce::MemoryBlock (&record, sizeof (record))));

    EXPECT_TRUE (pumpUntil ([&] { return listed (browser) == juce::StringArray ("Basses", "Cellos", "Violins"); }))
        << listed (browser).joinIntoString (", ");
}

} // namespace ShellOfflineLinkTestFile
