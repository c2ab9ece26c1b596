// Backing up the installed plug-in bundles as the person does it from the backup dialog: the
// library's first sync on a service that has no "Plugins" folder yet makes one, the bundle found
// in ~/.vst3 is packed and uploaded into it, and a later restore brings it back whole. A backup
// that cannot start says so.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/LibraryFixture.h"
#include "support/client/PluginBundles.h"
#include "support/client/RawDb.h"
#include "support/client/ServiceLibrary.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginsBackupTestFile
{

using kvtest::LibraryFixture;
using kvtest::ServiceLibrary;

namespace
{
    struct PluginsBackup : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            session.service.on ("GET", "/api/media/tags", FakeReply::json (tagsJson()));
            service()->getDatabase()->setUploadMedia (true);
        }

        /** An installed VST3 bundle in ~/.vst3: its library of all byte values, a resource and
            a picture in sub-folders. */
        juce::File installBundle()
        {
            const auto bundle = installed();
            juce::MemoryBlock library (200000);
            juce::Random random (63);
            for (size_t i = 0; i < library.getSize(); ++i)
                library[i] = (char) random.nextInt (256);
            EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
            EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithData (library.getData(), library.getSize()));
            EXPECT_TRUE (bundle.getChildFile ("Contents/Resources").createDirectory());
            EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/moduleinfo.json").replaceWithText ("{\"Name\": \"Echo\"}"));
            EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/Snapshots").createDirectory());
            EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/Snapshots/Echo_1x.png").replaceWithText ("PNG picture"));
            return bundle;
        }

        juce::File installed() const { return session.home().getChildFile (".vst3").getChildFile ("Echo.vst3"); }

        /** Every file's bytes and every folder ("/" at the end), by the path relative to the
            bundle. */
        static std::map<juce::String, juce::MemoryBlock> treeOf (const juce::File& bundle)
        {
            std::map<juce::String, juce::MemoryBlock> found;
            for (const auto& f : bundle.findChildFiles (juce::File::findFilesAndDirectories, true))
            {
                juce::MemoryBlock bytes;
                if (! f.isDirectory())
                    f.loadFileAsData (bytes);
                found[f.getRelativePathFrom (bundle) + (f.isDirectory() ? "/" : "")] = bytes;
            }
            return found;
        }

        /** The files of the zip archive, by entry name; the folders an entry lies in as well. */
        static std::map<juce::String, juce::MemoryBlock> treeOf (const std::string& archive)
        {
            std::map<juce::String, juce::MemoryBlock> found;
            juce::ZipFile zip (new juce::MemoryInputStream (archive.data(), archive.size(), false), true);
            for (int i = 0; i < zip.getNumEntries(); ++i)
            {
                const auto name = zip.getEntry (i)->filename;
                std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
                juce::MemoryBlock bytes;
                if (in != nullptr)
                    in->readIntoMemoryBlock (bytes);
                found[name] = bytes;
                for (auto folder = name; folder.containsChar ('/');)
                {
                    folder = folder.upToLastOccurrenceOf ("/", false, false);
                    found[folder + "/"] = {};
                }
            }
            return found;
        }

        static juce::String namesOf (const std::map<juce::String, juce::MemoryBlock>& tree)
        {
            juce::StringArray names;
            for (const auto& entry : tree)
                names.add (entry.first);
            return names.joinIntoString (", ");
        }

        /** The person ticks VST3 in the backup dialog and presses "Ok". True when a task
            started and ended. */
        bool backUp()
        {
            PluginsManager::getInstance()->scanPlugins ({ ".vst3" });
            if (service()->getNumTasks() == 0)
                return false;
            return kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
        }

        KVMediaLibFile* backedUp (const juce::String& name)
        {
            auto* plugins = PluginsManager::getInstance()->getPlugins();
            return plugins != nullptr ? childNamed (plugins, name) : nullptr;
        }

        ServiceLibrary library { session.service };
    };

    /** The nodes a folder tells of as added to it. */
    struct AddedProbe : public KVMediaLibFile::Listener
    {
        void KVMediaLibFileSubItemAdded (KVMediaLibFile* item) override  { added.add (item); }
        juce::Array<KVMediaLibFile*> added;
    };

    /** Pumps until everything posted to the message thread so far has been delivered. */
    bool deliverPosted()
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        return kvtest::pumpUntil ([reached] { return reached->load(); });
    }
}

