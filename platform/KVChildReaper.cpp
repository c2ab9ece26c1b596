#include "platform/KVChildReaper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <system_error>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
    /** Whether the child is gone: waited for now, or no longer ours to wait for (someone else
        in the host waited for it). False while it runs. */
    bool hasEnded (int pid)
    {
        for (;;)
        {
            int status = 0;
            const auto result = ::waitpid ((pid_t) pid, &status, WNOHANG);

            if (result < 0 && errno == EINTR)
                continue;

            return result != 0;
        }
    }

    /** Kills a child that the caller has just seen running and holds alone, and waits for it. */
    void killAndWait (int pid)
    {
        ::kill ((pid_t) pid, SIGKILL);
        int status = 0;

        while (::waitpid ((pid_t) pid, &status, 0) < 0 && errno == EINTR) {}
    }

    /** A new folder of the child's own inside the temporary folder ($TMPDIR, else /tmp), or
        empty when none could be made. */
    std::string makeChildTemporaryFolder()
    {
        const char* base = std::getenv ("TMPDIR");
        std::string pattern = (base != nullptr && *base == '/' ? std::string (base) : std::string ("/tmp"));

        while (pattern.size() > 1 && pattern.back() == '/')
            pattern.pop_back();

        pattern += "/kv-child-XXXXXX";
        return ::mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
    }

    /** Our environment with TMPDIR naming the folder. The strings live in storage. */
    std::vector<char*> environmentWithTemporaryFolder (const std::string& folder, std::string& storage)
    {
        std::vector<char*> result;

        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            if (std::strncmp (*entry, "TMPDIR=", 7) != 0)
                result.push_back (*entry);

        storage = "TMPDIR=" + folder;
        result.push_back (storage.data());
        result.push_back (nullptr);
        return result;
    }

    /** How every child starts: with descriptors 0, 1 and 2 only (its output on /dev/null where
        asked), whatever the rest of the process holds open; with no signal blocked, whatever
        the starting thread blocks; with every signal's default action, whatever the host
        ignores. */
    class SpawnSettings
    {
    public:
        /** outputPipe: the write end of a pipe the child's standard output goes to, or -1. */
        SpawnSettings (bool discardOutput, int outputPipe)
        {
            fileActionsMade = posix_spawn_file_actions_init (&fileActions) == 0;
            attributesMade = posix_spawnattr_init (&attributes) == 0;

            if (! fileActionsMade || ! attributesMade)
                return;

            if (outputPipe >= 0)
                complete = posix_spawn_file_actions_adddup2 (&fileActions, outputPipe, STDOUT_FILENO) == 0
                        && (! discardOutput || posix_spawn_file_actions_addopen (&fileActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0);
            else if (discardOutput)
                complete = posix_spawn_file_actions_addopen (&fileActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
                        && posix_spawn_file_actions_adddup2 (&fileActions, STDOUT_FILENO, STDERR_FILENO) == 0;

            sigset_t none, all;
            sigemptyset (&none);
            sigfillset (&all);

            complete = complete
                    && posix_spawn_file_actions_addclosefrom_np (&fileActions, STDERR_FILENO + 1) == 0
                    && posix_spawnattr_setsigmask (&attributes, &none) == 0
                    && posix_spawnattr_setsigdefault (&attributes, &all) == 0
                    && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        }

        ~SpawnSettings()
        {
            if (fileActionsMade)
                posix_spawn_file_actions_destroy (&fileActions);

            if (attributesMade)
                posix_spawnattr_destroy (&attributes);
        }

        bool isComplete() const     { return fileActionsMade && attributesMade && complete; }

        /** Starts the program as a child of the calling process. Answers 0, or the error number
            (also that of a program that could not be run). Makes plain system calls only, so
            it may run in a process just forked from one with threads. */
        int spawn (bool searchPath, char* const* argv, char* const* environment, pid_t& pid) const
        {
            return searchPath ? ::posix_spawnp (&pid, argv[0], &fileActions, &attributes, argv, environment)
                              : ::posix_spawn (&pid, argv[0], &fileActions, &attributes, argv, environment);
        }

    private:
        posix_spawn_file_actions_t fileActions;
        posix_spawnattr_t attributes;
        bool fileActionsMade = false, attributesMade = false, complete = true;

        SpawnSettings (const SpawnSettings&) = delete;
        SpawnSettings& operator= (const SpawnSettings&) = delete;
    };

    /** Where a watched program's end is told: the write end of a pipe, and for how long. */
    struct Watch
    {
        int descriptor = -1;
        int ms = 0;
    };

    /** Closes every descriptor above the standard streams but one. Plain system calls only. */
    void keepOnly (int kept)
    {
        constexpr unsigned int first = STDERR_FILENO + 1;

        if ((unsigned int) kept > first)
            ::close_range (first, (unsigned int) kept - 1, 0);
        ::close_range ((unsigned int) kept + 1, ~0U, 0);
    }

    /** In the watching process: waits for its child, the program, at most the watch's time,
        and writes its exit status when it ended by then. Plain system calls only. */
    void watchEnd (pid_t program, const Watch& watch)
    {
        const timespec step { 0, 20 * 1000 * 1000 };

        for (int waited = 0; waited < watch.ms; waited += 20)
        {
            int status = 0;
            const auto result = ::waitpid (program, &status, WNOHANG);

            if (result == program)
            {
                // A reader that has gone is nobody to tell.
                const int code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                const auto written = ::write (watch.descriptor, &code, sizeof (code));
                (void) written;
                return;
            }

            if (result < 0 && errno != EINTR)
                return;

            ::nanosleep (&step, nullptr);
        }
    }

    /** Starts the program so that it is not our child: a middle process starts it and ends at
        once, and is waited for here. The program then belongs to the system's (or the
        session's) reaper, which waits for it whenever it ends, whether we still run or not.
        The middle process reports the program's id, or why it could not be started, through a
        pipe. With a watch, the middle process leaves the start to a watching process of its
        own, which waits for the program for the watch's time and then ends too. Answers 0, or
        the error number. */
    int spawnOutsideOurChildren (const SpawnSettings& settings, bool searchPath, char* const* argv, char* const* environment,
                                 pid_t& pid, const Watch& watch)
    {
        struct Report { int error; pid_t pid; };
        static_assert (sizeof (Report) <= PIPE_BUF, "one write, read whole");

        int report[2];
        if (::pipe2 (report, O_CLOEXEC) != 0)
            return errno;

        // The middle process is a copy of a process with threads, whose locks other threads may
        // have held at the fork: it makes plain system calls only (everything it uses is made
        // before), and no signal handler of the host runs in it (every signal stays blocked
        // there; the program gets an empty mask).
        sigset_t all, previous;
        sigfillset (&all);
        pthread_sigmask (SIG_SETMASK, &all, &previous);

        const pid_t middle = ::fork();

        if (middle == 0)
        {
            Report outcome { 0, 0 };

            if (watch.descriptor >= 0)
            {
                const pid_t watcher = ::fork();

                if (watcher > 0)
                    ::_exit (0);

                if (watcher < 0)
                    outcome.error = errno;
            }

            if (outcome.error == 0)
                outcome.error = settings.spawn (searchPath, argv, environment, outcome.pid);

            if (::write (report[1], &outcome, sizeof (outcome)) != (ssize_t) sizeof (outcome))
                ::_exit (1);

            ::close (report[1]);

            if (watch.descriptor >= 0 && outcome.error == 0)
            {
                // It waits for seconds: it must hold none of ours meanwhile (a listening socket
                // would keep the port from a program started again at once, a database its lock).
                keepOnly (watch.descriptor);
                watchEnd (outcome.pid, watch);
            }

            ::_exit (0);
        }

        const auto forkError = errno;
        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        ::close (report[1]);

        if (middle < 0)
        {
            ::close (report[0]);
            return forkError;
        }

        // The pipe's end comes when the middle process has gone, whether it reported or not.
        Report outcome { 0, 0 };
        size_t received = 0;

        while (received < sizeof (outcome))
        {
            const auto count = ::read (report[0], reinterpret_cast<char*> (&outcome) + received, sizeof (outcome) - received);

            if (count < 0 && errno == EINTR)
                continue;

            if (count <= 0)
                break;

            received += (size_t) count;
        }

        ::close (report[0]);

        // Ours alone to wait for, and already ending; someone else in the host may have waited
        // for it first (ECHILD).
        int status = 0;
        while (::waitpid (middle, &status, 0) < 0 && errno == EINTR) {}

        if (received < sizeof (outcome))
            return ECHILD;

        if (outcome.error == 0 && outcome.pid <= 0)
            return ECHILD;

        pid = outcome.pid;
        return outcome.error;
    }

    /** Removes a child's temporary folder and what is in it; links inside go as links, so
        nothing outside the folder is touched. */
    void removeTemporaryFolder (const std::string& folder)
    {
        if (! folder.empty())
        {
            std::error_code error;
            std::filesystem::remove_all (folder, error);
        }
    }
}

KVChildReaper& KVChildReaper::getInstance()
{
    static KVChildReaper reaper;
    return reaper;
}

KVChildReaper::~KVChildReaper()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    wake.notify_all();

    if (worker.joinable())
        worker.join();

    // Nobody waits for a child once we have gone (the plug-in's library unloaded, the host
    // running on): each is waited for now, killed when its own time is up or the short while
    // is over, whichever comes first. A render told to end (its link closed) ends by itself in
    // that while; one that still runs is nobody's any more.
    const auto last = Clock::now() + std::chrono::seconds (2);

    for (auto& child : held)
        if (! child.ending || child.killAt > last)
            child.killAt = last;

    waitForAll (std::move (held));
    held.clear();
}

