#pragma once

// The wait of the automatic download: while the desktop client downloads the instruments that
// restored plug-in states miss, every plug-in window is frozen with the name of what is being
// pulled. The freeze ends when the last awaited download has finished, when the link is lost,
// or after a time-out, which tells the user that the instruments did not arrive.

#include "plugin/presets/PresetFile.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <set>
#include <vector>

class AutoPullTask : private juce::Thread,
                     public PluginsManager::Listener
{
public:
    AutoPullTask();
    ~AutoPullTask() override;

    /** How long the task waits before it gives up on the downloads (tests shorten it). */
    static void setTimeout (int milliseconds) noexcept;
    static int getTimeout() noexcept;

    /** Message thread: unless already waiting or given nothing, freezes the windows with
        "Pull instruments assets:\n Pulling: " and the first record's name, awaits the records'
        ids and posts the notice "Pulling your instruments files". */
    void runTask (const std::vector<std::shared_ptr<PresetFile>>& files);

    /** Ends the wait now (the link was lost or the catalogue goes). */
    void terminate();

    bool isWaiting() const                          { return isThreadRunning(); }
    juce::String getStatusText() const;
    double getProgress() const noexcept             { return progress; }
    std::set<int> getAwaitedIds() const;

    // PluginsManager::Listener, on the message thread.
    void downloadFinished (int id) override;

private:
    void run() override;
    void timedOut();

    mutable juce::CriticalSection lock;
    std::set<int> awaited;
    juce::String statusText, names;
    double progress = -1.0;

    JUCE_DECLARE_NON_COPYABLE (AutoPullTask)
};
