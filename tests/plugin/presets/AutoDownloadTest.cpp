/*
 * Drives the plug-in's link to the desktop client from the other end, then checks what the plug-in
 * does without a client and how it stores hosted presets. In the download tests the fixture plays
 * the client: it logs the plug-in in, sends a one-instrument catalogue, queues a saved instrument
 * with the same ID, and reads the request that follows. The launch tests put a shell script in the
 * client's place and point the link at a port where nobody answers. The preset tests write files
 * into a temporary folder and count database rows. Results arrive asynchronously, so most checks
 * wait through pumpUntil.
 */
#include "plugin/presets/db/DatabasePaths.h"
#include "plugin/presets/DesktopClientLauncher.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/db/DBWrapper.h"
#include "platform/KVChildReaper.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AutoDownloadTestFile
{

namespace
{
    using kvtest::pumpUntil;

    /** A plug-in window that notes what it is told. */
    struct NotedWindow : public PluginsManager::UIWindow
    {
        void freezeWindow (const juce::String& text, double) override   { events.add ("freeze " + text); }
        void unfreezeWindow() override                                   { events.add ("unfreeze"); }
        juce::Component* getWindowComponent() override                   { return &component; }
        // With no events the index is -1, for which StringArray returns an empty string, so this
        // can be polled before the first event.
        juce::String last() const                                        { return events[events.size() - 1]; }

        // getWindowComponent hands out this member's address, so the window must stay alive while
        // it is registered.
        juce::Component component;
        juce::StringArray events;
    };

    /** The sampler's part: it loads the instrument when the manager reports the download. */
    struct LoadingSampler : public PluginsManager::Listener
    {
        // Notes the ID and nothing more; the tests look for 42 here as the sign that the
        // instrument would be loaded.
        void downloadFinished (int id) override   { loaded.add (id); }
        juce::Array<int> loaded;
    };

    struct AutoDownload : public ::testing::Test
    {
        void SetUp() override
        {
            // The link has to be up before anything is sent. Window and listener are registered
            // ahead of the login, so they are in place for whatever the records below set off.
            ASSERT_TRUE (session.connect());
            session.manager->addUIWindow (&window);
            session.manager->addListener (&sampler);

            ASSERT_TRUE (session.send (IpcCommon::makeLoginRecord (7, "jdoe", "secret", true)));
            // Takes this frame off the link, so that the next readFrame, in expectDownloadRequest,
            // gets the download request.
            ASSERT_TRUE (session.peer->readFrame().has_value());   // "a4pm"

            // The library holds the instrument under its own path; the saved state knew another.
            IpcCommon::PresetData count, piano;
            // Both records are cleared first, so the fields not set below go out as zeros.
            std::memset (&count, 0, sizeof (count));
            std::memset (&piano, 0, sizeof (piano));
            count.id = -1337;
            // One preset record follows this one, matching the 1 stored here.
            count.rating = 1;
            piano.id = 42;
            // At this point the path names a file that does not exist on disk; each test decides
            // if and when to create it.
            IpcCommon::writeText (piano.path, libraryFile.getFullPathName());
            IpcCommon::writeText (piano.name, "Piano.sound");
            ASSERT_TRUE (session.send (count));
            ASSERT_TRUE (session.send (piano));
            ASSERT_TRUE (pumpUntil ([] { return PresetsTracker::getInstance()->havePresetsArrived(); }));
            // Lets calls still under way reach the window before its events are cleared, because
            // expectDownloadRequest waits for exactly one event.
            kvtest::pumpFor (50);
            window.events.clear();   // the login record lifted any freeze

            auto saved = std::make_shared<PresetFile> (session.homeFolder.get().getChildFile ("old/Piano.sound"),
                                                       juce::Array<const juce::PluginDescription*>(), false);
            // The ID ties the two together: the saved path, old/Piano.sound, differs from the
            // library's, but both carry 42.
            saved->setID (42);
            PresetsTracker::getInstance()->addFileToAutoPull (saved);
        }

        void TearDown() override
        {
            // The manager was given the addresses of these two members, so they are taken out
            // before the fixture is destroyed.
            PluginsManager::removeUIWindow (&window);
            PluginsManager::removeListener (&sampler);
            // The timeout is a static setting that one test lowers to 300; without this the tests
            // after it would run with the short value.
            AutoPullTask::setTimeout (120000);
        }

        /** Waits for the download request the catalogue sends for the queued instrument. */
        void expectDownloadRequest()
        {
            auto& task = PresetsTracker::getInstance()->getAutoPullTask();
            ASSERT_TRUE (pumpUntil ([&] { return task.isWaiting(); }, 5000));

            const auto request = session.peer->readFrame();
            // The request is one frame of 84 bytes, with the instrument's ID as an integer at
            // offset 0 and a 1 in the byte at offset 4.
            ASSERT_TRUE (request && request->size() == 84);
            EXPECT_EQ (IpcCommon::readInt (request->data(), 84, 0), 42);
            EXPECT_EQ ((*request)[4], 1);

            // Exactly one event is expected, so a second freeze for the same pull would make the
            // test fail.
            ASSERT_TRUE (pumpUntil ([&] { return window.events.size() == 1; }));
            EXPECT_EQ (window.events[0], "freeze Pull instruments assets:\n Pulling: Piano.sound");
        }

        kvtest::RecordedNotices notices;
        kvtest::LinkSession session;
        NotedWindow window;
        LoadingSampler sampler;
        // Built from session's home folder, so it must be declared after session: members are
        // initialised in the order of their declaration.
        juce::File libraryFile { session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Korvanthell/Instruments/Piano.sound") };
    };
}

TEST_F (AutoDownload, AMissingInstrumentIsAskedForWithTheWindowsFrozenAndLoadsWhenItArrives)
{
    expectDownloadRequest();
    EXPECT_TRUE (notices.all().contains ("Pull instruments assets|Pulling your instruments files"));

    // The file is put in place before the record that reports the download, so it can be found as
    // soon as the report is handled.
    ASSERT_TRUE (libraryFile.create());
    // The answer has the request's size of 84 bytes and the same ID at its start.
    ASSERT_TRUE (session.send (IpcCommon::makeIntRecord (84, { 42 })));

    ASSERT_TRUE (pumpUntil ([&] { return sampler.loaded.contains (42); }));
    ASSERT_TRUE (pumpUntil ([&] { return window.last() == "unfreeze"; }));
    EXPECT_FALSE (PresetsTracker::getInstance()->getAutoPullTask().isWaiting());
}

TEST_F (AutoDownload, ADownloadThatNeverFinishesEndsTheFreezeWithAMessage)
{
    // Set before the wait begins, so that the pull this test watches runs with the short timeout.
    AutoPullTask::setTimeout (300);
    expectDownloadRequest();

    ASSERT_TRUE (pumpUntil ([&] { return window.last() == "unfreeze"; }, 5000));

    // The notice follows the unfreeze on the task's thread.
    EXPECT_TRUE (pumpUntil ([&] { return notices.all().contains ("Pull instruments assets|The instruments could not be downloaded in time: "
                                                                 "Piano.sound. Open Korvanthell ZOR to pull them."); }, 5000));
    EXPECT_FALSE (sampler.loaded.contains (42));
}

TEST_F (AutoDownload, AnInstrumentTheLibraryAlreadyHoldsElsewhereLoadsWithoutADownload)
{
    // Here the file is on disk before the first pull: the record takes the library's path.
    PresetsTracker::getInstance()->stopAutoPullTimer();
    // The timer was stopped first so that a timed pull cannot run before this file exists; the
    // pull is then made by hand on the next line.
    ASSERT_TRUE (libraryFile.create());
    PresetsTracker::getInstance()->pullAutoPullFiles();

    ASSERT_TRUE (pumpUntil ([&] { return sampler.loaded.contains (42); }));
    EXPECT_TRUE (PresetsTracker::getInstance()->getAutoPullQueue().empty());
    // Looks for the pull's freeze text alone, so other window events do not make the test fail.
    EXPECT_FALSE (window.events.joinIntoString ("|").contains ("freeze Pull"));
}

//==============================================================================
namespace
{
    struct StartingTheDesktopClient : public ::testing::Test
    {
        void SetUp() override
        {
            IpcClient::setServerPort (1);   // nothing listens there
            // Small values let the connect procedure give up well inside the 10 seconds runConnect
            // waits. TearDown sets larger ones again.
            IpcClient::setLaunchRetries (2, 100, 10);
            script = session.homeFolder.get().getChildFile ("bin/korvanthell-zor");
            ASSERT_TRUE (script.create());
            // The script appends each argument it gets on a line of its own, so the file shows how
            // the arguments were split, and a second start would add to it.
            ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + arguments.getFullPathName() + "\"\n",
                                             false, false, "\n"));
            // Done after the text is written: replaceWithText moves a new file into place, and an
            // execute bit set earlier would be lost with the old one.
            ASSERT_TRUE (script.setExecutePermission (true));
        }

        void TearDown() override
        {
            IpcClient::setLaunchRetries (15, 2000, 1000);
            // The configured path is static too, and an empty file clears what a test has set.
            DesktopClientLauncher::setConfiguredExecutable ({});
        }

        void runConnect (bool force)
        {
            // The message thread keeps running meanwhile, as a host's does: the connect procedure
            // looks at the plug-in windows through it.
            session.manager->connectClientAsync (force);
            // Returns when the connect procedure is over. A started script may still be running
            // then, so callers wait separately for the files it writes.
            ASSERT_TRUE (pumpUntil ([this] { return ! session.client().isConnecting(); }, 10000));
        }

        kvtest::RecordedNotices notices;
        kvtest::LinkSession session;
        juce::File script, arguments { session.homeFolder.get().getChildFile ("arguments.txt") };
    };
}

