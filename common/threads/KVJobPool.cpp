/*
 * Runs queued jobs on threads that are made on demand and sleep on jobArrived in between. A job
 * goes from queue to running while its runJob executes, then goes back to the queue or leaves the
 * pool. One mutex guards the lists, the idle count and the stopping flag, and it is released while
 * a job runs or is deleted. The end of each run signals jobEnded, on which the waiting methods
 * check their condition again.
 */
#include "common/threads/KVJobPool.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

KVJobPool::KVJobPool (int maximum, std::string name)
    : maxThreads (std::max (1, maximum)), threadName (std::move (name))
{
}

KVJobPool::~KVJobPool()
{
    // Running jobs must have ended before stopping is set: a thread that sees the flag returns
    // without looking at the queue.
    removeAllJobs (true, -1);

    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    jobArrived.notify_all();

    for (auto& thread : threads)
        thread.join();
}

void KVJobPool::addJob (juce::ThreadPoolJob* job, bool deleteWhenFinished)
{
    if (job == nullptr)
        return;

    {
        std::unique_lock<std::mutex> guard (lock);
        if (stopping)
        {
            // The job's destructor is foreign code and may call the pool, whose mutex is not
            // recursive.
            guard.unlock();
            if (deleteWhenFinished)
                delete job;
            return;
        }

        // The job is counted before the comparison below: with two threads idle, a second queued
        // job makes no thread, a third does.
        queue.push_back (job);
        if (deleteWhenFinished)
            owned.push_back (job);

        // Sleeping threads take the queued jobs; only jobs beyond them get another thread.
        if ((int) queue.size() > idleThreads && (int) threads.size() < maxThreads)
            threads.emplace_back ([this] { work(); });
    }
    jobArrived.notify_one();
}

void KVJobPool::work()
{
    // The system's thread names are at most 15 characters.
    pthread_setname_np (pthread_self(), threadName.substr (0, 15).c_str());

    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        // A woken thread counts as idle until it has the lock again; its job is still queued until
        // then, so addJob compares matching numbers.
        ++idleThreads;
        // No time-out: the thread sleeps until a job comes or the pool goes.
        jobArrived.wait (guard, [this] { return stopping || ! queue.empty(); });
        --idleThreads;

        if (stopping)
            return;

        auto* job = queue.front();
        queue.pop_front();
        // Leaving the queue and entering running happen under one hold of the lock, so contains()
        // finds the job throughout.
        running.push_back (job);

        guard.unlock();
        // This value stands if runJob throws, so such a job is not queued again.
        juce::ThreadPoolJob::JobStatus status = juce::ThreadPoolJob::jobHasFinished;
        try
        {
            status = job->runJob();
        }
        catch (...)
        {
            // A job that throws has ended; the pool goes on.
        }
        guard.lock();

        running.erase (std::find (running.begin(), running.end(), job));
        // A request to exit outweighs the job's wish to run again, which lets removeAllJobs (true,
        // -1) come to an end.
        const bool again = status == juce::ThreadPoolJob::jobNeedsRunningAgain && ! job->shouldExit() && ! stopping;
        // It joins at the back, so jobs already waiting get their turn first.
        if (again)
            queue.push_back (job);
        // A job that is the caller's is not touched after this, since the caller may delete it
        // once the lock is free.
        const bool ours = ! again && release (job);
        jobEnded.notify_all();

        if (ours)
        {
            guard.unlock();
            delete job;
            guard.lock();
        }
    }
}

bool KVJobPool::release (juce::ThreadPoolJob* job)
{
    const auto found = std::find (owned.begin(), owned.end(), job);
    if (found == owned.end())
        return false;
    owned.erase (found);
    return true;
}

bool KVJobPool::contains (const juce::ThreadPoolJob* job) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::find (queue.begin(), queue.end(), job) != queue.end()
        || std::find (running.begin(), running.end(), job) != running.end();
}

int KVJobPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) (queue.size() + running.size());
}

// Takes no lock, because waitForJobsNamed calls it as its wait condition with the mutex already
// held.
bool KVJobPool::holdsNamed (const juce::String& name) const
{
    const auto named = [&name] (const juce::ThreadPoolJob* job) { return job->getJobName() == name; };
    return std::any_of (queue.begin(), queue.end(), named) || std::any_of (running.begin(), running.end(), named);
}

int KVJobPool::getNumJobsNamed (const juce::String& name) const
{
    const auto named = [&name] (const juce::ThreadPoolJob* job) { return job->getJobName() == name; };
    const std::lock_guard<std::mutex> guard (lock);
    return (int) (std::count_if (queue.begin(), queue.end(), named) + std::count_if (running.begin(), running.end(), named));
}

bool KVJobPool::waitForJobsNamed (const juce::String& name, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto none = [this, &name] { return ! holdsNamed (name); };

    if (timeoutMs < 0)
    {
        jobEnded.wait (guard, none);
        return true;
    }
    // Gives the condition's value at the end, so a time-out with a matching job left answers
    // false.
    return jobEnded.wait_for (guard, std::chrono::milliseconds (timeoutMs), none);
}

bool KVJobPool::removeAllJobs (bool interruptRunning, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    std::vector<juce::ThreadPoolJob*> removed;
    for (auto* job : queue)
        if (release (job))
            removed.push_back (job);
    // Emptied before the lock is released for the deletions, so no thread can take a job that is
    // being deleted.
    queue.clear();

    if (interruptRunning)
        for (auto* job : running)
            job->signalJobShouldExit();

    if (! removed.empty())
    {
        guard.unlock();
        for (auto* job : removed)
            delete job;
        guard.lock();
    }

    const auto noneRuns = [this] { return running.empty(); };
    if (timeoutMs < 0)
    {
        jobEnded.wait (guard, noneRuns);
        return true;
    }
    return jobEnded.wait_for (guard, std::chrono::milliseconds (timeoutMs), noneRuns);
}

int KVJobPool::getNumThreads() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) threads.size();
}
