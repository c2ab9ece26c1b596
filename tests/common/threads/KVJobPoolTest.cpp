#include "common/threads/KVJobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVJobPoolTestFile
{

namespace
{
    /** A job that counts its runs, runs again as often as told, and can be held inside a run
        until it is let go or told to stop. */
    struct CountedJob : public juce::ThreadPoolJob
    {
        explicit CountedJob (const juce::String& name, int extraRuns = 0, std::atomic<int>* deletions = nullptr)
            : juce::ThreadPoolJob (name), again (extraRuns), deleted (deletions) {}
        ~CountedJob() override { if (deleted != nullptr) ++*deleted; }

        JobStatus runJob() override
        {
            ++runs;
            while (held && ! shouldExit())
                juce::Thread::sleep (2);
            return again-- > 0 ? jobNeedsRunningAgain : jobHasFinished;
        }

        std::atomic<int> runs { 0 };
        std::atomic<int> again;
        std::atomic<bool> held { false };
        std::atomic<int>* deleted;
    };

    bool waitFor (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 2000 && ! condition(); ++i)
            juce::Thread::sleep (5);
        return condition();
    }

    /** How often each thread of the name in this process has slept and been woken. */
    long long wakesOfThreadsNamed (const juce::String& name)
    {
        long long wakes = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        {
            if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() != name)
                continue;
            juce::StringArray lines;
            lines.addLines (entry.getFile().getChildFile ("status").loadFileAsString());
            for (const auto& line : lines)
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    wakes += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }
        return wakes;
    }
}

TEST (KVJobPool, JobsRunOnThreadsMadeAsTheyComeAndRunAgainWhenTheyAsk)
{
    KVJobPool pool (3, "kvtest pool");
    EXPECT_EQ (pool.getNumThreads(), 0) << "no thread before the first job";

    CountedJob once ("a"), thrice ("b", 2);
    pool.addJob (&once);
    pool.addJob (&thrice);
    ASSERT_TRUE (pool.waitForJobsNamed ("a", 10000));
    ASSERT_TRUE (pool.waitForJobsNamed ("b", 10000));
    EXPECT_EQ (once.runs.load(), 1);
    EXPECT_EQ (thrice.runs.load(), 3);
    EXPECT_FALSE (pool.contains (&once));
    EXPECT_EQ (pool.getNumJobs(), 0);
    EXPECT_LE (pool.getNumThreads(), 2);

    // Five jobs held at once need more threads than there are: three run, two wait.
    std::vector<std::unique_ptr<CountedJob>> held;
    for (int i = 0; i < 5; ++i)
    {
        held.push_back (std::make_unique<CountedJob> ("held"));
        held.back()->held = true;
        pool.addJob (held.back().get());
    }
    ASSERT_TRUE (waitFor ([&] { int n = 0; for (auto& j : held) n += j->runs.load(); return n == 3; }));
    EXPECT_EQ (pool.getNumThreads(), 3);
    EXPECT_EQ (pool.getNumJobsNamed ("held"), 5);

    // Removing them all drops the waiting ones and stops the running ones.
    EXPECT_TRUE (pool.removeAllJobs (true, -1));
    EXPECT_EQ (pool.getNumJobs(), 0);
    int ran = 0;
    for (auto& j : held)
        ran += j->runs.load();
    EXPECT_EQ (ran, 3);
}

TEST (KVJobPool, JobsHandedOverAreDeletedOnceEndedOrRemoved)
{
    std::atomic<int> deletions { 0 };
    {
        KVJobPool pool (1, "kvtest pool");
        pool.addJob (new CountedJob ("done", 0, &deletions), true);
        ASSERT_TRUE (pool.waitForJobsNamed ("done", 10000));
        ASSERT_TRUE (waitFor ([&] { return deletions.load() == 1; }));

        auto* blocking = new CountedJob ("blocking", 0, &deletions);
        blocking->held = true;
        pool.addJob (blocking, true);
        ASSERT_TRUE (waitFor ([&] { return blocking->runs.load() == 1; }));
        pool.addJob (new CountedJob ("waiting", 0, &deletions), true);
        EXPECT_TRUE (pool.removeAllJobs (true, -1));
        ASSERT_TRUE (waitFor ([&] { return deletions.load() == 3; }));

        // A job still running when the pool goes is stopped, and deleted too.
        auto* last = new CountedJob ("last", 0, &deletions);
        last->held = true;
        pool.addJob (last, true);
        ASSERT_TRUE (waitFor ([&] { return last->runs.load() == 1; }));
    }
    EXPECT_EQ (deletions.load(), 4);
}

TEST (KVJobPool, IdleThreadsSleepUntilTheNextJob)
{
    KVJobPool pool (4, "kvtest sleepers");
    std::vector<std::unique_ptr<CountedJob>> jobs;
    for (int i = 0; i < 4; ++i)
    {
        jobs.push_back (std::make_unique<CountedJob> ("job"));
        jobs.back()->held = true;
        pool.addJob (jobs.back().get());
    }
    ASSERT_TRUE (waitFor ([&] { for (auto& j : jobs) if (j->runs.load() == 0) return false; return true; }));
    for (auto& j : jobs)
        j->held = false;
    ASSERT_TRUE (pool.waitForJobsNamed ("job", 10000));
    ASSERT_EQ (pool.getNumThreads(), 4);

    // Left alone, no thread of the pool wakes: the framework's pool woke each one twice a
    // second to look for work.
    juce::Thread::sleep (200);
    const auto before = wakesOfThreadsNamed ("kvtest sleepers");
    juce::Thread::sleep (1500);
    EXPECT_EQ (wakesOfThreadsNamed ("kvtest sleepers") - before, 0);

    CountedJob next ("next");
    pool.addJob (&next);
    ASSERT_TRUE (pool.waitForJobsNamed ("next", 10000));
    EXPECT_EQ (next.runs.load(), 1);
    EXPECT_EQ (pool.getNumThreads(), 4);
}

} // namespace KVJobPoolTestFile
