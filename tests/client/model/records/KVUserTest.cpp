/*
 * Checks the user record and the storage poller behind it. The first tests read JSON of many
 * shapes into a record and compare fields, lists and derived values such as the rating and the
 * display name. The others ask a logged-in session's fake service for storage figures: a run waits
 * for the reply, fills in the record that asked, and announces it with an action message. That
 * message arrives through the message loop, so these tests have to pump it before they look at a
 * result. The last one deletes the user-data manager while such a run is still waiting.
 */
#include "client/model/records/KVUser.h"
#include "support/client/ClientSession.h"
#include "support/client/StalledRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVUserTestFile
{

namespace
{
    juce::var parse (const char* json) { return juce::JSON::parse (json); }

    // Mixes numbers with numbers written as texts, since both have to be read. The poller tests
    // serve the same object as the account's reply, so their expected 600 and 1000000 come from
    // its storage part.
    const char* const fullUser = R"({
        "id": 42, "permissions": 2, "user": "jdoe", "firstname": "Jane", "lastname": "Doe",
        "city": "Berlin", "country": 276, "available_collaborators": "3", "gender": "F",
        "about": "Producer", "rating_meeting_deadlines": 5, "rating_musical_skill": "4.5",
        "rating_pq_ratio": 3, "rating_sound_qa": 4, "online": true,
        "skills": [{"skill_id": 1, "title": "Mixing"}, {"id": 2}],
        "styles": [{"id": 3, "name": "Dub"}],
        "software": [{"id": 4, "name": "Live", "project_patterns": "*.als"}],
        "portfolio": [{"title": "Album"}],
        "hourly_rate_high": 80.5, "hourly_rate_low": "20",
        "avatar": "http://img/42.png", "membership": "pro",
        "storage": {"available": {"storage": "1000000", "portfolio": 500},
                    "used": {"portfolio": 400, "storage": {"uploads": 100, "media_library": "200", "projects": 300}}}
    })";

    // Counts the announcements of new figures. Action messages are delivered on the message
    // thread, the one that pumps in the tests, so a plain int will do.
    struct StoragePoller : public ::testing::Test, public juce::ActionListener
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe"));
            UserInfoManager::getInstance()->addActionListener (this);
        }

        // The manager holds its listeners by pointer and outlives the fixture, so the fixture has
        // to leave the list before it is destroyed.
        void TearDown() override { UserInfoManager::getInstance()->removeActionListener (this); }

        void actionListenerCallback (const juce::String& message) override
        {
            // Other messages may come through the same manager and must not be counted.
            if (message == "StorageInfoUpdated")
                ++updates;
        }

        kvtest::ClientSession session;
        int updates = 0;
    };
}

TEST (UserRecord, ReadsEveryKeyOfAFullObject)
{
    const KVUser user (parse (fullUser));

    EXPECT_EQ (user.GetId(), 42);
    EXPECT_EQ (user.getPermissions(), 2);
    EXPECT_EQ (user.GetUserNik(), "jdoe");
    EXPECT_EQ (user.GetFirstName(), "Jane");
    EXPECT_EQ (user.GetLastName(), "Doe");
    EXPECT_EQ (user.getCity(), "Berlin");
    EXPECT_EQ (user.getCountry(), 276);
    EXPECT_EQ (user.getAvailableCollaborators(), 3);
    EXPECT_EQ (user.getGender(), 1);
    EXPECT_EQ (user.getAbout(), "Producer");
    // Each rating is cut to a whole number before averaging: 16 / 4 gives 4.0, where keeping the
    // 4.5 would give 4.125.
    EXPECT_FLOAT_EQ (user.GetRating(), 4.0f);   // 5, 4 (from 4.5), 3, 4
    EXPECT_TRUE (user.GetOnline());
    ASSERT_EQ (user.GetSkills().size(), 2u);
    EXPECT_EQ (user.GetSkills()[0].GetTitle(), "Mixing");
    // A skill's id is found under "id" here, while the first one carries "skill_id".
    EXPECT_EQ (user.GetSkills()[1].GetId(), 2);
    ASSERT_EQ (user.GetStyles().size(), 1u);
    EXPECT_EQ (user.GetStyles()[0].GetName(), "Dub");
    ASSERT_EQ (user.GetSoftwares().size(), 1u);
    EXPECT_EQ (user.GetSoftwares()[0].GetName(), "Live");
    ASSERT_EQ (user.GetPortfolio().size(), 1u);
    EXPECT_FLOAT_EQ (user.getHourlyRateHigh(), 80.5f);
    EXPECT_FLOAT_EQ (user.getHourlyRateLow(), 20.0f);
    EXPECT_EQ (user.getThumbnailURL(), "http://img/42.png");
    EXPECT_EQ (user.getMembership(), "pro");

    const auto storage = user.getUserStorageInfo();
    EXPECT_EQ (storage.availableStorage, 1000000);
    EXPECT_EQ (storage.availablePortfolio, 500);
    EXPECT_EQ (storage.usedPortfolio, 400);
    EXPECT_EQ (storage.usedUploads, 100);
    EXPECT_EQ (storage.usedMediaLibrary, 200);
    EXPECT_EQ (storage.usedProjects, 300);
    // Uploads, media library and projects add up to 100 + 200 + 300; the portfolio's 400 is
    // counted apart.
    EXPECT_EQ (user.getUsedStorage(), 600);
    EXPECT_EQ (user.getAviableStorage(), 1000000);
}

