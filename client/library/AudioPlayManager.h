#pragma once

// Kept apart from the plug-in's player (plugin/presets/ui/player): this one plays mix-downs and
// chat attachments through the client's REST calls and play threads.

#include "common/events/AsyncListenerList.h"
#include "common/preview/KVAudioFilePlayer.h"
#include "common/preview/KVPrelistenEntity.h"

#include <memory>

class AudioPlayThread;

/**
    The preview player: plays one preview at a time (a library sound, a revision's or
    branch's mix-down, a chat attachment), from a local file or from a network stream that
    is downloaded while it plays, and tells its listeners when a preview is chosen, starts,
    pauses, stops and how far it has played and downloaded.

    Each preview is opened and watched by its own play thread; choosing another preview
    parks the old thread (it ends at its next check) and starts a new one.
*/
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
        virtual void goToPlay (juce::String name)                                              { juce::ignoreUnused (name); }
        virtual void progressChanged (double positionSeconds, double lengthSeconds, double downloadedFraction)
        {
            juce::ignoreUnused (positionSeconds, lengthSeconds, downloadedFraction);
        }
    };

    AudioPlayManager();
    ~AudioPlayManager() override;

    JUCE_DECLARE_SINGLETON (AudioPlayManager, false)

    /** Plays the entry; the same preview while it runs changes nothing. The entry may go as
        soon as this returns. */
    void play (KVPrelistenEntity& entry);
    void pause();
    void resume();
    void stop();
    void setPosition (double seconds);
    void setGain (float gain);
    /** Step to the neighbouring entry of the view that started the preview. The views that
        can be walked hand in a stepper; without one nothing happens. */
    void playNext();
    void playPrevious();

    /** Walks a view's entries for playNext and playPrevious. */
    struct Stepper
    {
        virtual ~Stepper() = default;
        /** Plays the entry `step` away from the index; false when there is none. */
        virtual bool playNeighbour (int index, int step) = 0;
    };
    void setStepper (Stepper* stepper)  { currentStepper = stepper; }
    Stepper* getStepper() const         { return currentStepper; }

    void addListner (Listener* listener);
    void removeListner (Listener* listener);

    void notifyPlayed();
    void notifyStopped();
    void notifyProgressChanged (double position, double length, double downloadedFraction);

    KVSafeAudioFile& getFormatManager()   { return player.getFormatManager(); }
    KVAudioFilePlayer& getPlayer()             { return player; }
    AudioPlayThread* getCurrentThread() const  { return currentThread; }
    /** Whether an output device would sound the previews. */
    bool isPlayable() const;

    /** Serialises changes of the player's source between the front and the play threads. */
    static juce::CriticalSection playerThreadLock;

private:
    void parkCurrentThread (int waitMs);

    AudioPlayThread* currentThread = nullptr;
    juce::OwnedArray<AudioPlayThread> parkedThreads;
    KVAudioFilePlayer player;
    AsyncListenerList<Listener> listeners;
    juce::URL currentUrl;
    juce::File currentFile;
    SoundsTreeViewItem* currentTreeItem = nullptr;
    KVTiledMediaBrowserContainer* currentContainer = nullptr;
    juce::TreeView* currentProjectView = nullptr;
    int currentIndex = -1;
    Stepper* currentStepper = nullptr;
    bool toldNoOutput = false;

    JUCE_DECLARE_NON_COPYABLE (AudioPlayManager)
};