TEST_F (StartingTheDesktopClient, TheInstalledClientIsStartedWithAnArgumentListAndTheOfflineNoticeComesOnce)
{
    // The search path has three entries: an empty one, a relative one and the script's folder. The
    // first two have to be passed over for the absolute one.
    kvtest::ScopedEnv path ("PATH", (":relative/bin:" + script.getParentDirectory().getFullPathName()).toRawUTF8());
    EXPECT_EQ (DesktopClientLauncher::findExecutable(), script);

    runConnect (true);
    ASSERT_TRUE (pumpUntil ([&] { return arguments.existsAsFile(); }));
    // Two lines mean two separate arguments, "-h" and "true", and one start so far.
    EXPECT_EQ (arguments.loadFileAsString(), "-h\ntrue\n");
    EXPECT_EQ (notices.all(), juce::StringArray ("Korvanthell plugins|You are working in offline mode"));

    // A second failed connect must not repeat the notice, so the count stays at one.
    runConnect (true);
    EXPECT_EQ (notices.all().size(), 1);
}

TEST_F (StartingTheDesktopClient, TheStartedClientIsLeftRunningAndNeverLeftDefunctUnderTheHost)
{
    // A client that runs on after the connect procedure (and its thread) has ended.
    const auto pidFile = session.homeFolder.get().getChildFile ("client.pid");
    const auto client = session.homeFolder.get().getChildFile ("bin/long-running-zor");
    // The shell writes its own process ID, and exec then turns that same process into sleep, so
    // the number in the file belongs to the process that runs on. It ends by itself after 30
    // seconds if a failed check leaves it behind.
    ASSERT_TRUE (client.replaceWithText ("#!/bin/sh\necho $$ > \"" + pidFile.getFullPathName() + "\"\nexec sleep 30\n", false, false, "\n"));
    ASSERT_TRUE (client.setExecutePermission (true));
    DesktopClientLauncher::setConfiguredExecutable (client);

    runConnect (true);
    // Waits for a number and not just for the file, which the shell creates empty before echo
    // writes to it. An empty file reads as 0.
    ASSERT_TRUE (pumpUntil ([&] { return pidFile.loadFileAsString().trim().getIntValue() > 0; }));
    const auto pid = pidFile.loadFileAsString().trim().getIntValue();

    // The state letter and parent of a process ("Z" for a defunct entry; none when it is gone).
    const auto stateOf = [] (int process)
    {
        const auto stat = juce::File ("/proc/" + juce::String (process) + "/stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        return std::make_pair (fields[0], fields[1].getIntValue());
    };

    // It runs on, and the host is not its parent: the plug-in (and its reaper) may go before
    // the person quits it, and nobody in the host would wait for it then.
    kvtest::pumpFor (300);
    // Signal 0 delivers nothing and just checks that the process exists.
    EXPECT_EQ (::kill ((pid_t) pid, 0), 0);
    EXPECT_FALSE (KVChildReaper::getInstance().holds (pid));
    EXPECT_NE (stateOf (pid).second, (int) ::getpid());

    // The person quits the client: no defunct entry of it stays under the host.
    ::kill ((pid_t) pid, SIGTERM);
    EXPECT_TRUE (pumpUntil ([&] { return stateOf (pid).first.isEmpty() || stateOf (pid).first == "Z"; }));
    EXPECT_NE (stateOf (pid).second, (int) ::getpid());
    int status = 0;
    // With WNOHANG the call does not block. A result of -1 with ECHILD says that this process has
    // no such child; a child that had ended without being waited for would give its process ID
    // instead.
    EXPECT_EQ (::waitpid ((pid_t) pid, &status, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

TEST_F (StartingTheDesktopClient, WithoutAnInstalledClientNothingStartsAndTheCatalogueComesFromTheDatabase)
{
    // Here the search path holds a relative entry and an empty one, and the setting below is a
    // bare name, so none of them gives an absolute path to start.
    kvtest::ScopedEnv path ("PATH", "relative/bin:");
    kvtest::ScopedEnv setting ("KORVANTHELL_ZOR", "korvanthell-zor");   // not an absolute path
    EXPECT_EQ (DesktopClientLauncher::findExecutable(), juce::File());

    runConnect (true);
    // The script from SetUp is still there and executable, so a missing arguments file shows that
    // it was not started.
    EXPECT_FALSE (arguments.existsAsFile());
    EXPECT_EQ (notices.all(), juce::StringArray ("Korvanthell plugins|You are working in offline mode"));
    EXPECT_TRUE (PresetsTracker::getInstance()->isReady());
}

//==============================================================================
namespace
{
    struct HostedPresetFiles : public ::testing::Test
    {
        void SetUp() override
        {
            // Reads the current user info, changes the one field and writes it back, so the other
            // fields keep their values.
            auto info = session.manager->getUserInfo();
            info.pluginPresetsFolder = folder.getFullPathName();
            session.manager->setUserInfo (info);
        }

        static juce::ValueTree presetTree (const juce::String& name, const juce::String& format, bool withData)
        {
            juce::ValueTree tree ("PRESETS");
            tree.setProperty ("pluginName", "Reverb", nullptr);
            tree.setProperty ("pluginManufacturer", "Acme", nullptr);
            tree.setProperty ("pluginFormat", format, nullptr);
            juce::ValueTree child ("PRESET");
            child.setProperty ("presetName", name, nullptr);
            // Without data the PRESET child has no presetData property at all, as opposed to an
            // empty one.
            if (withData)
                child.setProperty ("presetData", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
            tree.appendChild (child, nullptr);
            return tree;
        }

        int offlineRows()
        {
            auto* db = DBConnector::getInstance()->add_connection (DatabasePaths::userDatabase().toStdString());
            // A count query gives one row even for an empty table, so front() has a row to return.
            return DBStatement::integerOf (DBStatement::run (db, "SELECT count(*) AS n FROM MEDIA_OFFLINE", {}).rows.front(), "n");
        }

        kvtest::LinkSession session;
        juce::File folder { session.homeFolder.get().getChildFile ("presets") };
    };
}

TEST_F (HostedPresetFiles, PresetsAreListedPerPluginAndOnlyNewOnesJoinTheLibrary)
{
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (presetTree ("Warm", "VST", true), true));
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (presetTree ("Cold", "VST", false), true));
    // The file name joins preset name, format, manufacturer and plug-in name with dots.
    EXPECT_TRUE (folder.getChildFile ("Warm.VST.Acme.Reverb").existsAsFile());
    EXPECT_EQ (offlineRows(), 2);

    // Saved again under the same name: the file is replaced, the library is not asked again.
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (presetTree ("Warm", "VST", false), true));
    EXPECT_EQ (offlineRows(), 2);

    const auto vst = PluginPresetFiles::getPresetListForPlugin ("VST", "Acme", "Reverb");
    ASSERT_EQ (vst.size(), 2);
    for (const auto& tree : vst)
        EXPECT_FALSE (tree.getChildWithName ("PRESET").hasProperty ("presetData"));

    const auto au = PluginPresetFiles::getPresetListForPlugin ("AudioUnit", "Acme", "Reverb");
    // A plug-in without saved files gets a single entry named "New Preset". It exists just in the
    // returned list: the folder still holds two files afterwards.
    ASSERT_EQ (au.size(), 1);
    EXPECT_EQ (au[0].getChildWithName ("PRESET").getProperty ("presetName").toString(), "New Preset");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (HostedPresetFiles, NamesThatAreNotPlainFileNamesWriteNothing)
{
    // Covers a step up the tree, a separator inside the name, a bare parent reference and an empty
    // name.
    for (const auto* name : { "../Escape", "a/b", "..", "" })
        EXPECT_FALSE (PluginPresetFiles::writePresetListToDisk (presetTree (name, "VST", true), false)) << name;

    // The format becomes part of the file name as well, so it is held to the same rule as the
    // preset name.
    EXPECT_FALSE (PluginPresetFiles::writePresetListToDisk (presetTree ("Warm", "../VST", true), false));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    // This is where "../Escape" would have landed, one level above the presets folder, which the
    // file count above does not cover.
    EXPECT_FALSE (session.homeFolder.get().getChildFile ("Escape.VST.Acme.Reverb").exists());
}

} // namespace AutoDownloadTestFile
