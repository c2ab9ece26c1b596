#include "ProjectSession.h"

#include "client/projects/FileSystemWatcher.h"
#include "platform/NativeFileSystemWatcher.h"
#include "support/client/StalledRequests.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FolderWatchTestFile
{

namespace
{
    // A tracked folder "Song" of revision 44 (project 3, branch 7) with automatic push on, the
    // project list loaded, and project watching switched on.
    struct Watch : public ::testing::Test
    {
        Watch()
        {
            FileSystemWatcher::setQuietPeriodMs (60000);

            s.projects.setProjectList (R"([{"id": 3, "title": "Band", "branches": [
                {"id": 7, "project_id": 3, "version_name": "master", "revisions": [
                    {"id": 44, "software_id": 0, "version_id": 7, "title": "first"}]}]}])");
            s.service()->updateProjectsInfo();
            EXPECT_TRUE (s.waitFor ("ProjectUpdateFinished"));

            s.write (song.getChildFile ("track.wav"), "track");
            GenericProject tracked (song, 3, 44, 0, 7, "h");
            s.service()->getDatabase()->trackRev (tracked, "{}", true);

            watcher().setProjectsWatching (true);
        }

        ~Watch() override
        {
            FileSystemWatcher::setQuietPeriodMs (4000);
            KVBackUpPaths::deleteInstance();
        }

        static FileSystemWatcher& watcher() { return *FileSystemWatcher::getInstance(); }

        juce::String inSong (const juce::String& name) const { return song.getChildFile (name).getFullPathName(); }

        juce::StringArray pending() const { return watcher().getPendingPushes(); }

        kvtest::ProjectSession s;
        juce::File song = s.folder ("Song");
    };
}

TEST_F (Watch, ChangesOnDiskPushTheFolderOnceAfterItWasQuiet)
{
    FileSystemWatcher::setQuietPeriodMs (300);
    ASSERT_EQ (watcher().getTrackedPaths(), juce::StringArray (song.getFullPathName()));

    // Real files, seen through the watch: several changes, one push.
    for (int i = 0; i < 3; ++i)
        s.write (song.getChildFile ("take" + juce::String (i) + ".wav"), "take " + juce::String (i));

    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.projects.posts().size() == 1; }, 10000));
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.broadcasts.containsStart ("Uploaded and registered"); }, 10000));

    const auto posted = s.projects.posts()[0].description;
    EXPECT_TRUE (posted["title"].toString().startsWith ("Backup ")) << posted["title"].toString();
    EXPECT_EQ (posted["files"].size(), 4);
    kvtest::pumpFor (400);
    EXPECT_EQ (s.projects.posts().size(), 1u);
}

TEST_F (Watch, RoutingOfChangedPaths)
{
    // ".DS_Store" is not routed; a path named three times in a batch is routed once.
    watcher().handleBatch ({ inSong (".DS_Store"), inSong ("a.wav"), inSong ("a.wav"), inSong ("a.wav") });
    EXPECT_EQ (pending(), juce::StringArray (song.getFullPathName()));

    FileSystemWatcher::deleteInstance();
    watcher().setProjectsWatching (true);
    ASSERT_TRUE (pending().isEmpty());

    // The file a pull downloaded last is consumed once.
    watcher().setPathToSkip (inSong ("pulled.wav"));
    watcher().autoPush (inSong ("pulled.wav"));
    EXPECT_TRUE (pending().isEmpty());
    EXPECT_TRUE (watcher().getPathToSkip().isEmpty());
    watcher().autoPush (inSong ("pulled.wav"));
    EXPECT_EQ (pending(), juce::StringArray (song.getFullPathName()));
}

