// Uploads of plug-in bundles: the bundle goes to the storage packed, its packed copy's hash and
// size are what is registered, and the packed copy is gone once its upload has ended, whether
// the storage took it or not; a bundle that cannot be packed is a failed addition, never an
// empty upload.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/MediaLibPullTask.h"
#include "support/KVTestUtils.h"
#include "support/client/LibraryFixture.h"
#include "support/client/StalledRequests.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <memory>
#include <mutex>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginBundleUploadTestFile
{

using kvtest::LibraryFixture;

namespace
{
    struct PluginBundleUpload : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();

            // A temporary folder of this test's own, where the packed copies are looked for.
            temp = session.home().getChildFile ("tmp");
            ASSERT_TRUE (temp.createDirectory());
            useTemporaryFolder (temp);

            serveLibrary();
            service()->getDatabase()->setUploadMedia (true);
            service()->syncMediaLibWithServer();
            kits = childNamed (service()->getMediaLib (true, true)[0], "Kits");
            ASSERT_NE (kits, nullptr);
        }

        void TearDown() override
        {
            LibraryFixture::TearDown();
            temporaryFolder.reset();
        }

        void useTemporaryFolder (const juce::File& folder)
        {
            temporaryFolder.reset();
            temporaryFolder = std::make_unique<kvtest::ScopedEnv> ("TMPDIR", folder.getFullPathName().toRawUTF8());
        }

        /** A bundle folder with a library and a resource in sub-folders. */
        static void writeBundle (const juce::File& bundle, const juce::String& binary)
        {
            const auto library = bundle.getChildFile ("Contents/x86_64-linux/Echo.so");
            const auto info = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
            ASSERT_TRUE (library.create().wasOk() && info.create().wasOk());
            ASSERT_TRUE (library.replaceWithText (binary));
            ASSERT_TRUE (info.replaceWithText ("{\"Name\": \"Echo\"}"));
        }

        /** The description answers with a storage address per item; the storage answers with
            storeStatus; the registration with ids from 500 on. */
        void serveUploads (int storeStatus)
        {
            session.service.on ("POST", "/api/media/", [this] (const FakeRequest& request)
            {
                auto items = juce::JSON::parse (juce::String (request.body));
                if (! items.isArray())
                {
                    juce::var list;
                    list.append (items);
                    items = list;
                }

                return FakeReply::json (answersFor (items.size(), [this] (juce::DynamicObject& answer, int i)
                {
                    answer.setProperty ("exists", false);
                    answer.setProperty ("url", juce::String (session.service.site()) + "/store/" + juce::String (i));
                }));
            });

            // The service's worker may still answer an upload held back until the test's end
            // (a quit during the upload) while the fixture goes: it keeps what it writes to.
            session.service.on ("PUT", "/store/(\\d+)", [into = taken, storeStatus] (const FakeRequest& request)
            {
                if (storeStatus != 200)
                    return FakeReply::withStatus (storeStatus);

                const std::lock_guard<std::mutex> guard (into->lock);
                into->bodies.push_back (request.body);
                return FakeReply::text ("");
            });

            session.service.on ("PUT", "/api/media/", [] (const FakeRequest& request)
            {
                // An edit registers one item, described on its own rather than in a list.
                const auto items = juce::JSON::parse (juce::String (request.body));
                return FakeReply::json (answersFor (juce::jmax (1, items.size()), [] (juce::DynamicObject& answer, int i)
                                                    { answer.setProperty ("id", 500 + i); }));
            });
        }

        bool tasksEnded()
        {
            return kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000);
        }

        int packedCopiesLeft() const
        {
            return temp.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "korvanthell-restore-*");
        }

        std::vector<std::string> storedBodies() const
        {
            const std::lock_guard<std::mutex> guard (taken->lock);
            return taken->bodies;
        }

        void forgetStoredBodies()
        {
            const std::lock_guard<std::mutex> guard (taken->lock);
            taken->bodies.clear();
        }

        /** The description the client sent for the bundle: the last one naming it. */
        juce::var describedAs (const juce::String& name)
        {
            juce::var found;
            for (const auto& post : session.service.requestsTo ("POST", "/api/media/"))
            {
                auto items = juce::JSON::parse (juce::String (post.body));
                if (! items.isArray())
                {
                    if (items["name"].toString() == name)
                        found = items;
                    continue;
                }
                for (int i = 0; i < items.size(); ++i)
                    if (items[i]["name"].toString() == name)
                        found = items[i];
            }
            return found;
        }

        /** The stored archive matches what the description said of it, and holds the library. */
        void expectStoredArchive (const juce::var& description, const juce::String& binary)
        {
            const auto bodies = storedBodies();
            ASSERT_EQ (bodies.size(), 1u);
            const auto& body = bodies.front();
            EXPECT_EQ (description["hash"].toString(), juce::SHA256 (body.data(), body.size()).toHexString());
            EXPECT_EQ ((juce::int64) description["size"], (juce::int64) body.size());

            juce::MemoryInputStream bytes (body.data(), body.size(), false);
            juce::ZipFile zip (bytes);
            const auto* entry = zip.getEntry ("Contents/x86_64-linux/Echo.so");
            ASSERT_NE (entry, nullptr);
            std::unique_ptr<juce::InputStream> content (zip.createStreamForEntry (*entry));
            ASSERT_NE (content, nullptr);
            EXPECT_EQ (content->readEntireStreamAsString(), binary);
        }

        KVMediaLibFile* kits = nullptr;
        juce::File temp;
        std::unique_ptr<kvtest::ScopedEnv> temporaryFolder;
        /** The bodies the storage took, written by the service's workers. */
        struct Stored
        {
            std::mutex lock;
            std::vector<std::string> bodies;
        };
        std::shared_ptr<Stored> taken = std::make_shared<Stored>();
    };
}

