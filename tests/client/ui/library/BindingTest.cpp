// Tag and tempo binding: the set difference of the tags panel's edit, the local change before
// the server answers, one worker running the bindings in order, and a re-sync after a failure.

#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/library/binding/KVTagBinding.h"
#include "client/ui/library/tags/KVTagsPanel.h"
#include "support/KVTestUtils.h"
#include "support/client/LibraryFixture.h"

#include <condition_variable>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BindingTestFile
{

namespace
{
    /** Records the service calls; with `hold` set each call waits until released. */
    struct RecordingBindingService : public KVTagBindingService
    {
        // Lookups go to the real library, so the binder works with the same tag objects as the
        // tests, while the changes are merely recorded.
        KVMediaLibTag* accessTagByID (int id) override { return KVTagBindingService::library().accessTagByID (id); }

        bool bindTagToItem (KVMediaLibFile* item, KVMediaLibTag* tag) override   { return call ("bind", item, tag->getIdent()); }
        bool unBindTagFromItem (KVMediaLibFile* item, KVMediaLibTag* tag) override { return call ("unbind", item, tag->getIdent()); }
        void modifyTempo (KVMediaLibFile* item, int tempo) override              { call ("tempo", item, tempo); }
        void resync() override                                                   { ++resyncs; }

        // Runs on the binder's worker. It notes the call after the wait, so a held call is not yet
        // in the list, and a failing call is noted too. The match with failing is on the whole
        // word: "bind" makes bindings fail but not "unbind". modifyTempo() drops the result, so a
        // failing "tempo" would have no effect.
        bool call (const juce::String& what, KVMediaLibFile* item, int value)
        {
            std::unique_lock<std::mutex> guard (lock);
            // The wait gives up the lock, so release() and recorded() can get in meanwhile. The
            // predicate also covers a release that came before the wait began.
            released.wait (guard, [this] { return ! hold; });
            calls.add (what + " " + item->getName (false) + " " + juce::String (value));
            return ! failing.contains (what);
        }

        void release()
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                hold = false;
            }
            released.notify_all();
        }

        juce::StringArray recorded()
        {
            std::lock_guard<std::mutex> guard (lock);
            return calls;
        }

        // Guards hold and calls once a worker may be running. The tests write hold, failing and
        // calls directly, but just before a binding is started or after waitUntilIdle().
        std::mutex lock;
        std::condition_variable released;
        bool hold = false;
        juce::StringArray calls, failing;
        std::atomic<int> resyncs { 0 };
    };

    struct Binding : public kvtest::LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            serveLibrary();
            session.service.on ("GET", "/api/media/tags", FakeReply::json (R"([{"id":1,"type":"genre","value":"rock","user_id":1},
                                                                             {"id":2,"type":"type2","value":"drums","user_id":1},
                                                                             {"id":3,"type":"mood","value":"calm","user_id":1}])"));
            service()->syncMediaLibWithServer();

            rock = service()->accessTagByID (1);
            drums = service()->accessTagByID (2);
            calm = service()->accessTagByID (3);
            // A fatal failure in SetUp keeps the test body from running, so the tests can use
            // these pointers without checking them.
            ASSERT_TRUE (rock != nullptr && drums != nullptr && calm != nullptr);

            for (auto* item : service()->getMediaLib (false, false))
            {
                if (item->getName (false) == "Lead.preset") lead = item;
                if (item->getName (false) == "Echo.vst3")   echo = item;
                if (item->getName (false) == "Bus.preset")  bus = item;
            }
            ASSERT_TRUE (lead != nullptr && echo != nullptr && bus != nullptr);

            panelHolder = std::make_unique<KVTagsPanel> (false);
            for (auto* tag : service()->accessTags())
                panel().addTag (tag);
        }

        void TearDown() override
        {
            // The binder goes first because its destructor finishes the queued bindings, which
            // still need the items and the service. A test that leaves hold set would block here
            // for good.
            binder.reset();
            panelHolder.reset();
            LibraryFixture::TearDown();
        }

        KVTagsPanel& panel() { return *panelHolder; }

        static juce::Array<KVMediaLibTag*> tagsOf (KVMediaLibFile* item)
        {
            // The copy is made under the library lock, so the comparison in the test works on a
            // list that no other thread changes.
            const juce::ScopedLock guard (MediaLibManager::getLibraryLock());
            return item->getTags();
        }

        /** Opens the panel's edit for the items and switches the given tags on, the rest off. */
        void edit (juce::Array<KVMediaLibFile*> items, const juce::Array<KVMediaLibTag*>& on)
        {
            // Edit mode and files come first, since the panel works out commonTags from the files.
            // The loop then sets every button, relying on button i belonging to getTags()[i], and
            // sends no notification. Tags are matched by pointer.
            panel().setEditMode (true);
            panel().setFilesForBindingTags (items, true);
            for (int i = 0; i < panel().getNumTagButtons(); ++i)
                panel().getTagButton (i)->setToggleState (on.contains (panel().getTags()[i]), juce::dontSendNotification);
        }

        RecordingBindingService recording;
        int usedTagsUpdates = 0;
        // The binder is handed recording, which is declared above it and so outlives it.
        std::unique_ptr<KVTagBinder> binder { std::make_unique<KVTagBinder> ([this] { ++usedTagsUpdates; }, recording) };
        std::unique_ptr<KVTagsPanel> panelHolder;   // made once logged in: it registers with the service
        KVMediaLibTag* rock = nullptr;
        KVMediaLibTag* drums = nullptr;
        KVMediaLibTag* calm = nullptr;
        KVMediaLibFile* lead = nullptr;
        KVMediaLibFile* echo = nullptr;
        KVMediaLibFile* bus = nullptr;
    };
}