// The inputs run from an empty object through other JSON values to a page that is not JSON at all,
// and all give the same defaults.
TEST (UserRecord, MissingKeysNullsAndWrongShapesReadAsDefaults)
{
    for (auto* json : { "{}", "[1,2]", "17", "\"jdoe\"", "<html>captive portal</html>" })
    {
        KVUser user (parse (json));
        EXPECT_EQ (user.GetId(), 0) << json;
        EXPECT_EQ (user.GetUserNik(), " ") << json;
        EXPECT_EQ (user.GetFirstName(), " ") << json;
        EXPECT_EQ (user.getCity(), " ") << json;
        EXPECT_EQ (user.getMembership(), " ") << json;
        EXPECT_EQ (user.getThumbnailURL(), " ") << json;
        // 2 stands for a gender that is neither of the two known ones.
        EXPECT_EQ (user.getGender(), 2) << json;
        EXPECT_FALSE (user.GetOnline()) << json;
        EXPECT_TRUE (user.GetSkills().empty()) << json;
        EXPECT_EQ (user.getUsedStorage(), 0) << json;
        // The last name, a blank and the first name: three blanks, not the nick.
        EXPECT_EQ (user.getDisplayName(), "   ") << json;
    }

    // Null names read as empty, so the display name falls back to the nick, which missing names do
    // not allow. Lists given as an object or a text come out empty, and an id inside an array
    // reads as 0.
    KVUser nulls (parse (R"({"user":"jdoe","firstname":null,"lastname":null,"skills":{"a":1},"styles":"x","id":[5]})"));
    EXPECT_EQ (nulls.GetFirstName(), "");
    EXPECT_EQ (nulls.GetLastName(), "");
    EXPECT_EQ (nulls.getDisplayName(), "jdoe");
    EXPECT_TRUE (nulls.GetSkills().empty());
    EXPECT_TRUE (nulls.GetStyles().empty());
    EXPECT_EQ (nulls.GetId(), 0);

    // A record that never read any JSON has empty texts, not the single blank of a missing key.
    const KVUser empty;
    EXPECT_EQ (empty.GetUserNik(), "");
    EXPECT_EQ (empty.getGender(), 2);
}

// Only the exact spellings count for the gender: "F" gives 1, but "f" gives 2.
TEST (UserRecord, GenderAndDisplayNameTables)
{
    const std::vector<std::pair<const char*, int>> genders {
        { "F", 1 }, { "Female", 1 }, { "M", 0 }, { "Male", 0 }, { "f", 2 }, { "m", 2 }, { "X", 2 }, { "", 2 }, { " ", 2 },
    };
    for (const auto& g : genders)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("gender", g.first);
        // The var takes over the object by reference count, so the unique_ptr has to release it or
        // it would be deleted twice.
        EXPECT_EQ (KVUser (juce::var (object.release())).getGender(), g.second) << g.first;
    }

    // The last name comes first. An empty part takes the joining blank with it, and the nick
    // serves only when both are empty.
    const std::vector<std::pair<const char*, const char*>> names {
        { R"({"user":"jd","firstname":"Jane","lastname":"Doe"})", "Doe Jane" },
        { R"({"user":"jd","firstname":"Jane","lastname":""})", "Jane" },
        { R"({"user":"jd","firstname":"","lastname":"Doe"})", "Doe" },
        { R"({"user":"jd","firstname":"","lastname":""})", "jd" },
    };
    for (const auto& n : names)
        EXPECT_EQ (KVUser (parse (n.first)).getDisplayName(), n.second) << n.first;
}

// Reading again does not merge: the list of skills is replaced rather than extended, and whatever
// the second object lacks returns to its default, including the 600 of used storage.
TEST (UserRecord, ASecondReadReplacesTheListsAndResetsMissingFields)
{
    KVUser user (parse (fullUser));
    user.updateWithNewVarObj (parse (R"({"id":42,"user":"jdoe","skills":[{"id":9}],
        "storage":{"available":{"storage":50}}})"));

    ASSERT_EQ (user.GetSkills().size(), 1u);
    EXPECT_EQ (user.GetSkills()[0].GetId(), 9);
    EXPECT_TRUE (user.GetStyles().empty());
    EXPECT_EQ (user.GetFirstName(), " ");
    EXPECT_EQ (user.getGender(), 2);
    EXPECT_EQ (user.getAviableStorage(), 50);
    EXPECT_EQ (user.getUsedStorage(), 0);   // "used" missing
}

