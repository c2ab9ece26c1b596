// Backups of plug-in bundles: the bundle packed for its upload, where a backed-up bundle
// belongs, and its restore from the cloud (checked against the server's hash, unpacked only
// inside a private folder, installed only when the user agrees, never over an installed one,
// whole whichever file system the temporary folder is on, and a restore that fails says so and
// leaves the plug-in folder as it was).

#include "client/library/BundleArchive.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/TaskComponent.h"
#include "support/client/HandMadeZip.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginBundleBackupTestFile
{

using kvtest::LibraryFixture;

namespace
{
    /** The folder whose file system the free-space figures below speak of. */
    std::string& smallDiskFolder()
    {
        static std::string folder;
        return folder;
    }

    /** A megabyte free on every file system: the disk the backup comes into is full. */
    juce::int64 aMegabyteFree (int) { return 1024 * 1024; }

    /** A megabyte free on the plug-in folder's file system only, plenty elsewhere. */
    juce::int64 aMegabyteFreeForPlugins (int folderFd)
    {
        char path[4096] {};
        const auto link = "/proc/self/fd/" + std::to_string (folderFd);
        const auto length = ::readlink (link.c_str(), path, sizeof (path) - 1);
        const std::string folder (path, length > 0 ? (size_t) length : 0);
        return folder.rfind (smallDiskFolder(), 0) == 0 ? 1024 * 1024 : 1024LL * 1024 * 1024 * 1024;
    }

    /** The free-space figures of the test in place for its run. */
    struct ScopedFreeSpace
    {
        explicit ScopedFreeSpace (BundleArchive::FreeSpace figure) { BundleArchive::setFreeSpace (figure); }
        ~ScopedFreeSpace() { BundleArchive::setFreeSpace (nullptr); }
    };

    struct PluginBundleBackup : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();

            // A temporary folder of this test's own: the private unpacking folders are counted
            // there, and other test programs running at the same time make theirs elsewhere.
            if (const char* previous = std::getenv ("TMPDIR"))
                previousTemp = previous;
            hadTemp = std::getenv ("TMPDIR") != nullptr;
            const auto temp = session.home().getChildFile ("tmp");
            ASSERT_TRUE (temp.createDirectory());
            setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);

            service()->getDatabase()->setUploadMedia (false);
            serveLibrary();
            service()->syncMediaLibWithServer();

            for (auto* root : service()->getMediaLib (true, true))
                if (root->getName (false) == "User")
                    for (auto* folder : root->getItemContent())
                        if (folder->getName (false) == "Plugins")
                            for (auto* item : folder->getItemContent())
                                echo = item;
            ASSERT_NE (echo, nullptr);
            ASSERT_EQ (echo->getName (false), "Echo.vst3");
        }

        void TearDown() override
        {
            if (hadTemp)
                setenv ("TMPDIR", previousTemp.c_str(), 1);
            else
                unsetenv ("TMPDIR");
            LibraryFixture::TearDown();
        }

        /** A bundle folder with a library and a resource in sub-folders. */
        juce::File makeBundle (const juce::String& name)
        {
            const auto bundle = session.home().getChildFile ("build").getChildFile (name);
            bundle.getChildFile ("Contents/x86_64-linux/Echo.so").create();
            bundle.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithText ("binary");
            bundle.getChildFile ("Contents/Resources/moduleinfo.json").create();
            bundle.getChildFile ("Contents/Resources/moduleinfo.json").replaceWithText ("{\"Name\": \"Echo\"}");
            return bundle;
        }

        /** Serves the archive as item 50's stored file, with the hash given (the archive's
            own by default). */
        void serveArchive (const juce::MemoryBlock& archive, juce::String hash = {})
        {
            if (hash.isEmpty())
                hash = juce::SHA256 (archive).toHexString();
            session.service.putStored ("echo", std::string ((const char*) archive.getData(), archive.getSize()));
            session.service.on ("GET", "/api/media/50",
                                FakeReply::json (R"({"id":50,"name":"Echo.vst3","size":)" + std::to_string (archive.getSize())
                                                 + R"(,"hash":")" + hash.toStdString() + R"(","url":")"
                                                 + session.service.storageUrl ("echo") + "\"}"));
        }

        bool restore()
        {
            juce::Array<KVMediaLibFile*> selection { echo };
            service()->startDownloadTask (selection, false, 0);
            return kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
        }

        juce::File installed() const { return session.home().getChildFile (".vst3").getChildFile ("Echo.vst3"); }

        static juce::MemoryBlock bytesOf (const juce::File& file)
        {
            juce::MemoryBlock block;
            file.loadFileAsData (block);
            return block;
        }

        static int stagingFolders()
        {
            return juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNumberOfChildFiles (juce::File::findDirectories, "korvanthell-restore-*");
        }

        /** The folder restored VST3 bundles go to. */
        juce::File pluginFolder() const { return installed().getParentDirectory(); }

        /** A bundle of the user's own at the place given. */
        static void userBundle (const juce::File& bundle)
        {
            ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
            ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithText ("my own build"));
            ASSERT_TRUE (bundle.getChildFile ("Contents/moduleinfo.json").replaceWithText ("{\"Name\": \"Mine\"}"));
        }

        /** Everything at and below the place: each file's bytes and each folder ("/" at the
            end of its name), by the path relative to the place's parent; hidden names too. */
        static std::map<juce::String, juce::MemoryBlock> contentOf (const juce::File& place)
        {
            std::map<juce::String, juce::MemoryBlock> found;
            const auto base = place.getParentDirectory();
            auto note = [&] (const juce::File& f)
            {
                const auto name = f.getRelativePathFrom (base);
                if (f.isDirectory())
                    found[name + "/"] = {};
                else
                    found[name] = bytesOf (f);
            };

            if (place.exists())
                note (place);
            if (place.isDirectory())
                for (const auto& f : place.findChildFiles (juce::File::findFilesAndDirectories, true))
                    note (f);
            return found;
        }

        static juce::String namesOf (const std::map<juce::String, juce::MemoryBlock>& content)
        {
            juce::StringArray names;
            for (const auto& entry : content)
                names.add (entry.first);
            return names.joinIntoString (", ");
        }

        /** How a restore's task ended: its row's last text and whether the row showed the
            failure. */
        struct Ending
        {
            juce::String status;
            bool shownAsFailed = false;
        };

        /** Keeps how a task's row ended as the row leaves the task list. */
        struct RowWatch : public juce::ComponentListener
        {
            void componentParentHierarchyChanged (juce::Component& component) override
            {
                if (auto* row = dynamic_cast<TaskComponent*> (&component); row != nullptr && row->getParentComponent() == nullptr)
                    ending = { row->getStatusLabel().getText(), row->isShownAsFailed() };
            }

            Ending ending;
        };

        /** The person restores Echo.vst3 and answers any question with the preset answer. */
        Ending restoreSeeingTheRow()
        {
            RowWatch watch;
            juce::Array<KVMediaLibFile*> selection { echo };
            auto* task = new MediaLibPullTask (selection, false, 0);   // frees itself when it ends
            task->getRow()->addComponentListener (&watch);
            EXPECT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));
            return watch.ending;
        }

        /** The person restores Echo.vst3 and presses "Install"; meanwhile runs while the
            question is open. */
        Ending restoreAnswering (const std::function<void()>& meanwhile)
        {
            RowWatch watch;

            alerts.holdQuestions = true;
            const int asked = alerts.questionsAsked();
            juce::Array<KVMediaLibFile*> selection { echo };
            auto* task = new MediaLibPullTask (selection, false, 0);   // frees itself when it ends
            task->getRow()->addComponentListener (&watch);

            EXPECT_TRUE (kvtest::pumpUntil ([&] { return alerts.questionsAsked() > asked; }, 20000));
            meanwhile();
            alerts.answer (0);
            EXPECT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));
            alerts.holdQuestions = false;
            return watch.ending;
        }

        /** The restore fails for the reason given once meanwhile has run: the task's row and a
            notice say so, the plug-in folder is as meanwhile left it, and no private folder
            is left. */
        void expectFailedRestore (const std::function<void()>& meanwhile, const juce::String& reason)
        {
            const int noticesBefore = notices.all().size();
            const int stagingBefore = stagingFolders();
            std::map<juce::String, juce::MemoryBlock> before;

            const auto ending = restoreAnswering ([&]
            {
                meanwhile();
                before = contentOf (pluginFolder());
            });

            EXPECT_EQ (ending.status, "Failed: Echo.vst3 could not be installed");
            EXPECT_TRUE (ending.shownAsFailed);
            auto shown = notices.all();
            shown.removeRange (0, noticesBefore);
            EXPECT_EQ (shown.joinIntoString (" / "), "Plug-in not restored!|Echo.vst3 could not be installed into "
                                                         + pluginFolder().getFullPathName() + ": " + reason + ".");

            const auto after = contentOf (pluginFolder());
            EXPECT_EQ (namesOf (after), namesOf (before));
            EXPECT_TRUE (after == before);
            EXPECT_EQ (stagingFolders(), stagingBefore);
        }

        /** Everything in the temporary folder, by name. */
        static juce::StringArray temporaryFiles()
        {
            juce::StringArray names;
            for (const auto& f : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        KVMediaLibFile* echo = nullptr;
        std::string previousTemp;
        bool hadTemp = false;
    };
}

