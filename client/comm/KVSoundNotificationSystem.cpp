#include "client/comm/KVSoundNotificationSystem.h"

JUCE_IMPLEMENT_SINGLETON (KVSoundNotificationSystem)

void KVSoundNotificationSystem::notificationReceived (int soundType)
{
    std::lock_guard<std::mutex> guard (requestsLock);
    if (requested.size() >= 256)
        requested.erase (requested.begin());
    requested.push_back (soundType);
}

std::vector<int> KVSoundNotificationSystem::getRequestedSounds() const
{
    std::lock_guard<std::mutex> guard (requestsLock);
    return requested;
}