TEST_F (Watch, AChangeAtAnyDepthIsTheInnermostTrackedFoldersChange)
{
    // A second tracked folder inside the first, backed up too.
    const auto stems = song.getChildFile ("Stems");
    GenericProject inner (stems, 3, 45, 1, 8, "h2");
    s.service()->getDatabase()->trackRev (inner, "{}", true);
    watcher().update();
    ASSERT_EQ (watcher().getTrackedPaths().size(), 2) << watcher().getTrackedPaths().joinIntoString (", ");

    struct Case { const char* path; juce::String folder; };
    const Case cases[] = {
        { "Song/take.wav",                                     song.getFullPathName() },
        { "Song/interchange/Song/audiofiles/take 2.wav",       song.getFullPathName() },
        { "Song/Stemsfile.wav",                                song.getFullPathName() },
        { "Song/Stems/bass.wav",                               stems.getFullPathName() },
        { "Song/Stems/2024/drums/kick.wav",                    stems.getFullPathName() },
        { "Song",                                              {} },   // the folder itself
        { "Song 2/take.wav",                                   {} },   // a folder whose name starts alike
        { "Other/Song/take.wav",                               {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto path = s.client.home().getChildFile (c.path).getFullPathName();
        EXPECT_EQ (watcher().trackedFolderOf (path), c.folder);

        FileSystemWatcher::deleteInstance();
        watcher().setProjectsWatching (true);
        watcher().autoPush (path);
        EXPECT_EQ (pending(), c.folder.isEmpty() ? juce::StringArray() : juce::StringArray (c.folder));
    }

    // Through the watch: a take written two folders below the tracked folder, into folders
    // made after the watch started.
    FileSystemWatcher::deleteInstance();
    watcher().setProjectsWatching (true);
    s.write (song.getChildFile ("interchange/Song/audiofiles/take 3.wav"), "take 3");
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return pending().contains (song.getFullPathName()); }))
        << pending().joinIntoString (", ");
}

// A pull's staging folder lies beside the folder pulled into, or inside it where that folder is
// a mount point of its own: in a tracked folder, at any depth, its changes are the pull's.
// Folders that only look like one are the person's.
TEST_F (Watch, AChangeInAPullsStagingFolderIsNoChangeOfTheFolderItLiesIn)
{
    struct Case { const char* path; bool pushes; };
    const Case cases[] = {
        { "Song/.Stems.pulling-0123456789ab",                                  false },
        { "Song/.Stems.pulling-0123456789ab/000001.part",                      false },
        { "Song/Takes/.Drums.pulling-abcdef012345/000002.part",                false },
        { "Song/.korvanthell-pulling-0123456789ab/000001.part",                false },
        { "Song/Stems/.korvanthell-pulling-abcdef012345/000001.part",          false },
        { "Song/.Stems.pulling-0123456789AB/take.wav",                         true },
        { "Song/.Stems.pulling-0123456789a/take.wav",                          true },
        { "Song/.pulling-0123456789ab/take.wav",                               true },
        { "Song/Stems.pulling-0123456789ab/take.wav",                          true },
        { "Song/.korvanthell-pulling-/take.wav",                               true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        FileSystemWatcher::deleteInstance();
        watcher().setProjectsWatching (true);
        watcher().autoPush (s.client.home().getChildFile (c.path).getFullPathName());
        EXPECT_EQ (pending(), c.pushes ? juce::StringArray (song.getFullPathName()) : juce::StringArray());
    }
}

TEST_F (Watch, EveryRestartOfTheWatchKeepsEveryRoot)
{
    auto* native = NativeFileSystemWatcher::getInstance();
    const auto all = native->getWatchedRoots();
    const auto library = s.client.productFolder().getChildFile ("Sound library").getFullPathName();
    ASSERT_TRUE (all.contains (library));
    ASSERT_TRUE (all.contains (song.getFullPathName()));
    for (const auto& extra : watcher().getExtraRoots())
        ASSERT_TRUE (all.contains (extra)) << extra;

    // A pull into a folder that is not tracked leaves the watch as it is.
    const int restarts = native->getNumRestarts();
    watcher().stopWatchingDir (s.folder ("Stems of the mix").getFullPathName());
    EXPECT_EQ (native->getNumRestarts(), restarts);
    EXPECT_EQ (native->getWatchedRoots(), all);

    // A pull into the tracked folder: only that folder is left out, the library, the plug-in
    // folders and the extra roots stay; the next update watches the folder again.
    auto withoutSong = all;
    withoutSong.removeString (song.getFullPathName());
    watcher().stopWatchingDir (song.getFullPathName());
    EXPECT_EQ (native->getWatchedRoots(), withoutSong);
    watcher().update();
    EXPECT_EQ (native->getWatchedRoots(), all);
}

TEST_F (Watch, NothingIsPushedWhileAPullWritesTheFolder)
{
    // A pull of another branch into the folder, at work: the server holds its request. (A
    // pull that failed holds its folder no more.)
    s.client.service.on ("GET", "/api/projects/3/branches/8/10", FakeReply::withStatus (404));
    kvtest::StalledRequests stalled (s.client.service, "GET", "/api/projects/3/branches/8/10");
    GenericProject other (song, 3, 10, 0, 8, "h");
    auto* pull = new ProjectPushPullTask (other, song.getFullPathName(), false, false, nullptr, -1);
    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }));
    watcher().setPathToSkip (inSong ("pulled.wav"));

    watcher().autoPush (inSong ("a.wav"));
    watcher().autoPush (inSong ("pulled.wav"));
    EXPECT_TRUE (pending().isEmpty());
    EXPECT_EQ (watcher().getPathToSkip(), inSong ("pulled.wav"));

    pull->abort();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    watcher().autoPush (inSong ("a.wav"));
    EXPECT_EQ (pending(), juce::StringArray (song.getFullPathName()));
}

