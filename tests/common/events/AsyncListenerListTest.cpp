/*
 * Drives AsyncListenerList with listeners that write down what they receive, and compares those
 * notes with the expected calls and order. Posted calls arrive only while the message loop runs,
 * so a test posts, then pumps until the notes reach the expected count. Where something must not
 * arrive, the tests pump a little longer or post a marker before they look. Notes go to each
 * Recorder's own calls and, when one is given, to a log shared between listeners, which shows the
 * order across them.
 */
#include "common/events/AsyncListenerList.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AsyncListenerListTestFile
{

namespace
{
    // The four signatures cover the argument shapes the list has to store for later: none, one
    // value, several values, and a String next to a non-const reference.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void ping() {}
        virtual void downloadFinished (int) {}
        virtual void progressChanged (int, double) {}
        virtual void windowChanged (bool, juce::String, double&) {}
    };

    // Turns each callback into a short text, so a whole delivery can be compared as a list of
    // strings. The shared log may be null; it is not owned and has to outlive the calls.
    struct Recorder : Listener
    {
        explicit Recorder (juce::String n, std::vector<juce::String>* sharedLog = nullptr)
            : name (std::move (n)), log (sharedLog) {}

        void ping() override                      { note ("ping"); }
        void downloadFinished (int id) override   { note ("done " + juce::String (id)); }
        void progressChanged (int id, double p) override
        {
            note ("progress " + juce::String (id) + " " + juce::String (p, 2));
        }
        void windowChanged (bool open, juce::String title, double& value) override
        {
            // The value is noted before it is raised: a caller passing 2.0 finds "open Reverb 2.0"
            // in the notes and 3.0 in its own variable.
            note (juce::String (open ? "open " : "closed ") + title + " " + juce::String (value, 1));
            value += 1.0;
        }

        void note (const juce::String& what)
        {
            calls.push_back (what);
            // Once one call has come on another thread the flag stays false, so a single check at
            // the end covers every call noted.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            if (log != nullptr)
                log->push_back (name + ":" + what);
        }

        juce::String name;
        std::vector<juce::String>* log;
        std::vector<juce::String> calls;
        bool onMessageThread = true;
    };

    using List = AsyncListenerList<Listener>;
}

TEST (AsyncListenerList, CallsPostedFromAnotherThreadArriveOnTheMessageThreadWithTheirArguments)
{
    List list;
    Recorder a ("A");
    list.add (&a);

    // Handed over by reference and written only at delivery, so it has to live until the pump
    // below is done.
    double value = 2.0;
    std::thread worker ([&]
    {
        list.callAsync (&Listener::ping);
        list.callAsync (&Listener::downloadFinished, 7);
        list.callAsync (&Listener::progressChanged, 7, 0.25);
        list.callAsync (&Listener::windowChanged, true, juce::String ("Reverb"), value);
    });
    // Joining first means all four calls are queued before the checks, and no thread still uses
    // the captured locals if an assertion leaves the test.
    worker.join();

    EXPECT_TRUE (a.calls.empty()); // nothing is delivered before the message loop runs
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return a.calls.size() == 4; }));

    EXPECT_EQ (a.calls, (std::vector<juce::String> { "ping", "done 7", "progress 7 0.25", "open Reverb 2.0" }));
    EXPECT_TRUE (a.onMessageThread);
    EXPECT_DOUBLE_EQ (value, 3.0); // a reference argument reaches the caller's object
}

TEST (AsyncListenerList, CallsStillQueuedWhenTheListIsDestroyedReachNobody)
{
    // Declared outside the inner scope so that its notes can still be read after the list is gone.
    Recorder a ("A");

    {
        List list;
        list.add (&a);
        list.callAsync (&Listener::ping);
        list.callAsync (&Listener::downloadFinished, 1);
        list.callAsync (&Listener::progressChanged, 1, 0.5);
    }

    // A marker posted after the list died shows the queue has been drained past its calls.
    bool drained = false;
    juce::MessageManager::callAsync ([&] { drained = true; });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return drained; }));
    EXPECT_TRUE (a.calls.empty());
}

TEST (AsyncListenerList, DeliversFromTheLastRegisteredToTheFirst)
{
    List list;
    std::vector<juce::String> log;
    Recorder a ("A", &log), b ("B", &log), c ("C", &log);
    list.add (&a);
    list.add (&b);
    list.add (&c);

    list.call (&Listener::ping);
    list.callAsync (&Listener::downloadFinished, 3);
    // Six entries are three listeners times two calls: the direct ping fills the first three, the
    // posted call the rest.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return log.size() == 6; }));

    EXPECT_EQ (log, (std::vector<juce::String> { "C:ping", "B:ping", "A:ping", "C:done 3", "B:done 3", "A:done 3" }));
}

TEST (AsyncListenerList, AddingTwiceOrAddingNullKeepsOneEntry)
{
    List list;
    Recorder a ("A");
    list.add (&a);
    list.add (&a);
    list.add (nullptr);
    // The size shows that neither the second add nor the null one made an entry; the single call
    // noted below shows that the listener is not called twice either.
    EXPECT_EQ (list.size(), 1);

    list.call (&Listener::downloadFinished, 4);
    EXPECT_EQ (a.calls.size(), 1u);
}