TEST_F (Binding, TheSetDifferenceShowsAtOnceAndGoesToTheServiceInOrder)
{
    // A and B on both items, D (calm) only on the second.
    lead->getTags() = { rock, drums };
    echo->getTags() = { rock, drums, calm };
    KVMediaLibTag* c = service()->accessTagByID (3);
    ASSERT_EQ (c, calm);

    // B (120) off; the others stay as the edit showed them (calm is not common: off).
    recording.hold = true;
    // The common tags are rock and drums, the tags switched on are rock and calm. On but not
    // common gives calm (3) to bind, common but not on gives drums (2) to unbind, and rock needs
    // no call. Echo.vst3 already has calm and still gets a bind call, but its local list does not
    // show the tag twice.
    edit ({ lead, echo }, { rock, calm });
    ASSERT_EQ (panel().commonTags.size(), 2u);
    binder->tagsPanelWasHide (&panel());

    // Before the server answers: both arrays show A and calm, and nothing of B.
    EXPECT_EQ (tagsOf (lead), juce::Array<KVMediaLibTag*> ({ rock, calm }));
    EXPECT_EQ (tagsOf (echo), juce::Array<KVMediaLibTag*> ({ rock, calm }));
    EXPECT_EQ (usedTagsUpdates, 1);

    recording.release();
    ASSERT_TRUE (binder->waitUntilIdle (5000));
    // Bindings go out before removals, and within a tag the items keep the order of the edit.
    EXPECT_EQ (recording.recorded(), juce::StringArray ({ "bind Lead.preset 3", "bind Echo.vst3 3",
                                                          "unbind Lead.preset 2", "unbind Echo.vst3 2" }));
    EXPECT_EQ (recording.resyncs.load(), 0);
}

TEST_F (Binding, ATagOnlySomeItemsCarryAndTheUserLeftOffStays)
{
    lead->getTags() = { rock };
    echo->getTags() = { rock, calm };

    // Just rock is common and it stays on, so both differences are empty. Calm is off in the panel
    // without being common, which must not count as a removal.
    edit ({ lead, echo }, { rock });
    binder->tagsPanelWasHide (&panel());
    ASSERT_TRUE (binder->waitUntilIdle (5000));

    EXPECT_EQ (tagsOf (echo), juce::Array<KVMediaLibTag*> ({ rock, calm }));
    EXPECT_TRUE (recording.recorded().isEmpty());
}

TEST_F (Binding, TempoAndNoChangeAndOutsideEditMode)
{
    lead->getTags() = { rock };
    echo->getTags() = { rock };

    struct Case { bool tempoOn; int thumb; juce::StringArray expected; };
    const Case cases[] = {
        { false, 0, {} },                                                     // a worker that makes no call
        { true, 120, { "tempo Lead.preset 120", "tempo Echo.vst3 120" } },
    };
    for (const auto& c : cases)
    {
        recording.calls.clear();
        edit ({ lead, echo }, { rock });
        if (c.tempoOn)
        {
            // The click handler is called directly and flips the switch. It starts out off and the
            // first case leaves it alone, so one click turns it on.
            panel().intervalPanel.buttonClicked (&panel().intervalPanel.getSearchButton());   // the metronome switch
            panel().intervalPanel.getBar().setLeftValue (c.thumb, false);
        }
        ASSERT_EQ (panel().intervalPanel.getIsOnMode(), c.tempoOn);
        binder->tagsPanelWasHide (&panel());
        ASSERT_TRUE (binder->waitUntilIdle (5000));
        EXPECT_EQ (recording.recorded(), c.expected);
        // Leaving edit mode lets the next round enter it afresh, and the check after the loop
        // relies on it being off.
        panel().setEditMode (false);
    }

    // Closed outside edit mode: nothing happens at all.
    const int updates = usedTagsUpdates;
    binder->tagsPanelWasHide (&panel());
    EXPECT_EQ (usedTagsUpdates, updates);
    EXPECT_EQ (binder->getNumPending(), 0);
}

