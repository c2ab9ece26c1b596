// Scanning plug-in folders: a VST3 plug-in of our own and a Debian LV2 plug-in in temporary
// folders, the skip list, and the crash list that remembers a plug-in that killed the process
// scanning it.

#include "plugin/host/NewPluginDirectoryScanner.h"
#include "plugin/host/NewPluginListComponent.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginScanTestFile
{

namespace
{
    juce::AudioPluginFormat* formatNamed (const juce::String& name)
    {
        auto& formats = PluginsManager::getInstance()->getFormatManager();
        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (formats.getFormat (i)->getName() == name)
                return formats.getFormat (i);
        return nullptr;
    }

    /** Scans until the scanner has no file left; returns the number of calls. */
    int scanAll (NewPluginDirectoryScanner& scanner)
    {
        int calls = 0;
        juce::String name;
        while (scanner.scanNextFile (true, name))
            ++calls;
        return calls + 1;
    }

    /** A format of two fake plug-ins; the one whose identifier names a crash kills the process
        that loads it. */
    class CrashingFormat : public kvtest::TestPluginFormat
    {
    public:
        juce::String getName() const override                  { return "KVCrash"; }
        bool canScanForPlugins() const override                 { return true; }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override
        {
            return { "kvcrash:fine", "kvcrash:crash" };
        }
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& id) override
        {
            if (id.contains ("crash:crash"))
                std::raise (SIGKILL);

            auto* d = found.add (new juce::PluginDescription());
            d->name = id.fromLastOccurrenceOf (":", false, false);
            d->fileOrIdentifier = id;
            d->pluginFormatName = getName();
        }
    };

    const char* const childPedalVariable = "KV_SCAN_CHILD_PEDAL";

    juce::File copyBundle (const juce::File& bundle, const juce::File& folder, const juce::String& name)
    {
        const auto target = folder.getChildFile (name);
        target.getParentDirectory().createDirectory();
        EXPECT_TRUE (bundle.copyDirectoryTo (target)) << bundle.getFullPathName();
        return target;
    }
}

#ifdef KV_TEST_GAIN_VST3
TEST (PluginScan, Vst3FolderWithTheSkipListLoadsOnlyTheOtherPlugin)
{
    kvtest::HostSandbox sandbox;
    auto* vst3 = formatNamed ("VST3");
    ASSERT_NE (vst3, nullptr);

    const auto folder = sandbox.folder / "vst3";
    copyBundle (juce::File (KV_TEST_GAIN_VST3), folder, "KVTestGain.vst3");
    // A build of our own that must never be loaded (it would not even load: its binary keeps
    // the other name).
    copyBundle (juce::File (KV_TEST_GAIN_VST3), folder, "Quietforge.vst3");
    sandbox.manager->getSkipList().add ("Quietforge.vst3");

    juce::KnownPluginList list;
    const auto pedal = sandbox.folder / "RecentlyCrashedPluginsList";
    {
        NewPluginDirectoryScanner scanner (list, *vst3, juce::FileSearchPath (folder.getFullPathName()), true, pedal);
        EXPECT_EQ (scanner.getFilesToScan().size(), 2);
        scanAll (scanner);
        EXPECT_FLOAT_EQ (scanner.getProgress(), 1.0f);
        EXPECT_TRUE (scanner.getFailedFiles().isEmpty()) << scanner.getFailedFiles().joinIntoString (", ");
    }

    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "KVTestGain");
    EXPECT_TRUE (list.getTypes()[0].fileOrIdentifier.endsWith ("KVTestGain.vst3"));
    EXPECT_TRUE (NewPluginDirectoryScanner::readDeadMansPedalFile (pedal).isEmpty());

    // Listed with an unchanged file: not loaded again and not counted as failed.
    NewPluginDirectoryScanner again (list, *vst3, juce::FileSearchPath (folder.getFullPathName()), true, pedal);
    scanAll (again);
    EXPECT_TRUE (again.getFailedFiles().isEmpty());
    EXPECT_EQ (list.getNumTypes(), 1);
}

const char* const loopFolderVariable = "KV_SCAN_LOOP_FOLDER";

// A person's plug-in folder that holds two links to itself beside a real bundle: the scan ends
// (run in a child process, so a scan that would not end is ended) and finds the bundle once.
TEST (PluginScan, AFolderWithLinksToItselfEndsAndGivesItsBundleOnce)
{
    kvtest::TempFolder home;
    const auto folder = home / "vst3";
    copyBundle (juce::File (KV_TEST_GAIN_VST3), folder, "Effects/KVTestGain.vst3");
    for (const auto* link : { "again", "Effects/back" })
        ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile (link), true)) << link;

    const kvtest::ScopedEnv loop (loopFolderVariable, folder.getFullPathName().toRawUTF8());
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_filter=PluginScanChild.ScansAFolderWithLinksToItself" }));
    const bool ended = child.waitForProcessToFinish (20000);
    if (! ended)
        child.kill();
    const auto output = child.readAllProcessOutput();

    ASSERT_TRUE (ended) << "the scan was still walking after 20 s";
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// The child process of the test above.
TEST (PluginScanChild, ScansAFolderWithLinksToItself)
{
    const char* folder = std::getenv (loopFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the child of the looping-folder test";

    kvtest::HostSandbox sandbox;
    auto* vst3 = formatNamed ("VST3");
    ASSERT_NE (vst3, nullptr);

    juce::KnownPluginList list;
    NewPluginDirectoryScanner scanner (list, *vst3, juce::FileSearchPath (folder), true, {});
    const auto bundle = juce::File (folder).getChildFile ("Effects/KVTestGain.vst3").getFullPathName();
    EXPECT_EQ (scanner.getFilesToScan(), juce::StringArray (bundle));

    scanAll (scanner);
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].fileOrIdentifier, bundle);
}
#endif

