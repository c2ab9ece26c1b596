/*
 * Runs the client's UtilsManager against fake notifications and reference lists, and checks what
 * it stores, whom it tells and what it reports back. getNotifications fetches and merges by id
 * within the call, telling notification listeners on the calling thread; the "Notifications"
 * action message arrives later through the message loop, so tests pump before counting messages.
 * Read marks take two steps: markRead or markAllNotificationsAsRead queues them, and markAllRead
 * sends them as PUT requests. The manager is a singleton, so the fixture deletes it around each
 * test to keep one test's records out of the next.
 */
#include "client/model/UtilsManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeReferenceData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace UtilsManagerTestFile
{

namespace
{
    // Stands in as the presenter and shows nothing. It installs itself by pointer, so the
    // destructor has to take it out again before the object is gone.
    struct Quiet : public KVNotificationCenter::Presenter
    {
        Quiet() { KVNotificationCenter::install (this); }
        ~Quiet() override { KVNotificationCenter::install (nullptr); }
        void display (const juce::String&, const juce::String&, const juce::String&, juce::int64) override {}
    };

    // Records both ways the manager speaks: action messages as text, which need a pumped message
    // loop, and notification ids, which are there as soon as getNotifications returns.
    struct Heard : public juce::ActionListener, public KVNotification::Listener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        void resievedNewNotification (const KVNotification& n) override { added.push_back (n.getID()); }
        juce::StringArray messages;
        std::vector<int> added;
    };

    struct Manager : public ::testing::Test
    {
        void SetUp() override
        {
            // Drops an instance that earlier code may have left, so that the manager first used
            // below starts with empty lists and after the login.
            UtilsManager::deleteInstance();
            ASSERT_TRUE (session.logIn ("jdoe"));
            manager().addActionListener (&heard);
        }

        void TearDown() override
        {
            // Asks without creating, so that a test which has no manager left does not get a new
            // one here. The listener comes off while `heard` still exists, and the manager goes
            // before the session, since TearDown runs ahead of the members' destructors.
            if (auto* m = UtilsManager::getInstanceWithoutCreating())
                m->removeActionListener (&heard);
            UtilsManager::deleteInstance();
        }

        static UtilsManager& manager() { return *UtilsManager::getInstance(); }

        int messagesCalled (const char* text) { kvtest::pumpFor (30); return heard.messages.strings.indexOf (text) >= 0 ? heard.messages.size() : 0; }

        kvtest::ClientSession session;
        // Built on the session's service, so it must stay declared after `session`: members are
        // constructed in this order and destroyed in reverse.
        FakeReferenceData reference { session.service };
        Quiet quiet;
        Heard heard;
    };

    // Only the id varies, so two calls with the same id give identical text.
    std::string notification (int id) { return FakeReferenceData::notificationJson (id, "new_comment", "{}"); }
}

TEST_F (Manager, SameReplyTwiceAddsAndSendsNothingTheSecondTime)
{
    reference.addNotification (1, notification (1));
    manager().getNotifications();
    kvtest::pumpFor (30);
    ASSERT_EQ (manager().accessNotifications().size(), 1);
    ASSERT_EQ (heard.messages, juce::StringArray ("Notifications"));

    // The server repeats the same text: one record and one message in total, as after the first
    // call.
    manager().getNotifications();
    kvtest::pumpFor (30);
    EXPECT_EQ (manager().accessNotifications().size(), 1);
    EXPECT_EQ (heard.messages.size(), 1);
}

TEST_F (Manager, RepliesThatAddNothing)
{
    // Changed, but every element known: nothing added, the message goes out.
    reference.addNotification (1, notification (1));
    manager().getNotifications();
    // The space before the bracket makes the text differ from the previous reply while its only
    // element stays the same, so the manager cannot dismiss it as a repeat.
    reference.setNotificationsReply ("[" + notification (1) + " ]");
    manager().getNotifications();
    kvtest::pumpFor (30);
    EXPECT_EQ (manager().accessNotifications().size(), 1);
    EXPECT_EQ (heard.messages.size(), 2);

    // An empty array or an object: stored, nothing added, nothing sent.
    for (const char* reply : { "[]", R"({"notifications":[]})" })
    {
        // Emptied for each reply, so that the check below counts only what this one sent.
        heard.messages.clear();
        reference.setNotificationsReply (reply);
        manager().getNotifications();
        kvtest::pumpFor (30);
        EXPECT_EQ (manager().accessNotifications().size(), 1) << reply;
        EXPECT_TRUE (heard.messages.isEmpty()) << reply;
    }
}

TEST_F (Manager, ADoubleIdInOneReplyIsAddedOnceAndListenersHearItOnce)
{
    manager().addNotificationListener (&heard);
    // Added twice on purpose: together with the doubled id, a careless count would give up to four
    // calls, and exactly one is expected.
    manager().addNotificationListener (&heard);
    reference.setNotificationsReply ("[" + notification (4) + "," + notification (4) + "]");
    manager().getNotifications();
    EXPECT_EQ (manager().accessNotifications().size(), 1);
    EXPECT_EQ (heard.added, std::vector<int> { 4 });

    // One removal has to undo both additions; id 5 is then fetched without `heard` being told.
    manager().remoteNotificationListener (&heard);
    reference.setNotificationsReply ("[" + notification (5) + "]");
    manager().getNotifications();
    EXPECT_EQ (heard.added, std::vector<int> { 4 });
}

