// A sound the person drops on a library folder while the service refuses it stays an item of
// this computer only: the running application shows it with its file's own dates, and with
// the dates it stored once the file is gone.

#include "ReachableViewsFixture.h"

#include "client/library/KVMediaLibFile.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/panel/MediaLibraryTreeView.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "client/ui/projects/KVComponentSearch.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace OfflineLibraryItemTestFile
{

namespace
{
    juce::String shown (juce::Time t)  { return t.toString (true, true, true, true); }

    struct OfflineLibraryItem : public kvtest::ReachableViews {};
}

TEST_F (OfflineLibraryItem, ASoundTheServiceRefusedShowsItsFilesDatesAndItsStoredOnesWithoutTheFile)
{
    auto& service = s.session.service;
    service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (
        R"({"id":11,"type":"file","name":"Alpha.wav","owner":1,"size":10,"created":"2019-01-02T03:04:05Z","modified":"2019-01-02T03:04:05Z"})")));
    // The service takes no new sound: the description of the upload fails.
    service.on ("POST", "/api/media/", FakeReply::withStatus (500));
    service.on ("PUT", "/api/media/", FakeReply::withStatus (500));

    // A recording of the person's, last changed at a time of their own.
    const auto take = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Recordings/take.wav");
    ASSERT_TRUE (take.getParentDirectory().createDirectory());
    ASSERT_TRUE (take.replaceWithText ("RIFF not much of a sound"));
    const juce::Time changed (2021, 2, 4, 5, 6, 7);
    ASSERT_TRUE (take.setLastModificationTime (changed));

    auto access = start();
    auto* library = access.openLibraryFolder ("Personal");
    ASSERT_NE (library, nullptr);
    auto& tree = library->getLibraryTree();
    auto rowNamed = [&tree] (const juce::String& name)
    {
        return kvtest::topRowNamed<SoundsTreeViewItem> (tree, name, [] (SoundsTreeViewItem& row) { return row.getName(); });
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed ("Alpha.wav") != nullptr; }, 20000));

    // The person drops the recording on the folder's button.
    auto* personal = access.tabButton ("Personal", 1);
    ASSERT_NE (personal, nullptr);
    personal->filesDropped ({ take.getFullPathName() }, 5, 5);

    KVMediaLibFile* item = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        tree.updateNow();
        auto* row = rowNamed ("take.wav");
        item = row != nullptr ? row->getFile() : nullptr;
        return item != nullptr && item->getFileState() == KVMediaLibFile::offline
            && ! service.requestsTo ("POST", "/api/media/").empty();
    }, 20000));
    ASSERT_TRUE (item->isOffline());
    EXPECT_EQ (item->GetItemAsFile (false), take);

    // Its dates are the file's own.
    EXPECT_EQ (item->getModifiedTime(), shown (changed));
    EXPECT_EQ (item->getCreatedTime(), shown (take.getCreationTime()));

    // Without the file: the dates it was stored with. An item of this computer is stored without
    // any (a missing key reads as the one-blank text).
    ASSERT_TRUE (take.deleteFile());
    EXPECT_EQ (item->getModifiedTime(), " ");
    EXPECT_EQ (item->getCreatedTime(), " ");

    // A server item keeps the service's dates.
    auto* alpha = rowNamed ("Alpha.wav")->getFile();
    ASSERT_NE (alpha, nullptr);
    EXPECT_EQ (alpha->getModifiedTime(), "2019-01-02T03:04:05Z");
}

} // namespace OfflineLibraryItemTestFile
