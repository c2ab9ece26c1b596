// A restored plug-in put into its folder: archives from outside are unpacked without ever
// writing through a link or outside their folder, a refused archive changes nothing, hidden
// folders left by a killed restore go at the next one, and a file system that refuses the
// no-replace rename gets a fallback that says truthfully why it failed.

#include "client/library/BundleArchive.h"
#include "client/library/PluginInstall.h"
#include "support/KVTestUtils.h"
#include "support/client/HandMadeZip.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginInstallTestFile
{

using kvtest::HandMadeZip;

namespace
{
    /** Everything below folder by its relative path: a file's SHA-256, a folder as "folder",
        a link as "-> target"; links are listed, never followed. */
    std::map<std::string, std::string> contentOf (const juce::File& folder)
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> found;
        const fs::path root (folder.getFullPathName().toStdString());
        std::error_code error;
        if (! fs::exists (fs::symlink_status (root, error)))
            return found;

        for (fs::recursive_directory_iterator it (root, error), end; it != end; it.increment (error))
        {
            const auto name = fs::relative (it->path(), root, error).string();
            const auto status = it->symlink_status();
            if (fs::is_symlink (status))
                found[name] = "-> " + fs::read_symlink (it->path(), error).string();
            else if (fs::is_directory (status))
                found[name] = "folder";
            else
            {
                juce::MemoryBlock bytes;
                juce::File (it->path().string()).loadFileAsData (bytes);
                found[name] = juce::SHA256 (bytes).toHexString().toStdString();
            }
        }
        return found;
    }

    bool nothingAt (const juce::File& place)
    {
        struct stat info;
        return ::lstat (place.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT;
    }

    struct PluginInstallFolders : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (pluginFolder().createDirectory());
            ASSERT_TRUE (outsideFolder().createDirectory());
            ASSERT_TRUE (staging().createDirectory());

            // A bundle of the user's own beside the one restored.
            ASSERT_TRUE (pluginFolder().getChildFile ("Other.vst3/Contents/x86_64-linux").createDirectory());
            ASSERT_TRUE (pluginFolder().getChildFile ("Other.vst3/Contents/x86_64-linux/Other.so").replaceWithText ("mine"));
        }

        juce::File home() const { return temp.get(); }
        juce::File pluginFolder() const { return home().getChildFile (".vst3"); }
        juce::File target() const { return pluginFolder().getChildFile ("Echo.vst3"); }
        juce::File staging() const { return home().getChildFile ("staging"); }
        juce::File archive() const { return home().getChildFile ("Echo.vst3.zip"); }

        /** A folder of the user's outside every plug-in folder, and a place in it that does not
            exist yet: where a hostile archive's links point. */
        juce::File outsideFolder() const { return home().getChildFile ("Documents"); }
        juce::File outsideFile() const { return outsideFolder().getChildFile ("notes.txt"); }

        /** The hidden folders in the plug-in folder. */
        juce::StringArray hiddenFolders() const
        {
            juce::StringArray names;
            for (const auto& f : pluginFolder().findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
                names.add (f.getFileName());
            return names;
        }

        kvtest::TempFolder temp;
    };

    /** What the rename does on a file system that refuses RENAME_NOREPLACE (EINVAL), and what its
        plain rename does then. */
    struct RefusingRename
    {
        static inline int plainError = 0;                 // 0: the plain rename works
        static inline std::function<void (const juce::File& to)> meanwhile;   // runs as the flag is refused

        static int rename (const char* from, const char* to, unsigned int flags)
        {
            if ((flags & RENAME_NOREPLACE) != 0)
            {
                if (meanwhile)
                    meanwhile (juce::File (juce::String::fromUTF8 (to)));
                errno = EINVAL;
                return -1;
            }
            if (plainError != 0)
            {
                errno = plainError;
                return -1;
            }
            return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, flags);
        }

        RefusingRename() { PluginInstall::setRename (rename); }
        ~RefusingRename()
        {
            PluginInstall::setRename (nullptr);
            plainError = 0;
            meanwhile = nullptr;
        }
    };

    /** A bundle's files and their bytes, the library of all byte values. */
    std::map<std::string, std::string> bundleFiles()
    {
        juce::Random random (71);
        std::string library (200000, '\0');
        for (auto& c : library)
            c = (char) random.nextInt (256);

        return { { "Contents/x86_64-linux/Echo.so", library },
                 { "Contents/Resources/moduleinfo.json", "{\"Name\": \"Echo\"}" },
                 { "Contents/Resources/Snapshots/Echo_1x.png", "PNG picture" } };
    }

    /** The bundle as an archiver on Linux writes it: Unix modes and folder entries (one file
        without a mode, as other writers store it). */
    HandMadeZip legitimateBundle()
    {
        HandMadeZip zip;
        zip.folder ("Contents/").folder ("Contents/x86_64-linux/");
        for (const auto& [name, data] : bundleFiles())
            zip.file (name, data, name.find (".png") != std::string::npos ? 0 : HandMadeZip::regularMode);
        return zip;
    }

    /** What contentOf finds in the bundle installed whole. */
    std::map<std::string, std::string> bundleContent()
    {
        std::map<std::string, std::string> content;
        for (const char* folder : { "Contents", "Contents/x86_64-linux", "Contents/Resources", "Contents/Resources/Snapshots" })
            content[folder] = "folder";
        for (const auto& [name, data] : bundleFiles())
            content[name] = juce::SHA256 (data.data(), data.size()).toHexString().toStdString();
        return content;
    }
}

