/*
 * Plays one preview at a time through a shared player, with a thread per preview that opens the
 * source, starts it and reports progress. play() retires the previous thread, connects the player
 * to the output and starts a new thread; pausing, resuming and seeking act on the player and
 * restart the thread only if it has ended. A retired thread is kept until it has finished, so
 * switching previews does not wait for a slow connection. playerLock covers the moments when a
 * source is set or removed.
 */
#include "plugin/presets/ui/player/AudioPlayManager.h"

#include "common/preview/PlayerInputStream.h"
#include "common/preview/PrelistenManager.h"
#include "platform/KVNotificationCenter.h"
#include "plugin/presets/ui/player/PlayerCache.h"
#include "plugin/presets/ui/player/PluginWeb.h"

JUCE_IMPLEMENT_SINGLETON (AudioPlayManager)

namespace
{
    constexpr int stepMs = 25;
    constexpr int connectTimeoutMs = 10000;
}

//==============================================================================
class AudioPlayManager::PlayThread : public juce::Thread
{
public:
    // Copies what it needs from the entry, so the thread does not depend on the entry after play()
    // returns. An entry with an action is fetched through PlayerCache by its item address; any
    // other uses its preview URL directly.
    PlayThread (AudioPlayManager& m, const KVPrelistenEntity& entry)
        : juce::Thread ("AudioPlayThread"), manager (m),
          address (entry.getAction() != nullptr ? entry.getAction()->itemAddress : entry.getPrelistenURL()),
          file (entry.getFile()), fileHash (entry.getFileHash()), throughCache (entry.getAction() != nullptr)
    {
    }

    ~PlayThread() override
    {
        finish();
        // Waits without limit, because run() uses the reader and the buffer released below.
        waitForThreadToExit (-1);
        reader.reset();
        buffered.reset();
    }

    /** Asks the thread to end and stops its download. */
    void finish()
    {
        signalThreadShouldExit();
        // Cuts short the wait between two progress reports in watch().
        notify();
        if (auto* stream = buffered.get())
            stream->stopFilling();
    }

    void run() override
    {
        auto& player = manager.player;
        bool opened = false;

        if (file.existsAsFile())
        {
            // The exit flag is checked under the lock because retireCurrentThread() raises it
            // before taking the same lock. Either this thread sees the flag and leaves the player
            // alone, or its source is set first and then removed there.
            const juce::ScopedLock guard (manager.playerLock);
            opened = ! threadShouldExit() && player.setFile (file);
            if (opened)
                player.startFromZero();
        }
        else if (reader != nullptr)
        {
            // Started again (the same preview, a resume or a seek): nothing to open.
            opened = true;
            if (player.hasStreamFinished())
                player.startFromZero();
            else
                player.start();
        }
        else if (openNetworkStream())
        {
            // The reader gets a view of the buffered stream, which this thread frees after it.
            juce::String error;
            reader = manager.player.getFormatManager().createReaderFor (
                         std::make_unique<juce::SubregionStream> (buffered.get(), 0, -1, false), file.getFileExtension(), error);
            // Only the hand-over is locked. Creating the reader above reads from the stream and
            // may have to wait for data.
            const juce::ScopedLock guard (manager.playerLock);
            opened = reader != nullptr && ! threadShouldExit();
            if (opened)
            {
                player.setSourceWithReader (reader.get(), false);
                player.start();
            }
        }

        // Checked before the failure branch, so a preview that was replaced while connecting shows
        // no error message.
        if (threadShouldExit())
            return handBack();

        if (! opened)
        {
            KVNotificationCenter::displayMessage ("Preview", "Can't connect to server!", {}, -1);
            manager.notifyStopped();
            return handBack();
        }

        watch();
        handBack();
    }

private:
    bool openNetworkStream()
    {
        std::unique_ptr<juce::InputStream> stream;
        if (throughCache)
        {
            stream.reset (PlayerCache::getInstance()->getStream (address, fileHash));
        }
        else if (PluginWeb::isWebAddress (address.trim()))
        {
            auto web = std::make_unique<juce::WebInputStream> (juce::URL (address.trim()), false);
            web->withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (5);
            // A refused request such as a 404 can carry a body too, which must not reach the audio
            // reader; only codes 200 to 299 are accepted.
            if (web->connect (nullptr) && web->getStatusCode() >= 200 && web->getStatusCode() <= 299)
                stream = std::move (web);
        }

        // A negative length means unknown and is let through; a known length of 0 to 5 bytes is
        // refused.
        if (threadShouldExit() || stream == nullptr || (stream->getTotalLength() >= 0 && stream->getTotalLength() <= 5))
            return false;
        if (stream->getPosition() != 0)
            stream->setPosition (0);

        buffered = std::make_unique<PlayerInputStream> (stream.release(), address, 150000);
        return true;
    }

    // A local file has no buffer and counts as fully downloaded, so watch() does not hold it back.
    double downloaded() const   { return buffered != nullptr ? buffered->getDownloadedFraction() : 1.0; }

