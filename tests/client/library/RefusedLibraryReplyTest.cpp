// A library reply that the service sends with status 200 but that is no library (a captive
// portal's page, text nested too deep, an empty body, an error object) is a failed sync: the
// next session's library, its tags and the user's database file keep what they had, and the
// sync fails as one that got no answer. A real empty list is data and still replaces.

#include "client/library/MediaLibManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "support/client/LibraryFixture.h"
#include "support/client/RawDb.h"
#include "support/client/RepliesThatAreNoList.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RefusedLibraryReplyTestFile
{

namespace
{
    struct Stored
    {
        long media = 0, tree = 0, links = 0, tags = 0;

        bool operator== (const Stored& o) const { return media == o.media && tree == o.tree && links == o.links && tags == o.tags; }
    };

    std::ostream& operator<< (std::ostream& out, const Stored& s)
    {
        return out << "MEDIA " << s.media << ", MEDIATREE " << s.tree << ", MEDIATAGS " << s.links << ", TAGS " << s.tags;
    }

    struct RefusedLibraryReply : public kvtest::LibraryFixture
    {
        static Stored stored()
        {
            kvtest::RawDb db (kvtest::ClientSession::userDatabase());
            return { db.count ("MEDIA"), db.count ("MEDIATREE"), db.count ("MEDIATAGS"), db.count ("TAGS") };
        }

        /** A session that synced: the library and its tags are in the database file. */
        Stored storeTheLibrary()
        {
            serveLibrary();
            service()->syncMediaLibWithServer();
            const auto now = stored();
            EXPECT_GT (now.media, 5);
            EXPECT_GT (now.links, 0);
            EXPECT_EQ (now.tags, 2);   // the tempo is no tag
            return now;
        }

        /** The next session's sync, as the client starts it; true when it failed (it asks
            whether to try again). */
        bool nextSessionsSync()
        {
            MediaLibManager::deleteInstance();
            const int asked = alerts.questionsAsked();
            service()->updateMediaLibAsync();
            kvtest::pumpUntil ([&] { return alerts.questionsAsked() > asked || ! service()->isSyncScheduled(); }, 20000);
            kvtest::pumpUntil ([&] { return ! service()->isSyncScheduled(); }, 20000);
            return alerts.questionsAsked() > asked;
        }

        static bool shows (const juce::String& rootName)
        {
            for (auto* root : service()->getMediaLib (true, true))
                if (root != nullptr && root->getName (false) == rootName)
                    return true;
            return false;
        }
    };
}

TEST_F (RefusedLibraryReply, ALibraryReplyThatIsNoListFailsTheSyncAndKeepsTheStoredLibrary)
{
    for (const auto& bad : kvtest::repliesThatAreNoList())
    {
        SCOPED_TRACE (bad.what);
        const auto before = storeTheLibrary();

        session.service.on ("GET", "/api/media", bad.reply);
        session.service.on ("GET", "/api/media/tags", bad.reply);
        EXPECT_TRUE (nextSessionsSync()) << "the sync went on as if the service had sent a library";
        EXPECT_TRUE (alerts.lastQuestion().contains ("Error while fetching media library")) << alerts.lastQuestion();

        EXPECT_EQ (stored(), before);
        EXPECT_TRUE (shows ("User") && shows ("Factory")) << "the stored library is what the person sees";
        EXPECT_EQ (service()->accessTags().size(), 2);
    }
}

TEST_F (RefusedLibraryReply, ATagsReplyThatIsNoListKeepsTheStoredTags)
{
    for (const auto& bad : kvtest::repliesThatAreNoList())
    {
        SCOPED_TRACE (bad.what);
        const auto before = storeTheLibrary();

        session.service.on ("GET", "/api/media/tags", bad.reply);
        EXPECT_FALSE (nextSessionsSync());

        EXPECT_EQ (stored(), before);
        ASSERT_EQ (service()->accessTags().size(), 2);
        EXPECT_NE (service()->accessTagByID (1), nullptr);
        EXPECT_NE (service()->accessTagByID (3), nullptr);
    }
}

TEST_F (RefusedLibraryReply, AnEmptyListIsDataAndReplaces)
{
    storeTheLibrary();

    session.service.on ("GET", "/api/media", FakeReply::json ("[]"));
    session.service.on ("GET", "/api/media/tags", FakeReply::json ("[]"));
    EXPECT_FALSE (nextSessionsSync());

    EXPECT_EQ (stored(), (Stored { 0, 0, 0, 0 }));
    EXPECT_TRUE (service()->getMediaLib (true, true).isEmpty());
    EXPECT_TRUE (service()->accessTags().isEmpty());
}

} // namespace RefusedLibraryReplyTestFile
