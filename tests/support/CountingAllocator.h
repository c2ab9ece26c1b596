#pragma once

// Counts heap allocations made by the calling thread while a scope is open, to show that
// audio-thread code allocates nothing. The global operator new of the test program reports
// to it (CountingAllocator.cpp in the test support library).

#include <cstddef>

namespace kvtest
{
    class AllocationCounter
    {
    public:
        AllocationCounter();
        ~AllocationCounter();

        /** Allocations on this thread since the counter was made. */
        size_t count() const;

    private:
        size_t start;
        bool wasCounting;
    };

    namespace detail
    {
        void noteAllocation();
    }
}