int KVChildReaper::start (const std::vector<std::string>& arguments, const Options& options)
{
    if (arguments.empty() || arguments.front().empty())
        return -1;

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    if (options.outputDescriptor != nullptr)
        *options.outputDescriptor = -1;

    // Nobody here learns when a child left running ends, to remove its folder or read its
    // output to the end.
    if (options.leftRunning && (options.ownTemporaryFolder || options.outputDescriptor != nullptr))
        return -1;

    // Both ends close-on-exec: the child gets the write end as its output only.
    int output[2] = { -1, -1 };
    if (options.outputDescriptor != nullptr && ::pipe2 (output, O_CLOEXEC) != 0)
        return -1;

    const auto closeOutput = [&output] (int keptEnd)
    {
        for (int end = 0; end < 2; ++end)
            if (output[end] >= 0 && end != keptEnd)
                ::close (output[end]);
    };

    const SpawnSettings settings (options.discardOutput, output[1]);

    if (! settings.isComplete())
    {
        closeOutput (-1);
        return -1;
    }

    std::string temporaryFolder, temporaryFolderEntry;
    std::vector<char*> ownEnvironment;

    if (options.ownTemporaryFolder)
    {
        temporaryFolder = makeChildTemporaryFolder();

        if (! temporaryFolder.empty())
            ownEnvironment = environmentWithTemporaryFolder (temporaryFolder, temporaryFolderEntry);
    }

    char** environment = ownEnvironment.empty() ? environ : ownEnvironment.data();

    // A watch tells its end through a pipe whose read end goes to the caller.
    Watch watch;
    int watchRead = -1;
    if (options.watchDescriptor != nullptr)
        *options.watchDescriptor = -1;

    if (options.leftRunning && options.watchMs > 0 && options.watchDescriptor != nullptr)
    {
        int ends[2];
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            return -1;

        watchRead = ends[0];
        watch = { ends[1], options.watchMs };
    }

    pid_t pid = 0;
    const auto result = options.leftRunning ? spawnOutsideOurChildren (settings, options.searchPath, argv.data(), environment, pid, watch)
                                            : settings.spawn (options.searchPath, argv.data(), environment, pid);

    // The watching process alone writes the program's end, and the child alone its output.
    if (watch.descriptor >= 0)
        ::close (watch.descriptor);

    if (result != 0 || pid <= 0)
    {
        closeOutput (-1);
        removeTemporaryFolder (temporaryFolder);

        if (watchRead >= 0)
            ::close (watchRead);

        return -1;
    }

    if (options.watchDescriptor != nullptr)
        *options.watchDescriptor = watchRead;

    closeOutput (0);
    if (options.outputDescriptor != nullptr)
        *options.outputDescriptor = output[0];

    if (options.leftRunning)
        return (int) pid;

    std::lock_guard<std::mutex> guard (lock);
    held.push_back ({ (int) pid, options.owner, false, {}, temporaryFolder });

    // The worker ends when it holds nothing; a new one takes over from the one that ended.
    if (! workerRunning && ! stopping)
    {
        if (worker.joinable())
            worker.join();

        workerRunning = true;
        worker = std::thread ([this] { run(); });
    }

    return (int) pid;
}

