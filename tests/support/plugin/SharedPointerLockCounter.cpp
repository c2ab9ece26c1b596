/*
 * Takes the place of pthread_mutex_lock so that a thread's locks of the shared-pointer pool can be
 * counted. The first counter loads many shared pointers atomically while the hook records the
 * mutexes they lock; later the hook looks each mutex up in that list while counting is on. Every
 * call still ends in the real lock.
 */
#include "support/plugin/SharedPointerLockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <pthread.h>
#include <vector>

namespace
{
    using LockFunction = int (*) (pthread_mutex_t*);

    constexpr size_t maxPoolSize = 64;

    // Filled once while learning, then only read: the lock hook must not allocate or lock.
    std::atomic<const void*> pool[maxPoolSize];
    std::atomic<size_t> poolCount { 0 };

    // Per thread, so locks taken by other threads are neither learned as pool mutexes nor counted.
    thread_local bool learning = false;
    thread_local bool countingLocks = false;
    thread_local size_t locks = 0;

    LockFunction realLock()
    {
        static std::atomic<LockFunction> function { nullptr };
        auto f = function.load();

        if (f == nullptr)
        {
            f = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            function.store (f);
        }

        return f;
    }

    bool isInPool (const void* mutex)
    {
        const auto n = poolCount.load();

        for (size_t i = 0; i < n; ++i)
            if (pool[i].load() == mutex)
                return true;

        return false;
    }

    void learn (const void* mutex)
    {
        if (isInPool (mutex))
            return;

        const auto n = poolCount.load();

        if (n < maxPoolSize)
        {
            // The slot is filled before the count grows, so a reader that sees n + 1 finds entry n
            // set.
            pool[n].store (mutex);
            poolCount.store (n + 1);
        }
    }

    void learnPool()
    {
        if (poolCount.load() > 0)
            return;

        // The runtime picks a pool mutex by the shared pointer's address: many addresses
        // meet every mutex of the pool.
        std::vector<std::shared_ptr<int>> pointers (1024);

        learning = true;

        for (auto& p : pointers)
            std::atomic_load (&p);

        learning = false;
    }
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (learning)
        learn (mutex);
    else if (countingLocks && isInPool (mutex))
        ++locks;

    return realLock() (mutex);
}

namespace kvtest
{
    SharedPointerLockCounter::SharedPointerLockCounter()
    {
        learnPool();
        // The running total is never reset, so each counter subtracts its own start: made at 5 and
        // read at 7, it answers 2.
        start = locks;
        wasCounting = countingLocks;
        countingLocks = true;
    }

    // Restoring the earlier flag lets an outer counter go on counting after a nested one ends.
    SharedPointerLockCounter::~SharedPointerLockCounter() { countingLocks = wasCounting; }

    size_t SharedPointerLockCounter::count() const { return locks - start; }

    size_t SharedPointerLockCounter::poolSize() { return poolCount.load(); }
}
