#pragma once

#include "plugin/ui/kit/GrayOverlay.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    Runs the editors' slow file work (saving and loading audio and presets) one job at a time
    on its own named thread, and hands the job's result to a completion on the message thread.
    While a job runs, a dark overlay with the job's message covers the component to freeze; it
    goes after the completion has run.

    A job asked for while another runs, or before the previous completion has run, is refused
    (runTask answers false) and its completion is never called, so each result reaches its own
    completion. Jobs are never killed: destroying the task waits for a running job to end.
*/
class Task : public juce::Thread,
             private juce::AsyncUpdater
{
public:
    Task (const juce::String& threadName, int stopTimeoutMs, juce::Component* componentToFreeze);
    ~Task() override;

    /** Applies from the next runTask. */
    void setComponentToFreeze (juce::Component* component);

    /** Starts the job unless one is running or its completion is pending; any thread. */
    bool runTask (const juce::String& message, std::function<bool()> job, std::function<void (bool)> completion);

    /** A job runs or its completion has not run yet. */
    bool isBusy() const noexcept                    { return busy.load(); }

    GrayOverlay& getOverlay() noexcept              { return overlay; }

private:
    void run() override;
    void handleAsyncUpdate() override;

    const int stopTimeoutMs;
    juce::Component::SafePointer<juce::Component> componentToFreeze, frozen;
    GrayOverlay overlay;
    std::function<bool()> job;
    std::function<void (bool)> completion;
    std::atomic<bool> result { false };
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Task)
};
