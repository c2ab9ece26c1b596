// The media-library service's registry of running transfer tasks, the rule of who may change
// an item, and the lookup of items by id.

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

    const juce::ScopedLock guard (tasksLock);

    tasks.removeAllInstancesOf (task);

    if (auto* link = KVIpcServer::getInstance())
        link->sendNumTasksMessage (tasks.size());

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

KVMediaLibFile* MediaLibManager::getFileByID (int id, int ownerID, juce::String const& name)
{
    const auto nodes = getMediaLib (false, true);

    if (ownerID == -223)
    {
        // By id alone: a user's item wins over a factory item with the same id.
        KVMediaLibFile* factoryMatch = nullptr;

        for (auto* node : nodes)
        {
            if (node == nullptr || node->getID() != id)
                continue;

            if (! node->isFactory())
                return node;

            factoryMatch = node;
        }

        return factoryMatch;
    }

    for (auto* node : nodes)
        if (node != nullptr && node->getID() == id && node->getOwnerID() == ownerID && node->getName (false) == name)
            return node;

    return nullptr;
}