TEST_F (Manager, AListenerTakenOffWhileItIsBeingToldIsLeftOnlyOnceItIsDone)
{
    // The poller tells a listener; meanwhile the listener's owner takes it off the list (its
    // view is being deleted). Taking it off must wait for the telling to end, or the poller
    // would go on in a listener that is gone.
    struct Slow : public KVNotification::Listener
    {
        // Holds the poller inside the callback until the test lets it go. The wait ends by itself
        // after five seconds, so a failure does not hang the run.
        void resievedNewNotification (const KVNotification&) override
        {
            entered.signal();
            release.wait (5000);
            left = true;
        }
        juce::WaitableEvent entered, release;
        // Atomic because the poller's thread writes it while the owner's and the test's threads
        // read it.
        std::atomic<bool> left { false };
    } slow;

    manager().addNotificationListener (&slow);
    reference.addNotification (8, notification (8));
    std::thread poller ([] { manager().getNotifications(); });
    ASSERT_TRUE (slow.entered.wait (10000));

    std::atomic<bool> removed { false }, leftBeforeRemoved { false };
    std::thread owner ([&]
    {
        manager().remoteNotificationListener (&slow);
        // Read straight after the removal returns: true here means the callback had ended before
        // the owner got control back.
        leftBeforeRemoved = slow.left.load();
        removed = true;
    });
    // Gives the owner time to reach the removal. It is far shorter than the callback's five-second
    // wait, so the listener is still being told when `removed` is checked.
    juce::Thread::sleep (200);
    EXPECT_FALSE (removed.load()) << "taken off while it was being told";
    slow.release.signal();
    // Both threads are joined before the result is read, so the owner has stored its value by
    // then.
    owner.join();
    poller.join();
    EXPECT_TRUE (leftBeforeRemoved.load());

    // Off the list: the next notification is not told to it.
    slow.left = false;
    reference.addNotification (9, notification (9));
    manager().getNotifications();
    EXPECT_FALSE (slow.left.load());
}

TEST_F (Manager, ANotificationMarkedReadNeverComesBackThisRun)
{
    reference.setNotificationsReply ("[" + notification (1) + "," + notification (2) + "]");
    manager().getNotifications();
    ASSERT_EQ (manager().accessNotifications().size(), 2);

    // The list goes from 1, 2 to just 2. The later reply holds 1, 2 and 3: 1 was marked, 2 is
    // known, so only 3 is added, which gives two records with 2 still first.
    manager().markRead (manager().accessNotifications()[0]);
    EXPECT_EQ (manager().accessNotifications().size(), 1);
    EXPECT_TRUE (manager().isMarkingRead());

    // The server keeps listing it (its report has not gone yet): it is not added again.
    reference.setNotificationsReply ("[" + notification (1) + "," + notification (2) + "," + notification (3) + "]");
    manager().getNotifications();
    EXPECT_EQ (manager().accessNotifications().size(), 2);
    EXPECT_EQ (manager().accessNotifications()[0]->getID(), 2);
}

TEST_F (Manager, ReadMarksAreReportedInOrderAndAFailedOneIsSkipped)
{
    reference.setNotificationsReply ("[" + notification (1) + "," + notification (2) + "," + notification (3) + "]");
    manager().getNotifications();
    // The failure sits in the middle, so that the PUT for 3 shows the queue going on past it.
    session.service.on ("PUT", "/api/notifications/2", FakeReply::withStatus (500));

    // Marks the records but leaves them in the list: none is unread, yet all three are still
    // there, which the removal further down relies on.
    manager().markAllNotificationsAsRead();
    EXPECT_EQ (manager().getNumUnreadNotifications(), 0);
    manager().markAllRead();
    // The failed report for 2 does not stay queued; otherwise marking would still count as under
    // way.
    EXPECT_FALSE (manager().isMarkingRead());

    std::vector<std::string> puts;
    for (const auto& r : session.service.requests())
        if (r.method == "PUT")
            puts.push_back (r.path);
    EXPECT_EQ (puts, (std::vector<std::string> { "/api/notifications/1", "/api/notifications/2", "/api/notifications/3" }));

    // markRead of an already marked record queues nothing and removes it.
    manager().markRead (manager().accessNotifications()[0]);
    // Three records less the one just removed.
    EXPECT_EQ (manager().accessNotifications().size(), 2);
    // Forgets the earlier PUTs, so that one for id 1 found below could only be a second report.
    session.service.clearRequests();
    manager().markAllRead();
    EXPECT_TRUE (session.service.requestsTo ("PUT", "/api/notifications/1").empty());
}

TEST_F (Manager, MarkingAllWithNothingUnreadSendsNothingButStillPasses)
{
    manager().markAllNotificationsAsRead();
    kvtest::pumpFor (30);
    // The request to mark all counts as under way even with nothing to send; the markAllRead pass
    // ends it.
    EXPECT_TRUE (manager().isMarkingRead());
    EXPECT_TRUE (heard.messages.isEmpty());
    manager().markAllRead();
    EXPECT_FALSE (manager().isMarkingRead());
}

TEST_F (Manager, ListsComeFromTheServerAndFailuresGiveEmptyLists)
{
    reference.setStyles (R"([{"id":1,"name":"Ambient"},{"id":2,"name":"Techno"}])");
    reference.setSkills (R"([{"id":1,"name":"Producer","children":[{"id":4,"name":"Mixing"}]}])");
    EXPECT_EQ (manager().getStyles().size(), 2u);
    // One, not two: "Mixing" is a child of "Producer" and does not count at the top level.
    EXPECT_EQ (manager().getSkills().size(), 1u);

    // Well-formed JSON, but an object where a list belongs, which gives an empty list.
    reference.setCountries (R"({"not":"a list"})");
    EXPECT_TRUE (manager().getCountries().empty());

    kvtest::ScopedEnv nowhere ("KORVANTHELL_SITE", "http://127.0.0.1:1");
    // The same call returned one skill above, so an unreachable server gives an empty list and not
    // the one fetched earlier.
    EXPECT_TRUE (manager().getSkills().empty());
}

} // namespace UtilsManagerTestFile
