// The folders the client watches keep going up to the local service that ./run.sh starts, as a
// person uses them: a pulled revision's folder set to "Back up" is pushed when a file changes
// deep inside it, and after a pull of stems (which stops watching the folder it writes) a new
// sound in the library folder is still uploaded and the backed-up folder still pushed.

#include "ProjectTreeSession.h"

#include "client/library/MediaLibManager.h"
#include "client/projects/FileSystemWatcher.h"
#include "platform/NativeFileSystemWatcher.h"
#include "support/client/RawDb.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace WatchedFoldersTestFile
{

namespace
{
    struct WatchedFolders : public kvtest::ProjectTreeSession
    {
        WatchedFolders() : ProjectTreeSession ("WatchedFolders", true) { FileSystemWatcher::setQuietPeriodMs (300); }

        ~WatchedFolders() override
        {
            KVProjectViewHooks::setFolderChooser ({});
            FileSystemWatcher::setQuietPeriodMs (4000);
        }

        static bool tasksEnded()
        {
            auto* tasks = TaskPanel::getInstanceWithoutCreating();
            return tasks == nullptr || tasks->getNumRows() == 0;
        }

        /** What the local service stored, read from its database file. */
        long stored (const std::string& sql)
        {
            kvtest::RawDb db (database());
            const auto rows = db.rows (sql);
            return rows.empty() ? -1 : std::stol (rows[0][0]);
        }

        long backups() { return stored ("SELECT count(*) FROM revisions WHERE title LIKE 'Backup %'"); }

        /** A short tone in a WAV file, where the person puts it. */
        static void putSound (const juce::File& file)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            juce::AudioBuffer<float> tone (1, 4410);
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));

            juce::WavAudioFormat format;
            auto* out = file.createOutputStream().release();
            ASSERT_NE (out, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, 44100.0, 1, 16, {}, 0));
            if (writer == nullptr)
                delete out;
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
        }

        /** The person sets the table row of the folder to "Back up" from its status menu. */
        ::testing::AssertionResult backUp (const juce::File& folder)
        {
            if (! clickOn (button (0, "New project")))
                return ::testing::AssertionFailure() << "no New project tab";
            auto& table = app->launchWindow->getInterface()->getNewProjectTab().getMainView().getTable();
            int row = -1;
            const bool listed = kvtest::pumpUntil ([&]
            {
                table.updateAll (false);
                for (int i = 0; i < table.getNumRows(); ++i)
                    if (table.getRow (i).project.getDirectory() == folder.getFullPathName() && table.getRow (i).isTracked)
                        row = i;
                return row >= 0;
            }, 20000);
            if (! listed)
                return ::testing::AssertionFailure() << folder.getFullPathName() << " is not a tracked row";

            KVProjectViewHooks::setMenuRunner ([] (const juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                    if (item.getItem().text == "Backup")
                        return item.getItem().itemID;
                return 0;
            });
            table.scrollToEnsureRowIsOnscreen (row);
            kvtest::pumpFor (100);
            const auto cell = table.getCellPosition (3, row, true);
            pointer->click (pointer->at (table, cell.getCentre()));
            if (! kvtest::pumpUntil ([&] { return FileSystemWatcher::getInstance()->getTrackedPaths().contains (folder.getFullPathName()); }, 10000))
                return ::testing::AssertionFailure() << "not backed up; the row says " << table.statusOf (row);
            screenshot ("BackedUp");
            return ::testing::AssertionSuccess();
        }
    };
}

TEST_F (WatchedFolders, ABackedUpFolderPushesDeepChangesAndAPullOfStemsLeavesEveryFolderWatched)
{
    logInAndPoint();
    ASSERT_NE (pointer, nullptr);
    ASSERT_TRUE (letTheScanRun());
    ASSERT_TRUE (FileSystemWatcher::getInstance()->isProjectsWatchingEnabled());

    // The newest revision of Night Drive's master, pulled from its row.
    ASSERT_NE (openLoadProject(), nullptr);
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Show all incarnations"));
    ASSERT_TRUE (openBranch ("Night Drive", "master"));
    auto* revision = shownRow ({ "Night Drive", "master", "vocals in" });
    ASSERT_NE (revision, nullptr);
    ASSERT_TRUE (clickOn (buttonIn (*revision, "Pull")));
    const auto song = home.get().getChildFile ("Korvanthell/Projects/Night Drive/master/Ardour");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return song.getChildFile ("Night Drive.ardour").existsAsFile() && tasksEnded(); }, 30000))
        << failedTasks.seen.joinIntoString (" / ");

    // Folders the music program keeps its takes in, there before the folder is backed up.
    const auto takes = song.getChildFile ("Takes/Monday");
    ASSERT_TRUE (takes.createDirectory());
    ASSERT_TRUE (backUp (song));
    kvtest::pumpFor (500);
    ASSERT_EQ (backups(), 0);

    // A new take two folders below the backed-up folder: a revision reaches the service.
    putSound (takes.getChildFile ("take 1.wav"));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return backups() == 1; }, 30000))
        << failedTasks.seen.joinIntoString (" / ") << "; pending: "
        << FileSystemWatcher::getInstance()->getPendingPushes().joinIntoString (", ");
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tasksEnded(); }, 30000));

    // Stems of the older revision, pulled from its row's menu into a folder of their own.
    const auto stems = home.get().getChildFile ("Stems of first mix");
    KVProjectViewHooks::setFolderChooser ([stems] (const juce::String&) { return stems; });
    ASSERT_NE (openLoadProject(), nullptr);

    // The list the push's end fetches may come in only now and build the tree anew.
    ASSERT_TRUE (showAllIncarnationsUntil ("Night Drive", "master", "first mix"));
    ASSERT_TRUE (chooseFromRowMenu ({ "Night Drive", "master", "first mix" }, "Pull stems"));
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        return tasksEnded() && stems.findChildFiles (juce::File::findFiles, true, "*.wav").size() > 0;
    }, 30000)) << failedTasks.seen.joinIntoString (" / ");
    kvtest::pumpFor (300);

    // A new sound in a folder of the library goes up.
    const auto library = MediaLibManager::getInstance()->getMediaLibLocation();
    ASSERT_NE (library, juce::File());
    ASSERT_EQ (stored ("SELECT count(*) FROM media WHERE name LIKE 'Fresh hit%'"), 0);
    putSound (library.getChildFile ("Korvanthell/Kits/Fresh hit.wav"));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return stored ("SELECT count(*) FROM media WHERE name LIKE 'Fresh hit%'") == 1; }, 40000))
        << failedTasks.seen.joinIntoString (" / ") << "; watched: "
        << NativeFileSystemWatcher::getInstance()->getWatchedRoots().joinIntoString (", ") << " ("
        << NativeFileSystemWatcher::getInstance()->getNumWatchedFolders() << " folders)";

    // And the backed-up folder is still pushed.
    putSound (takes.getChildFile ("take 2.wav"));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return backups() == 2; }, 30000)) << failedTasks.seen.joinIntoString (" / ");
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tasksEnded(); }, 30000));

    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString (" / ");
    app.reset();
    const auto log = local.stop();
    EXPECT_FALSE (log.contains ("no answer for")) << log;
}

} // namespace WatchedFoldersTestFile
