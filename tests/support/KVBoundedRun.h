#pragma once

// Runs a reader on hostile input inside a death-test child, so that a reader that loops for
// ever, recurses off the stack or allocates without bound ends the child instead of the test
// program: the child is stopped by an alarm after a generous time and its address space is
// capped a little above what it already uses.

#include "support/TestChildrenFolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kvtest
{
    /** The process's virtual size in KiB, from the page count in /proc/self/statm (0 when
        it cannot be read). */
    inline long virtualSizeKiB()
    {
        long pages = 0;

        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;

            std::fclose (statm);
        }

        return pages * (sysconf (_SC_PAGESIZE) / 1024);
    }

    /** Call inside EXPECT_EXIT (..., ::testing::ExitedWithCode (0), ""): runs body with the
        bounds above and exits with 0 when it answers true, with 1 otherwise. */
    template <typename Body>
    [[noreturn]] void runBounded (Body&& body, long extraMiB = 512, unsigned seconds = 30)
    {
        TestChildrenFolder::enterFromChild();
        alarm (seconds);

       #if defined (__SANITIZE_ADDRESS__)
        const bool capMemory = false;   // the sanitizer reserves terabytes of shadow memory
       #elif defined (__has_feature)
        #if __has_feature (address_sanitizer)
        const bool capMemory = false;
        #else
        const bool capMemory = true;
        #endif
       #else
        const bool capMemory = true;
       #endif

        if (capMemory)
        {
            const auto cap = (rlim_t) (virtualSizeKiB() + extraMiB * 1024) * 1024;
            const rlimit limit { cap, cap };
            setrlimit (RLIMIT_AS, &limit);
        }

        const bool passed = body();
        std::_Exit (passed ? 0 : 1);
    }
}