TEST_F (PluginInstallFolders, AnArchiveWithALinkOrSpecialEntryWritesNothingOutsideAndInstallsNothing)
{
    const auto outsidePath = outsideFile().getFullPathName().toStdString();
    const auto outsideFolderPath = outsideFolder().getFullPathName().toStdString();
    const juce::String link ("the backup holds a link, which no plug-in is installed with");

    struct Case
    {
        const char* what;
        HandMadeZip zip;
        juce::String reason;
    };
    const Case cases[] {
        { "a link to a place outside that does not exist yet, then a file of the same name",
          HandMadeZip().file ("Contents/a.txt", "a").link ("Contents/x", outsidePath).file ("Contents/x", "written outside"), link },
        { "a link to an absolute path", HandMadeZip().link ("Contents/lib", "/usr/lib"), link },
        { "a link to the folder above", HandMadeZip().link ("Contents/up", ".."), link },
        { "a link to a folder outside, then a file below it",
          HandMadeZip().link ("Contents/docs", outsideFolderPath).file ("Contents/docs/notes.txt", "written outside"), link },
        { "a link that stays inside the bundle", HandMadeZip().file ("Contents/a.txt", "a").link ("Contents/b.txt", "a.txt"), link },
        { "a hard link to a place outside",
          HandMadeZip().file ("Contents/a.txt", "a").hardLink ("Contents/x", outsidePath), link },
        { "a named pipe", HandMadeZip().file ("Contents/pipe", {}, HandMadeZip::pipeMode),
          "the backup holds a device, pipe or socket, which no plug-in is installed with" },
        { "two files of the same name",
          HandMadeZip().file ("Contents/x", "first").file ("Contents/x", "second"), "the backup holds two files of the same name" },
        { "a file where a folder of the same name is",
          HandMadeZip().file ("Contents", "a file").file ("Contents/x", "below it"), "the backup holds two files of the same name" },
        { "a path that climbs out", HandMadeZip().file ("Contents/../../../notes.txt", "written outside"), "the backup cannot be unpacked" },
        { "an absolute path", HandMadeZip().file (outsidePath, "written outside"), "the backup cannot be unpacked" },
    };

    const auto pluginsBefore = contentOf (pluginFolder());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.zip.writeTo (archive()));

        // Unpacked for the check before the user is asked: refused, nothing outside.
        EXPECT_EQ (PluginInstall::unpack (archive(), staging()).getErrorMessage(), c.reason);
        EXPECT_TRUE (nothingAt (outsideFile()));
        EXPECT_TRUE (contentOf (outsideFolder()).empty());
        for (const auto& [name, what] : contentOf (staging()))
            EXPECT_EQ (what.rfind ("-> ", 0), std::string::npos) << name << " is a link";

        EXPECT_TRUE (staging().deleteRecursively());
        ASSERT_TRUE (staging().createDirectory());

        // Installed: refused, and the plug-in folder is as it was, no hidden folder left.
        EXPECT_EQ (PluginInstall::install (archive(), true, target()).getErrorMessage(), c.reason);
        EXPECT_TRUE (nothingAt (outsideFile()));
        EXPECT_TRUE (contentOf (outsideFolder()).empty());
        EXPECT_TRUE (contentOf (pluginFolder()) == pluginsBefore);
    }
}

