/*
 * Opens one preview and watches it to its end. A local file goes straight to the player; otherwise
 * a stream from the cache or the web is wrapped in a buffer that fills while a reader plays from
 * it. run() then polls the position against the downloaded share, pausing and restarting the
 * player as data arrives, and for Ogg files replaces readers that ended too soon. exit() is both
 * the stop check and the clean-up, so run() returns as soon as it gives true.
 */
#include "client/library/AudioPlayThread.h"

#include "client/library/AudioPlayManager.h"
#include "common/preview/KVAudioFilePlayer.h"
#include "client/library/PlayerCache.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"

std::atomic<int> AudioPlayThread::stallTimeoutMs { 10000 };

namespace
{
    constexpr int stepMs = 25;

    /** Gives a reader the buffered stream without handing it over: the play thread frees the
        stream once, after every reader made on it. */
    class BorrowedStream : public juce::InputStream
    {
    public:
        explicit BorrowedStream (juce::InputStream& s) : stream (s) {}
        juce::int64 getTotalLength() override          { return stream.getTotalLength(); }
        bool isExhausted() override                    { return stream.isExhausted(); }
        int read (void* d, int n) override             { return stream.read (d, n); }
        juce::int64 getPosition() override             { return stream.getPosition(); }
        bool setPosition (juce::int64 p) override      { return stream.setPosition (p); }

    private:
        juce::InputStream& stream;
    };

    bool isOgg (const juce::File& file)
    {
        return file.getFileExtension().equalsIgnoreCase (".ogg");
    }
}

// Values under one second are raised to it: 200 becomes 1000.
void AudioPlayThread::setStallTimeout (int milliseconds) { stallTimeoutMs.store (juce::jmax (1000, milliseconds)); }
int AudioPlayThread::getStallTimeout()                   { return stallTimeoutMs.load(); }

// An action makes this a library preview: its own address replaces the preview address and the
// stream comes from the cache. The action is read only here and not kept, so the entry need not
// outlive play().
AudioPlayThread::AudioPlayThread (KVAudioFilePlayer& p, const juce::String& previewAddress, const juce::File& localFile,
                                  const juce::String& hash, const KVPrelistenEntity::KVPrelistenEntityPredplayingAction* action)
    : juce::Thread ("AudioPlayThread"),
      player (p),
      address (action != nullptr ? action->itemAddress : previewAddress),
      file (localFile),
      fileHash (hash),
      direct (action == nullptr)
{
}

// Waits without a limit because run() uses these members until it returns. The player must have
// let go of the reader by now.
AudioPlayThread::~AudioPlayThread()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);

    // Readers first, then the stream they read from; nothing is cached any more.
    replacedReaders.clear();
    reader.reset();
    bufferedStream.reset();
}

double AudioPlayThread::downloadedFraction() const
{
    return bufferedStream != nullptr ? bufferedStream->getDownloadedFraction() : 1.0;
}

juce::AudioFormatReader* AudioPlayThread::makeReader()
{
    // Readers made on this stream share its position, and a new one has to begin with the file's
    // header.
    bufferedStream->setPosition (0);
    juce::String error;
    return AudioPlayManager::getInstance()->getFormatManager()
               .createReaderFor (std::make_unique<BorrowedStream> (*bufferedStream), file.getFileExtension(), error)
               .release();
}

bool AudioPlayThread::openNetworkStream()
{
    std::unique_ptr<juce::InputStream> stream;

    if (! direct)
    {
        if (auto* cache = PlayerCache::getInstance())
            stream.reset (cache->getStream (address, fileHash));
    }
    else if (WEB::isWebAddress (address.trim()))
    {
        auto web = std::make_unique<juce::WebInputStream> (juce::URL (address.trim()), false);
        web->withConnectionTimeout (stallTimeoutMs.load()).withNumRedirectsToFollow (5);
        if (web->connect (nullptr) && web->getStatusCode() >= 200 && web->getStatusCode() <= 299)
            stream = std::move (web);
    }

    // An unknown length (-1) passes; a known one needs at least 6 bytes, so 0 and 5 are refused
    // and 6 is accepted.
    if (threadShouldExit() || stream == nullptr || stream->getTotalLength() == 0
        || (stream->getTotalLength() > 0 && stream->getTotalLength() <= 5))
        return false;

    if (stream->getPosition() != 0)
        stream->setPosition (0);

    bufferedStream = std::make_unique<PlayerInputStream> (stream.release(), address, isOgg (file) ? 200000 : 150000);
    return true;
}

