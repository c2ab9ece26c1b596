/*
 * Builds a chain for each source, from the reader through a reader source and the read-ahead to
 * the transport, from which the audio callback pulls its blocks. The source lock covers building
 * the chain, taking it down, and the output's start and stop. Two flags, the wish to play and
 * whether an output runs, let playback be asked for before there is an output.
 */
#include "common/preview/KVAudioFilePlayer.h"

namespace
{
    constexpr int readAheadSamples = 65536;
}

KVAudioFilePlayer::KVAudioFilePlayer()
{
    readAheadThread.startThread (juce::Thread::Priority::high);
}

KVAudioFilePlayer::~KVAudioFilePlayer()
{
    // The chain goes first, while the thread its read-ahead was given still runs.
    clearSource();
    readAheadThread.signalThreadShouldExit();
    readAheadThread.notify();
    readAheadThread.waitForThreadToExit (-1);
}

void KVAudioFilePlayer::clearSource()
{
    // Also entered from setSourceWithReader with the lock already held, which works because JUCE's
    // critical section is re-entrant.
    const juce::ScopedLock guard (sourceLock);
    // Taken down from the transport backwards, so that no part outlives the one it reads from.
    transport.setSource (nullptr);
    readAhead.reset();
    readerSource.reset();
    ownedReader.reset();
}

bool KVAudioFilePlayer::hasSource() const
{
    const juce::ScopedLock guard (sourceLock);
    return readerSource != nullptr;
}

bool KVAudioFilePlayer::setFile (const juce::File& file)
{
    juce::String error;
    auto* reader = formats.createReaderFor (file, error).release();
    setSourceWithReader (reader, true);
    return reader != nullptr;
}

bool KVAudioFilePlayer::setInputStream (juce::InputStream* stream)
{
    if (stream == nullptr)
    {
        setSourceWithReader (nullptr, true);
        return false;
    }

    juce::String error;
    auto* reader = formats.createReaderFor (std::unique_ptr<juce::InputStream> (stream), {}, error).release();
    setSourceWithReader (reader, true);
    return reader != nullptr;
}

void KVAudioFilePlayer::setSourceWithReader (juce::AudioFormatReader* reader, bool ownsReader)
{
    const juce::ScopedLock guard (sourceLock);
    clearSource();

    if (reader == nullptr)
        return;

    // A reader that is not owned must be kept alive by the caller until the source changes or the
    // player goes.
    if (ownsReader)
        ownedReader.reset (reader);

    // Told not to delete the reader, since ownedReader does that when the player owns it;
    // otherwise it would be deleted twice.
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader, false);
    readAhead = std::make_unique<KVReadAheadSource> (readerSource.get(), readAheadThread, readAheadSamples,
                                                     (int) juce::jmax (1u, reader->numChannels));
    // The transport gets no buffer or thread of its own, as the reading ahead is already done; the
    // reader's rate lets it resample to the output's.
    transport.setSource (readAhead.get(), 0, nullptr, reader->sampleRate, (int) juce::jmax (1u, reader->numChannels));
}

// Without a running output nothing would ever play, and the framework's transport waits up
// to a second for the audio callback when it is stopped: it starts with the output instead.
void KVAudioFilePlayer::start()
{
    wantPlaying = true;
    if (outputRunning)
        transport.start();
}

void KVAudioFilePlayer::pause()
{
    wantPlaying = false;
    if (outputRunning)
        transport.stop();
}

void KVAudioFilePlayer::startFromZero()
{
    transport.setPosition (0.0);
    start();
}

void KVAudioFilePlayer::stop()
{
    pause();
}

bool KVAudioFilePlayer::isPlaying() const
{
    return transport.isPlaying();
}

void KVAudioFilePlayer::setPosition (double seconds, bool)
{
    transport.setPosition (seconds);
}

juce::int64 KVAudioFilePlayer::getReadySamples() const
{
    const juce::ScopedLock guard (sourceLock);
    return readAhead != nullptr ? readAhead->getReadySamples() : 0;
}

// The output starts and stops under the source lock: the framework's transport reads whether
// it is prepared, unguarded, while a new source is set.
void KVAudioFilePlayer::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    const juce::ScopedLock guard (sourceLock);
    transport.prepareToPlay (samplesPerBlockExpected, sampleRate);
    outputRunning = true;
    // Carries out a start() that came while no output ran.
    if (wantPlaying)
        transport.start();
}

void KVAudioFilePlayer::releaseResources()
{
    const juce::ScopedLock guard (sourceLock);
    // From here start() and pause() only note the wish; it outlasts the output, so the next
    // prepareToPlay() starts playback again if it still stands.
    outputRunning = false;
    transport.releaseResources();
}

void KVAudioFilePlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    transport.setGain (gain.load());
    transport.getNextAudioBlock (info);
}
