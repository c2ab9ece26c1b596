/*
 * Replaces the global operator new and delete with malloc and free versions that count, per
 * thread, the allocations made while an AllocationCounter is alive. A counter keeps the thread's
 * running total from its start and reports the difference, so direct malloc calls and other
 * threads' work stay out.
 */
#include "support/CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local size_t allocations = 0;
}

namespace kvtest
{
    // Keeping the previous flag lets counters nest: an inner one ends without switching off the
    // outer.
    AllocationCounter::AllocationCounter() : start (allocations), wasCounting (counting) { counting = true; }
    AllocationCounter::~AllocationCounter() { counting = wasCounting; }
    size_t AllocationCounter::count() const { return allocations - start; }

    namespace detail
    {
        void noteAllocation()
        {
            if (counting)
                ++allocations;
        }
    }
}

void* operator new (std::size_t size)
{
    kvtest::detail::noteAllocation();
    // malloc (0) may return null, which would pass for exhausted memory here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    kvtest::detail::noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
