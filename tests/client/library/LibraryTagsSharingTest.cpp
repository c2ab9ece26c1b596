// Tags, sharing, favourites and ratings: the exact requests, escaped form values, and
// counts and notices that report only what the server accepted.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryTagsSharingTestFile
{

using kvtest::LibraryFixture;

namespace
{
    // Checks what the library service sends for tags, sharing, favourites and ratings, and what it
    // keeps and tells the user afterwards. Each test scripts replies on the session's fake server,
    // calls the service, then compares the recorded requests, the item's state, and the notices or
    // alerts. SetUp syncs a served library first, because kits and drums are looked up in the tree
    // that sync builds. Both point into trees the service owns, so a test that syncs again must
    // look them up afresh.
    struct LibraryTagsSharing : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            service()->getDatabase()->setUploadMedia (false);
            serveLibrary();
            service()->syncMediaLibWithServer();
            kits = childNamed (service()->getMediaLib (true, true)[0], "Kits");
            drums = childNamed (kits, "Drums.tkit");
        }

        // Bodies come back in the order the requests were made, so comparing the whole array
        // checks order and count as well as content.
        juce::StringArray bodies (const std::string& method, const std::string& path)
        {
            juce::StringArray out;
            for (const auto& r : session.service.requestsTo (method, path))
                out.add (r.body);
            return out;
        }

        IMediaLibManager* library() { return service(); }

        KVMediaLibFile* kits = nullptr;
        KVMediaLibFile* drums = nullptr;
    };
}

TEST_F (LibraryTagsSharing, TagsFromListsAreCreatedWithEscapedFormValues)
{
    // The reply hands out ids in request order: rock gets 10, jazz 11, "calm, slow" 12 and R&B=1
    // 13. The lookups below rely on this.
    int next = 10;
    session.service.on ("POST", "/api/media/tags/new", [&] (const FakeRequest&)
    {
        return FakeReply::json ("{\"id\":" + std::to_string (next++) + "}");
    });

    // Commas separate tags except inside double quotes, and blank pieces are dropped: the first
    // list gives two tags, the second only one.
    service()->createMultipleTags (" rock , ,jazz", "\"calm, slow\"", "R&B=1");

    EXPECT_EQ (bodies ("POST", "/api/media/tags/new"),
               (juce::StringArray { "type=GENRES&value=rock", "type=GENRES&value=jazz",
                                    "type=MOOD&value=%22calm%2C%20slow%22", "type=TYPE&value=R%26B%3D1" }));

    // The type sent is not the type kept: GENRES becomes "genre" on the tag, while a TYPE tag ends
    // up with an empty type.
    auto* rock = service()->accessTagByID (10);
    ASSERT_NE (rock, nullptr);
    EXPECT_EQ (rock->getType(), "genre");
    EXPECT_EQ (service()->accessTagByID (13)->getType(), "");
    EXPECT_TRUE (notices.all().contains ("Added tags|You have successfully added new tags"));
}

TEST_F (LibraryTagsSharing, BindingsGoToTheServerOrStayWithOfflineItems)
{
    auto* rock = service()->accessTagByID (1);
    session.service.on ("POST", "/api/media/41/tag/1", FakeReply::json ("{}"));
    service()->bindTagToItem (drums, rock);
    // Binding the same tag again sends a second request, yet the item still holds the tag once.
    service()->bindTagToItem (drums, rock);
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/media/41/tag/1").size(), 2u);
    EXPECT_EQ (drums->getTags().size(), 1);

    // A refused unbinding changes nothing here.
    session.service.on ("DELETE", "/api/media/41/tag/1", FakeReply::withStatus (500));
    service()->unBindTagFromItem (drums, rock);
    EXPECT_TRUE (drums->getTags().contains (rock));

    const auto own = kits->GetItemAsFile (false).getChildFile ("Mine.wav");
    ASSERT_TRUE (own.create().wasOk());
    juce::StringArray paths { own.getFullPathName() };
    auto* offline = service()->addFilesOffline (paths, kits).getFirst();
    ASSERT_NE (offline, nullptr);
    // Counted after the offline item is added, so only the binding itself could raise the number.
    const auto before = session.service.requests().size();
    service()->bindTagToItem (offline, rock);
    EXPECT_EQ (session.service.requests().size(), before);
    EXPECT_EQ (service()->getDatabase()->getOfflineTags().size(), 1u);
}

TEST_F (LibraryTagsSharing, ArchivesAreRefusedByWholeExtension)
{
    // Case does not matter, and "a.tar.gz" is refused although "a.gz" passes. A bare "zip" or
    // ".zip" has no name before an extension, so neither counts as an archive.
    const struct { const char* name; bool refused; } cases[] = {
        { "a.zip", true }, { "a.ZIP", true }, { "a.tar.gz", true }, { "a.rar", true },
        { "a.gz", false }, { "a.wav", false }, { "Folder", false }, { "zip", false }, { ".zip", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MediaLibManager::isRefusedArchive (juce::File ("/tmp/" + juce::String (c.name))), c.refused) << c.name;
}

TEST_F (LibraryTagsSharing, ASelectionReportsOnlyWhatTheServerAccepted)
{
    auto* bus = childNamed (childNamed (service()->getMediaLib (true, true)[0], "Channel Presets"), "Bus.preset");
    session.service.on ("POST", "/api/media/20/share/all", FakeReply::json (R"({"success":true})"));
    session.service.on ("POST", "/api/media/41/share/all", FakeReply::json (R"({"success":false,"error":"not yours"})"));

    service()->shareFileSelection ({ bus }, false);
    EXPECT_TRUE (bus->isShared());
    EXPECT_EQ (notices.all().joinIntoString ("\n"), "Success!|Media library files are shared");

    // One refusal decides the notice for the whole selection: bus is accepted again, but no second
    // success is shown. The server's own error text goes to an alert.
    service()->shareFileSelection ({ bus, drums }, false);
    EXPECT_FALSE (drums->isShared());
    EXPECT_TRUE (alerts.all().contains ("Media library error!|not yours"));
    EXPECT_EQ (notices.all()[1],
               "Sorry, can't share those files|It looks like sharing those files is not possible, are you sure they belong to you?");
}

TEST_F (LibraryTagsSharing, FavouritesAndRatingsFollowTheServersAnswer)
{
    session.service.on ("POST", "/api/media/favourites/41", FakeReply::json ("true"));
    service()->markFileFav (drums, false);
    EXPECT_TRUE (drums->isFaved());
    EXPECT_TRUE (notices.all().contains ("Success|1 file(s) have been added to your favorites"));

    // This reply carries an error in its body rather than a failing status, and the favourite set
    // above must survive it.
    session.service.on ("DELETE", "/api/media/favourites/41", FakeReply::json ("{\"error\":1}"));
    service()->unFavFile (drums, false);
    EXPECT_TRUE (drums->isFaved());   // the server did not take it

    // The request carries the full 3.7, while the item keeps 3.0 once the server accepts.
    session.service.on ("PUT", "/api/media/41/rate/3.7", FakeReply::json (R"({"success":true})"));
    double rating = 3.7;
    library()->rateItem (drums, rating);
    EXPECT_EQ (drums->getRating(), 3.0f);

    // With success false, the earlier 3.0 must stay rather than become 5.
    session.service.on ("PUT", "/api/media/41/rate/5", FakeReply::json (R"({"success":false})"));
    rating = 5;
    library()->rateItemByID (41, rating);
    EXPECT_EQ (drums->getRating(), 3.0f);
}

} // namespace LibraryTagsSharingTestFile
