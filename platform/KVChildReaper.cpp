#include "platform/KVChildReaper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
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

    std::vector<Child> ending;

    // A child left running keeps its temporary folder.
    for (const auto& child : held)
        if (child.ending)
            ending.push_back (child);
        else if (hasEnded (child.pid))
            cleanUpAfter (child);

    held.clear();
    waitForAll (std::move (ending), Clock::now() + std::chrono::seconds (2));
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

    std::string temporaryFolder, temporaryFolderEntry;
    std::vector<char*> ownEnvironment;

    if (options.ownTemporaryFolder)
    {
        temporaryFolder = makeChildTemporaryFolder();

        if (! temporaryFolder.empty())
            ownEnvironment = environmentWithTemporaryFolder (temporaryFolder, temporaryFolderEntry);
    }

    char** environment = ownEnvironment.empty() ? environ : ownEnvironment.data();

    pid_t pid = 0;
    const auto result = options.searchPath ? ::posix_spawnp (&pid, argv.front(), &actions, nullptr, argv.data(), environment)
                                           : ::posix_spawn (&pid, argv.front(), &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0 || pid <= 0)
    {
        removeTemporaryFolder (temporaryFolder);

        return -1;
    }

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

        held.erase (std::remove_if (held.begin(), held.end(), [&] (const Child& child)
        {
            if (child.owner != owner)
                return false;

            children.push_back (child);
            return true;
        }), held.end());
    }

    waitForAll (std::move (children), Clock::now() + std::chrono::milliseconds (std::max (0, graceMs)));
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

void KVChildReaper::waitForAll (std::vector<Child> children, Clock::time_point killAt)
{
    for (;;)
    {
        children.erase (std::remove_if (children.begin(), children.end(), [] (const Child& child)
        {
            if (! hasEnded (child.pid))
                return false;

            cleanUpAfter (child);
            return true;
        }), children.end());

        if (children.empty())
            return;

        if (Clock::now() >= killAt)
        {
            for (const auto& child : children)
            {
                killAndWait (child.pid);
                cleanUpAfter (child);
            }

            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void KVChildReaper::cleanUpAfter (const Child& child)
{
    removeTemporaryFolder (child.temporaryFolder);
}
