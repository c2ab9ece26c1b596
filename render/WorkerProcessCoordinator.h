#pragma once

// The coordinator end of the framework's worker link, for a child this program starts itself.
//
// The framework's own coordinator starts its child without ever telling the child's id, and a
// child may be waited for and signalled only by an id known from its start. So the child is
// started through the program's reaper, and this class speaks the framework's wire itself: the
// child, a juce::ChildProcessWorker, cannot tell the difference. The wire: the command line
// "--<id>:<pipe name>", a pair of named pipes this end creates, the same header number, the
// start, ping and kill messages, a ping each second both ways, and the link counted lost when
// the other end stays silent for the time-out.

#include <juce_events/juce_events.h>

#include <memory>

class WorkerProcessCoordinator
{
public:
    /** What the link hears, on the link's own threads. */
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void handleMessageFromWorker (const juce::MemoryBlock& message) = 0;
        virtual void handleConnectionLost() = 0;
    };

    explicit WorkerProcessCoordinator (Handler& handler);

    /** Closes the link as killWorkerProcess does. */
    ~WorkerProcessCoordinator();

    /** Starts the executable as a worker of the given command-line id, its output going to
        /dev/null, and sends it the start message. The child belongs to owner in the reaper.
        True when the child started and took the start message; otherwise the link is closed,
        and a child that started is left to the reaper as killWorkerProcess leaves it. */
    bool launchWorkerProcess (const juce::File& executable, const juce::String& commandLineUniqueId,
                              int timeoutMs, const void* owner, int graceMs);

    /** False when there is no link or the message could not be written. */
    bool sendMessageToWorker (const juce::MemoryBlock& message);

    /** Sends the kill message and closes the link; no handler call comes after this. The child
        is left to the reaper, which waits for it and kills it when it has not ended graceMs
        later. */
    void killWorkerProcess();

    /** The child's id, or 0 when none was started. */
    int getWorkerPid() const noexcept                   { return pid; }

private:
    class Link;

    /** Closes the link (after the kill message when tellWorker) and leaves the child to the
        reaper. */
    void close (bool tellWorker);

    Handler& handler;
    std::unique_ptr<Link> link;
    int pid = 0, graceMs = 0;
    const void* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WorkerProcessCoordinator)
};
