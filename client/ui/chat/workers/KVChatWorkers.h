#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>

/**
    A worker thread of the chat views. Its last act is finish(): what it has to say goes to
    the message thread by callAsync, and right after that the chat views' reaper joins and
    deletes the thread. No text carries an object's address, and nothing loops on the
    message-thread lock.
*/
class KVChatWorkerThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    /** The number under which the reaper holds the thread. */
    juce::int64 workerNumber = 0;

protected:
    /** Posts `then` (may be empty) to the message thread, followed by the thread's reaping. */
    void finish (std::function<void()> then = {});
};

/**
    The reaper of the chat views' worker threads: it owns every thread it started, and joins
    and deletes a thread only when that thread's own end arrives under a number it handed
    out. A number it does not hold (or holds no more) changes nothing. It lives on the
    message thread; at the end of the process it asks the running threads to stop and waits
    for them.
*/
class KVChatWorkers
{
public:
    static KVChatWorkers& getInstance();
    static KVChatWorkers* getInstanceWithoutCreating();
    static void deleteInstance();

    ~KVChatWorkers();

    /** Takes the thread, numbers it and starts it; returns the number. Message thread. */
    juce::int64 start (std::unique_ptr<KVChatWorkerThread> thread);

    /** Joins and deletes the thread of that number when it is held; false otherwise. */
    bool reap (juce::int64 number);

    int getNumThreads() const { return (int) threads.size(); }
    bool holds (juce::int64 number) const { return threads.count (number) > 0; }

private:
    KVChatWorkers() = default;

    std::map<juce::int64, std::unique_ptr<KVChatWorkerThread>> threads;

    // Never handed out twice in the process: the end of an earlier reaper's thread, still on
    // its way, would otherwise reap a running thread of a later one and wait for it for good.
    static inline juce::int64 nextNumber = 1;

    static KVChatWorkers* instance;
};
