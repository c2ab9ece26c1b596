#include "platform/KVChildReaper.h"

#include "support/ChildrenOfEndedThreads.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

    /** The process's state letter and parent from /proc (state 0 when it is gone). */
    struct ProcessState { char state = 0; int parent = 0; };

    ProcessState stateOf (const std::string& pid)
    {
        std::ifstream file ("/proc/" + pid + "/stat");
        std::string text;
        std::getline (file, text);
        const auto nameEnd = text.rfind (')');

        if (nameEnd == std::string::npos)
            return {};

        ProcessState result;
        std::istringstream rest (text.substr (nameEnd + 1));
        rest >> result.state >> result.parent;
        return result;
    }

    ProcessState stateOf (int pid)      { return stateOf (std::to_string (pid)); }

    /** Whether the process has ended: gone, or a defunct entry waiting for its parent. */
    bool ended (int pid)
    {
        const auto state = stateOf (pid).state;
        return state == 0 || state == 'Z';
    }

    /** The defunct entries whose parent is this program. */
    std::vector<int> defunctChildren()
    {
        std::vector<int> result;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
        {
            const auto name = entry.path().filename().string();

            if (name.find_first_not_of ("0123456789") != std::string::npos)
                continue;

            const auto state = stateOf (name);
            if (state.state == 'Z' && state.parent == (int) ::getpid())
                result.push_back (std::stoi (name));
        }

        return result;
    }

    /** The descriptors the process has open. */
    std::set<int> descriptorsOf (int pid)
    {
        std::set<int> result;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
            result.insert (std::stoi (entry.path().filename().string()));

        return result;
    }

    /** Whether the signal is in the process's set of that name in /proc ("SigBlk", "SigIgn"). */
    bool inSignalSet (int pid, const std::string& set, int signal)
    {
        std::ifstream file ("/proc/" + std::to_string (pid) + "/status");

        for (std::string line; std::getline (file, line);)
            if (line.rfind (set + ":", 0) == 0)
                return ((std::stoull (line.substr (set.size() + 1), nullptr, 16) >> (signal - 1)) & 1) != 0;

        ADD_FAILURE() << "no " << set << " for " << pid;
        return false;
    }

    /** A listening socket on a port of the loopback that the system chose, made as the
        framework makes one (inheritable); or -1. */
    int listenOnLoopback (int port, int& chosen)
    {
        const int socket = ::socket (AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) port);
        socklen_t size = sizeof (address);

        if (socket < 0 || ::bind (socket, (sockaddr*) &address, size) != 0 || ::listen (socket, 4) != 0
             || ::getsockname (socket, (sockaddr*) &address, &size) != 0)
        {
            if (socket >= 0)
                ::close (socket);

            return -1;
        }

        chosen = ntohs (address.sin_port);
        return socket;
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
        { { "/etc/passwd" }, false, false },     // not executable
        { { "true" }, false, false },    // a bare name is no path of its own
        { { "true" }, true, true },
        { { "" }, true, false },
        { {}, true, false },
    };

    // A child left running is started by a process of its own: what became of the program
    // still reaches the caller.
    for (const bool leftRunning : { false, true })
    {
        for (const auto& c : cases)
        {
            auto options = of (&owner);
            options.searchPath = c.searchPath;
            options.leftRunning = leftRunning;
            const auto pid = reaper().start (c.arguments, options);
            EXPECT_EQ (pid > 0, c.starts) << (c.arguments.empty() ? "(none)" : c.arguments.front()) << " left running: " << leftRunning;

            if (pid > 0)
                EXPECT_TRUE (leftRunning ? kvtest::pumpUntil ([pid] { return ended (pid); }) : waitUntilWaitedFor (pid));
        }
    }

    EXPECT_EQ (reaper().getNumHeld (&owner), 0);
    // The starts that failed left nothing behind either.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return defunctChildren().empty(); }));
}

