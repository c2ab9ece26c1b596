#include "client/projects/FileSystemWatcher.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/KVShutdown.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/projects/PullStaging.h"
#include "client/projects/RevisionFileList.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"
#include "platform/KVWorkFileNames.h"
#include "platform/NativeFileSystemWatcher.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>

KVBackUpPaths* KVBackUpPaths::instance = nullptr;
std::mutex KVBackUpPaths::singletonLock;
FileSystemWatcher* FileSystemWatcher::instance = nullptr;
std::mutex FileSystemWatcher::singletonLock;

namespace
{
    std::atomic<int> quietPeriodMs { 4000 };

    bool debugOutput()
    {
        static const bool on = juce::SystemStats::getEnvironmentVariable ("KORVANTHELL_WATCH_DEBUG", {}) == "1";
        return on;
    }

    constexpr int oneMinuteMs = 60 * 1000;
    constexpr int timerStepMs = 100;
}

//==============================================================================
KVBackUpPaths* KVBackUpPaths::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr)
        instance = new KVBackUpPaths();
    return instance;
}

void KVBackUpPaths::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}

void KVBackUpPaths::add (const juce::String& path, juce::Time time)
{
    std::lock_guard<std::mutex> guard (lock);
    entries.add ({ time, path });
}

void KVBackUpPaths::remove (int index)
{
    std::lock_guard<std::mutex> guard (lock);
    if (juce::isPositiveAndBelow (index, entries.size()))
        entries.remove (index);
}

PathWithTime KVBackUpPaths::operator[] (int index) const
{
    std::lock_guard<std::mutex> guard (lock);
    return juce::isPositiveAndBelow (index, entries.size()) ? entries.getReference (index) : PathWithTime { juce::Time(), {} };
}

int KVBackUpPaths::size() const
{
    std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}

//==============================================================================
FileSystemWatcher* FileSystemWatcher::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr && ! KVShutdown::isUnderway())
        instance = new FileSystemWatcher();
    return instance;
}

void FileSystemWatcher::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}

FileSystemWatcher* FileSystemWatcher::getInstanceWithoutCreating()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    return instance;
}

FileSystemWatcher::FileSystemWatcher()
{
    // Before anybody has logged in there is no database, and the wrapper works on none.
    database = std::make_unique<DBWrapper> (userDatabaseConnection());

    NativeFileSystemWatcher::getInstance()->setBatchHandler ([] (const juce::StringArray& paths)
    {
        // The watcher may have gone since the batch was read: look it up, never keep it.
        if (auto* watcher = FileSystemWatcher::getInstanceWithoutCreating())
            watcher->handleBatch (paths);
    });

    if (database->isScanProjectsEnabled())
        setProjectsWatching (true);
}

FileSystemWatcher::~FileSystemWatcher()
{
    stopTimer();
    NativeFileSystemWatcher::deleteInstance();
}

bool FileSystemWatcher::isProjectsWatchingEnabled() const
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return projectsWatching;
}

void FileSystemWatcher::setProjectsWatching (bool on)
{
    {
        std::lock_guard<std::recursive_mutex> guard (lock);
        if (on == projectsWatching)
            return;

        projectsWatching = on;
        extraRoots.clear();

        if (on)
        {
            extraRoots.add (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getFullPathName());
            extraRoots.add (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName());
            extraRoots.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Dropbox").getFullPathName());
        }

        database->setScanProjects (on);
    }

    update();
}

juce::File FileSystemWatcher::libraryFolder() const
{
    // The library lies in the user folder whose misc folder holds the watcher's database.
    // Taken from there, not from the user manager, whose folder question has side effects.
    const char* path = database->getConnection() != nullptr ? sqlite3_db_filename (database->getConnection(), "main") : nullptr;
    if (path == nullptr || *path == 0)
        return {};

    const auto readable = KVUtf8::name (path);
    if (! readable.has_value())
        return {};

    return juce::File (*readable).getParentDirectory().getParentDirectory().getChildFile ("Sound library");
}

void FileSystemWatcher::update()
{
    std::lock_guard<std::recursive_mutex> guard (lock);

    const auto paths = projectsWatching ? database->getAutoPush (database->isFullBackUp()) : juce::StringArray();

    // An unchanged, non-empty list leaves the running watch alone; two empty lists count as
    // a change.
    if (paths.size() > 0 && paths == trackedPaths)
        return;

    trackedPaths = paths;

    pluginFolders.clear();
    const auto plugins = PluginsManager::getDefaultLocationsToSearch();
    for (int i = 0; i < plugins.getNumPaths(); ++i)
        pluginFolders.add (plugins[i].getFullPathName());

    restartWatch();
}