TEST_F (PluginsBackup, TheFirstSyncMakesThePluginsFolderAndABackedUpBundleComesBackWhole)
{
    const auto bundle = installBundle();
    const auto original = treeOf (bundle);
    ASSERT_EQ (original.size(), 7u);   // 4 folders and 3 files

    // The first sync finds no "Plugins" folder on the service and registers one under "User".
    service()->syncMediaLibWithServer();
    ASSERT_NE (PluginsManager::getInstance()->getPlugins(), nullptr);
    const auto folders = library.itemsIn ("User");
    ASSERT_EQ (folders.size(), 2u);
    EXPECT_EQ (folders[1].name, "Plugins");
    EXPECT_EQ (PluginsManager::getInstance()->getPlugins()->getID(), folders[1].id);

    // The backup runs as a task and the bundle arrives in it, its archive holding the bundle's
    // tree; nothing was refused.
    ASSERT_TRUE (backUp());
    const auto inPlugins = library.itemsIn ("Plugins");
    ASSERT_EQ (inPlugins.size(), 1u);
    EXPECT_EQ (inPlugins[0].name, "Echo.vst3");
    const auto archive = session.service.stored (inPlugins[0].stored);
    EXPECT_EQ (inPlugins[0].hash, juce::SHA256 (archive.data(), archive.size()).toHexString());
    const auto sent = treeOf (archive);
    EXPECT_EQ (namesOf (sent), namesOf (original));
    EXPECT_TRUE (sent == original);
    EXPECT_TRUE (alerts.all().isEmpty()) << alerts.all().joinIntoString (" / ");
    EXPECT_FALSE (notices.all().joinIntoString (" / ").contains ("Error")) << notices.all().joinIntoString (" / ");

    // A later sync lists the backup under the service's own "Plugins" folder.
    service()->syncMediaLibWithServer();
    ASSERT_NE (backedUp ("Echo.vst3"), nullptr);
    EXPECT_EQ (library.itemsIn ("User").size(), 2u);

    // The bundle is gone from this computer, and the restore brings it back whole.
    ASSERT_TRUE (bundle.deleteRecursively());
    alerts.presetAnswer = 0;
    juce::Array<KVMediaLibFile*> selection { backedUp ("Echo.vst3") };
    service()->startDownloadTask (selection, false, 0);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));
    const auto restored = treeOf (installed());
    EXPECT_EQ (namesOf (restored), namesOf (original));
    EXPECT_TRUE (restored == original);
}

TEST_F (PluginsBackup, ABackupIsListedUnderUserAsItEndsAndRestoredWholeInTheSameRun)
{
    const auto bundle = kvtest::installEchoBundle (session.home());
    const auto original = kvtest::hashesOf (bundle);
    ASSERT_EQ (original.size(), 7u);   // 4 folders and 3 files

    // The first sync makes the "Plugins" folder: a folder of the tree under "User", as the
    // service lists it from now on.
    service()->syncMediaLibWithServer();
    KVMediaLibFile* user = nullptr;
    for (auto* root : service()->getMediaLib (true, true))
        if (root->getName (false) == "User")
            user = root;
    ASSERT_NE (user, nullptr);
    auto* plugins = PluginsManager::getInstance()->getPlugins();
    ASSERT_NE (plugins, nullptr);
    EXPECT_EQ (childNamed (user, "Plugins"), plugins);
    EXPECT_TRUE (plugins->isFolder());

    // The backup ends, and with no other sync the bundle is an item of that folder: on the
    // service, one item and not a folder of loose files, in the local mirror of the library.
    ASSERT_TRUE (backUp());
    const auto onService = library.itemsIn ("Plugins");
    ASSERT_EQ (onService.size(), 1u);
    auto* echo = backedUp ("Echo.vst3");
    ASSERT_NE (echo, nullptr);
    EXPECT_EQ (echo->getID(), onService[0].id);
    EXPECT_FALSE (echo->isOffline());
    EXPECT_FALSE (echo->isFolder());
    EXPECT_TRUE (echo->getItemContent().isEmpty());
    EXPECT_TRUE (service()->getOfflineFiles().isEmpty());
    EXPECT_TRUE (service()->getMediaLib (false, false).contains (echo));
    kvtest::RawDb db (kvtest::ClientSession::userDatabase());
    EXPECT_EQ (db.rows ("SELECT path FROM MEDIA WHERE id = " + std::to_string (echo->getID()) + " AND name = 'Echo.vst3'"),
               kvtest::RawDb::Rows { { bundle.getFullPathName().toStdString() } });

    // The bundle is gone from this computer; restored from the listed item, every file is back
    // with the hash it had.
    ASSERT_TRUE (bundle.deleteRecursively());
    alerts.presetAnswer = 0;   // "Install"
    service()->startDownloadTask ({ echo }, false, 0);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));
    EXPECT_EQ (kvtest::hashesOf (bundle), original);

    // A later sync keeps the one item: nothing is uploaded again.
    const auto descriptions = session.service.requestsTo ("POST", "/api/media/").size();
    service()->syncMediaLibWithServer();
    kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
    EXPECT_EQ (library.itemsIn ("Plugins").size(), 1u);
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/media/").size(), descriptions);
    EXPECT_EQ (backedUp ("Echo.vst3"), echo);
}

