#include "platform/KVChildReaper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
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

    std::vector<int> ending;

    for (const auto& child : held)
        if (child.ending)
            ending.push_back (child.pid);
        else
            hasEnded (child.pid);

    held.clear();
    waitForAll (ending, Clock::now() + std::chrono::seconds (2));
}

int KVChildReaper::start (const std::vector<std::string>& arguments, const Options& options)
{
    if (arguments.empty() || arguments.front().empty())
        return -1;

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    if (options.discardOutput)
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    }

    pid_t pid = 0;
    const auto result = options.searchPath ? ::posix_spawnp (&pid, argv.front(), &actions, nullptr, argv.data(), environ)
                                           : ::posix_spawn (&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0 || pid <= 0)
        return -1;

    std::lock_guard<std::mutex> guard (lock);
    held.push_back ({ (int) pid, options.owner, false, {} });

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
    std::vector<int> pids;
    {
        std::lock_guard<std::mutex> guard (lock);

        held.erase (std::remove_if (held.begin(), held.end(), [&] (const Child& child)
        {
            if (child.owner != owner)
                return false;

            pids.push_back (child.pid);
            return true;
        }), held.end());
    }

    waitForAll (std::move (pids), Clock::now() + std::chrono::milliseconds (std::max (0, graceMs)));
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
            return true;

        // Still our running child (the wait just said so), past its time.
        if (child.ending && now >= child.killAt)
            ::kill ((pid_t) child.pid, SIGKILL);

        return false;
    }), held.end());
}

void KVChildReaper::waitForAll (std::vector<int> pids, Clock::time_point killAt)
{
    for (;;)
    {
        pids.erase (std::remove_if (pids.begin(), pids.end(), hasEnded), pids.end());

        if (pids.empty())
            return;

        if (Clock::now() >= killAt)
        {
            for (const auto pid : pids)
                killAndWait (pid);

            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