TEST_F (Watch, NothingIsPushedWhileAPullWritesAFolderInsideIt)
{
    // Stems pulled into a folder inside the tracked folder: the pull's files are not the user's
    // changes, a change beside them is. The pull is at work: the server holds its request.
    s.client.service.on ("GET", "/api/projects/3/branches/7/10", FakeReply::withStatus (404));
    kvtest::StalledRequests stalled (s.client.service, "GET", "/api/projects/3/branches/7/10");
    GenericProject stems (s.folder ("Song/Stems"), 3, 10, 0, 7, "h");
    auto* pull = new ProjectPushPullTask (stems, s.folder ("Song/Stems").getFullPathName(), false, true, nullptr, -1);
    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }));
    FileSystemWatcher::deleteInstance();
    watcher().setProjectsWatching (true);

    watcher().autoPush (inSong ("Stems"));
    watcher().autoPush (inSong ("Stems/bass.wav"));
    watcher().autoPush (inSong ("Stems/2024/drums.wav"));
    EXPECT_TRUE (pending().isEmpty());
    watcher().autoPush (inSong ("Takes/take.wav"));
    EXPECT_EQ (pending(), juce::StringArray (song.getFullPathName()));

    pull->abort();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
}

TEST_F (Watch, AFolderJustOpenedInItsProgramIsPassedOverForAMinute)
{
    const auto now = juce::Time::getCurrentTime();
    KVBackUpPaths::getInstance()->add (song.getFullPathName(), now - juce::RelativeTime::seconds (30));

    watcher().autoPush (inSong ("a.wav"));
    EXPECT_TRUE (pending().isEmpty());
    EXPECT_EQ (KVBackUpPaths::getInstance()->size(), 1);

    KVBackUpPaths::deleteInstance();
    KVBackUpPaths::getInstance()->add (song.getFullPathName(), now - juce::RelativeTime::seconds (61));
    watcher().autoPush (inSong ("a.wav"));
    EXPECT_EQ (pending(), juce::StringArray (song.getFullPathName()));
    EXPECT_EQ (KVBackUpPaths::getInstance()->size(), 0);
    EXPECT_TRUE (KVBackUpPaths::getInstance()->operator[] (5).path.isEmpty());
}

