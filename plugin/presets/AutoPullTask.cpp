/*
 * Keeps a worker thread waiting while a set of awaited ids empties. runTask fills the set, freezes
 * the windows and starts the thread; downloadFinished removes ids and ends the wait after the last
 * one. If time runs out first, the worker itself lifts the freeze and reports the names. The lock
 * guards the set and the texts, which both threads use.
 */
#include "plugin/presets/AutoPullTask.h"

#include "platform/KVNotificationCenter.h"

namespace
{
    // Two minutes. It is atomic because the worker reads it; run reads it once, so a change during
    // a wait affects only the next one.
    std::atomic<int> timeoutMs { 120000 };
    const char* const pullNoticeTitle = "Pull instruments assets";
}

void AutoPullTask::setTimeout (int milliseconds) noexcept   { timeoutMs = milliseconds; }
int AutoPullTask::getTimeout() noexcept                     { return timeoutMs.load(); }

AutoPullTask::AutoPullTask() : juce::Thread ("AutoPullTask")
{
    if (auto* manager = PluginsManager::getInstance())
        manager->addListener (this);
}

AutoPullTask::~AutoPullTask()
{
    // The worker uses this object's members, so it must have stopped before they are destroyed.
    terminate();
    PluginsManager::removeListener (this);
}

juce::String AutoPullTask::getStatusText() const
{
    const juce::ScopedLock sl (lock);
    return statusText;
}

std::set<int> AutoPullTask::getAwaitedIds() const
{
    const juce::ScopedLock sl (lock);
    return awaited;
}

void AutoPullTask::runTask (const std::vector<std::shared_ptr<PresetFile>>& files)
{
    // A batch that arrives during a wait is dropped, not queued.
    if (isThreadRunning() || files.empty())
        return;

    {
        const juce::ScopedLock sl (lock);
        statusText = "Pull instruments assets:\n Pulling: " + files.front()->getName (false);
        awaited.clear();
        juce::StringArray allNames;
        for (const auto& file : files)
        {
            // Files with the same id share one entry, so a single finished download settles them
            // all.
            awaited.insert (file->getID());
            allNames.add (file->getName (false));
        }
        names = allNames.joinIntoString (", ");
    }

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        manager->freezeAllUIWindows (getStatusText(), progress);

    // The thread starts after the freeze, so even a very short time-out cannot lift the freeze
    // before it is set.
    startThread();
    KVNotificationCenter::displayMessage (pullNoticeTitle, "Pulling your instruments files", {}, 0);
}

void AutoPullTask::terminate()
{
    // The flag is set before the wake-up so that run can see it. Waiting with -1 has no time
    // limit.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void AutoPullTask::downloadFinished (int id)
{
    bool allDone = false;
    {
        const juce::ScopedLock sl (lock);
        // Ids that are not awaited are ignored, including those that arrive after a time-out has
        // cleared the set.
        if (awaited.erase (id) == 0)
            return;
        allDone = awaited.empty();
    }

    // This must run outside the lock: terminate waits for the worker, which may need the same lock
    // in timedOut.
    if (allDone)
        terminate();

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        manager->removeFreezeFromAllUIWindows();
}

void AutoPullTask::run()
{
    progress = -1.0;

    // Woken early when the last download finished or the wait is called off; a wait that runs
    // out means the downloads never came.
    if (! wait (timeoutMs.load()) && ! threadShouldExit())
        timedOut();
}

void AutoPullTask::timedOut()
{
    juce::String missing;
    {
        const juce::ScopedLock sl (lock);
        // The names are copied under the lock so that the calls below run without holding it.
        missing = names;
        awaited.clear();
    }

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        manager->removeFreezeFromAllUIWindows();

    KVNotificationCenter::displayMessage (pullNoticeTitle, "The instruments could not be downloaded in time: " + missing
                                                       + ". Open Korvanthell ZOR to pull them.", {}, 0);
}