    /** Reports progress until the end; holds the player while the download lags behind. */
    void watch()
    {
        auto& transport = manager.player.getAudioTransportSource();
        const double length = transport.getLengthInSeconds();
        manager.notifyPlayed();
        bool heldBack = false;

        while (! threadShouldExit() && transport.getCurrentPosition() < length)
        {
            const double position = transport.getCurrentPosition();
            const double fraction = downloaded();
            manager.notifyProgressChanged (position, length, fraction);

            // With a length of 200 seconds and a quarter downloaded, the player is behind once its
            // position passes 50 seconds.
            const bool behind = position > fraction * length;
            if (behind && buffered != nullptr && buffered->hasFailed())
                break;
            // heldBack records that the stop came from here. A pause by the user does not set it,
            // so the loop does not start a paused player by itself.
            if (behind && transport.isPlaying())
            {
                manager.player.stop();
                heldBack = true;
            }
            else if (! behind && heldBack)
            {
                manager.player.start();
                heldBack = false;
            }
            wait (stepMs);
        }

        // A retired thread stays silent: play() tells the listeners itself, and a late message
        // would hit the next preview.
        if (threadShouldExit())
            return;
        manager.notifyProgressChanged (transport.getCurrentPosition(), length, downloaded());
        manager.notifyStopped();
    }

    /** A complete library preview goes into the cache; an incomplete one is fetched again. */
    void handBack()
    {
        if (buffered == nullptr || ! throughCache)
            return;
        if (threadShouldExit())
            buffered->stopFilling();
        // Data without an announced length is not saved. An incomplete download is requested again
        // only when the thread was told to end; otherwise the buffer stays here for a replay.
        if (buffered->isComplete() && buffered->getAnnouncedLength() > 0)
            PlayerCache::getInstance()->saveDataAsCache (buffered->copyData(), fileHash);
        else if (threadShouldExit())
            PlayerCache::getInstance()->addToCache (address, fileHash, false);
    }

    AudioPlayManager& manager;
    const juce::String address;
    const juce::File file;
    const juce::String fileHash;
    const bool throughCache;
    std::unique_ptr<PlayerInputStream> buffered;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

//==============================================================================
AudioPlayManager::AudioPlayManager() = default;

AudioPlayManager::~AudioPlayManager()
{
    retireCurrentThread();
    // Destroying the threads waits for each to end. This has to come before the player loses its
    // source for good, since they use the player until then.
    retired.clear();

    // Looks the output up without creating it, so that shutting down does not open an audio
    // device.
    if (auto* output = PrelistenManager::getInstanceWithoutCreating())
        output->getAudioSourcePlayer().setSource (nullptr);
    player.setSourceWithReader (nullptr, true);
    clearSingletonInstance();
}

void AudioPlayManager::retireCurrentThread()
{
    if (current == nullptr)
        return;

    // The flag goes up before the lock is taken, which the checks in run() rely on. The player
    // must then drop its source before the thread can be destroyed, because the thread owns the
    // reader.
    current->finish();
    {
        const juce::ScopedLock guard (playerLock);
        player.stop();
        player.setSourceWithReader (nullptr, true);
    }
    retired.push_back (std::move (current));

    // Threads that have ended are let go; the others end by their flag and are kept.
    retired.erase (std::remove_if (retired.begin(), retired.end(), [] (const auto& t) { return ! t->isThreadRunning(); }),
                   retired.end());
}

bool AudioPlayManager::isBusy() const
{
    // A paused preview is still busy, as its thread remains in watch().
    return current != nullptr && current->isThreadRunning();
}

void AudioPlayManager::play (KVPrelistenEntity& entry)
{
    if (! PlayerCache::fetchesPreviews.load())
        return;

    const auto address = entry.getPrelistenURL().trim();
    // The same preview keeps its thread: startThread() does nothing while it runs, and after the
    // end run() reuses the open reader. Empty addresses are excluded because all entries without a
    // URL would otherwise count as the same.
    if (current != nullptr
        && ((address.isNotEmpty() && address == currentAddress) || (entry.getFile() == currentFile && currentFile.existsAsFile())))
    {
        current->startThread();
        return;
    }

    retireCurrentThread();
    // Sent before the new entry is checked, so listeners learn that the old preview ended even if
    // nothing follows.
    listeners.call (&Listener::stopped);

    if (! entry.checkEntity())
    {
        currentAddress = {};
        currentFile = juce::File();
        return;
    }

    currentAddress = address;
    currentFile = entry.getFile();

    // The output is opened on first use; a busy or missing device leaves it silent.
    PrelistenManager::getInstance()->getAudioSourcePlayer().setSource (&player);

    current = std::make_unique<PlayThread> (*this, entry);
    current->startThread();
    const auto name = entry.getPrelistenName();
    listeners.call (&Listener::goToPlay, name);
}

void AudioPlayManager::pause()
{
    // The thread is not told to end; it stays in watch() with the position standing still.
    player.pause();
    listeners.callAsync (&Listener::paused);
}

void AudioPlayManager::resume()
{
    if (current == nullptr)
        return;

    // A thread that has ended must run again, or nobody would report progress.
    if (current->isThreadRunning())
        player.start();
    else
        current->startThread();
    listeners.callAsync (&Listener::played);
}

void AudioPlayManager::stop()
{
    // Leaves the source and the thread in place, so resume() can carry on.
    player.stop();
}

void AudioPlayManager::setPosition (double seconds)
{
    player.setPosition (seconds, false);
    // After the end of a preview its thread is gone, so a seek starts it again; a buffered preview
    // then plays on from the new position.
    if (current != nullptr && ! current->isThreadRunning())
        current->startThread();
}

void AudioPlayManager::setGain (float gain)
{
    player.setGain (gain);
}

float AudioPlayManager::getGain()
{
    return player.getGain();
}