TEST_F (Watch, ANewProjectFileUnderTheDesktopStartsAScan)
{
    global_softwares.set (2, KVSoftware (2, "Live", "*.als;*.alc", "", {}, {}));
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (watcher().getExtraRoots().contains (desktop.getFullPathName()));

    watcher().autoPush (desktop.getChildFile ("Beat/notes.txt").getFullPathName());
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), 0);

    watcher().autoPush (desktop.getChildFile ("Beat/Song.ALS").getFullPathName());
    EXPECT_EQ (ProjectScanner::getInstance()->getScanRequests(), 1);
}

TEST_F (Watch, SwitchingWatchingAndWhatIsWatched)
{
    auto* native = NativeFileSystemWatcher::getInstance();
    const auto library = s.client.productFolder().getChildFile ("Sound library").getFullPathName();

    EXPECT_EQ (watcher().getExtraRoots().size(), 3);
    EXPECT_EQ (native->getWatchedRoots()[0], song.getFullPathName());
    EXPECT_TRUE (native->getWatchedRoots().contains (library));

    // On again changes nothing; an unchanged list does not restart the watch.
    const int restarts = native->getNumRestarts();
    watcher().setProjectsWatching (true);
    watcher().update();
    EXPECT_EQ (watcher().getExtraRoots().size(), 3);
    EXPECT_EQ (native->getNumRestarts(), restarts);

    // Off: no tracked folder, no extra root; the library is still watched.
    watcher().setProjectsWatching (false);
    EXPECT_TRUE (watcher().getExtraRoots().isEmpty());
    EXPECT_TRUE (watcher().getTrackedPaths().isEmpty());
    EXPECT_FALSE (native->getWatchedRoots().contains (song.getFullPathName()));
    EXPECT_EQ (native->getWatchedRoots()[0], library);
    EXPECT_EQ (s.rows ("SELECT scanProjects FROM SETTINGS"), (kvtest::RawDb::Rows { { "0" } }));
}

TEST_F (Watch, OnePushPerFolderWaitsOrRunsAtATime)
{
    s.projects.setUploadDelayMs (300);

    s.service()->autoPushRevisionAtPath (song.getFullPathName());
    s.service()->autoPushRevisionAtPath (song.getFullPathName());
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 1);

    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.broadcasts.containsStart ("Uploaded and registered"); }, 10000));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }));
    EXPECT_EQ (s.projects.posts().size(), 1u);

    // Once it ended, the next change pushes again; an untracked folder never does.
    s.write (song.getChildFile ("more.wav"), "more");
    s.service()->autoPushRevisionAtPath (song.getFullPathName());
    s.service()->autoPushRevisionAtPath (s.folder ("Untracked").getFullPathName());
    EXPECT_EQ (kvtest::ProjectSession::numRows(), 1);
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.projects.posts().size() == 2; }, 10000));
}

TEST (LibraryDownloadFiles, TheHiddenFileOfADownloadNamesItsTarget)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Sound library");
    const auto target = folder.getChildFile ("Kick Hard.wav");

    // The file a download is written to before it is renamed into place.
    const juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
    EXPECT_EQ (FileSystemWatcher::downloadTargetOf (partial.getFile()), target);

    // Files of the user are not downloads, whatever they look like.
    for (auto* name : { "Kick Hard.wav", ".hidden.wav", "Kick_temp1f.wav", ".Kick_tempXY.wav", "._temp1f.wav", ".Kick_temp.wav" })
        EXPECT_EQ (FileSystemWatcher::downloadTargetOf (folder.getChildFile (name)), juce::File()) << name;

    EXPECT_EQ (FileSystemWatcher::downloadTargetOf (folder.getChildFile (".Pad_temp00ff12.aif")), folder.getChildFile ("Pad.aif"));
}

} // namespace FolderWatchTestFile
