/*
 * Keeps a ring of samples filled ahead of the play position, so that playback copies from memory
 * while a background thread does the slow reading. useTimeSlice reads one chunk from the source
 * and appends it at validEnd; getNextAudioBlock copies from the play position on and moves it
 * forward. Both work on the range from validStart to validEnd under bufferLock. A jump outside
 * that range empties it and advances generation, which tells a read in progress that its chunk is
 * out of date. prepareToPlay must come first, since it sizes the ring and registers the reader.
 */
#include "common/preview/KVReadAheadSource.h"

// However few samples are asked for, the ring holds at least four chunks: a request for 1,000
// gives 8,192.
KVReadAheadSource::KVReadAheadSource (juce::PositionableAudioSource* s, juce::TimeSliceThread& t,
                                      int samples, int channels)
    : source (s), thread (t), samplesToBuffer (juce::jmax (4 * chunkSize, samples)), numChannels (juce::jmax (1, channels))
{
}

KVReadAheadSource::~KVReadAheadSource()
{
    releaseResources();
}

void KVReadAheadSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // Removing the client waits for a running time slice, so the source and the scratch buffer,
    // which is used without the lock, are not changed under the reader.
    thread.removeTimeSliceClient (this);
    source->prepareToPlay (samplesPerBlockExpected, sampleRate);

    {
        const juce::ScopedLock guard (bufferLock);
        ring.setSize (numChannels, juce::jmax (samplesToBuffer, 2 * samplesPerBlockExpected));
        ring.clear();
        scratch.setSize (numChannels, chunkSize);
        validStart = validEnd = nextPlayPos.load();
        ++generation;
    }

    prepared = true;
    thread.addTimeSliceClient (this);
}

void KVReadAheadSource::releaseResources()
{
    // Waits for a chunk being read: the reader's stream gives up waiting once its download
    // is told to stop.
    thread.removeTimeSliceClient (this);

    // The destructor calls this again; the exchange lets the source be released once for each
    // preparation.
    if (prepared.exchange (false))
        source->releaseResources();
}

void KVReadAheadSource::setNextReadPosition (juce::int64 position)
{
    {
        const juce::ScopedLock guard (bufferLock);
        nextPlayPos = position;
        // A position equal to validEnd counts as inside, because the next chunk is appended
        // exactly there.
        if (position < validStart || position > validEnd)
        {
            validStart = validEnd = position;
            ++generation;
        }
    }
    thread.notify();
}

juce::int64 KVReadAheadSource::getReadySamples() const
{
    const juce::ScopedLock guard (bufferLock);
    return juce::jmax ((juce::int64) 0, validEnd - juce::jmax (validStart, nextPlayPos.load()));
}

void KVReadAheadSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock guard (bufferLock);
    const auto start = nextPlayPos.load();
    const int size = ring.getNumSamples();

    int copied = 0;
    if (size > 0 && start >= validStart && start < validEnd)
    {
        copied = (int) juce::jmin ((juce::int64) info.numSamples, validEnd - start);

        for (int chan = 0; chan < info.buffer->getNumChannels(); ++chan)
        {
            // A ring with fewer channels than the output is repeated: mono goes to both sides of a
            // stereo buffer.
            const int from = chan % numChannels;
            const int ringIndex = (int) (start % size);
            // A copy that crosses the ring's end is split. With a ring of 8,192, start 8,000 and
            // 512 samples, 192 come from index 8,000 and 320 from index 0.
            const int first = juce::jmin (copied, size - ringIndex);
            info.buffer->copyFrom (chan, info.startSample, ring, from, ringIndex, first);
            if (first < copied)
                info.buffer->copyFrom (chan, info.startSample + first, ring, from, 0, copied - first);
        }
    }

    if (copied < info.numSamples)
        info.buffer->clear (info.startSample + copied, info.numSamples - copied);

    // While samples are missing the position waits for them (silence, no skipped audio);
    // past the source's end it runs on, so the transport sees the end.
    const auto total = source->getTotalLength();
    if (start + copied >= total)
        nextPlayPos = start + info.numSamples;
    else
        nextPlayPos = start + copied;
}

// The result is the wait in milliseconds before the next call: short while there is more to read,
// longer when the ring is full, missing or at the source's end.
int KVReadAheadSource::useTimeSlice()
{
    juce::int64 readStart = 0;
    int count = 0;
    juce::uint32 readGeneration = 0;
    {
        const juce::ScopedLock guard (bufferLock);
        const int size = ring.getNumSamples();
        if (size == 0)
            return 50;

        // Played samples are given up here, which makes room for new ones. The inner limit keeps
        // validStart from passing validEnd when the play position has run beyond what is held.
        validStart = juce::jmax (validStart, juce::jmin (nextPlayPos.load(), validEnd));
        const auto space = (juce::int64) size - (validEnd - validStart);
        const auto total = source->getTotalLength();
        // A negative total means an unknown length, so a whole chunk is tried.
        const auto left = total >= 0 ? total - validEnd : (juce::int64) chunkSize;

        count = (int) juce::jmin ((juce::int64) chunkSize, space, juce::jmax ((juce::int64) 0, left));
        if (count <= 0)
            return 20;

        readStart = validEnd;
        readGeneration = generation;
    }

    // The source is read with no lock held: this may wait for bytes from the network.
    if (source->getNextReadPosition() != readStart)
        source->setNextReadPosition (readStart);
    scratch.setSize (numChannels, count, false, false, true);
    source->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, count));

    const juce::ScopedLock guard (bufferLock);
    if (readGeneration != generation || readStart != validEnd)
        return 1;   // the position jumped meanwhile: this chunk belongs nowhere

    const int size = ring.getNumSamples();
    // Each position lives at its remainder by the ring size. The range held is never longer than
    // the ring, so the new samples overwrite only ones already given up.
    const int ringIndex = (int) (readStart % size);
    const int first = juce::jmin (count, size - ringIndex);
    for (int chan = 0; chan < numChannels; ++chan)
    {
        ring.copyFrom (chan, ringIndex, scratch, chan, 0, first);
        if (first < count)
            ring.copyFrom (chan, 0, scratch, chan, first, count - first);
    }
    validEnd += count;
    return 1;
}