TEST (PluginScan, Lv2CrashListEntryGoesLastBlacklistedAndSkipNamesStayUnloaded)
{
    kvtest::HostSandbox sandbox;
    auto* lv2 = formatNamed ("LV2");
    ASSERT_NE (lv2, nullptr);

    const juce::File amp ("/usr/lib/lv2/amp-swh.lv2");
    if (! amp.isDirectory())
        GTEST_SKIP() << "the Debian package swh-lv2 is not installed";

    const auto folder = sandbox.folder / "lv2";
    copyBundle (amp, folder, "amp-swh.lv2");

    const juce::String ampUri ("http://plugin.org.uk/swh-plugins/amp");
    const auto pedal = sandbox.folder / "RecentlyCrashedPluginsList";
    pedal.replaceWithText ("\n" + ampUri + "\n\n", true, true, "\n");

    juce::KnownPluginList list;
    NewPluginDirectoryScanner scanner (list, *lv2, juce::FileSearchPath (folder.getFullPathName()), true, pedal);

    const auto& queue = scanner.getFilesToScan();
    ASSERT_GE (queue.size(), 3);
    EXPECT_EQ (queue[queue.size() - 1], ampUri);
    EXPECT_TRUE (list.getBlacklistedFiles().contains (ampUri));

    // The next one in line is on the skip list by its last path component.
    const auto skipped = queue[queue.size() - 2];
    sandbox.manager->getSkipList().add (skipped.fromLastOccurrenceOf ("/", false, false));

    juce::String name;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (scanner.scanNextFile (true, name));

    // The crash-list entry was not loaded and is no failure; the skipped one was not loaded;
    // the third is a real LV2 plug-in now in the list.
    EXPECT_TRUE (scanner.getFailedFiles().isEmpty()) << scanner.getFailedFiles().joinIntoString (", ");
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].pluginFormatName, "LV2");
    EXPECT_EQ (list.getTypes()[0].fileOrIdentifier, queue[queue.size() - 3]);
    EXPECT_EQ (list.getTypeForFile (skipped), nullptr);
    EXPECT_NEAR (scanner.getProgress(), 3.0f / (float) queue.size(), 1.0e-5f);
}

TEST (PluginScan, APluginThatKillsTheScanningProcessIsBlacklistedNextScan)
{
    kvtest::TempFolder folder;
    const auto pedal = folder / "RecentlyCrashedPluginsList";
    const kvtest::ScopedEnv childPedal (childPedalVariable, pedal.getFullPathName().toRawUTF8());

    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_filter=PluginScanChild.ScansUntilAPluginKillsIt" }, 0));
    ASSERT_TRUE (child.waitForProcessToFinish (60000));

    EXPECT_EQ (NewPluginDirectoryScanner::readDeadMansPedalFile (pedal), juce::StringArray ("kvcrash:crash"));

    CrashingFormat format;
    juce::KnownPluginList list;
    NewPluginDirectoryScanner scanner (list, format, {}, true, pedal);
    EXPECT_EQ (scanner.getFilesToScan()[1], "kvcrash:crash");
    EXPECT_EQ (scanAll (scanner), 2);
    EXPECT_TRUE (scanner.getFailedFiles().isEmpty());
    EXPECT_TRUE (list.getBlacklistedFiles().contains ("kvcrash:crash"));
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "fine");
}

// The child process of the test above: it scans until the crashing plug-in kills it.
TEST (PluginScanChild, ScansUntilAPluginKillsIt)
{
    const char* pedal = std::getenv (childPedalVariable);
    if (pedal == nullptr)
        GTEST_SKIP() << "runs only as the child of the crash-list test";

    CrashingFormat format;
    juce::KnownPluginList list;
    NewPluginDirectoryScanner scanner (list, format, {}, true, juce::File (pedal));
    scanAll (scanner);
    FAIL() << "the crashing plug-in did not end the process";
}

TEST (PluginScan, ScannerWithoutFilesAndTheDefaultFolders)
{
    kvtest::HostSandbox sandbox;
    auto* vst3 = formatNamed ("VST3");
    ASSERT_NE (vst3, nullptr);

    juce::KnownPluginList list;
    NewPluginDirectoryScanner empty (list, *vst3, juce::FileSearchPath ((sandbox.folder / "none").getFullPathName()), true, {});
    juce::String name;
    EXPECT_FALSE (empty.scanNextFile (true, name));
    EXPECT_TRUE (empty.getFailedFiles().isEmpty());

    const auto home = sandbox.folder.get();
    struct Case { const char* format; juce::StringArray folders; };
    const Case cases[] = {
        { "VST3", { home.getChildFile (".vst3").getFullPathName(), "/usr/lib/vst3", "/usr/local/lib/vst3" } },
        { "LV2", { home.getChildFile (".lv2").getFullPathName(), "/usr/lib/lv2", "/usr/local/lib/lv2" } },
    };

    for (const auto& c : cases)
    {
        auto* format = formatNamed (c.format);
        ASSERT_NE (format, nullptr) << c.format;
        auto defaults = format->getDefaultLocationsToSearch();
        for (const auto& expected : c.folders)
        {
            bool found = false;
            for (int i = 0; i < defaults.getNumPaths(); ++i)
                found = found || defaults[i] == juce::File (expected);
            EXPECT_TRUE (found) << c.format << " " << expected;
        }

        // Without a saved path the list window offers the same folders.
        juce::PropertiesFile settings (sandbox.folder / "settings.pluginhost", {});
        EXPECT_EQ (NewPluginListComponent::getLastSearchPath (settings, *format).toString(), defaults.toString());
    }
}

} // namespace PluginScanTestFile