TEST_F (PluginBundleUpload, AnAddedBundleLeavesNoPackedCopyWhateverBecomesOfItsUpload)
{
    struct Case { const char* name; int storeStatus; bool temporaryFolderMissing; bool stored; };
    const Case cases[] {
        { "Taken.vst3", 200, false, true },
        { "Refused.vst3", 500, false, false },
        { "Unpackable.lv2", 200, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        forgetStoredBodies();
        serveUploads (c.storeStatus);
        const auto bundle = session.home().getChildFile ("build").getChildFile (c.name);
        writeBundle (bundle, juce::String ("binary of ") + c.name);

        // Where no private folder can be made, the bundle cannot be packed.
        if (c.temporaryFolderMissing)
            useTemporaryFolder (temp.getChildFile ("missing"));

        const int noticesBefore = notices.all().size();
        juce::StringArray paths { bundle.getFullPathName() };
        const IpcCommon::AddPresetData plugins;
        ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);
        ASSERT_TRUE (tasksEnded());
        useTemporaryFolder (temp);

        EXPECT_EQ (packedCopiesLeft(), 0);

        const auto description = describedAs (c.name);
        if (c.stored)
        {
            expectStoredArchive (description, juce::String ("binary of ") + c.name);
            const auto registrations = session.service.requestsTo ("PUT", "/api/media/");
            ASSERT_FALSE (registrations.empty());
            EXPECT_TRUE (juce::String (registrations.back().body).contains (description["hash"].toString()));
        }
        else
        {
            EXPECT_TRUE (storedBodies().empty());
            auto shown = notices.all();
            shown.removeRange (0, noticesBefore);
            EXPECT_TRUE (shown.contains ("Error!|Failed to add 1 files ")) << shown.joinIntoString ("\n");
        }

        // A bundle that was never packed is never described as an (empty) file.
        if (c.temporaryFolderMissing)
            EXPECT_TRUE (description.isVoid()) << juce::JSON::toString (description);
    }
}

TEST_F (PluginBundleUpload, ABundleChangedOnDiskIsUploadedAgainPackedAndLeavesNoPackedCopy)
{
    KVMediaLibFile* echo = nullptr;
    for (auto* root : service()->getMediaLib (true, true))
        if (root->getName (false) == "User")
            if (auto* plugins = childNamed (root, "Plugins"))
                echo = childNamed (plugins, "Echo.vst3");
    ASSERT_NE (echo, nullptr);

    for (const int storeStatus : { 200, 500 })
    {
        SCOPED_TRACE (storeStatus);
        forgetStoredBodies();
        serveUploads (storeStatus);
        const juce::String binary = "binary, build " + juce::String (storeStatus);
        writeBundle (echo->GetItemAsFile (false), binary);

        // What the folder watching starts when it sees the bundle change.
        echo->checkForNewFiles();
        ASSERT_TRUE (tasksEnded());

        EXPECT_EQ (packedCopiesLeft(), 0);
        if (storeStatus == 200)
            expectStoredArchive (describedAs ("Echo.vst3"), binary);
        else
            EXPECT_TRUE (storedBodies().empty());
    }
}

TEST_F (PluginBundleUpload, AQuitDuringTheUploadLeavesNoPackedCopy)
{
    serveUploads (200);
    const auto bundle = session.home().getChildFile ("build").getChildFile ("Slow.vst3");
    writeBundle (bundle, "binary");

    kvtest::StalledRequests storage (session.service, "PUT", "/store/.*");
    juce::StringArray paths { bundle.getFullPathName() };
    const IpcCommon::AddPresetData plugins;
    ASSERT_NE (MediaLibPullTask::startAdding (paths, kits, plugins), nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return storage.haveArrived(); }, 20000));
    EXPECT_EQ (packedCopiesLeft(), 1);

    // The library's part of the application's quit.
    service()->stopWorkers();
    EXPECT_EQ (service()->getNumTasks(), 0);
    EXPECT_EQ (packedCopiesLeft(), 0);
    EXPECT_FALSE (storage.areReleased());
}

} // namespace PluginBundleUploadTestFile
