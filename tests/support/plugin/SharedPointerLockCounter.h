#pragma once

// Counts the locks the calling thread takes of the C++ runtime's lock pool for shared
// pointers: the mutexes behind std::atomic_load and std::atomic_store on a std::shared_ptr.
// The audio thread must take none of them. The test program's pthread_mutex_lock notes every
// lock and passes it on (SharedPointerLockCounter.cpp in the test support library).

#include <cstddef>

namespace kvtest
{
    class SharedPointerLockCounter
    {
    public:
        /** Learns which mutexes form the pool, then counts on this thread until destroyed. */
        SharedPointerLockCounter();
        ~SharedPointerLockCounter();

        /** Locks of the pool taken on this thread since the counter was made. */
        size_t count() const;

        /** How many of the pool's mutexes were found (the runtime has a small fixed pool). */
        static size_t poolSize();

    private:
        size_t start;
        bool wasCounting;
    };
}