TEST_F (PluginBundleBackup, ABundleIsPackedWithRelativeEntriesInAFolderOnlyThisUserReads)
{
    const auto bundle = makeBundle ("Echo.vst3");
    auto packed = PluginsManager::getInstance()->compressPlugin (bundle);
    const auto archive = packed.archive;

    ASSERT_TRUE (archive.existsAsFile());
    EXPECT_EQ (archive.getFileName(), "Echo.vst3");
    struct stat folderMode {};
    ASSERT_EQ (stat (archive.getParentDirectory().getFullPathName().toRawUTF8(), &folderMode), 0);
    EXPECT_EQ (folderMode.st_mode & 0777, 0700u);

    juce::ZipFile zip (archive);
    juce::StringArray entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        entries.add (zip.getEntry (i)->filename);
    entries.sort (false);
    EXPECT_EQ (entries.joinIntoString (","), "Contents/Resources/moduleinfo.json,Contents/x86_64-linux/Echo.so");

    // Letting the packed bundle go removes its folder.
    packed = {};
    EXPECT_FALSE (archive.getParentDirectory().exists());
}

TEST_F (PluginBundleBackup, OnlyWholeBundleExtensionsCountAndEachKindHasItsFolder)
{
    struct Case { const char* name; bool plugin; const char* folder; };
    const Case cases[] {
        { "Echo.vst3", true, ".vst3" },
        { "Old.vst", true, ".vst" },
        { "Unit.component", true, ".lv2" },
        { "Pro.aax", true, ".lv2" },
        { "Echo.VST3", false, nullptr },
        { "Echo.vst3.zip", false, nullptr },
        { "notes.txt", false, nullptr },
    };

    for (const auto& c : cases)
    {
        auto json = juce::JSON::parse (juce::String (R"({"id":900,"type":"file","name":")") + c.name + "\"}");
        KVMediaLibFile item (json, nullptr, nullptr);
        const auto path = PluginsManager::getInstance()->getFullPathForPluginFile (&item);
        if (c.folder != nullptr)
            EXPECT_EQ (path, session.home().getChildFile (c.folder).getChildFile (c.name).getFullPathName()) << c.name;
        else
            EXPECT_FALSE (path.startsWith (session.home().getChildFile (".vst3").getFullPathName())) << c.name;
    }

    for (const char* bad : { "../Echo.vst3", "a/Echo.vst3", "..", "" })
    {
        auto json = juce::JSON::parse (juce::String (R"({"id":901,"type":"file","name":")") + bad + "\"}");
        KVMediaLibFile item (json, nullptr, nullptr);
        EXPECT_TRUE (PluginsManager::getInstance()->getFullPathForPluginFile (&item).isEmpty()) << bad;
    }
    EXPECT_TRUE (PluginsManager::getInstance()->getFullPathForPluginFile (nullptr).isEmpty());
    EXPECT_FALSE (PluginsManager::isPlugin (nullptr));
}

