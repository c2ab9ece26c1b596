/*
 * Passes each worker thread from start() to its deletion in reap(). On the worker, finish() queues
 * a message holding the thread's number; when the message runs, it looks the reaper up again and
 * has it join that thread. The map has no lock, so start() and reap() must both run on the message
 * thread.
 */
#include "client/ui/chat/workers/KVChatWorkers.h"

KVChatWorkers* KVChatWorkers::instance = nullptr;

void KVChatWorkerThread::finish (std::function<void()> then)
{
    // Copied so the queued lambda never reaches into this object, which the reaper's destructor
    // may have deleted by then.
    const auto number = workerNumber;
    juce::MessageManager::callAsync ([number, then = std::move (then)]
    {
        if (then)
            then();
        // This lookup creates nothing, so a message that arrives after deleteInstance() ends here.
        if (auto* reaper = KVChatWorkers::getInstanceWithoutCreating())
            reaper->reap (number);
    });
}

KVChatWorkers& KVChatWorkers::getInstance()
{
    if (instance == nullptr)
        instance = new KVChatWorkers();
    return *instance;
}

KVChatWorkers* KVChatWorkers::getInstanceWithoutCreating()
{
    return instance;
}

void KVChatWorkers::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

KVChatWorkers::~KVChatWorkers()
{
    // Every thread is told to stop before the first wait, so they wind down side by side.
    for (auto& t : threads)
    {
        t.second->signalThreadShouldExit();
        t.second->notify();
    }
    for (auto& t : threads)
        t.second->waitForThreadToExit (-1);
    threads.clear();
}

juce::int64 KVChatWorkers::start (std::unique_ptr<KVChatWorkerThread> thread)
{
    auto* started = thread.get();
    const auto number = nextNumber++;
    started->workerNumber = number;
    threads[number] = std::move (thread);

    // Its end comes back through the message thread, so the thread is held by then.
    started->startThread();
    return number;
}

bool KVChatWorkers::reap (juce::int64 number)
{
    auto found = threads.find (number);
    if (found == threads.end())
        return false;

    auto ended = std::move (found->second);
    threads.erase (found);
    ended->waitForThreadToExit (-1);   // it posted its end as its last act
    return true;
}
