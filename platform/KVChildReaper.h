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

    A child starts with nothing of ours but what it is given: its standard input, output and
    error only (none of the sockets, files and pipes that we or the host hold: the framework
    opens nothing close-on-exec), the default signal mask and the default signal dispositions
    (whatever the starting thread blocks or the host ignores).

    A child is waited for whenever it ends. One that its starter lets go of (its link closed)
    may be given a time to end by itself, after which it is killed. A child that is left running
    (the desktop client, the desktop's opener) may outlive the plug-in's library and the host's
    wish to wait: it is started so that it is not our child at all, and is never signalled.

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
        /** The child may run on after the program (or the plug-in's library) has gone: the
            desktop client, the desktop's opener. It is started by a process of its own that
            ends at once, so its parent is the system's (or the session's) reaper, which waits
            for it whenever it ends; the music program never holds a defunct entry of it. It is
            neither held here nor ever signalled, and has no owner. It cannot have a temporary
            folder of its own (nobody here learns when it ends): such a start is refused. */
        bool leftRunning = false;
        /** For a child left running: how long (in ms) its end is watched, by a process of its
            own that ends at the latest then, so that a child that fails at once can be told
            from one that runs (0: not watched). The program is the watching process's child;
            when that process ends, the program passes to the system's reaper as above. */
        int watchMs = 0;
        /** Receives the read end of a pipe (close-on-exec; the caller closes it) that the
            child's standard output is written to, -1 when the child was not started; its error
            output still follows discardOutput. Not for a child left running. */
        int* outputDescriptor = nullptr;
        /** With watchMs: receives a descriptor (close-on-exec; the caller closes it) that gives
            one int, the child's exit status (128 + the signal's number when a signal ended it),
            when the child ended within the time, and ends without it when the child still ran
            then. -1 when the child was not started. */
        int* watchDescriptor = nullptr;
    };

    /** Starts arguments[0] with the rest as its arguments. Answers the child's id, or -1 (with
        nothing started) when it could not be started (also when the program could not be run:
        missing, not executable). A child left running is not ours: its id is only for the
        record. */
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

    /** The program's reaper is getInstance(). One made apart (a test's) holds only the children
        it started itself. */
    KVChildReaper() = default;

    /** Runs at the program's end or when the plug-in's library is unloaded, while the host lives
        on: every child still held is waited for, none is left to become a defunct entry of the
        host. Each gets the time it was given to end but at most a short while, then is killed.
        The children left running were never ours and run on. */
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

    void run();

    /** Waits for the held children that have ended and kills those past their time. Called
        with the lock held. */
    void reapEnded();

    /** Waits for these children, none held any more, killing each not ended by its time. */
    static void waitForAll (std::vector<Child> children);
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
