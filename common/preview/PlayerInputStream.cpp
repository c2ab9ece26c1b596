/*
 * Downloads a preview into memory on its own thread while another thread reads it. run() fills
 * fixed-size blocks in order and publishes its progress through downloaded; read(), setPosition()
 * and copyData() touch only bytes below that count, so no lock is needed. ended and complete
 * together tell a finished download from a failed one. stopFilling() has to run before the blocks
 * and the source are destroyed, as the destructor does.
 */
#include "common/preview/PlayerInputStream.h"

// The block table gets its full size of 512 empty entries here and never grows, so a reader can
// index it while the download fills in blocks. The chunk is held between 1 byte and one block.
PlayerInputStream::PlayerInputStream (juce::InputStream* sourceStream, const juce::String& streamName, juce::int64 chunk)
    : juce::Thread ("PlayerInputStream thread"),
      source (sourceStream),
      name (streamName),
      chunkSize (juce::jlimit ((juce::int64) 1, blockSize, chunk)),
      blocks ((size_t) (maxBytes / blockSize))
{
    const auto length = source != nullptr ? source->getTotalLength() : 0;
    announced = (length >= 0 && length <= maxBytes) ? length : -1;

    if (source == nullptr)
    {
        // Without a source the stream is ended but not complete, so it counts as failed and no
        // thread is started.
        ended = true;
        return;
    }

    startThread();
}

PlayerInputStream::~PlayerInputStream()
{
    stopFilling();
    masterReference.clear();
}

void PlayerInputStream::stopFilling()
{
    // The exit signal comes before the cancel, so a read that is broken off is not followed by
    // another.
    signalThreadShouldExit();

    // A network read blocked on a silent connection gives up when its transfer is cancelled.
    if (auto* web = dynamic_cast<juce::WebInputStream*> (source.get()))
        web->cancel();

    waitForThreadToExit (-1);
}

void PlayerInputStream::run()
{
    while (! threadShouldExit())
    {
        const auto have = downloaded.load (std::memory_order_relaxed);

        if (announced >= 0 && have >= announced)
        {
            complete = true;
            break;
        }

        if (have >= maxBytes)
            break;   // larger than any preview: cut, and counted as failed

        auto& block = blocks[(size_t) (have / blockSize)];
        if (block == nullptr)
            block.reset (new char[(size_t) blockSize]);

        // One read never crosses a block's end: with 1,048,000 bytes held and a chunk of 65,536,
        // only the 576 bytes left in the first block are asked for.
        auto room = juce::jmin (chunkSize, blockSize - have % blockSize);
        if (announced >= 0)
            room = juce::jmin (room, announced - have);

        int got = 0;
        try
        {
            got = source->read (block.get() + have % blockSize, (int) room);
        }
        catch (...)
        {
            got = -1;
        }

        if (got <= 0)
        {
            // Without an announced length the end of the source is the end of the preview.
            if (announced < 0 && got == 0 && source->isExhausted() && ! threadShouldExit())
                complete = true;
            break;
        }

        // The release pairs with the acquire in read(): whoever sees the new count also sees the
        // block and its bytes.
        downloaded.store (have + got, std::memory_order_release);
    }

    // Set last, so complete already has its final value when ended is seen.
    ended = true;
}

juce::int64 PlayerInputStream::getTotalLength()
{
    // A failed download still reports the announced length: 400 bytes of an announced 1,000 give
    // 1,000. With no announced length the -1 loses to the count.
    if (ended.load())
        return complete.load() ? downloaded.load() : juce::jmax (downloaded.load(), announced);
    return announced;
}

double PlayerInputStream::getDownloadedFraction() const
{
    if (announced > 0)
        return juce::jlimit (0.0, 1.0, (double) downloaded.load() / (double) announced);
    return ended.load() ? 1.0 : 0.0;
}

bool PlayerInputStream::isExhausted()
{
    return position.load() == downloaded.load();
}

bool PlayerInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0 || newPosition > downloaded.load())
        return false;
    position = newPosition;
    return true;
}

// The caller must keep from + count within the downloaded bytes, because later blocks may not
// exist yet. Copying 1,000 bytes from 1,048,000 takes 576 from the first block and 424 from the
// second.
void PlayerInputStream::copyOut (char* destination, juce::int64 from, juce::int64 count) const
{
    while (count > 0)
    {
        const auto& block = blocks[(size_t) (from / blockSize)];
        const auto offset = from % blockSize;
        const auto n = juce::jmin (count, blockSize - offset);
        std::memcpy (destination, block.get() + offset, (size_t) n);
        destination += n;
        from += n;
        count -= n;
    }
}

int PlayerInputStream::read (void* destination, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;

    reading = true;
    const auto pos = position.load();
    juce::int64 want = maxBytesToRead;

    for (;;)
    {
        const auto have = downloaded.load (std::memory_order_acquire);
        const bool over = ended.load() || threadShouldExit();

        // At the announced end this leaves nothing to want, so the read returns 0 without waiting.
        if (announced >= 0)
            want = juce::jmin (want, announced - pos);

        // A download that ended or was told to stop gives what it has: a preview cut short
        // reads as a shorter one.
        if (have - pos >= want || over)
        {
            // At position 900 with 1,000 bytes held, a read of 400 from an ended download gives
            // 100.
            want = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, have - pos), want);
            break;
        }

        juce::Thread::sleep (1);
    }

    copyOut (static_cast<char*> (destination), pos, want);
    position = pos + want;
    reading = false;
    return (int) want;
}

juce::MemoryBlock PlayerInputStream::copyData() const
{
    // The count is loaded once and the block's size used afterwards, so bytes arriving during the
    // copy do not matter.
    juce::MemoryBlock data ((size_t) downloaded.load());
    copyOut (static_cast<char*> (data.getData()), 0, (juce::int64) data.getSize());
    return data;
}