void FileSystemWatcher::stopWatchingDir (const juce::String& path)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    pendingPushes.erase (path);

    // A folder that is not tracked is no tracked folder's either: the watch stays as it is.
    if (! trackedPaths.contains (path))
        return;

    trackedPaths.removeString (path);
    restartWatch();
}

void FileSystemWatcher::restartWatch()
{
    // Every root, whoever restarts the watch: the tracked folders, the folders where new
    // projects are looked for, the library and the plug-in folders.
    juce::StringArray watched (trackedPaths);
    watched.addArray (extraRoots);

    const auto library = libraryFolder();
    if (library != juce::File())
        watched.add (library.getFullPathName());

    watched.addArray (pluginFolders);

    NativeFileSystemWatcher::getInstance()->update (watched);
}

void FileSystemWatcher::setPathToSkip (const juce::String& path)
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    pathToSkip = path;
}

juce::String FileSystemWatcher::getPathToSkip() const
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return pathToSkip;
}

juce::StringArray FileSystemWatcher::getTrackedPaths() const
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return trackedPaths;
}

juce::StringArray FileSystemWatcher::getExtraRoots() const
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    return extraRoots;
}

juce::StringArray FileSystemWatcher::getPendingPushes() const
{
    std::lock_guard<std::recursive_mutex> guard (lock);
    juce::StringArray folders;
    for (const auto& pending : pendingPushes)
        folders.add (pending.first);
    return folders;
}

void FileSystemWatcher::setQuietPeriodMs (int milliseconds)
{
    quietPeriodMs = juce::jmax (0, milliseconds);
}

int FileSystemWatcher::getQuietPeriodMs()
{
    return quietPeriodMs.load();
}

//==============================================================================
void FileSystemWatcher::handleBatch (const juce::StringArray& paths)
{
    juce::StringArray batch;
    for (const auto& path : paths)
    {
        if (debugOutput())
            std::printf ("Change in %s\n", path.toRawUTF8());

        if (! path.contains (".DS_Store"))
            batch.addIfNotAlreadyThere (path);
    }

    for (const auto& path : batch)
        autoPush (path);
}

void FileSystemWatcher::autoPush (const juce::String& path)
{
    // Folders just opened in their programs: their changes are the program's own for a minute.
    auto* opened = KVBackUpPaths::getInstance();
    for (int i = opened->size(); --i >= 0;)
    {
        const auto entry = (*opened)[i];
        if (entry.path.isEmpty() || ! path.contains (entry.path))
            continue;

        if (juce::Time::getCurrentTime() - entry.time < juce::RelativeTime::milliseconds (oneMinuteMs))
            return;

        opened->remove (i);
        break;
    }

    routeToLibrary (path);

    bool underExtraRoot = false;
    {
        std::lock_guard<std::recursive_mutex> guard (lock);

        const auto folder = trackedFolderOf (path);
        if (folder.isNotEmpty())
        {
            // A pull's staging folder is no part of the folder it lies in, also where the pull
            // goes into a folder inside this one: its writes are the pull's.
            if (PullStaging::liesInStaging (juce::File (path), juce::File (folder)))
                return;

            // A pull writes the folder (or a folder inside it), or a push reads it: its
            // changes are not the user's.
            auto* service = ProjectManager::getInstance();
            for (auto written = juce::File (path);; written = written.getParentDirectory())
            {
                if (service->isBeingPulledToDir (written.getFullPathName()))
                    return;
                if (written.getFullPathName() == folder || written.isRoot())
                    break;
            }

            if (path == pathToSkip)
            {
                pathToSkip.clear();
                return;
            }

            // One push per folder once it has been quiet for a while, however many changes.
            pendingPushes[folder] = juce::Time::getMillisecondCounterHiRes() + quietPeriodMs.load();
            if (! isTimerRunning())
                startTimer (timerStepMs);
            return;
        }

        for (const auto& extra : extraRoots)
            underExtraRoot = underExtraRoot || path.contains (extra);
    }

    if (underExtraRoot)
        routeToScanner (path);
}

juce::String FileSystemWatcher::trackedFolderOf (const juce::String& path) const
{
    // The files a music program writes live in sub-folders too: a change at any depth is its
    // folder's. Of folders inside each other, the innermost one is the change's.
    std::lock_guard<std::recursive_mutex> guard (lock);
    juce::String found;
    for (const auto& folder : trackedPaths)
        if (folder.length() > found.length() && folder.isNotEmpty()
             && path.startsWith (folder.endsWithChar ('/') ? folder : folder + "/"))
            found = folder;
    return found;
}

