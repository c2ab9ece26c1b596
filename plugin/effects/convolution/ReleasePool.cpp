#include "plugin/effects/convolution/ReleasePool.h"

#include <algorithm>

ReleasePool::ReleasePool()
{
    startTimer (1000);
}

ReleasePool::~ReleasePool()
{
    // The owner may go on a pool thread (a render job held the last reference to an engine):
    // the timer is stopped before it is destroyed.
    stopTimer();
}

void ReleasePool::releaseUnused()
{
    // Freed outside the lock: destroying a convolver takes a while.
    std::vector<std::shared_ptr<void>> unused;
    {
        std::lock_guard<std::mutex> guard (lock);
        auto end = std::stable_partition (pool.begin(), pool.end(),
                                          [] (const std::shared_ptr<void>& p) { return p != nullptr && p.use_count() > 1; });
        std::move (end, pool.end(), std::back_inserter (unused));
        pool.erase (end, pool.end());
    }
}

size_t ReleasePool::size() const
{
    std::lock_guard<std::mutex> guard (lock);
    return pool.size();
}
