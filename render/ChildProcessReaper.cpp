#include "render/ChildProcessReaper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcessReaper::ChildProcessReaper (int grace) : graceMs (grace) {}

ChildProcessReaper::~ChildProcessReaper()
{
    stopTimer();
    reapAll (2000);
}

std::vector<int> ChildProcessReaper::childrenOfThisThread()
{
    // A child belongs to the thread that started it; the list holds ended children too until
    // they are waited for.
    const auto tid = (long) ::syscall (SYS_gettid);
    const juce::File list ("/proc/self/task/" + juce::String (tid) + "/children");
    std::vector<int> pids;

    for (const auto& token : juce::StringArray::fromTokens (list.loadFileAsString(), " \n", {}))
        if (token.containsOnly ("0123456789") && token.getIntValue() > 0)
            pids.push_back (token.getIntValue());

    return pids;
}

std::vector<int> ChildProcessReaper::startedBetween (const std::vector<int>& before, const std::vector<int>& after)
{
    std::vector<int> started;

    for (const auto pid : after)
        if (std::find (before.begin(), before.end(), pid) == before.end())
            started.push_back (pid);

    return started;
}

bool ChildProcessReaper::hasEnded (int pid)
{
    int status = 0;
    const auto result = ::waitpid ((pid_t) pid, &status, WNOHANG);

    // 0: still running. Otherwise it has been waited for now, or it is not ours to wait for
    // (someone else in the host waited for it already).
    return result != 0 && ! (result < 0 && errno == EINTR);
}

void ChildProcessReaper::reapWhenEnded (int pid)
{
    if (pid <= 0 || hasEnded (pid))
        return;

    waiting.push_back ({ pid, juce::Time::getMillisecondCounter() + (juce::uint32) graceMs });

    if (! isTimerRunning())
        startTimer (100);
}

void ChildProcessReaper::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [now] (Child& child)
    {
        if (hasEnded (child.pid))
            return true;

        // Still our running child (the wait just said so): it does not end by itself.
        if (now >= child.killAt)
            ::kill ((pid_t) child.pid, SIGKILL);

        return false;
    }), waiting.end());

    if (waiting.empty())
        stopTimer();
}

void ChildProcessReaper::reapAll (int grace)
{
    const auto killAt = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, grace);

    while (! waiting.empty())
    {
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [] (const Child& child) { return hasEnded (child.pid); }),
                       waiting.end());

        if (waiting.empty())
            break;

        if (juce::Time::getMillisecondCounter() >= killAt)
        {
            for (const auto& child : waiting)
            {
                ::kill ((pid_t) child.pid, SIGKILL);
                int status = 0;

                while (::waitpid ((pid_t) child.pid, &status, 0) < 0 && errno == EINTR) {}
            }

            waiting.clear();
            break;
        }

        juce::Thread::sleep (10);
    }

    stopTimer();
}
