#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/ThreadsManager.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ThreadsTestFile
{

namespace
{
    // A worker whose destruction the test can observe.
    struct WatchedThread : public ThreadPassingAnyFunction
    {
        WatchedThread (std::function<void()> f, bool announce, std::atomic<bool>& deletedFlag)
            : ThreadPassingAnyFunction (std::move (f), "WatchedThread", announce), deleted (deletedFlag) {}
        ~WatchedThread() override { deleted = true; }
        std::atomic<bool>& deleted;
    };
}

TEST (ThreadReaper, AnnouncingThreadIsDeletedAfterItsFunctionReturns)
{
    std::atomic<bool> ran { false }, deleted { false };
    auto* thread = new WatchedThread ([&] { juce::Thread::sleep (50); ran = true; }, true, deleted);
    thread->startThread();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted.load(); }));
    EXPECT_TRUE (ran);
}

TEST (ThreadReaper, ThreadWithoutAnnouncementIsNeverTouched)
{
    std::atomic<bool> ran { false }, deleted { false };
    auto thread = std::make_unique<WatchedThread> ([&] { ran = true; }, false, deleted);
    thread->startThread();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ran.load() && ! thread->isThreadRunning(); }));
    kvtest::pumpFor (100);
    EXPECT_FALSE (deleted);

    thread.reset();
    EXPECT_TRUE (deleted);
}

TEST (ThreadReaper, IgnoresMessagesThatAreNotAnExactAnnouncement)
{
    std::atomic<bool> deleted { false };
    auto thread = std::make_unique<WatchedThread> ([] {}, false, deleted);
    const auto address = ThreadsManager::endAnnouncement (thread.get()).fromFirstOccurrenceOf (" ", false, false);

    auto* reaper = ThreadsManager::getInstance();
    for (const juce::String& message : juce::StringArray { "ThreadEndMsgX " + address, "ThreadEndMsg", "ThreadEndMsg ",
                                        "ThreadEndMsg notanumber", "Other " + address, juce::String() })
    {
        reaper->actionListenerCallback (message);
        EXPECT_FALSE (deleted) << message;
    }
}

TEST (ThreadReaper, AnnouncementNamesTheThreadAddressInDecimal)
{
    std::atomic<bool> deleted { false };
    WatchedThread thread ([] {}, false, deleted);
    const auto text = ThreadsManager::endAnnouncement (&thread);
    EXPECT_TRUE (text.startsWith ("ThreadEndMsg "));
    EXPECT_EQ (text.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue(),
               (juce::int64) reinterpret_cast<intptr_t> (static_cast<juce::Thread*> (&thread)));
}

TEST (ThreadReaper, DeletingARunningThreadWaitsForItsFunction)
{
    // The worker class itself, not a derived one: a derived part would be destroyed while the
    // function still runs, before the worker's own destructor gets to wait for it.
    std::atomic<bool> finished { false };
    auto* thread = new ThreadPassingAnyFunction ([&] { juce::Thread::sleep (200); finished = true; }, "Sleeper", false);
    thread->startThread();
    juce::Thread::sleep (20);
    delete thread;
    EXPECT_TRUE (finished);
}

TEST (ThreadReaper, ManyThreadsAtOnceAreAllReaped)
{
    std::vector<std::unique_ptr<std::atomic<bool>>> flags;
    for (int i = 0; i < 20; ++i)
    {
        flags.push_back (std::make_unique<std::atomic<bool>> (false));
        auto* flag = flags.back().get();
        auto* t = new WatchedThread ([] { juce::Thread::sleep (5); }, true, *flag);
        t->startThread();
    }
    ASSERT_TRUE (kvtest::pumpUntil ([&] {
        int n = 0;
        for (auto& f : flags) n += f->load() ? 1 : 0;
        return n == 20;
    }));
}

TEST (ThreadReaper, OnlyAnnouncedThreadsAreDeletedAndOnlyOnce)
{
    auto* reaper = ThreadsManager::getInstance();

    // A text that names a live thread which never announced its end deletes nothing.
    std::atomic<bool> quietDeleted { false };
    auto quiet = std::make_unique<WatchedThread> ([] {}, false, quietDeleted);
    reaper->actionListenerCallback ("ThreadEndMsg " + juce::String ((juce::int64) reinterpret_cast<intptr_t> (static_cast<juce::Thread*> (quiet.get()))));
    EXPECT_FALSE (quietDeleted);

    // An announcement delivered twice deletes its thread once.
    std::atomic<bool> deleted { false };
    auto* announced = new WatchedThread ([] {}, false, deleted);
    const auto text = ThreadsManager::endAnnouncement (announced);
    reaper->actionListenerCallback (text);
    EXPECT_TRUE (deleted);
    reaper->actionListenerCallback (text);
}

} // namespace ThreadsTestFile
