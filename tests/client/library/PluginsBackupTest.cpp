// Backing up the installed plug-in bundles as the person does it from the backup dialog: the
// library's first sync on a service that has no "Plugins" folder yet makes one, the bundle found
// in ~/.vst3 is packed and uploaded into it, and a later restore brings it back whole. A backup
// that cannot start says so.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "support/client/LibraryFixture.h"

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

namespace
{
    /** The service's library as the service keeps it: the user's root folder with "Personal",
        and every item registered since, owned by whoever registered it (the logged-in user).
        "/media" lists the tree, "/media/{id}" an item with the address of its bytes. */
    struct ServiceLibrary
    {
        struct Item
        {
            int id = 0, parent = 0, owner = 0;
            juce::String name, type, hash;
            juce::int64 size = 0;
            std::string stored;   // the storage name of its bytes
        };

        explicit ServiceLibrary (FakeService& s) : service (s)
        {
            reset();

            service.on ("GET", "/api/media", [this] (const FakeRequest&)
            {
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (juce::JSON::toString (listUnder (0), true).toStdString());
            });

            service.on ("GET", R"(/api/media/(\d+))", [this] (const FakeRequest& request)
            {
                const std::lock_guard<std::mutex> guard (lock);
                const int id = std::stoi (request.pathMatches.at (0));
                for (const auto& item : items)
                    if (item.id == id)
                    {
                        auto described = objectOf (item);
                        described.getDynamicObject()->setProperty ("url", juce::String (service.storageUrl (item.stored)));
                        return FakeReply::json (juce::JSON::toString (described, true).toStdString());
                    }
                return FakeReply::withStatus (404);
            });

            // The upload description: an address for the bytes of each item.
            service.on ("POST", "/api/media/", [this] (const FakeRequest& request)
            {
                const auto described = juce::JSON::parse (juce::String (request.body));
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (LibraryFixture::answersFor (described.size(), [&] (juce::DynamicObject& answer, int i)
                {
                    const auto name = "upload" + std::to_string (++uploads);
                    addresses[described[i].getProperty ("name", {}).toString()] = name;
                    answer.setProperty ("exists", false);
                    answer.setProperty ("url", juce::String (service.storageUrl (name)));
                }));
            });

            // The registration: a new item under a folder the service knows, owned by the one
            // who registers it, answered with its id alone.
            service.on ("PUT", "/api/media/", [this] (const FakeRequest& request)
            {
                const auto described = juce::JSON::parse (juce::String (request.body));
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (LibraryFixture::answersFor (described.size(), [&] (juce::DynamicObject& answer, int i)
                {
                    const auto& d = described[i];
                    Item added;
                    added.parent = (int) d.getProperty ("parent", 0);
                    added.name = d.getProperty ("name", {}).toString();
                    added.type = d.getProperty ("type", "file").toString();
                    added.hash = d.getProperty ("hash", {}).toString();
                    added.size = (juce::int64) d.getProperty ("size", 0);
                    added.owner = 1;
                    added.stored = addresses[added.name];

                    if (refuseFolders && added.type == "folder")
                    {
                        answer.setProperty ("error", true);
                        answer.setProperty ("errorDescription", "Not allowed");
                        return;
                    }

                    for (const auto& item : items)
                        if (item.id == added.parent && item.type == "folder")
                        {
                            added.id = ++lastId;
                            items.push_back (added);
                            answer.setProperty ("id", added.id);
                            return;
                        }

                    answer.setProperty ("error", true);
                    answer.setProperty ("errorDescription", "The folder is unknown");
                }));
            });
        }

        static juce::var objectOf (const Item& item)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", item.id);
            object->setProperty ("type", item.type);
            object->setProperty ("name", item.name);
            object->setProperty ("owner", item.owner);
            if (item.type != "folder")
            {
                object->setProperty ("hash", item.hash);
                object->setProperty ("size", item.size);
            }
            return juce::var (object);
        }

        juce::var listUnder (int parent) const
        {
            juce::var list = juce::Array<juce::var>();
            for (const auto& item : items)
                if (item.parent == parent)
                {
                    auto object = objectOf (item);
                    if (item.type == "folder")
                        object.getDynamicObject()->setProperty ("content", listUnder (item.id));
                    list.append (object);
                }
            return list;
        }

        /** The items registered under the folder of that name. */
        std::vector<Item> itemsIn (const juce::String& folderName)
        {
            const std::lock_guard<std::mutex> guard (lock);
            std::vector<Item> found;
            for (const auto& folder : items)
                if (folder.name == folderName && folder.type == "folder")
                    for (const auto& item : items)
                        if (item.parent == folder.id)
                            found.push_back (item);
            return found;
        }

        /** Back to the user's root folder with "Personal" and nothing else. */
        void reset()
        {
            const std::lock_guard<std::mutex> guard (lock);
            items = { { 1, 0, 1, "User", "folder", {}, 0, {} }, { 4, 1, 1, "Personal", "folder", {}, 0, {} } };
            addresses.clear();
            refuseFolders = false;
        }

        void add (Item item)
        {
            const std::lock_guard<std::mutex> guard (lock);
            items.push_back (item);
        }

        FakeService& service;
        std::mutex lock;
        std::vector<Item> items;
        std::map<juce::String, std::string> addresses;
        int lastId = 100, uploads = 0;
        std::atomic<bool> refuseFolders { false };
    };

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
