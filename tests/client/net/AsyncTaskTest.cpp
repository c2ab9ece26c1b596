/*
 * Checks that a task runs its work on a thread of its own and delivers the result to a completion
 * on the message thread. The tests run on the message thread and pump its loop by hand, so a
 * completion can arrive only while they pump. They also cover a second run during the first, and
 * destroying the task before delivery or in the middle of the work.
 */
#include "client/net/AsyncTask.h"

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AsyncTaskTestFile
{

TEST (AsyncTask, CompletionGetsTheWorksResultOnTheMessageThread)
{
    for (const bool outcome : { true, false })
    {
        AsyncTask task;
        // Both flags start at the value that would fail, so a callback that never ran can't pass.
        // This one is atomic because the worker writes it; the others are written on the message
        // thread.
        std::atomic<bool> workOnMessageThread { true };
        int calls = 0;
        bool seen = ! outcome;
        bool completionOnMessageThread = false;

        task.runTask ([&] { workOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); return outcome; },
                      [&] (bool result) { ++calls; seen = result;
                                          completionOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });

        ASSERT_TRUE (kvtest::pumpUntil ([&] { return calls > 0; }));
        EXPECT_EQ (seen, outcome);
        EXPECT_FALSE (workOnMessageThread.load());
        EXPECT_TRUE (completionOnMessageThread);
    }
}

TEST (AsyncTask, ASecondRunWhileTheFirstWorksIsIgnored)
{
    AsyncTask task;
    juce::WaitableEvent release;
    std::atomic<int> works { 0 };
    int firstCompletions = 0, secondCompletions = 0;

    // The event keeps the first work busy while the second run is requested. The five-second limit
    // stops a failed test from hanging.
    task.runTask ([&] { ++works; release.wait (5000); return true; }, [&] (bool) { ++firstCompletions; });
    task.runTask ([&] { ++works; return true; }, [&] (bool) { ++secondCompletions; });
    release.signal();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstCompletions > 0; }));
    // A completion of the ignored run would need the loop to arrive, so it is given time before
    // the count is checked.
    kvtest::pumpFor (50);
    EXPECT_EQ (works.load(), 1);
    EXPECT_EQ (firstCompletions, 1);
    EXPECT_EQ (secondCompletions, 0);

    // Once the thread has ended the task serves the next run.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.isRunning(); }));
    task.runTask ([&] { return false; }, [&] (bool) { ++secondCompletions; });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return secondCompletions == 1; }));
}

TEST (AsyncTask, DestroyedBeforeDeliveryTheCompletionNeverRuns)
{
    int completions = 0;
    {
        AsyncTask task;
        std::atomic<bool> worked { false };
        task.runTask ([&] { worked = true; return true; }, [&] (bool) { ++completions; });
        // Waiting by sleeping keeps the loop still: the work is done, but its completion can't be
        // delivered before the task is destroyed at the end of the block.
        while (task.isRunning())
            juce::Thread::sleep (1);
        EXPECT_TRUE (worked.load());
    }
    kvtest::pumpFor (50);
    EXPECT_EQ (completions, 0);
}

TEST (AsyncTask, DestroyedWhileWorkingWaitsForTheWorkInsteadOfKillingIt)
{
    std::atomic<bool> finished { false };
    int completions = 0;
    {
        AsyncTask task;
        task.runTask ([&] { juce::Thread::sleep (150); finished = true; return true; }, [&] (bool) { ++completions; });
        // The pause gives the thread time to start, and the 150 ms of work is then still going on
        // when the destructor runs.
        juce::Thread::sleep (20);
    }
    // The flag is read right after the block, so it can be true only if the destructor waited for
    // the work.
    EXPECT_TRUE (finished.load());
    kvtest::pumpFor (30);
    EXPECT_EQ (completions, 0);
}

} // namespace AsyncTaskTestFile