TEST_F (PluginsBackup, AFolderThatUserRefusesIsToldToNobody)
{
    // The first sync cannot make the folder: the service refuses folders then.
    library.refuseFolders = true;
    service()->syncMediaLibWithServer();
    ASSERT_EQ (PluginsManager::getInstance()->getPlugins(), nullptr);
    KVMediaLibFile* user = nullptr;
    for (auto* root : service()->getMediaLib (true, true))
        if (root->getName (false) == "User")
            user = root;
    ASSERT_NE (user, nullptr);
    AddedProbe probe;
    user->addListener (&probe);

    // Since then "User" holds a file named "Plugins". It is no folder for the backups, and the
    // folder the next sync makes for them under that name cannot join "User" beside it.
    library.add ({ 9, 1, 1, "Plugins", "file", {}, 0, {} });
    library.refuseFolders = false;
    service()->syncMediaLibWithServer();
    ASSERT_TRUE (deliverPosted());
    user->removeListener (&probe);

    // Told of the file that joined, and of nothing else.
    const auto content = user->getContentCopy();
    ASSERT_EQ (probe.added.size(), 1);
    EXPECT_TRUE (content.contains (probe.added[0]));
    EXPECT_EQ (probe.added[0], childNamed (user, "Plugins"));
    EXPECT_FALSE (probe.added[0]->isFolder());
}

TEST_F (PluginsBackup, ABackupThatCannotStartSaysSoAndUploadsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (ServiceLibrary&)> arrange;
        const char* reason;
    };
    const Case cases[] {
        { "the service refuses to make the Plugins folder",
          [] (ServiceLibrary& l) { l.refuseFolders = true; },
          "the library has no Plugins folder" },
        { "the Plugins folder on the service is another user's",
          [] (ServiceLibrary& l) { l.add ({ 5, 1, 2, "Plugins", "folder", {}, 0, {} }); },
          "the library's Plugins folder is not yours" },
    };

    installBundle();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kvtest::resetClientServices();
        library.reset();
        c.arrange (library);
        session.service.clearRequests();
        ASSERT_TRUE (UserInfoManager::getInstance()->TryLogIn ("jdoe", "secret"));
        service()->getDatabase()->setUploadMedia (true);
        service()->syncMediaLibWithServer();
        const int noticesBefore = notices.all().size();

        EXPECT_FALSE (backUp());
        auto shown = notices.all();
        shown.removeRange (0, noticesBefore);
        EXPECT_EQ (shown.joinIntoString (" / "), juce::String ("Plug-ins not backed up!|Echo.vst3 could not be backed up: ")
                                                     + c.reason + ".");
        EXPECT_TRUE (library.itemsIn ("Plugins").empty());
        EXPECT_TRUE (session.service.requestsTo ("POST", "/api/media/").empty());
    }
}

} // namespace PluginsBackupTestFile
