// Deleting, moving and downloading library items: only the item's own files inside the
// library folder are touched, deleted files go to the trash, and nothing is replaced.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/MediaLibPullTask.h"
#include "platform/KVTrash.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryDeleteMoveTestFile
{

using kvtest::LibraryFixture;

namespace
{
    // Each test starts from a synced library in which the server item "Drums.tkit" also exists as
    // an empty file on disk. The tests script the fake server's answer to a deletion, edit or
    // download, call the service, and then compare three things: the tree of nodes, the files in
    // the library folder and the requests sent. Moves and downloads run as tasks, so those tests
    // pump messages until the task count is zero before they check.
    struct LibraryDeleteMove : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            service()->getDatabase()->setUploadMedia (false);
            serveLibrary();
            // The sync fetches what serveLibrary() set up and must be complete on return, because
            // the next line already takes the first root.
            service()->syncMediaLibWithServer();
            user = service()->getMediaLib (true, true)[0];
            kits = childNamed (user, "Kits");
            drums = childNamed (kits, "Drums.tkit");
            // create() also makes the missing parent folders, so "Kits" exists on disk for the
            // tests that write into it.
            ASSERT_TRUE (drums->GetItemAsFile (false).create().wasOk());
        }

        // Looks up the exact name, so a file that the trash stored under a changed name would not
        // be found.
        juce::File trashed (const juce::String& name) const
        {
            return KVTrash::getTrashFolder().getChildFile ("files").getChildFile (name);
        }

        // These nodes belong to the service's tree. Tests still ask kits and drums for their paths
        // after deleting them, so a removed node must stay readable.
        KVMediaLibFile* user = nullptr;
        KVMediaLibFile* kits = nullptr;
        KVMediaLibFile* drums = nullptr;
    };
}

TEST_F (LibraryDeleteMove, ADeletedFolderTakesOnlyItsServerFilesToTheTrash)
{
    // An item that so far exists only here, inside the folder.
    const auto own = kits->GetItemAsFile (false).getChildFile ("Mine.wav");
    own.replaceWithText ("only here");
    juce::StringArray paths { own.getFullPathName() };
    service()->addFilesOffline (paths, kits);
    ASSERT_NE (childNamed (kits, "Mine.wav"), nullptr);

    session.service.on ("DELETE", "/api/media/40", FakeReply::json (R"({"success":true})"));
    service()->deleteMediaContentItem (kits);

    EXPECT_FALSE (drums->GetItemAsFile (false).exists());
    EXPECT_TRUE (trashed ("Drums.tkit").existsAsFile());
    EXPECT_TRUE (own.existsAsFile());                 // never the offline children
    // The directory has to stay because "Mine.wav" is still in it, although the tree drops the
    // "Kits" node.
    EXPECT_TRUE (kits->GetItemAsFile (false).isDirectory());
    EXPECT_EQ (childNamed (user, "Kits"), nullptr);
}

TEST_F (LibraryDeleteMove, AFailedDeletionKeepsTheItemAndItsState)
{
    session.service.on ("DELETE", "/api/media/41", FakeReply::json (R"({"error":"no"})"));
    // Set to busy first, so that the idle state checked at the end proves the failed deletion
    // reset it.
    drums->setFileState (KVMediaLibFile::busy);
    service()->deleteMediaContentItem (drums);

    EXPECT_TRUE (drums->GetItemAsFile (false).existsAsFile());
    EXPECT_EQ (childNamed (kits, "Drums.tkit"), drums);
    EXPECT_EQ (drums->getFileState(), KVMediaLibFile::idle);
}

TEST_F (LibraryDeleteMove, ThePlugInsDeleteByIdAndOnlyTheFileTiedToIt)
{
    std::atomic<int> deletes { 0 };
    session.service.on ("DELETE", "/api/media/41", [&] (const FakeRequest&) { ++deletes; return FakeReply::json (R"({"success":true})"); });

    // A path the peer chose that is not the item's own: nothing is sent, nothing deleted.
    const auto other = location.getChildFile ("Korvanthell/Other.txt");
    // This file lies in the user's own library folder, so being inside the library is not enough:
    // the path must match item 41.
    other.replaceWithText ("keep");
    service()->deleteMediaContentItem (other.getFullPathName(), 41);
    EXPECT_EQ (deletes.load(), 0);
    EXPECT_TRUE (other.existsAsFile());

    service()->deleteMediaContentItem (drums->GetItemAsFile (false).getFullPathName(), 41);
    EXPECT_EQ (deletes.load(), 1);
    EXPECT_FALSE (drums->GetItemAsFile (false).exists());
    EXPECT_TRUE (trashed ("Drums.tkit").existsAsFile());
    EXPECT_TRUE (notices.all().contains ("Media file has been deleted|Successfully deleted Drums.tkit"));
    // Lets any scheduled sync finish before the test's locals and the fixture go away.
    kvtest::pumpUntil ([] { return ! service()->isSyncScheduled(); });
}