TEST_F (PluginInstallFolders, AnArchiveThatCouldFillTheDiskOrLeaveWhatCannotBeRemovedWritesNothing)
{
    // The committed findings of the archive reader's fuzzing, archives whose names clash or
    // that make thousands of folders or files, and a real bundle too big for a disk with a
    // megabyte free.
    const auto findings = juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/bundle_archive");
    const auto finding = [&] (const char* name)
    {
        juce::MemoryBlock bytes;
        findings.getChildFile (name).loadFileAsData (bytes);
        return bytes;
    };
    const juce::String badName ("the backup holds a file name that is not valid UTF-8");
    const juce::String shared ("the backup's files share their data, which only a damaged or hostile archive does");
    const juce::String tooLong ("the backup holds a path too deep or too long to be unpacked");
    const juce::String twice ("the backup holds two files of the same name");

    struct Case
    {
        const char* what;
        juce::MemoryBlock archive;
        BundleArchive::FreeSpace freeSpace;
        juce::String reason;
        BundleArchive::FreeSpace freeInodes = nullptr;
    };
    const auto emptyFiles = [] (int count)
    {
        HandMadeZip zip;
        for (int i = 0; i < count; ++i)
            zip.file ("Contents/" + std::to_string (i), {});
        return zip.bytes();
    };
    const Case cases[] {
        { "a name with a lone continuation byte", finding ("name_lone_continuation_byte.zip"), nullptr, badName },
        { "a name that ends in a cut-off lead byte", finding ("name_cut_off_lead_byte.zip"), nullptr, badName },
        { "ten entries sharing one stream", finding ("entries_share_one_stream.zip"), nullptr, shared },
        { "an entry whose data holds the next entry", finding ("entry_data_holds_next_entry.zip"), nullptr, shared },
        { "a total far beyond the archive's size", finding ("total_far_beyond_archive_size.zip"), nullptr,
          "the backup declares far more data than an archive of its size can hold" },
        { "a path longer than PATH_MAX", finding ("path_longer_than_path_max.zip"), nullptr, tooLong },
        { "a path deeper than any bundle", finding ("path_deeper_than_any_bundle.zip"), nullptr, tooLong },
        { "LZMA asking for a 4 GiB dictionary", finding ("packed_lzma_with_4gib_dictionary.zip"), nullptr,
          "the backup is packed by another method than deflate" },
        { "a bundle too big for the disk", legitimateBundle().bytes(), [] (int) -> juce::int64 { return 1024 * 1024; },
          "the disk has too little free space for it (it needs 16.2 MB; 1.0 MB is free)" },
        { "6,400 folders from 64 KB", HandMadeZip().folderChains (200, 32).bytes(), nullptr,
          "the backup makes far more folders than any plug-in holds" },
        { "3,000 empty folders, their blocks beyond 20 MiB free", HandMadeZip().folderChains (100, 30).bytes(),
          [] (int) -> juce::int64 { return 20 * 1024 * 1024; }, "the disk has too little free space for it (it needs 27.7 MB; 20.0 MB is free)" },
        { "3,000 empty files where 2,000 more fit", emptyFiles (3000), nullptr,
          "the disk has room for too few more files and folders for it (it needs 4025; 2000 more fit)",
          [] (int) -> juce::int64 { return 2000; } },
        { "two files whose names differ in the separator only",
          HandMadeZip().file ("Contents/a/b", "first").file ("Contents/a\\b", "second").bytes(), nullptr, twice },
        { "a file, then a file below a folder of its name",
          HandMadeZip().file ("Contents/x", "a file").file ("Contents/x/y", "below it").bytes(), nullptr, twice },
        { "a file below a folder, then a file of the folder's name",
          HandMadeZip().file ("Contents/x/y", "below it").file ("Contents/x", "a file").bytes(), nullptr, twice },
        { "a folder entry, then a file of its name",
          HandMadeZip().folder ("Contents/x/").file ("Contents/x", "a file").bytes(), nullptr, twice },
    };

    const auto pluginsBefore = contentOf (pluginFolder());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (archive().replaceWithData (c.archive.getData(), c.archive.getSize()));
        BundleArchive::setFreeSpace (c.freeSpace);
        BundleArchive::setFreeInodes (c.freeInodes);

        EXPECT_EQ (PluginInstall::unpack (archive(), staging()).getErrorMessage(), c.reason);
        EXPECT_TRUE (contentOf (staging()).empty());

        EXPECT_EQ (PluginInstall::install (archive(), true, target()).getErrorMessage(), c.reason);
        EXPECT_TRUE (contentOf (pluginFolder()) == pluginsBefore);
        BundleArchive::setFreeSpace (nullptr);
        BundleArchive::setFreeInodes (nullptr);

        // The next archive starts from empty folders whatever this one left.
        EXPECT_TRUE (staging().deleteRecursively());
        ASSERT_TRUE (staging().createDirectory());
        target().deleteRecursively();
    }
}