void AudioPlayThread::run()
{
    localFilePlays = false;

    // A file that exists but cannot be opened is not looked for on the network; it ends in the
    // message below.
    if (file.existsAsFile())
    {
        if (player.setFile (file))
        {
            player.startFromZero();
            localFilePlays = true;
        }
    }
    else if (reader != nullptr && bufferedStream != nullptr && bufferedStream->getDownloaded() > 0)
    {
        // Started again (play of the same preview, resume or a seek): nothing to open.
        if (player.hasStreamFinished())
            player.startFromZero();
        else
            player.start();
    }
    else
    {
        const bool opened = openNetworkStream();
        if (exit())
            return;

        if (opened)
        {
            replacedReaders.clear();
            reader.reset (makeReader());

            if (reader != nullptr)
            {
                // Checked under the lock: a thread replaced meanwhile must not take the
                // player from its successor.
                const juce::ScopedLock guard (AudioPlayManager::playerThreadLock);
                if (! threadShouldExit())
                {
                    player.setSourceWithReader (reader.get(), false);
                    player.start();
                }
            }
        }
    }

    // Checked before the message, so a preview that was replaced while it was opening shows no
    // error.
    if (exit())
        return;

    if (reader == nullptr && ! localFilePlays)
    {
        // The worker never waits for the box: the message thread may be waiting for it.
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error!", "Can't connet to server!");
    }
    else
    {
        // Held until the watching ends, so play() can change the source only after this thread has
        // stopped. The lock is re-entrant, which lets the Ogg loop take it again.
        const juce::ScopedLock guard (AudioPlayManager::playerThreadLock);
        auto& transport = player.getAudioTransportSource();
        double length = transport.getLengthInSeconds();
        AudioPlayManager::getInstance()->notifyPlayed();
        if (exit())
            return;

        progressing = true;
        bool stallMark = false;

        for (;;)
        {
            if (threadShouldExit())
                break;
            if (transport.getCurrentPosition() >= length)
                break;

            const double fraction = downloadedFraction();
            AudioPlayManager::getInstance()->notifyProgressChanged (transport.getCurrentPosition(), length, fraction);

            const double position = transport.getCurrentPosition();
            // Takes the data as spread evenly over time: with a quarter of a 200 s preview
            // downloaded the limit is 50 s, and a position of 51 s is behind. A local file counts
            // as fully downloaded.
            const bool behind = position > fraction * length;

            // A download that broke off (a stalled or cut connection) before the position
            // will bring nothing more: the preview ends there.
            if (behind && bufferedStream != nullptr && bufferedStream->hasFailed())
                break;

            if (behind && transport.isPlaying())
            {
                player.stop();
                // Remembers that this loop stopped the player, so that a user's pause made while
                // the download keeps up is not undone.
                stallMark = true;
            }
            else if (! behind && stallMark && ! transport.isPlaying())
            {
                player.start();
                stallMark = false;
            }

            // The wait comes first, then the stop check; notify() from the manager ends the wait
            // early.
            if (wait (stepMs), exit())
                return;
        }

        // An Ogg reader made on a partial download may report too short a length, so the loop
        // above can end before the preview does.
        if (bufferedStream != nullptr && isOgg (file))
        {
            for (;;)
            {
                if (threadShouldExit())
                    break;
                if (bufferedStream->getPosition() >= bufferedStream->getTotalLength() && transport.getCurrentPosition() >= length)
                    break;
                if (bufferedStream->hasFailed() && transport.hasStreamFinished())
                    break;

                if (transport.hasStreamFinished() && bufferedStream->getPosition() < bufferedStream->getTotalLength())
                {
                    // The reader took the end of what had arrived for the end of the preview.
                    const juce::ScopedLock inner (AudioPlayManager::playerThreadLock);
                    const double at = transport.getCurrentPosition();
                    // The old reader is set aside, not deleted, because the player uses it until
                    // the new source is set. If a reader ended at 30 s and its replacement sees 90
                    // s, play goes on at 30 s and length becomes 90.
                    replacedReaders.add (reader.release());
                    reader.reset (makeReader());
                    if (reader == nullptr)
                        break;
                    player.setSourceWithReader (reader.get(), false);
                    player.setPosition (at, false);
                    player.start();
                    length = transport.getLengthInSeconds();
                }

                wait (stepMs);
                AudioPlayManager::getInstance()->notifyProgressChanged (transport.getCurrentPosition(), length, downloadedFraction());
                if (exit())
                    return;
            }
        }

        AudioPlayManager::getInstance()->notifyProgressChanged (transport.getCurrentPosition(), length, downloadedFraction());
    }

    progressing = false;
    // A thread that was told to stop leaves without reporting stopped(); play() has its own call
    // for that.
    if (exit())
        return;

    AudioPlayManager::getInstance()->notifyStopped();
    // Raises the thread's own stop flag so that exit() does its clean-up after a natural end too.
    // startThread() resets the flag.
    signalThreadShouldExit();
    exit();
}

bool AudioPlayThread::exit()
{
    if (! threadShouldExit())
        return false;

    if (bufferedStream != nullptr)
    {
        // Filling stops before the data is copied for the cache. Only a complete download whose
        // length was announced is saved; otherwise the cache gets just the address and hash.
        bufferedStream->stopFilling();

        // At the program's end the cache may be gone: the preview is then simply not kept.
        auto* cache = direct ? nullptr : PlayerCache::getInstance();
        if (cache != nullptr)
        {
            if (bufferedStream->isComplete() && bufferedStream->getAnnouncedLength() > 0)
                cache->saveDataAsCache (bufferedStream->copyData(), fileHash);
            else
                cache->addToCache (address, fileHash, false);
        }
    }

    progressing = false;
    return true;
}