TEST (AsyncListenerList, AListenerRemovedBeforeDeliveryIsSkipped)
{
    List list;
    Recorder a ("A"), b ("B");
    list.add (&a);
    list.add (&b);

    list.callAsync (&Listener::downloadFinished, 9);
    // B was registered when the call was posted, so this holds only if the receivers are looked up
    // at delivery and not fixed at posting.
    list.remove (&b);

    // Delivery goes from the last added to the first, so B's turn has passed once A has its call.
    // The extra pumping would still catch a late one.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! a.calls.empty(); }));
    kvtest::pumpFor (20);
    EXPECT_TRUE (b.calls.empty());
    EXPECT_EQ (a.calls.size(), 1u);
}

namespace
{
    // Removes itself from the list on its first call, as a closing window does.
    struct SelfRemover : Recorder
    {
        SelfRemover (List& l, std::vector<juce::String>* log) : Recorder ("S", log), list (l) {}
        void progressChanged (int id, double p) override
        {
            // Noted before the removal, so the log shows that this listener had its turn.
            Recorder::progressChanged (id, p);
            list.remove (this);
        }
        List& list;
    };

    // Destroys the list that calls it.
    struct Destroyer : Recorder
    {
        explicit Destroyer (std::unique_ptr<List>& l) : Recorder ("D"), owner (l) {}
        void downloadFinished (int id) override
        {
            Recorder::downloadFinished (id);
            owner.reset();
        }
        // A reference to the test's own pointer, so that resetting it inside the callback destroys
        // the very list that is delivering.
        std::unique_ptr<List>& owner;
    };
}

TEST (AsyncListenerList, AListenerThatRemovesItselfDoesNotStopTheOthers)
{
    List list;
    std::vector<juce::String> log;
    Recorder a ("A", &log), c ("C", &log);
    SelfRemover s (list, &log);
    // S sits between the others, so it leaves the list in the middle of the delivery, after C and
    // before A. A loop that lost its place there would miss A or call one listener twice.
    list.add (&a);
    list.add (&s);
    list.add (&c);

    list.callAsync (&Listener::progressChanged, 2, 0.5);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return log.size() == 3; }));
    EXPECT_EQ (log, (std::vector<juce::String> { "C:progress 2 0.50", "S:progress 2 0.50", "A:progress 2 0.50" }));
    EXPECT_FALSE (list.contains (&s));

    // Only C and A are left, so this direct call brings the log from three entries to five.
    list.call (&Listener::progressChanged, 3, 1.0);
    EXPECT_EQ (log.size(), 5u);
}

TEST (AsyncListenerList, AListenerThatDestroysTheListEndsTheDelivery)
{
    auto list = std::make_unique<List>();
    Recorder a ("A");
    Destroyer d (list);
    list->add (&a);
    // Added last and therefore called first: A's turn would come after the list has been
    // destroyed, and A must stay without calls.
    list->add (&d);

    list->callAsync (&Listener::downloadFinished, 5);
    // Still queued when the delivery of 5 destroys the list, so 6 must reach neither listener.
    list->callAsync (&Listener::downloadFinished, 6);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return list == nullptr; }));
    kvtest::pumpFor (20);

    EXPECT_EQ (d.calls, (std::vector<juce::String> { "done 5" }));
    EXPECT_TRUE (a.calls.empty());
}

TEST (AsyncListenerList, AStringArgumentIsDeliveredAsItWasWhenPosted)
{
    List list;
    Recorder a ("A");
    list.add (&a);

    juce::String title ("Before");
    double value = 0.0;
    list.callAsync (&Listener::windowChanged, false, title, value);
    // Changed before the loop has run. The note must still say "Before", so the text has to be
    // captured at posting, unlike the double, which is passed by reference.
    title = "After";

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! a.calls.empty(); }));
    EXPECT_EQ (a.calls[0], "closed Before 0.0");
}

TEST (AsyncListenerList, ManyThreadsPostingWhileListenersComeAndGo)
{
    List list;
    Recorder a ("A");
    list.add (&a);
    std::atomic<int> posted { 0 };

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back ([&]
        {
            for (int i = 0; i < 50; ++i)
            {
                list.callAsync (&Listener::downloadFinished, i);
                // Raised after the post, from four threads at once, hence atomic. The total is
                // final only when the workers have been joined: 4 times 50, or 200.
                ++posted;
            }
        });

    Recorder b ("B");
    // Adds and removes B on the test's thread while the workers post, with a short pump in each
    // round so that deliveries meet both states of the list.
    for (int i = 0; i < 50; ++i)
    {
        list.add (&b);
        kvtest::pumpFor (1);
        list.remove (&b);
    }

    for (auto& w : workers)
        w.join();

    // A stays registered throughout, so it must receive every posted call. How many reach B
    // depends on timing, so only B's thread is checked.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return (int) a.calls.size() == posted.load(); }));
    EXPECT_TRUE (a.onMessageThread);
    EXPECT_TRUE (b.onMessageThread);
}

} // namespace AsyncListenerListTestFile
