/*
 * Runs the backup switches of the project service against a fake server and a real database. One
 * revision is taken through backed up, only tracked and untracked, with its row read back after
 * each step. The full backup test lets the scanner find project files on disk first, because the
 * switch creates cloud projects from the scanner's earlier results. The last test checks that the
 * same switch hands the tracked folders to the file watcher.
 */
#include "ProjectSession.h"

#include "client/projects/FileSystemWatcher.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectBackupTestFile
{

namespace
{
    struct Backup : public ::testing::Test
    {
        // Software 2 claims *.als and *.alc, which is what lets the scanner recognise the files
        // written below. The branch setting of 0 lets a new project show its first branch on the
        // first ask.
        Backup()
        {
            global_softwares.set (2, KVSoftware (2, "Live", "*.als;*.alc", "", {}, {}));
            softwares_loaded = true;
            s.projects.setFirstBranchAfter (0);
        }

        // The scanner and the loaded flag are global and would carry over into the next test. This
        // body runs before the member s is destroyed, so the scanner goes while the session still
        // stands.
        ~Backup() override
        {
            ProjectScanner::deleteInstance();
            softwares_loaded = false;
        }

        // Writes the tracking row straight into the database, without a push: project 3, revision
        // 44, software 2, branch 7. Only the folder and the autopush flag differ between callers.
        GenericProject track (const juce::String& name, bool autoPush)
        {
            GenericProject revision (s.folder (name), 3, 44, 2, 7, "h");
            s.service()->getDatabase()->trackRev (revision, "{}", autoPush);
            return revision;
        }

        kvtest::RawDb::Rows autopushOf (const GenericProject& revision) const
        {
            return s.rows ("SELECT autopush FROM TRACKEDBRANCHES WHERE path='" + revision.getDirectory().toStdString() + "'");
        }

        kvtest::ProjectSession s;
    };
}

TEST_F (Backup, OffTrackAndBackupStates)
{
    auto revision = track ("Song", false);

    EXPECT_TRUE (s.service()->backUpRevision (revision, true));
    EXPECT_TRUE (revision.isAutoPush());
    EXPECT_EQ (autopushOf (revision), (kvtest::RawDb::Rows { { "1" } }));

    // The result follows the requested switch, so false here is no failure: the row stays and its
    // flag turns to 0.
    EXPECT_FALSE (s.service()->backUpRevision (revision, false));   // "Track": still tracked
    EXPECT_EQ (autopushOf (revision), (kvtest::RawDb::Rows { { "0" } }));

    s.service()->untrackRevision (revision);                         // "OFF"
    EXPECT_TRUE (autopushOf (revision).empty());
    EXPECT_TRUE (s.waitFor ("RevisionUntracked"));

    s.service()->getDatabase()->addHistoryTrack (revision);
    s.service()->deleteHistoryRev (revision);
    EXPECT_TRUE (s.rows ("SELECT * FROM HISTORYTRACKED").empty());
}

TEST_F (Backup, FullBackupCreatesACloudProjectForEveryFoundFolderNotTrackedYet)
{
    for (const auto* name : { "A/alpha.als", "B/beta.als", "C/gamma.als" })
        s.write (s.client.home().getChildFile ("Documents").getChildFile (name), "x");
    // Documents/C holds gamma.als and is tracked already, so of the three folders found only two
    // may become projects.
    track ("Documents/C", false);

    auto* scanner = ProjectScanner::getInstance();
    scanner->triggerScan();
    // The switch must not be set before the scan has ended with all three files, or the count of
    // created projects would depend on timing.
    ASSERT_TRUE (kvtest::pumpUntil ([scanner] { return scanner->getPrevResults().size() == 3 && ! scanner->isScanning(); }, 10000));

    ASSERT_TRUE (s.service()->setFullBackUp (true, false));
    EXPECT_TRUE (s.service()->isFullBackUp());
    EXPECT_FALSE (s.service()->isFullBackUpNew());
    EXPECT_EQ (s.rows ("SELECT enabled, enabledNew FROM FULLBACKUP"), (kvtest::RawDb::Rows { { "1", "0" } }));

    ASSERT_TRUE (kvtest::pumpUntil ([this] { return s.projects.creationForms().size() == 2; }, 10000));
    // Two forms have arrived; the extra wait gives a wrong third one, for gamma, time to show.
    kvtest::pumpFor (100);
    const auto forms = s.projects.creationForms();
    ASSERT_EQ (forms.size(), 2u);
    juce::StringArray names;
    // Creations may arrive in any order, so each form is reduced to its name and the names are
    // sorted. An unexpected form stays whole and shows up in the failure text.
    for (const auto& form : forms)
        names.add (juce::String (form).contains ("alpha") ? "alpha" : juce::String (form).contains ("beta") ? "beta" : form);
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "alpha", "beta" }));

    // Off: both switches stored, nothing created.
    ASSERT_TRUE (s.service()->setFullBackUp (false, false));
    EXPECT_EQ (s.rows ("SELECT enabled, enabledNew FROM FULLBACKUP"), (kvtest::RawDb::Rows { { "0", "0" } }));
    kvtest::pumpFor (100);
    EXPECT_EQ (s.projects.creationForms().size(), 2u);
}

TEST_F (Backup, AFullBackupWatchesEveryTrackedFolder)
{
    track ("Tracked", false);
    auto* watcher = FileSystemWatcher::getInstance();
    watcher->setProjectsWatching (true);
    // Watching alone adds no path; the tracked folder joins the list only through the full backup
    // below.
    EXPECT_TRUE (watcher->getTrackedPaths().isEmpty());

    ASSERT_TRUE (s.service()->setFullBackUp (true, false));
    EXPECT_EQ (watcher->getTrackedPaths(), juce::StringArray (s.folder ("Tracked").getFullPathName()));
}

} // namespace ProjectBackupTestFile
