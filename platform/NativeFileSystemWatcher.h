#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/**
    Watches folders and everything below them for changes to files, with inotify on a reader
    thread of its own. Every read of the kernel's queue becomes one batch of changed paths
    (in the order they came, each once), handed to the batch handler on the message thread.

    Folders created below a watched folder are watched from then on (the files already in them
    come in the batch with the folder); folders moved away are no longer watched. When the watched
    folders change, the folders that stay keep their watches, so nothing changed meanwhile is
    missed; paths that no watched folder holds any more, and everything once the watch stops, are
    dropped, even from batches still queued for the message thread.
*/
class NativeFileSystemWatcher
{
public:
    using BatchHandler = std::function<void (const juce::StringArray& paths)>;

    /** The watcher, created on first use. */
    static NativeFileSystemWatcher* getInstance();
    static void deleteInstance();

    ~NativeFileSystemWatcher();

    /** Where the batches go; called on the message thread. */
    void setBatchHandler (BatchHandler handler);

    /** Watches the given folders from now on (none: nothing is watched). Folders that stay are
        not walked again; a folder that is missing is watched once an update finds it there. */
    void update (const juce::StringArray& paths);

    /** The folders watched now, as given to update. */
    juce::StringArray getWatchedRoots() const;

    /** How many folders the kernel watches now, the roots and every folder below them. */
    int getNumWatchedFolders() const;

    /** How often the watched folders were updated so far (tests see whether update was called). */
    int getNumRestarts() const;

private:
    NativeFileSystemWatcher() = default;

    struct Stream;
    void stop();

    std::unique_ptr<Stream> stream;
    juce::StringArray roots;
    int restarts = 0;
    mutable std::mutex lock;     // held while the stream is replaced

    std::shared_ptr<BatchHandler> handler;

    static NativeFileSystemWatcher* instance;
    static std::mutex singletonLock;
};
