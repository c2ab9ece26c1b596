#include "client/net/WorkerLauncher.h"

#include "client/net/ThreadPassingAnyFunction.h"
#include "client/net/ThreadsManager.h"
#include "client/net/Web.h"

#include <mutex>
#include <set>

namespace
{
    std::mutex liveLock;
    std::set<juce::Thread*> live;   // guarded by liveLock
    bool closed = false;            // guarded by liveLock

    /** A worker leaves the set of live ones as it is deleted, by the reaper or by stopAll(). */
    class Worker : public ThreadPassingAnyFunction
    {
    public:
        Worker (std::function<void()> work, const juce::String& name)
            : ThreadPassingAnyFunction ([work = std::move (work)]
                                        {
                                            const WEB::AbortScope stopsWithTheThread;
                                            work();
                                        }, name, true)
        {
        }

        ~Worker() override
        {
            // Both deleters join the thread before they delete it.
            const std::lock_guard<std::mutex> guard (liveLock);
            live.erase (this);
        }
    };
}

bool WorkerLauncher::start (const juce::String& name, std::function<void()> work)
{
    std::unique_ptr<Worker> worker;
    {
        const std::lock_guard<std::mutex> guard (liveLock);
        if (closed)
            return false;
        worker = std::make_unique<Worker> (std::move (work), name);
        live.insert (worker.get());
    }

    // From here the reaper owns it: it deletes the thread once the work has announced its end.
    worker.release()->startThread();
    return true;
}

bool WorkerLauncher::stopRequested()
{
    auto* current = juce::Thread::getCurrentThread();
    if (current == nullptr)
        return false;

    {
        const std::lock_guard<std::mutex> guard (liveLock);
        if (live.count (current) == 0)
            return false;
    }
    return current->threadShouldExit();
}

void WorkerLauncher::stopAll()
{
    std::set<juce::Thread*> running;
    {
        const std::lock_guard<std::mutex> guard (liveLock);
        closed = true;
        running = live;
    }

    for (auto* thread : running)
        thread->signalThreadShouldExit();

    // The reaper deletes ended workers on this thread too, so none of these goes away meanwhile.
    for (auto* thread : running)
    {
        thread->waitForThreadToExit (-1);
        ThreadsManager::withdraw (thread);
        delete thread;
    }
}

void WorkerLauncher::open()
{
    const std::lock_guard<std::mutex> guard (liveLock);
    closed = false;
}

int WorkerLauncher::numLive()
{
    const std::lock_guard<std::mutex> guard (liveLock);
    return (int) live.size();
}
