/*
 * Plays one preview at a time: play() parks the previous play thread, takes the player off its
 * reader and starts a new thread that opens the source and drives the player. A play thread holds
 * playerThreadLock while it watches its preview, so it has to be told to stop before the lock is
 * taken. Threads own the readers they open, so a thread is deleted only once the player has let go
 * of them. Reports from play threads are posted to the message thread.
 */
#include "client/library/AudioPlayManager.h"

#include "client/library/AudioPlayThread.h"
#include "client/net/KVAlertPresenter.h"
#include "common/preview/PrelistenManager.h"

JUCE_IMPLEMENT_SINGLETON (AudioPlayManager)

juce::CriticalSection AudioPlayManager::playerThreadLock;

AudioPlayManager::AudioPlayManager() = default;

// The play thread ends first, then the output and the player let go of their sources, and only
// then are the threads freed with their readers. The singleton is cleared last because a running
// play thread calls getInstance(), which would otherwise create a second manager.
AudioPlayManager::~AudioPlayManager()
{
    if (currentThread != nullptr)
    {
        currentThread->signalThreadShouldExit();
        currentThread->notify();
        currentThread->waitForThreadToExit (-1);
        player.stop();
        player.setInputStream (nullptr);
        player.releaseResources();
        parkedThreads.add (currentThread);
        currentThread = nullptr;
    }

    if (auto* output = PrelistenManager::getInstanceWithoutCreating())
        output->getAudioSourcePlayer().setSource (nullptr);

    player.setSourceWithReader (nullptr, true);
    parkedThreads.clear();
    clearSingletonInstance();
}

bool AudioPlayManager::isPlayable() const
{
    return PrelistenManager::getInstance()->isPlayable();
}

// Needs a current thread. notify() cuts short the thread's wait between two checks. When waitMs
// runs out the thread may still be running, so it is kept rather than deleted.
void AudioPlayManager::parkCurrentThread (int waitMs)
{
    auto* old = currentThread;
    currentThread = nullptr;
    old->signalThreadShouldExit();
    old->notify();
    old->waitForThreadToExit (waitMs);
    parkedThreads.add (old);
}

void AudioPlayManager::play (KVPrelistenEntity& entry)
{
    if (currentThread != nullptr)
    {
        const auto address = entry.getPrelistenURL();
        // The emptiness check keeps two local previews without an address from passing for the
        // same one. startThread() leaves a running thread alone and restarts one that has ended.
        if (currentUrl.toString (false).trim().isNotEmpty() && currentUrl == juce::URL (address))
        {
            currentThread->startThread();
            return;
        }

        if (currentFile == entry.getFile() && currentFile.existsAsFile())
        {
            currentThread->startThread();
            return;
        }

        // Done before the lock is taken: an old thread waiting for that lock could not end while
        // this method held it.
        parkCurrentThread (200);
    }

    auto& output = *PrelistenManager::getInstance();
    const juce::ScopedLock guard (playerThreadLock);

    player.stop();
    // The player drops the old reader before the loop below deletes the ended threads, which own
    // their readers.
    player.setSourceWithReader (nullptr, true);

    for (int i = parkedThreads.size(); --i >= 0;)
        if (! parkedThreads[i]->isThreadRunning())
            parkedThreads.remove (i);

    listeners.call ([] (Listener& l) { l.stopped(); });
    output.getAudioSourcePlayer().setSource (nullptr);

    // Without an output nothing would sound: the preview is not playable here, and the user
    // hears of it once rather than pressing play again and again.
    const bool valid = entry.checkEntity();
    if (! valid || ! output.isPlayable())
    {
        currentUrl = {};
        currentFile = juce::File();
        if (valid && ! toldNoOutput)
        {
            toldNoOutput = true;
            const auto reason = output.getDeviceError().trim();
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "No audio output",
                                                 "There is no audio output, so nothing can be played."
                                                     + (reason.isNotEmpty() ? "\n\n" + reason : juce::String()));
        }
        return;
    }

    currentUrl = juce::URL (entry.getPrelistenURL());
    currentFile = entry.getFile();
    currentTreeItem = entry.getTreeViewItem();
    currentIndex = entry.getIndex();
    currentContainer = entry.getTiledContainer();
    currentProjectView = entry.getProjectTreeView();

    output.getAudioSourcePlayer().setSource (&player);
    // The lock is still held, so the new thread cannot report played() until this method returns,
    // and goToPlay() comes first.
    currentThread = new AudioPlayThread (player, entry.getPrelistenURL(), entry.getFile(), entry.getFileHash(), entry.getAction());
    currentThread->startThread();

    const auto name = entry.getPrelistenName();
    listeners.call ([name] (Listener& l) { l.goToPlay (name); });
}

void AudioPlayManager::pause()
{
    player.pause();
    listeners.callAsync ([] (Listener& l) { l.paused(); });
}

void AudioPlayManager::resume()
{
    if (currentThread == nullptr)
        return;

    if (currentThread->isThreadRunning())
        player.start();
    else
        currentThread->startThread();

    listeners.callAsync ([] (Listener& l) { l.played(); });
}

void AudioPlayManager::stop()
{
    player.stop();
}

void AudioPlayManager::setPosition (double seconds)
{
    // The seek comes before the restart: a thread that still has its stream open starts from zero
    // if it finds the player's stream finished.
    player.setPosition (seconds, false);
    if (currentThread != nullptr && ! currentThread->isThreadRunning())
        currentThread->startThread();
}

void AudioPlayManager::setGain (float gain)
{
    player.setGain (gain);
}

void AudioPlayManager::playNext()
{
    if (currentStepper != nullptr && currentIndex >= 0)
        currentStepper->playNeighbour (currentIndex, 1);
}

void AudioPlayManager::playPrevious()
{
    if (currentStepper != nullptr && currentIndex >= 0)
        currentStepper->playNeighbour (currentIndex, -1);
}

void AudioPlayManager::addListner (Listener* listener)     { listeners.add (listener); }
void AudioPlayManager::removeListner (Listener* listener)  { listeners.remove (listener); }

// Play threads call these, partly while holding playerThreadLock; posting keeps the listeners from
// running under it.
void AudioPlayManager::notifyPlayed()   { listeners.callAsync ([] (Listener& l) { l.played(); }); }
void AudioPlayManager::notifyStopped()  { listeners.callAsync ([] (Listener& l) { l.stopped(); }); }

void AudioPlayManager::notifyProgressChanged (double position, double length, double downloadedFraction)
{
    listeners.callAsync ([=] (Listener& l) { l.progressChanged (position, length, downloadedFraction); });
}
