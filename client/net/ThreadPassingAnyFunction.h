#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    A named thread that runs one function once.

    With announceEnd set, the last act of run() is the end announcement "ThreadEndMsg "
    followed by the object's address in decimal; the thread reaper then stops, joins and
    deletes it on the message thread, so such a thread has no other owner once started.
    Without it the creator stops and deletes the thread.
*/
class ThreadPassingAnyFunction : public juce::Thread,
                                 public juce::ActionBroadcaster
{
public:
    ThreadPassingAnyFunction (std::function<void()> function, const juce::String& threadName, bool announceEnd);
    ~ThreadPassingAnyFunction() override;

    void run() override;

private:
    std::function<void()> function;
    bool announceEnd;

    JUCE_DECLARE_NON_COPYABLE (ThreadPassingAnyFunction)
};