TEST_F (PluginBundleBackup, ARestoredBundleIsInstalledOnlyWhenTheUserAgrees)
{
    serveArchive (bytesOf (PluginsManager::getInstance()->compressPlugin (makeBundle ("Echo.vst3")).archive));
    const int stagingBefore = stagingFolders();

    // Cancelled: nothing reaches the plug-in folder, and the private folder is gone.
    alerts.presetAnswer = 1;
    ASSERT_TRUE (restore());
    EXPECT_EQ (alerts.questionsAsked(), 1);
    EXPECT_TRUE (alerts.lastQuestion().startsWith ("Restore plug-in|Install Echo.vst3 into "
                                                   + session.home().getChildFile (".vst3").getFullPathName() + "?"));
    EXPECT_FALSE (installed().exists());
    EXPECT_EQ (stagingFolders(), stagingBefore);

    // Agreed: the bundle's files arrive in place.
    alerts.presetAnswer = 0;
    ASSERT_TRUE (restore());
    EXPECT_EQ (alerts.questionsAsked(), 2);
    EXPECT_EQ (installed().getChildFile ("Contents/x86_64-linux/Echo.so").loadFileAsString(), "binary");
    EXPECT_EQ (installed().getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString(), "{\"Name\": \"Echo\"}");
    EXPECT_EQ (stagingFolders(), stagingBefore);

    // An installed bundle is never replaced.
    installed().getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithText ("mine");
    ASSERT_TRUE (restore());
    EXPECT_EQ (installed().getChildFile ("Contents/x86_64-linux/Echo.so").loadFileAsString(), "mine");
}

