#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <vector>

/**
    The client's alert sounds. This build knows which sound each event asks for and keeps the
    volume, but plays nothing yet: the sounds themselves come with the notification centre's
    sounds.
*/
class KVSoundNotificationSystem
{
public:
    enum NOTIFICATION_SOUND_TYPE
    {
        messageReceivedSound = 0,
        messageSentSound = 1,
        commitSound = 2,
        invitationSound = 3,
        rightsChangedSound = 4,
        itemSharedSound = 5,
        invitationAcceptedSound = 6
    };

    KVSoundNotificationSystem() = default;
    ~KVSoundNotificationSystem() { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (KVSoundNotificationSystem, false)

    /** A server notification arrived that asks for this sound; callable from any thread. */
    void notificationReceived (int soundType);
    void messageSent()      { notificationReceived (messageSentSound); }
    void messageReceived()  { notificationReceived (messageReceivedSound); }

    /** The player bar's volume, 0 to 100. */
    void setVolume (double volume)   { currentVolume = volume; }
    double getVolume() const         { return currentVolume; }

    /** The sounds asked for so far, in order. */
    std::vector<int> getRequestedSounds() const;

private:
    std::atomic<double> currentVolume { 50.0 };
    mutable std::mutex requestsLock;
    std::vector<int> requested;
};
