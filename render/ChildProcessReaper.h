#pragma once

// Waits for the render processes the launcher started. A child that has ended stays in the
// system's process table (a "defunct" entry under the host) until its parent waits for it,
// and the framework's child-process link never does, nor does it tell the child's id. So the
// launcher notes which children its thread gained while launching, and hands them here when it
// lets go of them: each is waited for once it has ended, and killed when it has not ended by
// itself a while after its link closed.
//
// Message thread only.

#include <juce_events/juce_events.h>

#include <vector>

class ChildProcessReaper : private juce::Timer
{
public:
    /** How long a child may take to end by itself once its link has closed. */
    explicit ChildProcessReaper (int graceMs = 10000);

    /** Waits for every child still held, killing those that have not ended within a short
        while: the plug-in (or the host) goes, and no child of it may stay behind. */
    ~ChildProcessReaper() override;

    /** The ids of the children the calling thread has started and not yet waited for, as the
        system lists them; empty when it lists none. */
    static std::vector<int> childrenOfThisThread();

    /** The ids in after that are not in before. */
    static std::vector<int> startedBetween (const std::vector<int>& before, const std::vector<int>& after);

    /** Waits for the child once it has ended; kills it when it is still running once the
        grace time has passed. */
    void reapWhenEnded (int pid);

    /** Waits for every held child for at most graceMs, then kills and waits for the rest. */
    void reapAll (int graceMs);

    /** Children handed over and not yet waited for. */
    int getNumWaiting() const noexcept                      { return (int) waiting.size(); }

private:
    struct Child
    {
        int pid;
        juce::uint32 killAt;
    };

    void timerCallback() override;

    /** True when the child is gone: waited for now, or not (or no longer) a child of ours. */
    static bool hasEnded (int pid);

    const int graceMs;
    std::vector<Child> waiting;

    JUCE_DECLARE_NON_COPYABLE (ChildProcessReaper)
};