TEST_F (PluginBundleBackup, AnArchiveThatFailsItsHashOrEscapesItsFolderInstallsNothing)
{
    const auto good = bytesOf (PluginsManager::getInstance()->compressPlugin (makeBundle ("Echo.vst3")).archive);
    alerts.presetAnswer = 0;

    // Bytes that do not match the server's hash are never unpacked, and the person who asked
    // for the restore hears why.
    serveArchive (good, juce::String::repeatedString ("0", 64));
    ASSERT_TRUE (restore());
    EXPECT_EQ (alerts.questionsAsked(), 0);
    EXPECT_FALSE (installed().exists());
    EXPECT_TRUE (notices.all().contains ("Plug-in not restored!|Echo.vst3 could not be installed into "
                                         + pluginFolder().getFullPathName()
                                         + ": its backup did not arrive whole, or differs from what the service holds."))
        << notices.all().joinIntoString (" / ");

    // An entry that climbs out of the unpacking folder stops the restore before any question.
    juce::MemoryOutputStream climbing;
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "../../../escaped.txt", juce::Time::getCurrentTime());
        builder.writeToStream (climbing, nullptr);
    }
    serveArchive (climbing.getMemoryBlock());
    ASSERT_TRUE (restore());
    EXPECT_EQ (alerts.questionsAsked(), 0);
    EXPECT_FALSE (installed().exists());
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("escaped.txt").exists());
    EXPECT_TRUE (notices.all().contains ("Plug-in not restored!|Echo.vst3 could not be installed into "
                                         + pluginFolder().getFullPathName() + ": the backup cannot be unpacked."))
        << notices.all().joinIntoString (" / ");
}