void KVChildReaper::endWithin (int pid, const void* owner, int graceMs)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto killAt = Clock::now() + std::chrono::milliseconds (std::max (0, graceMs));

        for (auto& child : held)
        {
            if (child.pid == pid && child.owner == owner && (! child.ending || killAt < child.killAt))
            {
                child.ending = true;
                child.killAt = killAt;
            }
        }
    }

    wake.notify_all();
}

void KVChildReaper::endAllOf (const void* owner, int graceMs)
{
    std::vector<Child> children;
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto killAt = Clock::now() + std::chrono::milliseconds (std::max (0, graceMs));

        held.erase (std::remove_if (held.begin(), held.end(), [&] (const Child& child)
        {
            if (child.owner != owner)
                return false;

            children.push_back (child);

            if (! child.ending || killAt < child.killAt)
                children.back().killAt = killAt;

            return true;
        }), held.end());
    }

    waitForAll (std::move (children));
}

int KVChildReaper::getNumHeld (const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (held.begin(), held.end(), [owner] (const Child& child) { return owner == nullptr || child.owner == owner; });
}

int KVChildReaper::getNumEnding (const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (held.begin(), held.end(), [owner] (const Child& child) { return child.ending && child.owner == owner; });
}

bool KVChildReaper::holds (int pid) const
{
    std::lock_guard<std::mutex> guard (lock);
    return std::any_of (held.begin(), held.end(), [pid] (const Child& child) { return child.pid == pid; });
}

