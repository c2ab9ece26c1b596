/*
 * Makes the fallback login protocol on first request and deletes it for good: one mutex covers
 * both, and the deleted flag stops later requests making another.
 */
#include "client/net/KVLoginProtocol.h"

KVLoginManager* KVLoginManager::instance = nullptr;
bool KVLoginManager::deleted = false;
std::mutex KVLoginManager::_singletonLock;

KVLoginManager* KVLoginManager::getInstance()
{
    std::lock_guard<std::mutex> guard (_singletonLock);
    if (instance == nullptr && ! deleted)
        instance = new KVLoginManager();
    return instance;
}

void KVLoginManager::deleteInstance()
{
    std::lock_guard<std::mutex> guard (_singletonLock);
    delete instance;
    instance = nullptr;
    deleted = true;
}