TEST_F (PluginBundleBackup, ABackupHoldingALinkInstallsNothingAndWritesNothingOutsideTheBundle)
{
    // The links point into the user's home, at a place that does not exist yet and at a folder.
    const auto outsideFolder = session.home().getChildFile ("Documents");
    ASSERT_TRUE (outsideFolder.createDirectory());
    const auto outside = outsideFolder.getChildFile ("notes.txt").getFullPathName().toStdString();
    userBundle (pluginFolder().getChildFile ("Other.vst3"));
    const juce::String link ("the backup holds a link, which no plug-in is installed with");

    struct Case
    {
        const char* what;
        kvtest::HandMadeZip zip;
        juce::String reason;
    };
    const Case cases[] {
        { "a link to a place outside, then a file of the same name",
          kvtest::HandMadeZip().file ("Contents/moduleinfo.json", "{}").link ("Contents/x", outside).file ("Contents/x", "written outside"), link },
        { "a link to an absolute path", kvtest::HandMadeZip().link ("Contents/x86_64-linux", "/usr/lib"), link },
        { "a link to the folder above", kvtest::HandMadeZip().link ("Contents/up", ".."), link },
        { "a link to a folder outside, then a file below it",
          kvtest::HandMadeZip().link ("Contents/docs", outsideFolder.getFullPathName().toStdString()).file ("Contents/docs/notes.txt", "written outside"), link },
        { "a hard link to a place outside", kvtest::HandMadeZip().file ("Contents/moduleinfo.json", "{}").hardLink ("Contents/x", outside), link },
    };

    alerts.presetAnswer = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        serveArchive (c.zip.bytes());
        const auto before = contentOf (pluginFolder());
        const int noticesBefore = notices.all().size();
        const int stagingBefore = stagingFolders();

        const auto ending = restoreSeeingTheRow();

        EXPECT_EQ (ending.status, "Failed: Echo.vst3 could not be installed");
        EXPECT_TRUE (ending.shownAsFailed);
        auto shown = notices.all();
        shown.removeRange (0, noticesBefore);
        EXPECT_EQ (shown.joinIntoString (" / "), "Plug-in not restored!|Echo.vst3 could not be installed into "
                                                     + pluginFolder().getFullPathName() + ": " + c.reason + ".");

        struct stat info;
        EXPECT_NE (lstat (outside.c_str(), &info), 0);
        EXPECT_EQ (outsideFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
        const auto after = contentOf (pluginFolder());
        EXPECT_EQ (namesOf (after), namesOf (before));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (stagingFolders(), stagingBefore);
    }
}

TEST_F (PluginBundleBackup, AHostileBackupIsRefusedWithItsReasonAndLeavesNothingBehind)
{
    // The committed findings of the archive reader's fuzzing, each as the server would send it.
    const auto findings = juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/bundle_archive");
    const juce::String badName ("the backup holds a file name that is not valid UTF-8");
    const juce::String shared ("the backup's files share their data, which only a damaged or hostile archive does");
    const juce::String tooLong ("the backup holds a path too deep or too long to be unpacked");
    const auto bundle = bytesOf (PluginsManager::getInstance()->compressPlugin (makeBundle ("Echo.vst3")).archive);
    userBundle (pluginFolder().getChildFile ("Other.vst3"));
    smallDiskFolder() = pluginFolder().getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        juce::MemoryBlock archive;
        BundleArchive::FreeSpace freeSpace;   // nullptr: the disk's own
        bool asked;                           // refused only once the person agreed
        juce::String reason;                  // empty: starts with diskFull
    };
    const Case cases[] {
        { "a name with a lone continuation byte", bytesOf (findings.getChildFile ("name_lone_continuation_byte.zip")), nullptr, false, badName },
        { "a name that ends in a cut-off lead byte", bytesOf (findings.getChildFile ("name_cut_off_lead_byte.zip")), nullptr, false, badName },
        { "ten entries sharing one stream", bytesOf (findings.getChildFile ("entries_share_one_stream.zip")), nullptr, false, shared },
        { "an entry whose data holds the next entry", bytesOf (findings.getChildFile ("entry_data_holds_next_entry.zip")), nullptr, false, shared },
        { "a total far beyond the archive's size", bytesOf (findings.getChildFile ("total_far_beyond_archive_size.zip")), nullptr, false,
          "the backup declares far more data than an archive of its size can hold" },
        { "a path longer than PATH_MAX", bytesOf (findings.getChildFile ("path_longer_than_path_max.zip")), nullptr, false, tooLong },
        { "a path deeper than any bundle", bytesOf (findings.getChildFile ("path_deeper_than_any_bundle.zip")), nullptr, false, tooLong },
        { "LZMA asking for a 4 GiB dictionary", bytesOf (findings.getChildFile ("packed_lzma_with_4gib_dictionary.zip")), nullptr, false,
          "the backup is packed by another method than deflate" },
        { "a bundle too big for the temporary folder's disk", bundle, aMegabyteFree, false, {} },
        { "a bundle too big for the plug-in folder's disk", bundle, aMegabyteFreeForPlugins, true, {} },
        { "6,400 folders from 64 KB", kvtest::HandMadeZip().folderChains (200, 32).bytes(), nullptr, false,
          "the backup makes far more folders than any plug-in holds" },
    };

    alerts.presetAnswer = 0;   // "Install", when asked
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_GT (c.archive.getSize(), 0u);
        serveArchive (c.archive);
        ScopedFreeSpace space (c.freeSpace);
        const auto before = contentOf (pluginFolder());
        const auto temporaryBefore = temporaryFiles();
        const int noticesBefore = notices.all().size();
        const int askedBefore = alerts.questionsAsked();

        const auto ending = restoreSeeingTheRow();

        EXPECT_EQ (ending.status, "Failed: Echo.vst3 could not be installed");
        EXPECT_TRUE (ending.shownAsFailed);
        EXPECT_EQ (alerts.questionsAsked() - askedBefore, c.asked ? 1 : 0);
        auto shown = notices.all();
        shown.removeRange (0, noticesBefore);
        const auto start = "Plug-in not restored!|Echo.vst3 could not be installed into " + pluginFolder().getFullPathName() + ": ";
        if (c.reason.isNotEmpty())
            EXPECT_EQ (shown.joinIntoString (" / "), start + c.reason + ".");
        else
            EXPECT_TRUE (shown.size() == 1 && shown[0].startsWith (start + "the disk has too little free space for it (it needs ")
                         && shown[0].endsWith ("; 1.0 MB is free).")) << shown.joinIntoString (" / ");

        // Nothing in the plug-in folder changed, and nothing is left in the temporary folder.
        const auto after = contentOf (pluginFolder());
        EXPECT_EQ (namesOf (after), namesOf (before));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (temporaryFiles().joinIntoString (", "), temporaryBefore.joinIntoString (", "));
    }
}

