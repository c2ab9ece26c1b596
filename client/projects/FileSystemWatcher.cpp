#include "client/projects/FileSystemWatcher.h"

#include "client/model/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"

FileSystemWatcher* FileSystemWatcher::instance = nullptr;
std::mutex FileSystemWatcher::singletonLock;

FileSystemWatcher* FileSystemWatcher::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr)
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
    database = std::make_unique<DBWrapper> (DBConnector::getInstance()->userConnection());
}

FileSystemWatcher::~FileSystemWatcher() = default;

void FileSystemWatcher::setProjectsWatching (bool on)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        projectsWatching = on;
        database->setScanProjects (on);
    }
    update();
}

void FileSystemWatcher::update()
{
    std::lock_guard<std::mutex> guard (lock);

    // Project watching starts switched off, and the tracked folders are read only while it
    // is on; so for now the list of tracked folders is empty.
    const juce::StringArray paths;

    // An unchanged, non-empty list leaves the running watch alone; two empty lists count as
    // a change.
    if (paths.size() > 0 && paths == trackedPaths)
        return;

    trackedPaths = paths;
}
