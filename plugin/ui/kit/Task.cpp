/*
 * Takes one job at a time from a caller to a worker thread and its bool result back to the message
 * thread, with busy as the gate. runTask closes the gate, stores both callbacks, shows the overlay
 * and starts the thread; run stores the result and triggers the async update. handleAsyncUpdate
 * calls the completion, removes the overlay and reopens the gate.
 */
#include "plugin/ui/kit/Task.h"

Task::Task (const juce::String& threadName, int timeoutMs, juce::Component* component)
    : juce::Thread (threadName), stopTimeoutMs (timeoutMs), componentToFreeze (component)
{
}

Task::~Task()
{
    // A job writing a file is never cut off half-way: the stop asks, then waits for it.
    signalThreadShouldExit();
    while (! waitForThreadToExit (stopTimeoutMs))
        DBG ("Task " + getThreadName() + " still waits for its job to end");

    // Comes after the wait, as a job that ends during it triggers one more update. A completion
    // still pending here is dropped.
    cancelPendingUpdate();

    if (auto* parent = overlay.getParentComponent())
        parent->removeChildComponent (&overlay);
}

void Task::setComponentToFreeze (juce::Component* component)
{
    const juce::MessageManagerLock lock;
    componentToFreeze = component;
}

bool Task::runTask (const juce::String& message, std::function<bool()> newJob, std::function<void (bool)> newCompletion)
{
    jassert (newJob != nullptr);

    if (newJob == nullptr || busy.exchange (true))
        return false;

    // The previous run's thread has ended (busy stays set until its completion has run).
    waitForThreadToExit (-1);

    job = std::move (newJob);
    completion = std::move (newCompletion);

    {
        const juce::MessageManagerLock lock;

        // A copy for this run, so setComponentToFreeze cannot change which component gets
        // uncovered. It reads null once the component is deleted.
        frozen = componentToFreeze;
        if (auto* component = frozen.getComponent())
        {
            overlay.setBounds (component->getLocalBounds());
            overlay.setMessageAndProgress (message, GrayOverlay::dummyProgress);
            component->addAndMakeVisible (overlay);
            overlay.toFront (false);
        }
    }

    startThread();
    return true;
}

void Task::run()
{
    result.store (job());
    triggerAsyncUpdate();
}

void Task::handleAsyncUpdate()
{
    auto done = std::move (completion);
    completion = nullptr;

    if (done != nullptr)
        done (result.load());

    if (auto* component = frozen.getComponent())
        component->removeChildComponent (&overlay);
    overlay.setVisible (false);

    // Comes last, so a runTask called from inside the completion is refused.
    busy.store (false);
}