TEST_F (PluginInstallFolders, NamesOutsideAsciiAreInstalledAsTheirBytes)
{
    // Composed as most systems write them, decomposed as macOS stores them.
    const std::string composed = "Contents/Resources/Presets/D\xc3\xa9j\xc3\xa0 vu.vstpreset";
    const std::string decomposed = "Contents/Resources/Presets/De\xcc\x81ja\xcc\x80 vu.vstpreset";
    ASSERT_TRUE (HandMadeZip().file (composed, "first").file (decomposed, "second").file ("Contents/\xe2\x99\xab.txt", "notes")
                     .writeTo (archive()));

    ASSERT_TRUE (PluginInstall::install (archive(), true, target()).wasOk());
    const auto content = contentOf (target());
    ASSERT_EQ (content.count (composed), 1u);
    ASSERT_EQ (content.count (decomposed), 1u);
    EXPECT_EQ (content.at (composed), juce::SHA256 ("first", 5).toHexString().toStdString());
    EXPECT_EQ (content.at (decomposed), juce::SHA256 ("second", 6).toHexString().toStdString());
    EXPECT_EQ (content.count ("Contents/\xe2\x99\xab.txt"), 1u);
}

TEST_F (PluginInstallFolders, ARestoreWhoseTaskIsCancelledStopsAndLeavesTheFolderAsItWas)
{
    ASSERT_TRUE (legitimateBundle().writeTo (archive()));
    const auto pluginsBefore = contentOf (pluginFolder());

    // The task's worker, asked to stop while it installs.
    struct Worker : public juce::Thread
    {
        Worker (const juce::File& a, const juce::File& t) : juce::Thread ("restore"), archive (a), target (t) {}
        void run() override
        {
            signalThreadShouldExit();
            result = PluginInstall::install (archive, true, target);
            unpacked = PluginInstall::unpack (archive, target.getParentDirectory());
        }
        juce::File archive, target;
        juce::Result result = juce::Result::ok(), unpacked = juce::Result::ok();
    } worker (archive(), target());

    ASSERT_TRUE (worker.startThread());
    ASSERT_TRUE (worker.waitForThreadToExit (20000));
    EXPECT_EQ (worker.result.getErrorMessage(), "the restore was cancelled");
    EXPECT_EQ (worker.unpacked.getErrorMessage(), "the restore was cancelled");
    EXPECT_TRUE (contentOf (pluginFolder()) == pluginsBefore);
}

TEST_F (PluginInstallFolders, ALegitimateBundleIsInstalledWithEveryFileAsItWas)
{
    // Written by an archiver with Unix modes and folder entries.
    ASSERT_TRUE (legitimateBundle().writeTo (archive()));
    ASSERT_TRUE (PluginInstall::install (archive(), true, target()).wasOk());
    EXPECT_TRUE (contentOf (target()) == bundleContent());
    EXPECT_EQ (hiddenFolders().joinIntoString (","), "");

    // Packed by the client's own writer, compressed.
    juce::MemoryOutputStream packed;
    {
        juce::ZipFile::Builder builder;
        for (const auto& [name, data] : bundleFiles())
            builder.addEntry (new juce::MemoryInputStream (data.data(), data.size(), true), 9, name, juce::Time::getCurrentTime());
        builder.writeToStream (packed, nullptr);
    }
    ASSERT_TRUE (archive().replaceWithData (packed.getData(), packed.getDataSize()));
    const auto second = pluginFolder().getChildFile ("Second.vst3");
    ASSERT_TRUE (PluginInstall::install (archive(), true, second).wasOk());
    EXPECT_TRUE (contentOf (second) == bundleContent());
    EXPECT_EQ (hiddenFolders().joinIntoString (","), "");
}