TEST_F (PluginBundleBackup, AVstLibraryIsRestoredAsItIsIntoDotVstOnlyWhenTheUserAgrees)
{
    // The library's Plugins folder also holds a VST: its library file, stored as it is.
    auto library = libraryJson();
    const std::string echoJson = R"({"id":50,"type":"file","name":"Echo.vst3","owner":1})";
    const auto at = library.find (echoJson);
    ASSERT_NE (at, std::string::npos);
    library.insert (at + echoJson.size(), R"(,{"id":51,"type":"file","name":"libDelay.so","owner":1})");
    session.service.on ("GET", "/api/media", FakeReply::json (library));
    service()->syncMediaLibWithServer();

    KVMediaLibFile* delay = nullptr;
    for (auto* item : echo->getParent()->getItemContent())
        if (item->getName (false) == "libDelay.so")
            delay = item;
    ASSERT_NE (delay, nullptr);
    EXPECT_TRUE (PluginsManager::isSingleFilePlugin (delay));

    const std::string bytes = "ELF library bytes";
    session.service.putStored ("delay", bytes);
    session.service.on ("GET", "/api/media/51",
                        FakeReply::json (R"({"id":51,"name":"libDelay.so","size":)" + std::to_string (bytes.size())
                                         + R"(,"hash":")" + juce::SHA256 (bytes.data(), bytes.size()).toHexString().toStdString()
                                         + R"(","url":")" + session.service.storageUrl ("delay") + "\"}"));
    const auto installedVst = session.home().getChildFile (".vst").getChildFile ("libDelay.so");
    const int stagingBefore = stagingFolders();
    auto restoreDelay = [&]
    {
        juce::Array<KVMediaLibFile*> selection { delay };
        service()->startDownloadTask (selection, false, 0);
        return kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
    };

    alerts.presetAnswer = 1;
    ASSERT_TRUE (restoreDelay());
    EXPECT_TRUE (alerts.lastQuestion().startsWith ("Restore plug-in|Install libDelay.so into "
                                                   + session.home().getChildFile (".vst").getFullPathName() + "?"));
    EXPECT_FALSE (installedVst.exists());

    alerts.presetAnswer = 0;
    ASSERT_TRUE (restoreDelay());
    EXPECT_EQ (installedVst.loadFileAsString(), juce::String (bytes));
    EXPECT_EQ (stagingFolders(), stagingBefore);
}

