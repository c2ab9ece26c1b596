#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>

class DBWrapper;

/** A folder the user has just opened in its music program, and when. */
struct PathWithTime
{
    juce::Time time;
    juce::String path;
};

/**
    Folders just opened in their music programs: the program writes into them as it opens
    them, and these changes are no reason to push. Their events are passed over for a minute.
*/
class KVBackUpPaths
{
public:
    static KVBackUpPaths* getInstance();
    static void deleteInstance();

    void add (const juce::String& path, juce::Time time);
    /** No effect out of range. */
    void remove (int index);
    /** A copy of the entry; a default one (time 0, no path) out of range. */
    PathWithTime operator[] (int index) const;
    int size() const;

private:
    juce::Array<PathWithTime> entries;
    mutable std::mutex lock;

    static KVBackUpPaths* instance;
    static std::mutex singletonLock;
};

/**
    Decides what is watched for changes and where each change goes: a change anywhere inside a
    tracked project folder pushes that folder once it has been quiet for a while (one pending
    push per folder, whatever the number of changes; a change in a pull's staging folder is the
    pull's and pushes nothing, PullStaging::liesInStaging), a change in the media library or a
    plug-in folder makes the library item look at its folder again, and a new project file
    under the Desktop, Documents or Dropbox folder starts a project scan.

    Every restart of the watch watches every root: the tracked folders, the extra roots, the
    library and the plug-in folders. The folder lists are replaced by update() on any thread and read by the routing on the
    message thread, under the watcher's lock. Changed paths are printed only with the debug
    switch on (the environment variable KORVANTHELL_WATCH_DEBUG set to 1), since they name the
    user's files.
*/
class FileSystemWatcher : private juce::Timer
{
public:
    /** The watcher, created on first use; never null. */
    static FileSystemWatcher* getInstance();
    static void deleteInstance();
    /** The watcher when it exists, else null. */
    static FileSystemWatcher* getInstanceWithoutCreating();

    ~FileSystemWatcher() override;

    /** Recomputes the tracked folders; the watch is restarted only when the list changed. */
    void update();

    bool isProjectsWatchingEnabled() const;

    /** Switches watching of project folders on or off, keeps the choice in the local
        database and recomputes the watched folders. */
    void setProjectsWatching (bool on);

    /** One batch of changed paths from the watch: each path routed once, in order; paths of
        ".DS_Store" files are not routed. Message thread. */
    void handleBatch (const juce::StringArray& paths);

    /** Routes one changed path. Message thread. */
    void autoPush (const juce::String& path);

    /** Stops watching one tracked folder for pushes until the next update (a pull writes into
        it); every other folder stays watched. */
    void stopWatchingDir (const juce::String& path);

    /** The tracked folder that a changed path lies in, at any depth (of folders inside each
        other the innermost); empty when it lies in none. */
    juce::String trackedFolderOf (const juce::String& path) const;

    /** The file a pull downloaded last: the next change of exactly that path is its own. */
    void setPathToSkip (const juce::String& path);
    juce::String getPathToSkip() const;

    juce::StringArray getTrackedPaths() const;
    juce::StringArray getExtraRoots() const;
    /** Folders whose push waits for the folder to be quiet. */
    juce::StringArray getPendingPushes() const;

    /** How long a tracked folder has to be quiet before it is pushed. */
    static void setQuietPeriodMs (int milliseconds);
    static int getQuietPeriodMs();

    /** The file that a hidden download file (".<name>_temp<hex><ext>") is renamed to when
        complete; none for any other file. */
    static juce::File downloadTargetOf (const juce::File& file);

private:
    /** Whether the library service is writing the file itself (a download or its hidden file). */
    static bool isLibraryDownload (const juce::File& file);
    static bool isLibrarySyncing();

    FileSystemWatcher();

    void timerCallback() override;
    /** Hands the watch every root: the tracked folders, the extra roots, the library and the
        plug-in folders. Under the lock. */
    void restartWatch();
    void routeToLibrary (const juce::String& path);
    void routeToScanner (const juce::String& path);
    juce::File libraryFolder() const;

    juce::String pathToSkip;
    juce::StringArray trackedPaths;
    juce::StringArray extraRoots;
    juce::StringArray pluginFolders;
    std::unique_ptr<DBWrapper> database;
    mutable std::recursive_mutex lock;
    bool projectsWatching = false;

    /** Tracked folders waiting to be quiet, with the time their push is due (ms counter). */
    std::map<juce::String, juce::int64> pendingPushes;
    /** Changes in the library that no library item was known for while the library's sync ran:
        looked at again once it has ended. */
    juce::StringArray libraryChangesAfterSync;

    static FileSystemWatcher* instance;
    static std::mutex singletonLock;
};