TEST_F (StoragePoller, ARequestFetchesTheFiguresAndTellsTheViews)
{
    session.users.addAccount ("jdoe", "secret", fullUser);
    auto* self = UserInfoManager::getInstance()->GetSelf();
    // Logging in does not bring the figures; they stay 0 until a run has fetched them.
    EXPECT_EQ (self->getUsedStorage(), 0);

    self->updateStorageInfo();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return updates == 1; }));
    EXPECT_EQ (self->getUsedStorage(), 600);
    EXPECT_EQ (self->getAviableStorage(), 1000000);

    // A failing call, and a reply that is not JSON (a portal's page), change nothing and say
    // nothing.
    for (const auto& reply : { FakeReply::withStatus (500), FakeReply::text ("<html>portal</html>") })
    {
        session.service.on ("GET", "/api/users/self", reply);
        self->updateStorageInfo();
        // No message comes after a failure, so the end of the run is seen by the poller's timer
        // stopping. The short pump after it gives a wrongly sent message time to arrive before the
        // count is checked.
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! self->getStoragePoller()->isTimerRunning(); }));
        kvtest::pumpFor (50);
        EXPECT_EQ (updates, 1);
        EXPECT_EQ (self->getAviableStorage(), 1000000);
    }
}

// The poller is counted by reference and shared by copies, but a run's figures go only to the
// record that asked for them.
TEST_F (StoragePoller, CopiesShareOnePollerThatOutlivesEachCopy)
{
    session.users.addAccount ("jdoe", "secret", fullUser);
    auto original = std::make_unique<KVUser> (parse (R"({"id":1,"user":"a"})"));
    original->updateStorageInfo();
    auto* poller = original->getStoragePoller();
    ASSERT_NE (poller, nullptr);

    // Copying adds a holder instead of making a second poller: original and copy make 2, and the
    // assigned record makes 3.
    KVUser copy (*original);
    EXPECT_EQ (copy.getStoragePoller(), poller);
    EXPECT_EQ (poller->getReferenceCount(), 2);

    KVUser assigned;
    assigned = copy;
    EXPECT_EQ (assigned.getStoragePoller(), poller);
    // Assigning a record to itself must neither drop its reference nor add one, so the count stays
    // at 3.
    assigned = assigned;
    EXPECT_EQ (poller->getReferenceCount(), 3);

    // The run was asked for the original's figures; the original goes before it lands.
    original.reset();
    EXPECT_EQ (poller->getReferenceCount(), 2);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return updates == 1; }));
    // The run still ends and is announced, but its asker is gone and the figures are not handed to
    // a surviving copy.
    EXPECT_EQ (copy.getUsedStorage(), 0);

    copy.updateStorageInfo();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return updates == 2; }));
    EXPECT_EQ (copy.getUsedStorage(), 600);
    // Sharing the poller does not share the figures: only copy asked, so assigned keeps its 0.
    EXPECT_EQ (assigned.getUsedStorage(), 0);
}

TEST_F (StoragePoller, TheManagerGoesWhileARunWaitsForItsAnswer)
{
    // The user logs out or quits while a storage run waits for the server. The manager's
    // deletion waits for the run, and the run, answered meanwhile, must not need the manager.
    session.users.addAccount ("jdoe", "secret", fullUser);
    kvtest::StalledRequests held (session.service, "GET", "/api/users/self");
    UserInfoManager::getInstance()->GetSelf()->updateStorageInfo();
    // The request has to be waiting at the service before the deletion starts, or there would be
    // no run to wait for.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.haveArrived(); }, 10000));
    // Taken off here because the manager is about to go; the end of the test puts it back.
    UserInfoManager::getInstance()->removeActionListener (this);

    // Written by this thread and read by the helper, hence atomic.
    std::atomic<bool> deleted { false };
    // The answer has to come from a second thread, because this one is blocked inside
    // deleteInstance while the run waits.
    std::thread answer ([&]
    {
        // Gives the deletion time to begin, so that the answer lands in the middle of it.
        juce::Thread::sleep (300);
        held.release();
        // Watches for up to 20 seconds in steps of 10 ms and ends early once the deletion has
        // returned.
        for (int waited = 0; ! deleted && waited < 20000; waited += 10)
            juce::Thread::sleep (10);
        if (! deleted)
        {
            // Stuck for good: say so and end the program, which could never end this test.
            std::fprintf (stderr, "The user-data manager's deletion waits for a run that waits for the manager.\n");
            std::_Exit (1);
        }
    });

    UserInfoManager::deleteInstance();
    // Must be set before the join: the helper would otherwise wait out its limit and end the
    // program. The join in turn must come before the locals it refers to go out of scope.
    deleted = true;
    answer.join();

    // Asks without creating, as getInstance would build a new manager and hide whether the old one
    // is gone.
    EXPECT_EQ (UserInfoManager::getInstanceWithoutCreating(), nullptr);
    // Lets messages the run left behind arrive while there is no manager, which is when a callback
    // that still needed it would show.
    kvtest::pumpFor (50);
    // Creates a new manager and registers the fixture with it, so TearDown finds things as SetUp
    // left them.
    UserInfoManager::getInstance()->addActionListener (this);
}

} // namespace KVUserTestFile