// A child gets nothing of ours but its standard streams: not the files, sockets and pipes the
// program (or a host) has open, inheritable as the framework opens them, nor the signals the
// starting thread blocks or the program ignores. A child left running would otherwise hold a
// host's control port for hours after the host has closed it.
TEST (KVChildReaper, AChildStartsWithOnlyItsStandardStreamsAndTheDefaultSignalState)
{
    kvtest::TempFolder temp;
    const int owner = 0;
    const auto held = temp / "held.txt";
    const int file = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    int port = 0;
    const int listening = listenOnLoopback (0, port);
    ASSERT_GE (file, 0);
    ASSERT_GE (listening, 0);

    sigset_t blocked, previousMask;
    sigemptyset (&blocked);
    sigaddset (&blocked, SIGUSR1);
    ::pthread_sigmask (SIG_BLOCK, &blocked, &previousMask);
    struct sigaction ignore {}, previousPipe {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGPIPE, &ignore, &previousPipe);

    std::vector<int> children;
    for (const bool leftRunning : { false, true })
    {
        auto options = of (&owner);
        options.leftRunning = leftRunning;
        children.push_back (reaper().start ({ "/bin/sleep", "30" }, options));
    }

    ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
    ::sigaction (SIGPIPE, &previousPipe, nullptr);

    for (const auto pid : children)
    {
        ASSERT_GT (pid, 0);
        SCOPED_TRACE (reaper().holds (pid) ? "held" : "left running");
        EXPECT_TRUE (kvtest::pumpUntil ([pid] { return descriptorsOf (pid) == std::set<int> { 0, 1, 2 }; }))
            << ::testing::PrintToString (descriptorsOf (pid));
        EXPECT_FALSE (inSignalSet (pid, "SigBlk", SIGUSR1));
        EXPECT_FALSE (inSignalSet (pid, "SigIgn", SIGPIPE));
    }

    // Once we close our socket, its port is free again: no child listens there.
    ::close (listening);
    ::close (file);
    int again = 0;
    const int relisten = listenOnLoopback (port, again);
    EXPECT_GE (relisten, 0) << "port " << port << " still taken";

    if (relisten >= 0)
        ::close (relisten);

    reaper().endAllOf (&owner, 0);
    ::kill ((pid_t) children.back(), SIGKILL);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ended (children.back()); }));
}

// The plug-in's library is unloaded while the host runs on (the reaper's end); the desktop client
// it started runs on, and the person quits it later. Nobody of ours waits for it then, so it must
// never have been the host's child: no defunct entry of it stays under the host. The renders are
// the reaper's own children: they are waited for before the unload ends, given their time to end
// but no more than a short while.
TEST (KVChildReaper, NoChildBecomesADefunctEntryOfTheProgramOnceItsReaperHasGone)
{
    const int owner = 0;
    int client = 0, render = 0, rendering = 0;

    {
        KVChildReaper own;
        auto leftRunning = of (&owner);
        leftRunning.leftRunning = true;
        client = own.start ({ "/bin/sleep", "30" }, leftRunning);
        render = own.start ({ "/bin/sleep", "30" }, of (&owner));      // its link closed, given a time
        rendering = own.start ({ "/bin/sleep", "30" }, of (&owner));   // still in its starter's hands
        ASSERT_GT (client, 0);
        ASSERT_GT (render, 0);
        ASSERT_GT (rendering, 0);
        own.endWithin (render, &owner, 60000);

        EXPECT_FALSE (own.holds (client));
        EXPECT_NE (stateOf (client).parent, (int) ::getpid());
    }

    EXPECT_TRUE (waitedFor (render));
    EXPECT_TRUE (waitedFor (rendering));

    EXPECT_FALSE (ended (client));
    ::kill ((pid_t) client, SIGTERM);
    ASSERT_TRUE (kvtest::pumpUntil ([client] { return ended (client); }));
    EXPECT_TRUE (kvtest::pumpUntil ([] { return defunctChildren().empty(); }))
        << ::testing::PrintToString (defunctChildren());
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

    // A child left running gets none: nobody here learns when it ends, to remove it.
    auto leftRunning = of (&owner);
    leftRunning.ownTemporaryFolder = true;
    leftRunning.leftRunning = true;
    EXPECT_EQ (reaper().start ({ "/bin/true" }, leftRunning), -1);

    // Without one, the child's $TMPDIR is ours.
    const auto note = temp / "tmpdir-shared";
    const auto pid = reaper().start ({ "/bin/sh", "-c", "printf '%s' \"${TMPDIR:-/tmp}\" > '" + note.getFullPathName().toStdString() + "'" }, of (&owner));
    ASSERT_GT (pid, 0);
    EXPECT_TRUE (waitUntilWaitedFor (pid));
    EXPECT_EQ (juce::File (note.loadFileAsString()), ours);
}

} // namespace KVChildReaperTestFile