TEST_F (PluginInstallFolders, AHiddenFolderLeftByAKilledRestoreGoesAtTheNextRestoreOfThatPlugin)
{
    // Left by a restore that was killed: a part of the bundle and a link to the user's files,
    // which the clearing removes as a link and never follows.
    const auto left = pluginFolder().getChildFile (".Echo.vst3.restoring-qmwnebrv");
    ASSERT_TRUE (left.getChildFile ("Contents/x86_64-linux").createDirectory());
    ASSERT_TRUE (left.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithText ("half"));
    ASSERT_TRUE (outsideFile().replaceWithText ("the user's notes"));
    ASSERT_EQ (::symlink (outsideFolder().getFullPathName().toRawUTF8(), left.getChildFile ("Contents/docs").getFullPathName().toRawUTF8()), 0);

    // A restore of this plug-in that is still running holds its folder, and another plug-in's
    // hidden folder is that restore's business.
    const auto running = pluginFolder().getChildFile (".Echo.vst3.restoring-runningx");
    const auto other = pluginFolder().getChildFile (".Other.vst3.restoring-abcdefgh");
    ASSERT_TRUE (running.createDirectory());
    ASSERT_TRUE (other.createDirectory());
    const int held = ::open (running.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE (legitimateBundle().writeTo (archive()));
    ASSERT_TRUE (PluginInstall::install (archive(), true, target()).wasOk());
    ::close (held);

    EXPECT_TRUE (nothingAt (left));
    EXPECT_EQ (outsideFile().loadFileAsString(), "the user's notes");
    EXPECT_TRUE (running.isDirectory());
    EXPECT_TRUE (other.isDirectory());
    auto hidden = hiddenFolders();
    hidden.sort (false);
    EXPECT_EQ (hidden.joinIntoString (","), ".Echo.vst3.restoring-runningx,.Other.vst3.restoring-abcdefgh");
    EXPECT_EQ (target().getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString(), "{\"Name\": \"Echo\"}");

    // A refused restore clears them as well: the folder is back to what the user made.
    ASSERT_TRUE (running.deleteRecursively());
    ASSERT_TRUE (left.createDirectory());
    ASSERT_TRUE (target().deleteRecursively());
    ASSERT_TRUE (HandMadeZip().link ("Contents/x", "/etc").writeTo (archive()));
    EXPECT_TRUE (PluginInstall::install (archive(), true, target()).failed());
    EXPECT_EQ (hiddenFolders().joinIntoString (","), ".Other.vst3.restoring-abcdefgh");
}

TEST_F (PluginInstallFolders, WhereTheNoReplaceRenameIsRefusedTheFallbackSaysTruthfullyWhatHappened)
{
    ASSERT_TRUE (legitimateBundle().writeTo (archive()));
    const auto library = home().getChildFile ("libDelay.so");
    ASSERT_TRUE (library.replaceWithText ("ELF library bytes"));
    const auto vstFolder = home().getChildFile (".vst");
    const auto pluginsBefore = contentOf (pluginFolder());

    struct Case
    {
        const char* what;
        int plainError;
        bool arrivesMeanwhile;
        juce::String reason;   // empty: installed
    };
    const Case cases[] {
        { "nothing is at the place", 0, false, {} },
        { "the user installs a plug-in of that name meanwhile", 0, true, "a plug-in of that name is installed there already" },
        { "the plain rename fails on the disk", EIO, false, "it could not be moved into place (Input/output error)" },
        { "the plain rename is not allowed", EACCES, false, "the folder cannot be written" },
        { "the disk is full", ENOSPC, false, "the disk is full" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RefusingRename refusing;
        RefusingRename::plainError = c.plainError;
        if (c.arrivesMeanwhile)
            RefusingRename::meanwhile = [] (const juce::File& to) { to.getChildFile ("Contents/moduleinfo.json").create(); };

        const auto result = PluginInstall::install (archive(), true, target());
        EXPECT_EQ (result.getErrorMessage(), c.reason);
        EXPECT_EQ (hiddenFolders().joinIntoString (","), "");

        if (c.reason.isEmpty())
            EXPECT_EQ (target().getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString(), "{\"Name\": \"Echo\"}");
        else if (c.arrivesMeanwhile)
            EXPECT_EQ (contentOf (target()).size(), 2u) << "the user's bundle stays as it is";
        else
            EXPECT_TRUE (contentOf (pluginFolder()) == pluginsBefore);
        target().deleteRecursively();

        // A single-file plug-in is linked into place where the flag is refused; a link does not
        // depend on the plain rename.
        const auto single = PluginInstall::install (library, false, vstFolder.getChildFile ("libDelay.so"));
        if (c.arrivesMeanwhile)
            EXPECT_EQ (single.getErrorMessage(), "a plug-in of that name is installed there already");
        else
            EXPECT_TRUE (single.wasOk()) << single.getErrorMessage();
        EXPECT_EQ (vstFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
        vstFolder.deleteRecursively();
    }
}

} // namespace PluginInstallTestFile