TEST_F (PluginBundleBackup, ABundleIsRestoredWholeWhenTheTemporaryFolderIsOnAnotherFileSystem)
{
    ASSERT_TRUE (pluginFolder().createDirectory());
    struct stat onShm {}, plugins {};
    if (stat ("/dev/shm", &onShm) != 0 || ! S_ISDIR (onShm.st_mode) || access ("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm here to put the temporary folder on another file system";
    ASSERT_EQ (stat (pluginFolder().getFullPathName().toRawUTF8(), &plugins), 0);
    if (onShm.st_dev == plugins.st_dev)
        GTEST_SKIP() << "/dev/shm is on the plug-in folder's file system here: a temporary folder there crosses none";

    // A bundle of several files in several folders, its library of all byte values.
    const auto bundle = makeBundle ("Echo.vst3");
    juce::MemoryBlock library (300000);
    juce::Random random (63);
    for (size_t i = 0; i < library.getSize(); ++i)
        library[i] = (char) random.nextInt (256);
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithData (library.getData(), library.getSize()));
    ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/Snapshots/Echo_1x.png").create());
    ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/Snapshots/Echo_1x.png").replaceWithText ("PNG picture"));
    ASSERT_TRUE (bundle.getChildFile ("Contents/Info.plist").replaceWithText ("<plist><dict/></plist>"));

    // The download and its private folders land on /dev/shm.
    kvtest::ScopedEnv onShared ("TMPDIR", "/dev/shm");
    kvtest::TempFolder shared;
    kvtest::ScopedEnv temp ("TMPDIR", shared.get().getFullPathName().toRawUTF8());

    serveArchive (bytesOf (PluginsManager::getInstance()->compressPlugin (bundle).archive));
    alerts.presetAnswer = 0;
    ASSERT_TRUE (restore());

    // Every file arrived with its bytes, and nothing else: no hidden folder beside it, no
    // private folder left on /dev/shm, no notice.
    const auto sent = contentOf (bundle);
    const auto arrived = contentOf (installed());
    EXPECT_EQ (namesOf (arrived), namesOf (sent));
    for (const auto& [name, bytes] : sent)
        if (arrived.count (name) > 0)
            EXPECT_TRUE (arrived.at (name) == bytes) << name;
    EXPECT_EQ (arrived.size(), 9u);   // the bundle and its 4 folders and 4 files
    EXPECT_EQ (pluginFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (stagingFolders(), 0);
    EXPECT_TRUE (notices.all().isEmpty()) << notices.all().joinIntoString (" / ");
}

TEST_F (PluginBundleBackup, ARestoreThatCannotInstallSaysSoInTheTaskAndANoticeAndChangesNothing)
{
    serveArchive (bytesOf (PluginsManager::getInstance()->compressPlugin (makeBundle ("Echo.vst3")).archive));

    // Failures that stop the superuser as well.
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        const char* reason;
    };
    const Case cases[] {
        { "the user installs a bundle of that name while the question is open",
          [this] { userBundle (installed()); }, "a plug-in of that name is installed there already" },
        { "a file has taken the plug-in folder's place",
          [this] { pluginFolder().replaceWithText ("not a folder"); }, "the folder cannot be made" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectFailedRestore (c.meanwhile, c.reason);
        pluginFolder().deleteRecursively();
    }
}

TEST_F (PluginBundleBackup, ARestoreIntoAReadOnlyPluginFolderSaysSoAndLeavesTheUsersBundles)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "runs as the superuser, whom a read-only folder does not stop (the failures of "
                        "ARestoreThatCannotInstallSaysSoInTheTaskAndANoticeAndChangesNothing stop it too)";

    serveArchive (bytesOf (PluginsManager::getInstance()->compressPlugin (makeBundle ("Echo.vst3")).archive));
    userBundle (pluginFolder().getChildFile ("Other.vst3"));

    // The folder is writable again at the end, so the session's home can go.
    struct Writable
    {
        ~Writable() { chmod (folder.getFullPathName().toRawUTF8(), 0755); }
        juce::File folder;
    } writable { pluginFolder() };

    expectFailedRestore ([this] { ASSERT_EQ (chmod (pluginFolder().getFullPathName().toRawUTF8(), 0555), 0); },
                         "the folder cannot be written");
    EXPECT_FALSE (installed().exists());
}

} // namespace PluginBundleBackupTestFile