void KVChildReaper::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        reapEnded();

        if (held.empty() || stopping)
        {
            workerRunning = false;
            return;
        }

        // A child that is to be killed is looked at often; the others (the desktop client may
        // run for hours) now and then.
        const auto anyEnding = std::any_of (held.begin(), held.end(), [] (const Child& child) { return child.ending; });
        wake.wait_for (guard, std::chrono::milliseconds (anyEnding ? 100 : 1000));
    }
}

void KVChildReaper::reapEnded()
{
    const auto now = Clock::now();

    held.erase (std::remove_if (held.begin(), held.end(), [now] (const Child& child)
    {
        if (hasEnded (child.pid))
        {
            cleanUpAfter (child);
            return true;
        }

        // Still our running child (the wait just said so), past its time.
        if (child.ending && now >= child.killAt)
            ::kill ((pid_t) child.pid, SIGKILL);

        return false;
    }), held.end());
}

void KVChildReaper::waitForAll (std::vector<Child> children)
{
    for (;;)
    {
        const auto now = Clock::now();

        children.erase (std::remove_if (children.begin(), children.end(), [now] (const Child& child)
        {
            if (! hasEnded (child.pid))
            {
                if (now < child.killAt)
                    return false;

                // Still our running child (the wait just said so), past its time.
                killAndWait (child.pid);
            }

            cleanUpAfter (child);
            return true;
        }), children.end());

        if (children.empty())
            return;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void KVChildReaper::cleanUpAfter (const Child& child)
{
    removeTemporaryFolder (child.temporaryFolder);
}
