// The media-library service's registry of running transfer tasks and the rule of who may
// change an item.

#include "client/library/MediaLibManager.h"

#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/MediaLibPullTask.h"

void MediaLibManager::addTask (MediaLibPullTask* task)
{
    if (task == nullptr)
        return;

    const juce::ScopedLock guard (tasksLock);

    if (tasks.contains (task))
        return;

    tasks.add (task);

    if (auto* link = KVIpcServer::getInstance())
        link->sendNumTasksMessage (tasks.size());
}

void MediaLibManager::abortTask (MediaLibPullTask* task)
{
    if (task == nullptr)
        return;

    bool noneLeft;
    {
        const juce::ScopedLock guard (tasksLock);

        tasks.removeAllInstancesOf (task);
        noneLeft = tasks.isEmpty();

        if (auto* link = KVIpcServer::getInstance())
            link->sendNumTasksMessage (tasks.size());
    }

    if (noneLeft)
        listeners.callAsync ([] (Listener& l) { l.updateFinished(); });

    // Deleted outside the task lock: its transfers are joined, and the folder watcher asks
    // the task list meanwhile.
    delete task;
}

int MediaLibManager::getNumTasks() const
{
    const juce::ScopedLock guard (tasksLock);
    return tasks.size();
}

bool MediaLibManager::checkCreatorFilePermissions (KVMediaLibFile* item)
{
    auto* user = IUserDataManager::getManager()->GetSelf();
    if (item == nullptr || user == nullptr)
        return false;

    if (item->isFactory())
        return user->getPermissions() == 2;

    return (juce::int64) item->getOwnerID() == user->GetId();
}

bool MediaLibManager::pathIsBeingUsed (juce::String const& path)
{
    {
        const juce::ScopedLock guard (tasksLock);
        for (auto* task : tasks)
        {
            // A transfer's file is in use until the transfer has ended: a download is never
            // taken for a changed file while it is being written.
            if (task->hasTransferFor (path))
                return true;

            for (auto* item : task->getFiles())
                if (item != nullptr && item->GetItemAsFile (false).getFullPathName() == path)
                    return true;
        }
    }

    const juce::ScopedLock guard (getLibraryLock());
    if (pathsBeingDownloaded.contains (path))
    {
        pathsBeingDownloaded.removeString (path);
        return true;
    }

    return false;
}
