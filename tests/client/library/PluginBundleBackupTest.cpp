// Backups of plug-in bundles: the bundle packed for its upload, where a backed-up bundle
// belongs, and its restore from the cloud (checked against the server's hash, unpacked only
// inside a private folder, installed only when the user agrees, never over an installed one).

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>
#include <sys/stat.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginBundleBackupTestFile
{

using kvtest::LibraryFixture;

namespace
{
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

    // Bytes that do not match the server's hash are never unpacked.
    serveArchive (good, juce::String::repeatedString ("0", 64));
    ASSERT_TRUE (restore());
    EXPECT_EQ (alerts.questionsAsked(), 0);
    EXPECT_FALSE (installed().exists());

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

} // namespace PluginBundleBackupTestFile
