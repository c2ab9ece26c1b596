#pragma once

// Kept apart from the client's player (client/library): this one fetches through the plug-in's
// stream cache and link user, and plays nothing in the render process.

// The plug-in's preview player: plays one preview at a time on the system's default output,
// from a local file or from the preview's network stream (through the stream cache for
// library items), and tells its listeners, on the message thread, when a preview is chosen,
// starts, pauses, stops and how far it has played and downloaded. Without an output device
// the previews do not sound, and that is no error.
//
// Each preview is opened and watched by its own play thread ("AudioPlayThread"); choosing
// another preview asks the old thread to end and keeps it until it has.

#include "common/preview/KVAudioFilePlayer.h"
#include "common/preview/KVPrelistenEntity.h"
#include "common/events/AsyncListenerList.h"

#include <juce_events/juce_events.h>

#include <memory>

class PlayerInputStream;

class AudioPlayManager : private juce::DeletedAtShutdown
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void played() = 0;
        virtual void stopped() = 0;
        virtual void paused() = 0;
        virtual void goToPlay (juce::String /*name*/) {}
        virtual void progressChanged (double /*position*/, double /*length*/, double /*downloaded*/) {}
    };

    AudioPlayManager();
    ~AudioPlayManager() override;

    JUCE_DECLARE_SINGLETON (AudioPlayManager, false)

    /** Plays the entry; the preview already playing restarts instead. The entry may go as
        soon as this returns. Does nothing in the render process. */
    void play (KVPrelistenEntity& entry);
    void pause();
    void resume();
    void stop();
    void setPosition (double seconds);
    void setGain (float gain);
    float getGain();

    void addListner (Listener* listener)        { listeners.add (listener); }
    void removeListner (Listener* listener)     { listeners.remove (listener); }

    void notifyPlayed()                         { listeners.callAsync (&Listener::played); }
    void notifyStopped()                        { listeners.callAsync (&Listener::stopped); }
    void notifyProgressChanged (double position, double length, double downloaded)
    {
        listeners.callAsync (&Listener::progressChanged, position, length, downloaded);
    }

    KVAudioFilePlayer& getPlayer() noexcept     { return player; }
    /** Whether the current preview's thread is still at work. */
    bool isBusy() const;

private:
    class PlayThread;
    void retireCurrentThread();

    juce::CriticalSection playerLock;   // the player's source, between the front and the threads
    std::unique_ptr<PlayThread> current;
    std::vector<std::unique_ptr<PlayThread>> retired;
    KVAudioFilePlayer player;
    AsyncListenerList<Listener> listeners;
    juce::String currentAddress;
    juce::File currentFile;

    JUCE_DECLARE_NON_COPYABLE (AudioPlayManager)
};