void FileSystemWatcher::timerCallback()
{
    juce::StringArray due, afterSync;
    {
        std::lock_guard<std::recursive_mutex> guard (lock);
        const auto now = (juce::int64) juce::Time::getMillisecondCounterHiRes();

        for (auto pending = pendingPushes.begin(); pending != pendingPushes.end();)
        {
            if (pending->second <= now)
            {
                due.add (pending->first);
                pending = pendingPushes.erase (pending);
            }
            else
            {
                ++pending;
            }
        }

        if (! libraryChangesAfterSync.isEmpty() && ! isLibrarySyncing())
        {
            afterSync = libraryChangesAfterSync;
            libraryChangesAfterSync.clear();
        }

        if (pendingPushes.empty() && libraryChangesAfterSync.isEmpty())
            stopTimer();
    }

    for (const auto& path : afterSync)
        routeToLibrary (path);

    for (const auto& folder : due)
    {
        auto* service = ProjectManager::getInstance();
        if (! service->isBeingPulledToDir (folder))
            service->autoPushRevisionAtPath (folder);
    }
}

void FileSystemWatcher::routeToLibrary (const juce::String& path)
{
    const juce::File changed (path);
    if (! changed.exists())
        return;

    const auto library = libraryFolder();
    bool inPluginFolder = false;
    {
        std::lock_guard<std::recursive_mutex> guard (lock);
        inPluginFolder = pluginFolders.contains (changed.getParentDirectory().getFullPathName());
    }

    const bool inLibrary = library != juce::File() && path.contains (library.getFullPathName());
    if (! inLibrary && ! inPluginFolder)
        return;

    if (debugOutput())
    {
        auto* library = MediaLibManager::getInstanceWithoutCreating();
        std::printf ("Library change %s: item %d, its folder %d, library %d, updating %d, sync scheduled %d, roots %d\n",
                     path.toRawUTF8(), database->fileAtLocalPath (path, false) != nullptr,
                     database->fileAtLocalPath (changed.getParentDirectory().getFullPathName(), true) != nullptr,
                     library != nullptr, library != nullptr && library->isUpdating(),
                     library != nullptr && library->isSyncScheduled(),
                     library != nullptr ? library->getMediaLib (true, true).size() : -1);
    }

    // The item is used at once, on the message thread, and not kept. The library's own
    // downloads (their files and the hidden files they are written to first) are not changes
    // of the user: they start no task.
    if (auto* item = database->fileAtLocalPath (path, false))
    {
        if (! changed.isDirectory() || PluginsManager::pluginExtensions.contains (changed.getFileExtension(), true))
            if (! isLibraryDownload (changed))
                item->pushChanges (4000);
    }
    else if (auto* folder = database->fileAtLocalPath (changed.getParentDirectory().getFullPathName(), true))
    {
        if (! isLibraryDownload (changed))
            folder->pushChanges (10000);
    }
    else if (inLibrary && isLibrarySyncing())
    {
        // The sync has not placed the item's folder yet (it maps the library's folders to
        // the disk as it goes): the change would be lost, so it waits for the sync's end.
        if (debugOutput())
            std::printf ("Library change kept until the sync ends: %s\n", path.toRawUTF8());

        std::lock_guard<std::recursive_mutex> guard (lock);
        libraryChangesAfterSync.addIfNotAlreadyThere (path);
        if (! isTimerRunning())
            startTimer (timerStepMs);
    }
}

bool FileSystemWatcher::isLibrarySyncing()
{
    auto* library = MediaLibManager::getInstanceWithoutCreating();
    return library != nullptr && (library->isUpdating() || library->isSyncScheduled());
}

juce::File FileSystemWatcher::downloadTargetOf (const juce::File& file)
{
    // A download is written to a hidden file beside its target and renamed into place when
    // complete; the walks over the person's folders pass over the same names.
    const auto name = KVWorkFileNames::downloadTargetName (file.getFileName());
    return name.isEmpty() ? juce::File() : childOf (file.getParentDirectory(), name);
}

bool FileSystemWatcher::isLibraryDownload (const juce::File& file)
{
    auto* library = MediaLibManager::getInstance();
    if (library == nullptr)
        return false;

    if (library->pathIsBeingUsed (file.getFullPathName()))
        return true;

    const auto target = downloadTargetOf (file);
    return target != juce::File() && library->pathIsBeingUsed (target.getFullPathName());
}

void FileSystemWatcher::routeToScanner (const juce::String& path)
{
    for (const auto& software : global_softwares.snapshot())
        for (const auto& pattern : RevisionFileList::parsePatterns (software.second->GetPatterns()))
            if (path.matchesWildcard (pattern, true))
                ProjectScanner::getInstance()->triggerScan();
}
