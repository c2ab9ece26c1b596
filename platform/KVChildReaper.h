#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/**
    Starts the program's child processes and waits for them, one reaper for the whole program
    (or for the host the plug-in runs in).

    A child that has ended stays in the system's process table (a "defunct" entry) until its
    parent waits for it. The reaper starts each child itself, with an argument list and never
    through a shell, so it knows the child's id from the start; it waits for exactly those ids
    and signals only those. A host's other children are never touched, nor the children that
    one of its threads left behind when it ended (the system hands those to another thread of
    the same process, where they look like anyone's).

    A child is waited for whenever it ends. One that its starter lets go of (its link closed)
    may be given a time to end by itself, after which it is killed; any other child (the
    desktop client, the desktop's opener) is never signalled, and is left running when the
    program ends.

    Every call may come from any thread.
*/
class KVChildReaper
{
public:
    static KVChildReaper& getInstance();

    struct Options
    {
        /** Whom the child belongs to, for endAllOf and the counts (may be null). */
        const void* owner = nullptr;
        /** The child's standard output and error go to /dev/null (else it shares ours). */
        bool discardOutput = true;
        /** A program name without a slash is looked for in the folders of $PATH. */
        bool searchPath = false;
        /** The child gets a temporary folder of its own as $TMPDIR, removed with whatever is
            in it once the child has been waited for: a child killed before it could clean up
            (the plug-in formats' resource folders) leaves nothing in the user's temporary
            folder. Without it the child shares ours. */
        bool ownTemporaryFolder = false;
    };

    /** Starts arguments[0] with the rest as its arguments. Answers the child's id, or -1 (with
        nothing started) when it could not be started. */
    int start (const std::vector<std::string>& arguments, const Options& options);

    /** The owner's child, still running, is killed when it has not ended graceMs from now.
        Nothing happens for an id this reaper does not hold for that owner. */
    void endWithin (int pid, const void* owner, int graceMs);

    /** Waits for the owner's children for at most graceMs, then kills and waits for those still
        running. Blocks until none of them is left. */
    void endAllOf (const void* owner, int graceMs);

    /** Children started and not yet waited for: all of them, or the owner's. */
    int getNumHeld (const void* owner = nullptr) const;

    /** The owner's children given a time to end and not yet waited for. */
    int getNumEnding (const void* owner) const;

    /** Whether the child of this id was started here and not yet waited for. */
    bool holds (int pid) const;

    /** The children given a time to end get a short while, then are killed; the others are
        left running. */
    ~KVChildReaper();

private:
    using Clock = std::chrono::steady_clock;

    struct Child
    {
        int pid;
        const void* owner;
        bool ending;
        Clock::time_point killAt;
        std::string temporaryFolder;   // the child's own, or empty
    };

    KVChildReaper() = default;

    void run();

    /** Waits for the held children that have ended and kills those past their time. Called
        with the lock held. */
    void reapEnded();

    /** Waits for these children, none held any more, killing those not ended by the time. */
    static void waitForAll (std::vector<Child> children, Clock::time_point killAt);
    /** What is left of a child that has been waited for: its temporary folder. */
    static void cleanUpAfter (const Child& child);

    mutable std::mutex lock;
    std::condition_variable wake;
    std::vector<Child> held;
    std::thread worker;
    bool workerRunning = false, stopping = false;

    KVChildReaper (const KVChildReaper&) = delete;
    KVChildReaper& operator= (const KVChildReaper&) = delete;
};
