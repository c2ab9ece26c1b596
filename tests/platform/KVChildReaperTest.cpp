#include "platform/KVChildReaper.h"

#include "support/ChildrenOfEndedThreads.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <sys/wait.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVChildReaperTestFile
{

namespace
{
    KVChildReaper& reaper()     { return KVChildReaper::getInstance(); }

    KVChildReaper::Options of (const void* owner)
    {
        KVChildReaper::Options options;
        options.owner = owner;
        return options;
    }

    /** Whether the child has been waited for: it is gone from this program's children. */
    bool waitedFor (int pid)
    {
        int status = 0;
        return ::waitpid ((pid_t) pid, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    /** Whether the child still runs (neither ended nor waited for). */
    bool running (int pid)
    {
        siginfo_t info {};
        return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    bool waitUntilWaitedFor (int pid, int timeoutMs = 5000)
    {
        return kvtest::pumpUntil ([pid] { return ! reaper().holds (pid) && waitedFor (pid); }, timeoutMs);
    }
}

TEST (KVChildReaper, EachChildIsWaitedForWhenItEndsAndSignalledOnlyWhenItsTimeToEndHasPassed)
{
    const int owner = 0, other = 0;

    // Ends by itself.
    const auto quick = reaper().start ({ "/bin/sh", "-c", "exit 7" }, of (&owner));
    // Runs on and is never given a time: the reaper leaves it alone until it ends.
    const auto kept = reaper().start ({ "/bin/sleep", "30" }, of (&owner));
    // Given a short time to end: it does not, and is killed.
    const auto ending = reaper().start ({ "/bin/sleep", "30" }, of (&owner));
    ASSERT_GT (quick, 0);
    ASSERT_GT (kept, 0);
    ASSERT_GT (ending, 0);
    EXPECT_TRUE (reaper().holds (kept));
    EXPECT_GE (reaper().getNumHeld (&owner), 2);

    // A time given under another owner's name changes nothing.
    reaper().endWithin (kept, &other, 0);
    reaper().endWithin (ending, &owner, 200);
    EXPECT_EQ (reaper().getNumEnding (&owner), 1);

    EXPECT_TRUE (waitUntilWaitedFor (quick));
    EXPECT_TRUE (waitUntilWaitedFor (ending));
    EXPECT_TRUE (running (kept));
    EXPECT_TRUE (reaper().holds (kept));

    // The person ends the kept one: it is waited for too.
    ::kill ((pid_t) kept, SIGTERM);
    EXPECT_TRUE (waitUntilWaitedFor (kept));
    EXPECT_EQ (reaper().getNumHeld (&owner), 0);
}

TEST (KVChildReaper, EndingAllOfAnOwnersChildrenWaitsForThemAndLeavesOthersRunning)
{
    const int owner = 0, other = 0;
    const auto a = reaper().start ({ "/bin/sleep", "30" }, of (&owner));
    const auto b = reaper().start ({ "/bin/sh", "-c", "trap '' TERM; exec sleep 30" }, of (&owner));
    const auto theirs = reaper().start ({ "/bin/sleep", "30" }, of (&other));
    ASSERT_GT (a, 0);
    ASSERT_GT (b, 0);
    ASSERT_GT (theirs, 0);

    reaper().endAllOf (&owner, 100);
    EXPECT_TRUE (waitedFor (a));
    EXPECT_TRUE (waitedFor (b));
    EXPECT_EQ (reaper().getNumHeld (&owner), 0);
    EXPECT_TRUE (running (theirs));

    reaper().endAllOf (&other, 0);
    EXPECT_TRUE (waitedFor (theirs));
}

TEST (KVChildReaper, ChildrenThatEndedThreadsLeftBehindAreNeitherWaitedForNorSignalled)
{
    const int owner = 0;
    kvtest::ChildrenOfEndedThreads others;
    std::vector<int> ours;

    // Our children start, end, are given a time to end and are killed while the others come.
    for (int i = 0; i < 30; ++i)
    {
        const auto quick = reaper().start ({ "/bin/sh", "-c", "exit 0" }, of (&owner));
        const auto slow = reaper().start ({ "/bin/sleep", "30" }, of (&owner));
        ASSERT_GT (quick, 0);
        ASSERT_GT (slow, 0);
        reaper().endWithin (slow, &owner, i % 3 == 0 ? 0 : 50);
        ours.push_back (quick);
        ours.push_back (slow);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    EXPECT_TRUE (kvtest::pumpUntil ([&] { return reaper().getNumHeld (&owner) == 0; }, 10000));
    others.stop();
    ASSERT_FALSE (others.pids().empty());

    // Ending every child of an owner at once touches nobody else's either.
    const auto last = reaper().start ({ "/bin/sleep", "30" }, of (&owner));
    reaper().endAllOf (&owner, 0);
    ours.push_back (last);

    for (const auto pid : ours)
        EXPECT_TRUE (waitedFor (pid)) << pid;

    EXPECT_TRUE (others.allRunning());
    EXPECT_TRUE (others.endAllAndTakeTheirStatus());
}

TEST (KVChildReaper, AChildStartsWithAnArgumentListAndItsOutputWhereAsked)
{
    kvtest::TempFolder temp;
    const int owner = 0;
    const auto shown = temp / "shown", hidden = temp / "hidden";

    // The shell sees its arguments one by one, untouched; it notes where its output goes.
    const std::string script = "printf '%s|' \"$@\" > \"$0.args\"; "
                               "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2); printf '%s\\n%s\\n' \"$out\" \"$err\" > \"$0\"";
    struct Case { juce::File file; bool discard; };

    for (const auto& c : { Case { hidden, true }, Case { shown, false } })
    {
        auto options = of (&owner);
        options.discardOutput = c.discard;
        const auto pid = reaper().start ({ "/bin/sh", "-c", script, c.file.getFullPathName().toStdString(), "a b", "$HOME;x", "*" }, options);
        ASSERT_GT (pid, 0);
        EXPECT_TRUE (waitUntilWaitedFor (pid));
        EXPECT_EQ (c.file.withFileExtension ("args").loadFileAsString(), "a b|$HOME;x|*|");
    }

    // Not discarded, it writes where this program writes.
    const auto ours = std::filesystem::read_symlink ("/proc/self/fd/1").string() + "\n"
                    + std::filesystem::read_symlink ("/proc/self/fd/2").string() + "\n";
    EXPECT_EQ (hidden.loadFileAsString(), "/dev/null\n/dev/null\n");
    EXPECT_EQ (shown.loadFileAsString(), juce::String (ours));
}

TEST (KVChildReaper, AProgramThatCannotStartIsRefusedAndOnlyASearchLooksInThePath)
{
    const int owner = 0;

    struct Case { std::vector<std::string> arguments; bool searchPath; bool starts; };
    const Case cases[] = {
        { { "/no/such/program" }, false, false },
        { { "/no/such/program" }, true, false },
        { { "true" }, false, false },    // a bare name is no path of its own
        { { "true" }, true, true },
        { { "" }, true, false },
        { {}, true, false },
    };

    for (const auto& c : cases)
    {
        auto options = of (&owner);
        options.searchPath = c.searchPath;
        const auto pid = reaper().start (c.arguments, options);
        EXPECT_EQ (pid > 0, c.starts) << (c.arguments.empty() ? "(none)" : c.arguments.front());

        if (pid > 0)
            EXPECT_TRUE (waitUntilWaitedFor (pid));
    }

    EXPECT_EQ (reaper().getNumHeld (&owner), 0);
}

// A child with a temporary folder of its own: whatever it leaves there is gone once it has been
// waited for, however it ended (by itself, killed when its time was up, with all of its owner's
// children), and a link inside is removed without touching what it points to. A child without
// one shares ours.
TEST (KVChildReaper, AChildsOwnTemporaryFolderGoesWithItHoweverItEnds)
{
    kvtest::TempFolder temp;
    const int owner = 0;
    const auto outside = temp / "outside.txt";
    ASSERT_TRUE (outside.replaceWithText ("kept"));
    const auto ours = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Notes its $TMPDIR, fills it as a plug-in format's resource folder would, then ends or
    // waits to be killed.
    const auto script = [&] (const juce::File& note, bool endsByItself)
    {
        return "mkdir \"$TMPDIR/resource.lv2\" && echo x > \"$TMPDIR/resource.lv2/manifest.ttl\" && "
               "ln -s '" + outside.getFullPathName().toStdString() + "' \"$TMPDIR/link\" && "
               "printf '%s' \"$TMPDIR\" > '" + note.getFullPathName().toStdString() + "'"
               + (endsByItself ? "" : "; exec sleep 30");
    };

    enum class End { byItself, killedWhenItsTimeIsUp, withAllOfItsOwners };

    for (const auto end : { End::byItself, End::killedWhenItsTimeIsUp, End::withAllOfItsOwners })
    {
        SCOPED_TRACE ((int) end);
        const auto note = temp / ("tmpdir-" + juce::String ((int) end));
        auto options = of (&owner);
        options.ownTemporaryFolder = true;
        const auto pid = reaper().start ({ "/bin/sh", "-c", script (note, end == End::byItself) }, options);
        ASSERT_GT (pid, 0);
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return note.getSize() > 0; }));

        const juce::File own (note.loadFileAsString());
        EXPECT_EQ (own.getParentDirectory(), ours);
        EXPECT_TRUE (own.getFileName().startsWith ("kv-child-"));

        if (end == End::killedWhenItsTimeIsUp)
        {
            EXPECT_TRUE (own.getChildFile ("resource.lv2/manifest.ttl").existsAsFile()) << "removed while the child runs";
            reaper().endWithin (pid, &owner, 0);
        }
        else if (end == End::withAllOfItsOwners)
        {
            reaper().endAllOf (&owner, 0);
        }

        EXPECT_TRUE (waitUntilWaitedFor (pid));
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! own.exists(); })) << own.getFullPathName();
        EXPECT_EQ (outside.loadFileAsString(), "kept");
    }

    // Without one, the child's $TMPDIR is ours.
    const auto note = temp / "tmpdir-shared";
    const auto pid = reaper().start ({ "/bin/sh", "-c", "printf '%s' \"${TMPDIR:-/tmp}\" > '" + note.getFullPathName().toStdString() + "'" }, of (&owner));
    ASSERT_GT (pid, 0);
    EXPECT_TRUE (waitUntilWaitedFor (pid));
    EXPECT_EQ (juce::File (note.loadFileAsString()), ours);
}

} // namespace KVChildReaperTestFile