TEST_F (Binding, TwoBindingsRunOneAfterTheOtherInTheirOrder)
{
    lead->getTags() = {};
    echo->getTags() = {};
    recording.hold = true;

    edit ({ lead, echo }, { rock, calm });
    binder->tagsPanelWasHide (&panel());
    panel().setEditMode (false);
    // The first binding is still held, yet rock and calm are already in the local lists and count
    // as common. The second edit therefore adds just drums (2), which gives two calls after the
    // first binding's four.
    edit ({ lead, echo }, { rock, calm, drums });    // the first binding's tags already show
    binder->tagsPanelWasHide (&panel());
    // The binding that is held in its first call still counts as pending.
    EXPECT_EQ (binder->getNumPending(), 2);

    recording.release();
    ASSERT_TRUE (binder->waitUntilIdle (5000));
    EXPECT_EQ (recording.recorded(), juce::StringArray ({ "bind Lead.preset 1", "bind Echo.vst3 1",
                                                          "bind Lead.preset 3", "bind Echo.vst3 3",
                                                          "bind Lead.preset 2", "bind Echo.vst3 2" }));
}

TEST_F (Binding, AFailedCallEndsWithAResync)
{
    lead->getTags() = {};
    recording.failing.add ("bind");

    edit ({ lead }, { calm });
    binder->tagsPanelWasHide (&panel());
    ASSERT_TRUE (binder->waitUntilIdle (5000));
    EXPECT_EQ (recording.resyncs.load(), 1);
}

TEST_F (Binding, TheDestructorRunsEveryQueuedBinding)
{
    lead->getTags() = {};
    recording.hold = true;
    edit ({ lead }, { calm });
    binder->tagsPanelWasHide (&panel());

    // The reset below blocks this thread until the queue is done, so another thread has to release
    // the held call. The 20 ms let the destructor start waiting first; the recorded result is the
    // same if it does not.
    std::thread releaser ([this] { juce::Thread::sleep (20); recording.release(); });
    binder.reset();
    releaser.join();
    EXPECT_EQ (recording.recorded(), juce::StringArray ({ "bind Lead.preset 3" }));
}

TEST_F (Binding, TheServiceBindsOnTheServerAndARefusalResyncsTheTree)
{
    // Bus.preset carries rock (1) on the server; binding calm fails there.
    session.service.on ("POST", R"(/api/media/20/tag/3)", FakeReply::withStatus (500));
    session.service.on ("DELETE", R"(/api/media/20/tag/1)", FakeReply::json (R"({"success":true})"));

    // Without a service argument the binder uses the real one, so the calls reach the fixture's
    // fake server instead of recording.
    KVTagBinder real ([] {});
    edit ({ bus }, { calm });
    real.tagsPanelWasHide (&panel());
    EXPECT_TRUE (tagsOf (bus).contains (calm));      // shown at once
    ASSERT_TRUE (real.waitUntilIdle (10000));

    // Both requests are expected: the refused bind does not keep the removal of rock from being
    // sent.
    EXPECT_EQ (session.service.requestsTo ("POST", "/api/media/20/tag/3").size(), 1u);
    EXPECT_EQ (session.service.requestsTo ("DELETE", "/api/media/20/tag/1").size(), 1u);

    // The re-sync brings the tree back to the server's tags.
    EXPECT_TRUE (kvtest::pumpUntil ([&]
    {
        // The item is looked up by name on each poll instead of through bus, since the re-sync may
        // replace the objects. While Bus.preset is not in the tree the poll goes on.
        for (auto* item : service()->getMediaLib (false, false))
            if (item->getName (false) == "Bus.preset")
                return ! tagsOf (item).contains (calm);
        return false;
    }, 10000));
}

} // namespace BindingTestFile
