#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

class DBWrapper;

/**
    Decides which folders are watched for changes: the tracked project folders (for automatic
    push), the media-library folder and the plug-in folders. The login asks it to recompute its
    list so that the new user's folders are the ones watched.
*/
class FileSystemWatcher
{
public:
    /** The watcher, created on first use; never null. */
    static FileSystemWatcher* getInstance();
    static void deleteInstance();
    /** The watcher when it exists, else null. */
    static FileSystemWatcher* getInstanceWithoutCreating();

    ~FileSystemWatcher();

    /** Recomputes the tracked folders; the watch is restarted only when the list changed. */
    void update();

    bool isProjectsWatchingEnabled() const  { return projectsWatching; }

    /** Switches watching of project folders on or off, keeps the choice in the local
        database and recomputes the watched folders. */
    void setProjectsWatching (bool on);

private:
    FileSystemWatcher();

    juce::StringArray trackedPaths;
    std::unique_ptr<DBWrapper> database;
    std::mutex lock;
    bool projectsWatching = false;

    static FileSystemWatcher* instance;
    static std::mutex singletonLock;
};
