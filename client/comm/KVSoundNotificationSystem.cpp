/*
 * Plays short built-in sounds through an output registered with the prelisten manager. playSound()
 * records the request and then, for a known type, swaps the player's stream and starts it, which
 * cuts off a sound still playing. The destructor unregisters the output before it takes the player
 * apart.
 */
#include "client/comm/KVSoundNotificationSystem.h"

#include "client/comm/KVAlertSounds.h"
#include "common/preview/PrelistenManager.h"

JUCE_IMPLEMENT_SINGLETON (KVSoundNotificationSystem)

KVSoundNotificationSystem::KVSoundNotificationSystem()
{
    sourcePlayer.setSource (&player);
    PrelistenManager::getInstance()->addOutput (&sourcePlayer);
}

KVSoundNotificationSystem::~KVSoundNotificationSystem()
{
    // The manager may be gone already at shutdown and must not be created again here.
    if (auto* output = PrelistenManager::getInstanceWithoutCreating())
        output->removeOutput (&sourcePlayer);
    sourcePlayer.setSource (nullptr);
    player.stop();
    player.setInputStream (nullptr);
    clearSingletonInstance();
}

void KVSoundNotificationSystem::playSound (int soundType)
{
    {
        // Unknown types are recorded too; at 256 entries the oldest makes room. The lock is
        // released before playback starts.
        std::lock_guard<std::mutex> guard (requestsLock);
        if (requested.size() >= 256)
            requested.erase (requested.begin());
        requested.push_back (soundType);
    }

    const juce::MemoryBlock* sound = nullptr;
    switch (soundType)
    {
        case messageSentSound:         sound = &KVAlertSounds::chatSend_wav(); break;
        case messageReceivedSound:     sound = &KVAlertSounds::chatReceive_wav(); break;
        case invitationSound:
        case rightsChangedSound:
        case itemSharedSound:
        case invitationAcceptedSound:  sound = &KVAlertSounds::invitationAndMisc_wav(); break;
        default:                       return;
    }

    // The stream reads the sound's bytes in place; the player owns the stream.
    const juce::ScopedLock guard (playLock);
    player.setInputStream (new juce::MemoryInputStream (sound->getData(), sound->getSize(), false));
    player.startFromZero();
}

void KVSoundNotificationSystem::setVolume (double volume)
{
    currentVolume = volume;
    // Maps the volume linearly to the gain: 0 gives silence, 50 the sound's own level and 100 a
    // gain of 2.
    player.setGain ((float) ((volume - 50.0) / 50.0 + 1.0));
}

bool KVSoundNotificationSystem::isPlayable() const
{
    return PrelistenManager::getInstance()->isPlayable();
}

std::vector<int> KVSoundNotificationSystem::getRequestedSounds() const
{
    std::lock_guard<std::mutex> guard (requestsLock);
    return requested;
}
