#include "ProjectSession.h"

#include "client/projects/ProjectScanner.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectScannerTestFile
{

namespace
{
    struct Heard : public ProjectScanner::Listener
    {
        void broadCastFoundPaths (const juce::StringArray& paths) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            calls.push_back (paths);
        }

        std::vector<juce::StringArray> calls;
        bool onMessageThread = true;
    };

    // Programs: Live (*.als main), FL (*.flp alone, no ";"), audio files (*.wav).
    struct Scan : public ::testing::Test
    {
        Scan()
        {
            global_softwares.set (2, KVSoftware (2, "Live", "*.als;*.alc", "", {}, {}));
            global_softwares.set (3, KVSoftware (3, "FL", "*.flp", "", {}, {}));
            global_softwares.set (9, KVSoftware (9, "Audio", "*.wav;*.aif", "", {}, {}));
            softwares_loaded = true;
        }

        ~Scan() override
        {
            scanner().removeListener (&heard);
            ProjectScanner::deleteInstance();
            softwares_loaded = false;
        }

        static ProjectScanner& scanner() { return *ProjectScanner::getInstance(); }

        void file (const juce::String& path) { s.write (s.client.home().getChildFile (path), "x"); }
        juce::String at (const juce::String& path) const { return s.client.home().getChildFile (path).getFullPathName(); }

        ::testing::AssertionResult scanOnce()
        {
            const auto before = heard.calls.size();
            scanner().triggerScan();
            if (kvtest::pumpUntil ([this, before] { return heard.calls.size() > before && ! scanner().isScanning(); }, 10000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the scan did not end";
        }

        std::vector<ProjectScanner::Finding> sorted (std::vector<ProjectScanner::Finding> findings)
        {
            std::sort (findings.begin(), findings.end());
            return findings;
        }

        kvtest::ProjectSession s;
        Heard heard;
    };
}

TEST_F (Scan, FindsProjectFoldersUnderTheDefaultRootsAndRecentDocuments)
{
    file ("Desktop/top.als");                 // directly on the Desktop: not a finding
    file ("Desktop/Beat/beat.als");
    file ("Documents/Mix/mix.ALS");           // case is ignored
    file ("Documents/Mix/mix.flp");           // two programs in one folder: two findings
    file ("Documents/Two/a.als");
    file ("Documents/Two/b.als");             // one program twice: one finding
    file ("Documents/Takes/take.wav");        // audio files are never projects
    file ("Music/Logic/Old/old.als");
    file ("Elsewhere/hidden.als");            // not under a root

    // The desktop's recent documents: a project file outside the roots, and others.
    file ("Shared/Jam Session/jam.flp");
    s.write (s.client.home().getChildFile (".local/share/recently-used.xbel"), R"(<?xml version="1.0"?>
<xbel version="1.0">
  <bookmark href="file://)" + at ("Shared/Jam%20Session/jam.flp").replace (" ", "%20") + R"(" added="2026-01-01T00:00:00Z"/>
  <bookmark href="https://example.com/x.flp"/>
  <bookmark href="file:///tmp/notes.txt"/>
</xbel>)");
    kvtest::ScopedEnv dataHome ("XDG_DATA_HOME", nullptr);

    scanner().addListener (&heard);
    ASSERT_TRUE (scanOnce());

    const std::vector<ProjectScanner::Finding> expected {
        { 0, at ("Shared/Jam Session/jam.flp") },
        { 2, at ("Desktop/Beat") }, { 2, at ("Documents/Mix") }, { 2, at ("Documents/Two") }, { 2, at ("Music/Logic/Old") },
        { 3, at ("Documents/Mix") },
    };
    EXPECT_EQ (sorted (scanner().getPrevResults()), expected);
    EXPECT_TRUE (heard.onMessageThread);
    ASSERT_EQ (heard.calls.size(), 1u);
    EXPECT_EQ (heard.calls[0].size(), 6);

    // Every program with a file on disk is marked in use, the audio files' too.
    EXPECT_EQ (s.rows ("SELECT id FROM SOFTWARES WHERE isUsed=1 ORDER BY id"), (kvtest::RawDb::Rows { { "2" }, { "3" }, { "9" } }));

    // The same findings again: nothing new, but another copy of the list.
    ASSERT_TRUE (scanOnce());
    EXPECT_EQ (scanner().getFoundPaths().size(), 6);
    EXPECT_EQ (scanner().getResultWithIndex (1), scanner().getResultWithIndex (0));
    EXPECT_TRUE (scanner().getResultWithIndex (5).isEmpty());
    EXPECT_TRUE (scanner().getResultWithIndex (-1).isEmpty());
}

TEST_F (Scan, TheDefaultRootsAreTheDesktopsFoldersAndTheLinuxMusicProgramsFolders)
{
    // The desktop has moved Music; the programs keep their projects where they do on Linux.
    const kvtest::ScopedEnv config ("XDG_CONFIG_HOME", at ("cfg").toRawUTF8());
    s.write (s.client.home().getChildFile ("cfg/user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    file ("Musik/Loops/loop.als");
    file ("Ardour/Night Drive/night.als");
    file ("Documents/REAPER Media/Harbour/harbour.flp");
    file ("Dropbox/Old/old.als");              // a macOS habit, not searched
    file ("Music/Stale/stale.als");            // the desktop's Music is Musik now

    ProjectScanner::deleteInstance();
    const juce::Array<juce::File> expectedRoots {
        s.client.home().getChildFile ("Musik"), s.client.home().getChildFile ("Documents"),
        s.client.home().getChildFile ("Desktop"), s.client.home().getChildFile ("Ardour"),
        s.client.home().getChildFile ("Bitwig Studio/Projects"), s.client.home().getChildFile ("lmms/projects"),
    };
    EXPECT_EQ (scanner().getScanDirs(), expectedRoots);

    scanner().addListener (&heard);
    ASSERT_TRUE (scanOnce());
    const std::vector<ProjectScanner::Finding> expected {
        { 2, at ("Ardour/Night Drive") }, { 2, at ("Musik/Loops") }, { 3, at ("Documents/REAPER Media/Harbour") },
    };
    EXPECT_EQ (sorted (scanner().getPrevResults()), expected);
}

TEST_F (Scan, ScanFoldersFromTheDatabaseReplaceTheDefaults)
{
    file ("Desktop/Beat/beat.als");
    file ("Studio/Song/song.als");

    ProjectScanner::deleteInstance();
    s.service()->getDatabase()->syncScanDirs ({ s.client.home().getChildFile ("Studio") });

    scanner().addListener (&heard);
    EXPECT_EQ (scanner().getScanDirs(), juce::Array<juce::File> (s.client.home().getChildFile ("Studio")));
    ASSERT_TRUE (scanOnce());
    EXPECT_EQ (scanner().getPrevResults(), (std::vector<ProjectScanner::Finding> { { 2, at ("Studio/Song") } }));
}

TEST_F (Scan, AStopEndsTheScanPromptlyAndKeepsTheNextFromStarting)
{
    // A tree big enough that the scan is still walking when the stop comes.
    for (int i = 0; i < 300; ++i)
        file ("Documents/P" + juce::String (i) + "/Sub/p.als");

    scanner().addListener (&heard);
    scanner().triggerScan();
    scanner().stopScanning();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! heard.calls.empty() && ! scanner().isScanning(); }, 5000));
    EXPECT_LT (scanner().getPrevResults().size(), 300u);

    // Stopped while no scan runs: nothing starts until scans are allowed again.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! scanner().isScanning(); }));
    kvtest::pumpFor (50);
    scanner().stopScanning();
    const int requests = scanner().getScanRequests();
    scanner().triggerScan();
    EXPECT_EQ (scanner().getScanRequests(), requests);

    scanner().canScanning();
    ASSERT_TRUE (scanOnce());
    EXPECT_EQ (scanner().getPrevResults().size(), 300u);
    EXPECT_EQ (scanner().getFoundPaths().size(), 300);
}

TEST_F (Scan, NotifResultsAndSoftwareLookup)
{
    scanner().addToNotifResults ({ 2, "/a" });
    scanner().addToNotifResults ({ 3, "/b" });
    scanner().removeFromNotifResults (7);
    scanner().removeFromNotifResults (0);
    EXPECT_EQ (scanner().getNotifResults(), (std::vector<ProjectScanner::Finding> { { 3, "/b" } }));

    EXPECT_EQ (ProjectScanner::getSoftWareByMainPattern ("*.ALS").GetId(), 2);
    EXPECT_EQ (ProjectScanner::getSoftWareByMainPattern ("*.flp").GetId(), 3);
    EXPECT_EQ (ProjectScanner::getSoftWareByMainPattern ("*.ptx").GetId(), 0);
}

} // namespace ProjectScannerTestFile
