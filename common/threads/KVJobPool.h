#pragma once

// A pool of worker threads for the framework's jobs (juce::ThreadPoolJob) whose idle threads
// sleep until a job comes or the pool goes. The framework's own pool wakes each idle thread
// twice a second to look for work, so a program that keeps one for its whole run is never
// idle. Threads are made as jobs arrive, up to the pool's size, and then kept, asleep.
//
// A job is the caller's, kept alive until the pool no longer holds it, unless it was handed
// over to be deleted once it has finished or been removed.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KVJobPool
{
public:
    /** maxThreads threads at most, each named threadName (as the system lists threads). */
    KVJobPool (int maxThreads, std::string threadName);

    /** Removes every job, asks the running ones to stop and waits for them; then the threads
        end. */
    ~KVJobPool();

    /** Queues the job; a job that asks to run again (jobNeedsRunningAgain) is queued again.
        With deleteWhenFinished the pool deletes it once it has ended or been removed. */
    void addJob (juce::ThreadPoolJob* job, bool deleteWhenFinished = false);

    /** Whether the job is queued or running. */
    bool contains (const juce::ThreadPoolJob* job) const;
    /** Jobs queued or running. */
    int getNumJobs() const;
    /** Jobs queued or running with the name. */
    int getNumJobsNamed (const juce::String& name) const;

    /** Waits until no job with the name is queued or running, at most timeoutMs (-1: for as
        long as it takes). True when none is left. */
    bool waitForJobsNamed (const juce::String& name, int timeoutMs);

    /** Removes the queued jobs; with interruptRunning, the running ones are asked to stop
        (signalJobShouldExit). Waits at most timeoutMs (-1: for as long as it takes) for the
        running ones to end. True when none runs any more. */
    bool removeAllJobs (bool interruptRunning, int timeoutMs);

    /** Threads made so far (each sleeps while there is nothing to do). */
    int getNumThreads() const;

private:
    void work();
    bool holdsNamed (const juce::String& name) const;   // with the lock held
    bool release (juce::ThreadPoolJob* job);             // with the lock held: whether it is ours to delete

    const int maxThreads;
    const std::string threadName;

    mutable std::mutex lock;
    std::condition_variable jobArrived, jobEnded;
    std::deque<juce::ThreadPoolJob*> queue;
    std::vector<juce::ThreadPoolJob*> running;
    std::vector<juce::ThreadPoolJob*> owned;   // to be deleted once ended or removed
    std::vector<std::thread> threads;
    int idleThreads = 0;
    bool stopping = false;

    KVJobPool (const KVJobPool&) = delete;
    KVJobPool& operator= (const KVJobPool&) = delete;
};
