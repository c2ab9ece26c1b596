#pragma once

#include "client/net/KVShutdown.h"
#include "common/preview/KVAudioFilePlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>
#include <vector>

/**
    The client's alert sounds: one when a chat message was sent, one when chat messages
    arrived, and one shared by invitations, rights changes, shared items and accepted
    invitations. They play through the previews' audio output, mixed with a preview, at the
    player bar's volume. A new sound cuts off the one still playing. Without an output
    device nothing sounds and nothing fails.
*/
class KVSoundNotificationSystem : public KVAudioFilePlayer::Listener
{
public:
    enum NOTIFICATION_SOUND_TYPE
    {
        messageSentSound = 0,
        messageReceivedSound = 1,
        commitSound = 2,
        invitationSound = 3,
        rightsChangedSound = 4,
        itemSharedSound = 5,
        invitationAcceptedSound = 6
    };

    KVSoundNotificationSystem();
    ~KVSoundNotificationSystem() override;

    KV_DECLARE_SINGLETON (KVSoundNotificationSystem)

    /** Plays the type's sound from its start; a type without a sound does nothing. Callable
        from any thread. */
    void playSound (int soundType);
    void notificationReceived (int soundType)  { playSound (soundType); }
    void messageSent()                         { playSound (messageSentSound); }
    void messageReceived()                     { playSound (messageReceivedSound); }

    /** The player bar's volume, 0 to 100: the gain is volume / 50 (50 is unity). */
    void setVolume (double volume);
    double getVolume() const                   { return currentVolume; }
    float getGain()                            { return player.getGain(); }

    /** Whether an output would sound the alerts. */
    bool isPlayable() const;

    /** The sounds asked for so far, in order (the newest 256). */
    std::vector<int> getRequestedSounds() const;
    /** The player of the alerts (for the tests). */
    KVAudioFilePlayer& getPlayer()             { return player; }

private:
    juce::AudioSourcePlayer sourcePlayer;
    KVAudioFilePlayer player;
    juce::CriticalSection playLock;
    std::atomic<double> currentVolume { 50.0 };
    mutable std::mutex requestsLock;
    std::vector<int> requested;
};