TEST_F (LibraryDeleteMove, AMoveOntoAnExistingNameIsRefused)
{
    auto* channel = childNamed (user, "Channel Presets");
    const auto taken = channel->GetItemAsFile (false).getChildFile ("Drums.tkit");
    ASSERT_TRUE (taken.create().wasOk());
    // The distinct text shows whether the refused move overwrote the file, which an empty one
    // could not.
    taken.replaceWithText ("someone else's");

    service()->moveMediaContentItem (drums, channel);
    // There is no event to wait for when nothing should happen, so a short pump gives a wrongly
    // started task time to show itself.
    kvtest::pumpFor (50);

    EXPECT_EQ (service()->getNumTasks(), 0);
    EXPECT_TRUE (session.service.requestsTo ("PUT", "/api/media/").empty());
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_TRUE (drums->GetItemAsFile (false).existsAsFile());
    EXPECT_EQ (drums->getParent(), kits);
}

TEST_F (LibraryDeleteMove, AServerItemMovesOnDiskOnlyAfterTheServerTookTheEdit)
{
    auto* channel = childNamed (user, "Channel Presets");
    // Kept before the move, since the node reports its new place afterwards.
    const auto before = drums->GetItemAsFile (false);

    session.service.on ("PUT", "/api/media/", FakeReply::withStatus (500));
    service()->moveMediaContentItem (drums, channel);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }));
    EXPECT_TRUE (before.existsAsFile());
    EXPECT_EQ (drums->getParent(), kits);
    EXPECT_EQ (drums->getFileState(), KVMediaLibFile::idle);

    // Takes the place of the 500 answer, and the same node is moved again, so the failed try must
    // have left it movable.
    session.service.on ("PUT", "/api/media/", FakeReply::json (R"([{"id":41}])"));
    service()->moveMediaContentItem (drums, channel);
    ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }));
    EXPECT_FALSE (before.exists());
    EXPECT_TRUE (channel->GetItemAsFile (false).getChildFile ("Drums.tkit").existsAsFile());
    EXPECT_EQ (drums->getParent(), channel);

    // back() picks the latest PUT, the accepted one; its body is an array with the edited item
    // first.
    const auto registration = juce::JSON::parse (juce::String (session.service.requestsTo ("PUT", "/api/media/").back().body));
    EXPECT_EQ ((int) registration[0]["parent"], 2);
}

TEST_F (LibraryDeleteMove, AFileBeingDownloadedStaysInUseUntilItsTransferEnds)
{
    // Removes the empty file from SetUp, so the content found at the end can only come from the
    // transfer.
    drums->GetItemAsFile (false).deleteFile();
    const auto path = drums->GetItemAsFile (false).getFullPathName();

    std::mutex lock;
    std::condition_variable opened;
    bool gateOpen = false;
    // The download takes two requests: this answer names the URL, and the second fetches the
    // content, whose 3 bytes "kit" match the size given here.
    session.service.on ("GET", "/api/media/41", FakeReply::json (R"({"id":41,"name":"Drums.tkit","size":3,"url":")"
                                                                 + session.service.site() + R"(/store/drums"})"));
    session.service.on ("GET", "/store/drums", [&] (const FakeRequest&)
    {
        std::unique_lock<std::mutex> guard (lock);
        // The predicate covers a gate opened before the wait began, and the 20 s limit keeps a
        // failed assertion from blocking the server's handler for good.
        opened.wait_for (guard, std::chrono::seconds (20), [&] { return gateOpen; });
        return FakeReply::text ("kit", 200, "application/octet-stream");
    });

    juce::Array<KVMediaLibFile*> selection { drums };
    service()->startDownloadTask (selection, false, 0);
    // Once the content request has arrived, the closed gate holds the transfer open during the
    // checks below.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! session.service.requestsTo ("GET", "/store/drums").empty(); }));

    // Every change event during the transfer is ignored, not only the first.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (service()->pathIsBeingUsed (path));

    {
        std::lock_guard<std::mutex> guard (lock);
        gateOpen = true;
    }
    opened.notify_all();

    ASSERT_TRUE (kvtest::pumpUntil ([] { return service()->getNumTasks() == 0; }));
    EXPECT_EQ (drums->GetItemAsFile (false).loadFileAsString(), "kit");
    // The event of the file's arrival is ignored once more, then the file is the user's.
    EXPECT_TRUE (service()->pathIsBeingUsed (path));
    // Asking changes the answer: the call above used up the one remaining ignored event, so these
    // two checks cannot be swapped or repeated.
    EXPECT_FALSE (service()->pathIsBeingUsed (path));
}

} // namespace LibraryDeleteMoveTestFile
