#include "platform/KVDesktopOpening.h"

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <unistd.h>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVDesktopOpeningTestFile
{

namespace
{
    /** Asks until the outcome is known, for at most the bound. */
    KVDesktopOpening::Outcome settled (KVDesktopOpening& opening, int boundMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (boundMs);
        auto outcome = opening.outcome();
        while (outcome == KVDesktopOpening::Outcome::pending && std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            outcome = opening.outcome();
        }
        return outcome;
    }

    /** A folder holding an opener of the test's own, named as the desktop's opener, first on
        the search path. It records the target it was given. */
    struct FakeOpener
    {
        explicit FakeOpener (const juce::String& body)
        {
            // Unix line ends: the framework writes "\r\n" unless told, and "/bin/sh\r" is no
            // interpreter.
            const auto script = folder / "xdg-open";
            script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + given().getFullPathName() + "'\n" + body + "\n", false, false, "\n");
            script.setExecutePermission (true);
        }

        juce::File given() const { return folder / "given"; }

        kvtest::TempFolder folder;
        const std::string path = (folder.get().getFullPathName() + ":/usr/bin:/bin").toStdString();
        kvtest::ScopedEnv searchPath { "PATH", path.c_str() };
    };

    const char* const target = "https://example.org/pricing/?a=1&b=$(x)";
}

TEST (KVDesktopOpening, TellsAnOpenerThatFailedFromOneThatOpened)
{
    using O = KVDesktopOpening::Outcome;
    struct Case { const char* what; const char* body; O outcome; };
    const Case cases[] {
        { "ends well", "exit 0", O::opened },
        { "finds nothing to open with", "exit 3", O::failed },
        { "is killed", "kill -9 $$", O::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeOpener opener (c.body);
        KVDesktopOpening opening (target);
        EXPECT_EQ (settled (opening), c.outcome);
        EXPECT_EQ (opener.given().loadFileAsString(), target) << "the address reaches it whole, as one argument";
        EXPECT_EQ (opening.outcome(), c.outcome) << "the outcome stays";
    }
}

TEST (KVDesktopOpening, AnOpenerStillRunningWhenTheWatchEndsOpened)
{
    // Some openers run as long as the browser they started.
    FakeOpener opener ("exec sleep 3 > /dev/null 2>&1");
    KVDesktopOpening opening (target, 300);
    EXPECT_EQ (opening.outcome(), KVDesktopOpening::Outcome::pending);
    EXPECT_EQ (settled (opening), KVDesktopOpening::Outcome::opened);
}

TEST (KVDesktopOpening, WhileItsEndIsWatchedNoDescriptorOfOursIsHeld)
{
    // The write end of a pipe stands for what the program holds open (a listening socket, a
    // database): once we close it, its reader must see the end at once, not only when the watch
    // is over, or a program started again meanwhile could not take its port.
    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);

    kvtest::TempFolder signs;
    const auto stop = signs / "stop";
    FakeOpener opener ("while [ ! -e '" + stop.getFullPathName() + "' ]; do sleep 0.05; done");
    KVDesktopOpening opening (target, 60000);
    ::close (ends[1]);

    pollfd reader { ends[0], POLLIN, 0 };
    const auto seen = ::poll (&reader, 1, 20000);
    EXPECT_EQ (seen, 1) << "the watching process holds our descriptors";
    EXPECT_EQ (opening.outcome(), KVDesktopOpening::Outcome::pending);

    stop.create();
    EXPECT_EQ (settled (opening), KVDesktopOpening::Outcome::opened);
    ::close (ends[0]);
}

TEST (KVDesktopOpening, NoOpenerOnThisComputerFailsAtOnce)
{
    kvtest::TempFolder empty;
    const auto path = empty.get().getFullPathName().toStdString();
    kvtest::ScopedEnv searchPath { "PATH", path.c_str() };
    KVDesktopOpening opening (target);
    EXPECT_EQ (opening.outcome(), KVDesktopOpening::Outcome::failed);
}

} // namespace KVDesktopOpeningTestFile
